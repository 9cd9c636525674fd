// .xlsx files from other programs: every valid one reads to the values openpyxl
// reads; every broken or hostile one is refused with a FileError naming it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "sheet/io.h"
#include "sheet/xlsx/xlsx_reader.h"
#include "sheet/xlsx_support.h"
#include "support/python.h"

namespace tandorel::sheet {
namespace {

namespace fs = std::filesystem;
using test::minimalParts;
using test::TempDir;
using test::writePackage;

// Returns file names, not paths, from folder under the corpus directory that keep accepts. They
// are sorted so test order and names stay stable. Because the error_code overload is used, a
// missing folder gives an empty list instead of throwing.
std::vector<std::string> corpusFiles(const std::string& folder, bool (*keep)(const fs::path&)) {
    std::vector<std::string> out;
    fs::path dir = fs::path(TANDOREL_CORPUS_DIR) / folder;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        if (keep(e.path())) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Checks for the two-byte "PK" signature that zip archives start with. A file shorter than two
// bytes leaves the zeroed buffer in place and so counts as not zip.
bool isZipContent(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    char magic[2] = {};
    in.read(magic, 2);
    return magic[0] == 'P' && magic[1] == 'K';
}

// gtest parameter names may hold only letters, digits and underscores, so every other byte becomes
// '_'. For example, "a-b.xlsx" gives "a_b_xlsx", and each byte of a multibyte UTF-8 name turns
// into one underscore.
std::string testName(const ::testing::TestParamInfo<std::string>& info) {
    std::string n;
    for (char c : info.param) n.push_back(std::isalnum(static_cast<unsigned char>(c)) ? c : '_');
    return n;
}

// Binary mode keeps the zip bytes exactly as stored.
std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The first line where the listings part, with its neighbours, for a readable failure.
std::string firstDifference(const std::string& ours, const std::string& theirs) {
    std::istringstream a(ours), b(theirs);
    std::string la, lb;
    for (int line = 1;; ++line) {
        bool ha = static_cast<bool>(std::getline(a, la)),
             hb = static_cast<bool>(std::getline(b, lb));
        // Both listings ran out at the same line with no mismatch, so they are equal.
        if (!ha && !hb) return "";
        if (!ha || !hb || la != lb)
            return "line " + std::to_string(line) + "\n  ours:     " + (ha ? la : "<end>") +
                   "\n  openpyxl: " + (hb ? lb : "<end>");
    }
}

// One test instance per corpus .xlsx file, named by testName.
class XlsxCorpus : public ::testing::TestWithParam<std::string> {};

// The engine's dump must equal openpyxl's dump of the same file. Only the first differing line is
// reported.
TEST_P(XlsxCorpus, ValuesEqualOpenpyxls) {
    TANDOREL_REQUIRE_PY("openpyxl");
    fs::path file = fs::path(TANDOREL_CORPUS_DIR) / "xlsx" / GetParam();
    auto book = openWorkbook(file);
    // Detection must pick the .xlsx reader from the file's content.
    EXPECT_EQ(book->sourceFormat, FileFormat::Xlsx);
    std::string diff = firstDifference(test::engineDump(*book), test::openpyxlDump(file));
    EXPECT_EQ(diff, "");
}

// Only files with the .xlsx extension are used here. Malformed ones live in their own folder
// below.
INSTANTIATE_TEST_SUITE_P(Corpus, XlsxCorpus,
                         ::testing::ValuesIn(corpusFiles(
                             "xlsx", [](const fs::path& p) { return p.extension() == ".xlsx"; })),
                         testName);

// Zip content under a .xls name is read as .xlsx; an .ods is refused by name.
TEST(XlsxCorpusDisguised, ZipUnderXlsNameReadsAsXlsx) {
    // The content decides the reader, not the .xls name. The sheet name and the 66 cells pin down
    // that the data was really read.
    auto book =
        openWorkbook(fs::path(TANDOREL_CORPUS_DIR) / "xls-disguised/rooxls__type_excelx.xls");
    EXPECT_EQ(book->sourceFormat, FileFormat::Xlsx);
    EXPECT_EQ(book->sheet(0).name(), "Sheet1");
    EXPECT_EQ(book->sheet(0).cellCount(), 66u);
    fs::path ods = fs::path(TANDOREL_CORPUS_DIR) / "xls-disguised/rooxls__type_openoffice.xls";
    // An OpenDocument file is zip content as well, so it has to be told apart from .xlsx. The
    // refusal's reason must name OpenDocument.
    try {
        openWorkbook(ods);
        ADD_FAILURE() << "an OpenDocument file was read";
    } catch (const FileError& e) {
        EXPECT_NE(e.reason().find("OpenDocument"), std::string::npos) << e.reason();
    }
}

class XlsxMalformed : public ::testing::TestWithParam<std::string> {};

// Every malformed file must fail through openWorkbook with a FileError that carries exactly this
// path and a non-empty reason.
TEST_P(XlsxMalformed, RefusedWithFileError) {
    fs::path file = fs::path(TANDOREL_CORPUS_DIR) / "malformed" / GetParam();
    try {
        openWorkbook(file);
        ADD_FAILURE() << "read without error";
    } catch (const FileError& e) {
        EXPECT_EQ(e.file(), file);
        EXPECT_FALSE(e.reason().empty());
    }
    // The .xlsx reader itself, whatever the content, refuses it the same way.
    EXPECT_THROW(readXlsxBytes(readBytes(file), file), FileError);
}

// A file is picked either by its extension or by its zip signature. Zip content under any name
// therefore also reaches readXlsxBytes directly in the test.
INSTANTIATE_TEST_SUITE_P(Corpus, XlsxMalformed,
                         ::testing::ValuesIn(corpusFiles("malformed",
                                                         [](const fs::path& p) {
                                                             return p.extension() == ".xlsx" ||
                                                                    isZipContent(p);
                                                         })),
                         testName);

// ---- hostile packages made here -------------------------------------------

struct Hostile {
    // Label for the case, shown through SCOPED_TRACE when it fails.
    const char* name;
    // Package content, mapping each part name to its bytes.
    std::map<std::string, std::string> parts;
    // Text that the FileError reason must contain, matched as a substring.
    const char* reasonContains;
};

// parts is taken by value, so each case gets its own copy with one part added or replaced. The map
// from minimalParts stays as it was.
std::map<std::string, std::string> with(std::map<std::string, std::string> parts,
                                        const std::string& name, const std::string& content) {
    parts[name] = content;
    return parts;
}

// Declares only a harmless internal entity. Any DTD at all is expected to be refused, not just an
// external one.
const std::string kDoctype = "<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY e \"x\">]>";
// SpreadsheetML main namespace, used on hand-written root elements.
const std::string kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

TEST(XlsxHostile, RefusedWithReason) {
    // A valid sheet body, used where the case damages some other part.
    const std::string ok = "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>";
    // Each fragment is matched against the reader's own message, so a fragment must change if that
    // text changes. XFD is column 16384, the last one. 1048577 is one row past the limit. The
    // 20-digit row number exceeds the 19-digit int64 maximum, 9223372036854775807.
    const std::vector<Hostile> cases = {
        {"entity declared in a worksheet",
         with(minimalParts(ok), "xl/worksheets/sheet1.xml",
              kDoctype + "<worksheet xmlns=\"" + kMain +
                  "\"><sheetData><row r=\"1\"><c r=\"A1\" "
                  "t=\"inlineStr\"><is><t>&e;</t></is></c></row></sheetData></worksheet>"),
         "DTD"},
        {"external entity in the workbook part",
         with(minimalParts(ok), "xl/workbook.xml",
              "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
              "<workbook><sheets><sheet name=\"&x;\" r:id=\"rId1\"/></sheets></workbook>"),
         "DTD"},
        {"bare doctype in relationships",
         with(minimalParts(ok), "_rels/.rels", "<!DOCTYPE Relationships><Relationships/>"), "DTD"},
        {"column past XFD",
         minimalParts("<sheetData><row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row></sheetData>"),
         "超出范围"},
        {"row past 1048576",
         minimalParts("<sheetData><row r=\"1048577\"><c><v>1</v></c></row></sheetData>"),
         "超出范围"},
        {"garbage cell reference",
         minimalParts("<sheetData><row r=\"1\"><c r=\"1A\"><v>1</v></c></row></sheetData>"),
         "地址无效"},
        {"number that is not one",
         minimalParts("<sheetData><row r=\"1\"><c r=\"A1\"><v>12abc</v></c></row></sheetData>"),
         "数值无效"},
        {"date with a signed hour and minute",
         minimalParts("<sheetData><row r=\"1\"><c r=\"A1\" t=\"d\"><v>2024-01-01T-1:-5:00</v>"
                      "</c></row></sheetData>"),
         "日期无效"},
        {"row number past any integer",
         minimalParts("<sheetData><row r=\"99999999999999999999\"><c><v>1</v></c></row>"
                      "</sheetData>"),
         "行号无效"},
        {"shared string past the table",
         minimalParts("<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row></sheetData>"),
         "共享字符串"},
        {"worksheet part missing",
         [] {
             // Invoked at once. It builds an empty-sheet package and then erases its worksheet
             // part, so the workbook points at a part that is absent.
             auto p = minimalParts("");
             p.erase("xl/worksheets/sheet1.xml");
             return p;
         }(),
         "sheet1.xml"},
        {"unclosed element", minimalParts("<sheetData><row r=\"1\">"), "XML"},
        {"no workbook part",
         {{"_rels/.rels", "<Relationships/>"}, {"docProps/app.xml", "<x/>"}},
         "工作簿部件"},
        {"workbook without sheets",
         with(minimalParts(ok), "xl/workbook.xml", "<workbook><sheets/></workbook>"), "没有工作表"},
    };
    // Every case rewrites the same file name in one directory, so each read sees only that case's
    // package.
    TempDir dir;
    for (const Hostile& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path file = dir / "hostile.xlsx";
        writePackage(file, c.parts);
        try {
            openWorkbook(file);
            // Getting here means the hostile package was accepted, which the test counts as a
            // failure.
            ADD_FAILURE() << "read without error";
        } catch (const FileError& e) {
            EXPECT_NE(e.reason().find(c.reasonContains), std::string::npos) << e.reason();
        }
    }
}

TEST(XlsxHostile, ZipBombAndSizeLimitsRefused) {
    TempDir dir;
    // 8 MiB of one repeated cell deflates about a thousandfold.
    std::string rows;
    // Each row is 26 bytes. The loop stops at 322639 rows, 8388614 bytes, the first size not below
    // 8 MiB.
    std::string row = "<row><c><v>1</v></c></row>";
    while (rows.size() < (8u << 20)) rows += row;
    fs::path file = dir / "bomb.xlsx";
    writePackage(file, minimalParts("<sheetData>" + rows + "</sheetData>"));
    std::string bytes = readBytes(file);

    xlsx::ReadLimits ratio;  // defaults: ratio 200 beyond 1 MiB
    // Each ReadLimits below changes just enough that one chosen check fires first. size raises
    // maxRatio so the 4 MiB entry cap, under the roughly 8 MiB sheet, trips instead of the ratio.
    // entries allows three entries. slots allows 1000 row slots against 322639 rows.
    xlsx::ReadLimits size;
    size.zip.maxEntryBytes = 4u << 20;
    size.zip.maxRatio = 1u << 20;
    xlsx::ReadLimits entries;
    entries.zip.maxEntries = 3;
    xlsx::ReadLimits slots;
    slots.zip.maxRatio = 1u << 20;
    slots.rowSlots = 1000;
    const std::pair<const char*, xlsx::ReadLimits> cases[] = {
        {"压缩比异常", ratio}, {"解压后过大", size}, {"条目数量", entries}, {"行数过多", slots}};
    for (const auto& [reason, limits] : cases) {
        SCOPED_TRACE(reason);
        try {
            // readPackage is called directly so that these limits replace the ones openWorkbook
            // would use.
            xlsx::readPackage(bytes, file, limits);
            ADD_FAILURE() << "read without error";
        } catch (const FileError& e) {
            EXPECT_NE(e.reason().find(reason), std::string::npos) << e.reason();
        }
    }
    // With room enough the same package is an ordinary, if long, sheet.
    xlsx::ReadLimits roomy;
    roomy.zip.maxRatio = 1u << 20;
    // The rows have no r attribute, so each follows the one before, and the last row equals the
    // row count: 8388614 / 26 = 322639.
    EXPECT_EQ(xlsx::readPackage(bytes, file, roomy)->sheet(0).lastRow(),
              static_cast<int>(rows.size() / row.size()));
}

TEST(XlsxHostile, OverlongTextRefused) {
    TempDir dir;
    fs::path file = dir / "long.xlsx";
    // 17u << 20 is 17825792 'x' characters in a single inline string.
    auto parts = minimalParts("<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" +
                              std::string(17u << 20, 'x') + "</t></is></c></row></sheetData>");
    test::writePackage(file, parts);
    xlsx::ReadLimits roomy;  // one repeated letter inflates past any ratio
    roomy.zip.maxRatio = 1u << 20;
    try {
        // With the ratio check out of the way, only the text-length check can refuse this cell.
        xlsx::readPackage(readBytes(file), file, roomy);
        ADD_FAILURE() << "read without error";
    } catch (const FileError& e) {
        EXPECT_NE(e.reason().find("过长的文本"), std::string::npos) << e.reason();
    }
}

// Cut anywhere, a package is refused, never read half or crashed on.
TEST(XlsxHostile, TruncatedPackagesRefused) {
    TempDir dir;
    fs::path file = dir / "whole.xlsx";
    writePackage(file, minimalParts("<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>"
                                    "一二三</t></is></c></row></sheetData>"));
    std::string bytes = readBytes(file);
    // The uncut package reads cleanly, so any failure below comes from the cut alone.
    ASSERT_NO_THROW(readXlsxBytes(bytes, file));
    // The cuts run from empty input and a few header bytes through a third and a half of the
    // package. They end with the last 30 bytes and the last byte removed, which damages the
    // archive's tail.
    for (size_t cut : {size_t{0}, size_t{3}, size_t{30}, bytes.size() / 3, bytes.size() / 2,
                       bytes.size() - 30, bytes.size() - 1}) {
        SCOPED_TRACE(cut);
        // substr on a string_view takes the prefix without copying. Each prefix must raise
        // FileError rather than crash or give back a partial book.
        EXPECT_THROW(readXlsxBytes(std::string_view(bytes).substr(0, cut), file), FileError);
    }
}

}  // namespace
}  // namespace tandorel::sheet
