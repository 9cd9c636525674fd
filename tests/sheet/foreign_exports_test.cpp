// Files shaped like real exports of other programs, written by
// tests/sheet/foreign_exports.py (the same script refreshes the fuzz seeds). Each is read
// by our engine and by an independent reader (openpyxl, xlrd, Python's csv on the text
// decoded as the file's program wrote it), and both must show the same cells.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "sheet/generated_files.h"
#include "sheet/io.h"
#include "sheet/model.h"
#include "sheet/values.h"
#include "support/python.h"

namespace {

namespace fs = std::filesystem;
using namespace tandorel;

// The first sheet as "sheet <name>" and one "A1 s:text" / "A1 n:12" line per cell.
std::string ourCells(const fs::path& file) {
    auto book = sheet::openWorkbook(file);
    const sheet::Worksheet& ws = book->sheet(0);
    std::string out = "sheet " + ws.name() + "\n";
    ws.forEachCell([&](int row, const sheet::Cell& c) {
        const sheet::Value v = ws.value(row, c.col);
        if (v.type == sheet::CellType::Text)
            out += sheet::cellName(row, c.col) + " s:" + v.text + "\n";
        else if (v.type == sheet::CellType::Number)
            out += sheet::cellName(row, c.col) + " n:" + sheet::plainNumber(v.number) + "\n";
        else if (v.type != sheet::CellType::Empty)
            out += sheet::cellName(row, c.col) + " other\n";
    });
    return out;
}

// The same listing from an independent reader: kind is xlsx (openpyxl), xls (xlrd, `arg`
// the encoding_override or "") or text (Python's csv over the bytes decoded in `arg`,
// undecodable bytes replaced; ="..." is the text between the quotes, digits a number).
const char* const kTheirCells = R"PY(
import csv, io, os, re, sys
kind, path, arg = sys.argv[1], sys.argv[2], sys.argv[3]
def col_name(c):
    s = ""
    while c:
        c, r = divmod(c - 1, 26)
        s = chr(65 + r) + s
    return s
if kind == "xlsx":
    import openpyxl
    ws = openpyxl.load_workbook(path).worksheets[0]
    title, rows = ws.title, [[c.value for c in r] for r in ws.iter_rows()]
elif kind == "xls":
    import xlrd
    sh = xlrd.open_workbook(path, encoding_override=arg or None).sheet_by_index(0)
    title = sh.name
    rows = [[sh.cell_value(r, c) if sh.cell_type(r, c) else None for c in range(sh.ncols)]
            for r in range(sh.nrows)]
else:
    text = open(path, "rb").read().decode(arg, errors="replace")
    title = os.path.splitext(os.path.basename(path))[0]
    delim = "\t" if "\t" in text else ","
    rows = []
    for rec in csv.reader(io.StringIO(text, newline=""), delimiter=delim):
        row = []
        for f in rec:
            m = re.fullmatch(r'="((?:[^"]|"")*)"', f)
            if m:
                row.append(m.group(1).replace('""', '"'))
            elif re.fullmatch(r"\d+", f):
                row.append(int(f))
            else:
                row.append(f)
        rows.append(row)
out = ["sheet " + title]
for r, row in enumerate(rows):
    for c, v in enumerate(row):
        if v is None or v == "":
            continue
        if isinstance(v, (int, float)):
            shown = "n:%d" % v if float(v).is_integer() else "n:" + repr(v)
        else:
            shown = "s:" + v
        out.append("%s%d %s" % (col_name(c + 1), r + 1, shown))
print("\n".join(out))
)PY";

class ForeignExports : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_dir = test::generatedFiles("foreign_exports.py"); }
    static void TearDownTestSuite() { s_dir.reset(); }
    static fs::path file(const std::string& name) { return *s_dir / name; }

    static std::unique_ptr<test::TempDir> s_dir;
};
std::unique_ptr<test::TempDir> ForeignExports::s_dir;

TEST_F(ForeignExports, ReadAsTheirOwnProgramsAndOtherReadersReadThem) {
    struct Case {
        const char* file;
        const char* kind;
        const char* arg;
        const char* mustShow;  // a line of our listing that the fault once got wrong
    };
    const Case cases[] = {
        // A stray <v> beside <is> was glued to the item code ("36901234567890").
        {"inline_string_stray_v.xlsx", "xlsx", "", "A1 s:6901234567890\n"},
        {"inline_string_stray_v_expat.xlsx", "xlsx", "", "B1 s:00123\n"},
        // A two-byte HEADER and a cut-off FOOTER refused the whole workbook.
        {"header_footer_without_flags.xls", "xls", "", "A2 s:6901234567890\n"},
        // BIFF5 without CODEPAGE was read as Windows-1252; its fonts name the charset.
        {"biff5_charset_gbk.xls", "xls", "gbk", "A1 s:苹果汁\n"},
        {"biff5_charset_cyrillic.xls", "xls", "cp1251", "A1 s:Молоко\n"},
        {"biff5_codepage_beats_charset.xls", "xls", "", "sheet Товары\n"},
        // ="..." fields kept their formula text.
        {"equals_quoted.tsv.xls", "text", "gbk", "B2 s:6901234567890\n"},
        {"equals_quoted.csv", "text", "utf-8", "B3 s:0012\n"},
        // One undecodable byte refused a text export.
        {"gbk_stray_byte.xls", "text", "gb18030", "A3 s:\xEF\xBF\xBD雪梨\n"},
        {"utf8_stray_byte.csv", "text", "utf-8",
         "B3 s:\xEF\xBF\xBD"
         "00123\n"},
        {"cp1252.csv", "text", "cp1252", "A2 s:Müller\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string ours;
        try {
            ours = ourCells(file(c.file));
        } catch (const sheet::FileError& e) {
            ADD_FAILURE() << "refused: " << e.reason();
            continue;
        }
        auto theirs = test::runPython(kTheirCells, {c.kind, file(c.file).string(), c.arg});
        ASSERT_EQ(theirs.exitCode, 0) << theirs.out;
        EXPECT_EQ(ours, theirs.out);
        EXPECT_NE(ours.find(c.mustShow), std::string::npos) << ours;
    }
}

}  // namespace
