// Hand-made hostile workbooks, written by tests/sheet/hostile_files.py (the same script
// refreshes the fuzz seeds). Each one once crashed, hung or exhausted the engine; now each
// is refused with a reason naming the file, or read and written as what it holds.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "sheet/generated_files.h"
#include "sheet/io.h"
#include "sheet/model.h"
#include "support/python.h"

namespace {

namespace fs = std::filesystem;
using namespace tandorel;
using sheet::FileError;

class HostileFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_dir = test::generatedFiles("hostile_files.py"); }
    static void TearDownTestSuite() { s_dir.reset(); }
    static fs::path file(const std::string& name) { return *s_dir / name; }

    static std::unique_ptr<test::TempDir> s_dir;
};
std::unique_ptr<test::TempDir> HostileFiles::s_dir;

TEST_F(HostileFiles, RefusedWithTheFileAndAReason) {
    struct Case {
        const char* file;
        const char* reason;  // part of the reason shown
    };
    const Case cases[] = {
        // Stream size near 2^64: the sector count once wrapped to 0 and the read crashed.
        {"ole_size_2p64_end_of_chain.xls", "数据流的大小超出文件范围"},
        // The same size at a real sector was read as if the stream held the rest of the file.
        {"ole_size_2p64_valid_start.xls", "数据流的大小超出文件范围"},
        // 100,000 <sheet> entries on one part took over a minute.
        {"many_sheets_one_part.xlsx", "工作表数量异常（超过 4096 个）"},
        // Cut-off signatures were called a text file.
        {"one_byte_d0.xls", "文件头不完整，文件已损坏或被截断（只有 1 字节）"},
        {"cfb_header_cut.xls", "文件头不完整，文件已损坏或被截断（只有 5 字节）"},
        {"cfb_header_cut_after_magic.xls", "复合文档的文件头不完整"},
        // SpreadsheetML had no sheet limit (10,000 sheets once took 11 s to name).
        {"xmlss_too_many_sheets.xls", "工作表数量异常（超过 4096 个）"},
        // The part's compressed size claimed 300 times larger: judged by that claim, 50 KB
        // inflated to 50 MB (1.9 MB to a gigabyte).
        {"xlsx_claimed_size_x300.xlsx", "压缩比异常（疑似压缩炸弹）"},
        // 9 million empty shared strings in 68 KB.
        {"xlsx_many_empty_shared_strings.xlsx", "共享字符串表的条目数量异常"},
        // A 20 MB line of commas was split into all its fields before being refused.
        {"csv_one_line_of_commas.csv", "超过 16384 列"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        try {
            sheet::openWorkbook(file(c.file));
            ADD_FAILURE() << "read without complaint";
        } catch (const FileError& e) {
            EXPECT_EQ(e.file(), file(c.file));
            EXPECT_NE(e.reason().find(c.reason), std::string::npos) << e.reason();
        }
    }
}

// 600,000 one-letter strings, each in a CONTINUE record of its own (4.8 MB): asking
// whether the table had ended walked every later fragment, 118 s in all. xlrd reads A1 "a"
// and A2 "x" (the 600,000th string).
TEST_F(HostileFiles, StringTableInManyFragmentsReadsWhole) {
    auto book = sheet::openWorkbook(file("sst_one_string_per_continue.xls"));
    const sheet::Worksheet& ws = book->sheet(0);
    EXPECT_EQ(ws.value(1, 1), sheet::Value::str("a"));
    EXPECT_EQ(ws.value(2, 1), sheet::Value::str("x"));
}

// A merge over a whole sheet once turned a 3 KB file into 17 billion blank cells (1.85 GB,
// then a crash inside the writer). Converted, it stays one merge reference and one cell;
// the package is checked with python's zipfile.
TEST_F(HostileFiles, WholeSheetMergeConvertsToAFewBytes) {
    struct Case {
        const char* file;
        const char* ref;
    };
    const Case cases[] = {{"merge_whole_sheet.xls", "A1:IV65536"},
                          {"merge_whole_sheet.xlsx", "A1:XFD1048576"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto book = sheet::openWorkbook(file(c.file));
        const fs::path out = *s_dir / (std::string(c.file) + ".out.xlsx");
        sheet::saveWorkbook(*book, out, sheet::FileFormat::Xlsx);
        EXPECT_LT(fs::file_size(out), 20000u);
        auto r = test::runPython(R"PY(
import sys, zipfile, re
xml = zipfile.ZipFile(sys.argv[1]).read('xl/worksheets/sheet1.xml').decode()
print(re.findall(r'<mergeCell ref="([^"]+)"', xml), len(re.findall(r'<c ', xml)))
)PY",
                                 {out.string()});
        ASSERT_EQ(r.exitCode, 0) << r.out;
        EXPECT_EQ(r.out, "['" + std::string(c.ref) + "'] 1\n");
    }
}

// Shapes that once cost seconds to minutes or gigabytes (timings and sizes measured
// outside the tests); each is now read whole, in what its content needs.
TEST_F(HostileFiles, ReadInWhatTheirContentNeeds) {
    auto open = [](const char* name) { return sheet::openWorkbook(file(name)); };
    {
        // 4,096 sheets of one name: naming each searched " (2)", " (3)", ... from the start.
        auto book = open("xmlss_4096_sheets_one_name.xls");
        ASSERT_EQ(book->sheetCount(), 4096);
        EXPECT_EQ(book->sheet(4095).name(), "Sheet (4096)");
        EXPECT_EQ(book->sheet(4095).value(1, 1), sheet::Value::str("x"));
    }
    {
        // A whole-row column span on each of 3,000 sheets: 0.8 MB a sheet one column at a time.
        auto book = open("xmlss_whole_row_spans.xls");
        ASSERT_EQ(book->sheetCount(), 3000);
        const sheet::Worksheet& ws = book->sheet(2999);
        EXPECT_EQ(ws.column(1).width, 5.0);  // 30 points
        EXPECT_EQ(ws.column(sheet::kMaxCols).width, 5.0);
    }
    {
        // 100,000 overlapping spans in one sheet; the last one written for a column holds.
        auto book = open("xmlss_overlapping_spans.xls");
        const sheet::Worksheet& ws = book->sheet(0);
        // The last span (i = 99,999) starts at 1 + 99,999 * 7,919 % 16,384 = 4,210.
        const double last = std::round((((10 + 99999 % 50) * 96.0 / 72) - 5) / 7 * 100) / 100;
        EXPECT_EQ(ws.column(4210).width, last);
        EXPECT_EQ(ws.column(sheet::kMaxCols).width, last);
    }
    {
        auto book = open("xlsx_col_ranges_many_sheets.xlsx");
        ASSERT_EQ(book->sheetCount(), 4000);
        const auto spans = book->sheet(3999).columnSpans();
        ASSERT_EQ(spans.size(), 1u);
        EXPECT_EQ(spans[0].first, 1);
        EXPECT_EQ(spans[0].last, sheet::kMaxCols);
        EXPECT_TRUE(spans[0].info.width.has_value());
    }
    {
        // 6.5 million styled empty cells; the values after them still count.
        auto book = open("xlsx_styled_blank_cells.xlsx");
        EXPECT_NE(book->sheet(0).styleId(1, 1), 0u);
        EXPECT_EQ(book->sheet(1).value(201, 1), sheet::Value::num(7));
    }
    {
        // Two million cells for A1 in one row: the last one stands.
        auto book = open("xlsx_duplicate_cells_one_row.xlsx");
        EXPECT_EQ(book->sheet(0).value(1, 1), sheet::Value::num(7));
        EXPECT_EQ(book->sheet(0).cellCount(), 1u);
    }
    {
        // A 30 MB field and a 30 MB unclosed quote: each cell is cut at 1 MB.
        auto book = open("csv_huge_field.csv");
        EXPECT_EQ(book->sheet(0).text(2, 1).size(), 1u << 20);
        EXPECT_EQ(book->sheet(0).value(2, 2), sheet::Value::str("c"));
        book = open("csv_unclosed_quote.csv");
        EXPECT_EQ(book->sheet(0).text(1, 2).size(), 1u << 20);
    }
    {
        // Cells spanning 16,383 columns for 65,534 rows, and a one-cell row under them:
        // each row stepped over the busy columns one at a time.
        auto book = open("html_busy_columns.html");
        EXPECT_EQ(book->sheet(0).value(65534, sheet::kMaxCols), sheet::Value::str("x"));
    }
    // A page declaring a charset its ASCII bytes contradict was refused.
    for (const char* name : {"html_meta_utf-16.html", "html_meta_utf-32.html",
                             "html_meta_ibm-37.html", "html_meta_bocu-1.html"}) {
        SCOPED_TRACE(name);
        auto book = open(name);
        EXPECT_EQ(book->sheet(0).value(1, 1), sheet::Value::str("条码"));
        EXPECT_EQ(book->sheet(0).value(1, 2), sheet::Value::num(6901234567890));
    }
}

// Column settings kept as ranges: a later range replaces what it covers, a column changed
// alone leaves its range, and the writers see like neighbours as one range.
TEST(ColumnRanges, OverlapsCutAndNeighboursJoin) {
    sheet::Workbook book;
    sheet::Worksheet& ws = book.addSheet("S");
    sheet::ColumnInfo wide, narrow;
    wide.width = 20;
    narrow.width = 5;
    ws.setColumns(1, sheet::kMaxCols, wide);
    ws.setColumns(10, 19, narrow);
    ws.mutableColumn(15).hidden = true;
    ws.setColumns(100, 200, sheet::ColumnInfo{});  // back to the default
    EXPECT_EQ(ws.column(9).width, 20.0);
    EXPECT_EQ(ws.column(10).width, 5.0);
    EXPECT_TRUE(ws.column(15).hidden);
    EXPECT_EQ(ws.column(15).width, 5.0);
    EXPECT_FALSE(ws.column(150).width);
    ws.mutableColumn(15).hidden = false;  // like its neighbours again
    std::vector<std::tuple<int, int, std::optional<double>>> got;
    for (const sheet::ColumnSpan& s : ws.columnSpans())
        got.emplace_back(s.first, s.last, s.info.width);
    const std::vector<std::tuple<int, int, std::optional<double>>> want = {
        {1, 9, 20.0}, {10, 19, 5.0}, {20, 99, 20.0}, {201, sheet::kMaxCols, 20.0}};
    EXPECT_EQ(got, want);
    // Editing code that walks columns one by one sees the same.
    EXPECT_EQ(ws.columns().size(), static_cast<size_t>(sheet::kMaxCols - 101));
    EXPECT_EQ(ws.column(sheet::kMaxCols).width, 20.0);
}

// The name index behind the constant-time look-up follows adds, renames and removals.
TEST(SheetNames, FoundIgnoringCaseThroughRenameAndRemove) {
    sheet::Workbook book;
    sheet::Worksheet& a = book.addSheet("Data");
    book.addSheet("汇总结果");
    EXPECT_EQ(book.sheetByName("DATA"), &a);
    EXPECT_THROW(book.addSheet("data"), sheet::ModelError);
    book.renameSheet(a, "Rows");
    EXPECT_EQ(book.sheetByName("data"), nullptr);
    EXPECT_EQ(book.sheetByName("rows"), &a);
    book.renameSheet(a, "ROWS");  // its own name in other letters
    EXPECT_EQ(book.sheetByName("Rows"), &a);
    book.removeSheet(0);
    EXPECT_EQ(book.sheetByName("rows"), nullptr);
    book.addSheet("Rows");
    EXPECT_NE(book.sheetByName("汇总结果"), nullptr);
}

}  // namespace
