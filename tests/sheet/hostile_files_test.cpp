// Hand-made hostile workbooks, written by tests/sheet/hostile_files.py (the same script
// refreshes the fuzz seeds). Each one once crashed, hung or exhausted the engine; now each
// is refused with a reason naming the file, or read and written as what it holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "sheet/io.h"
#include "sheet/model.h"
#include "support/python.h"

namespace {

namespace fs = std::filesystem;
using namespace tandorel;
using sheet::FileError;

class HostileFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = std::make_unique<test::TempDir>();
        auto r = test::runPython(
            "import runpy, sys\n"
            "sys.argv = [sys.argv[1], sys.argv[2]]\n"
            "runpy.run_path(sys.argv[0], run_name='__main__')\n",
            {std::string(TANDOREL_SOURCE_DIR) + "/tests/sheet/hostile_files.py",
             s_dir->path().string()});
        ASSERT_EQ(r.exitCode, 0) << r.out;
    }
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
