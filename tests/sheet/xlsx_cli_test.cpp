// `tandorel-cli sheet dump|stat|convert`, run as the separate program it is.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "sheet/xlsx_support.h"
#include "support/python.h"

namespace tandorel::sheet {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Outcome of one CLI run. exitCode stays -1 when popen fails or when the child does not end
// through a normal exit, for example when a signal kills it.
struct CliRun {
    int exitCode = -1;
    std::string out, err;
};

// Runs TANDOREL_CLI with "sheet" and each argument in single quotes through the shell. Stdout is
// gathered from the pipe, and stderr goes to stderr.txt in dir. That file is read only after
// pclose, so it is complete.
CliRun cli(const std::vector<std::string>& args, const TempDir& dir) {
    std::string cmd = std::string(TANDOREL_CLI) + " sheet";
    for (const auto& a : args) cmd += " '" + a + "'";
    fs::path errFile = dir / "stderr.txt";
    cmd += " 2>'" + errFile.string() + "'";
    CliRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    int status = pclose(p);
    // WEXITSTATUS is only meaningful when WIFEXITED holds, so any other ending is reported as -1.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream e(errFile);
    std::stringstream s;
    s << e.rdbuf();
    r.err = s.str();
    return r;
}

class XlsxCli : public ::testing::Test {
protected:
    // Each test gets a fresh book. It holds text with a backslash, tab and newline, a bold 0.5 in
    // percent format, a boolean, serial 45415 in date format, an error cell, and an empty second
    // sheet. The binary is checked before Python is needed.
    void SetUp() override {
        ASSERT_TRUE(fs::exists(TANDOREL_CLI)) << TANDOREL_CLI << " is not built";
        TANDOREL_REQUIRE_PY("openpyxl");
        test::PyResult r = test::runPython(R"PY(
import sys, openpyxl
wb = openpyxl.Workbook()
ws = wb.active
ws.title = '库存'
ws['A1'] = 'a\\b\tc\nd'
ws['B1'] = 0.5
ws['B1'].number_format = '0.00%'
ws['B1'].font = openpyxl.styles.Font(name='宋体', bold=True)
ws['C1'] = True
ws['A3'] = 45415
ws['A3'].number_format = 'yyyy-mm-dd'
ws['B3'].value = '#N/A'
ws['B3'].data_type = 'e'
wb.create_sheet('空')
wb.save(sys.argv[1])
)PY",
                                           {file().string()});
        ASSERT_EQ(r.exitCode, 0) << r.out;
    }
    // The file lives in this fixture's own temp directory, so tests do not see each other's
    // output.
    fs::path file() const { return m_dir / "book.xlsx"; }
    TempDir m_dir;
};

// Raw dump lines are sheet!ref, a type letter and the stored value, separated by tabs. In text,
// backslash, tab and newline become \\, \t and \n, and the empty sheet adds no line.
TEST_F(XlsxCli, DumpListsValuesWithEscapes) {
    CliRun r = cli({"dump", file().string()}, m_dir);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "库存!A1\ts\ta\\\\b\\tc\\nd\n"
              "库存!B1\tn\t0.5\n"
              "库存!C1\tb\tTRUE\n"
              "库存!A3\tn\t45415\n"
              "库存!B3\te\t#N/A\n");
}

// --text applies each number format. 0.5 under 0.00% prints as 50.00%, and 45415 under yyyy-mm-dd
// prints as 2024-05-03. Text, boolean and error lines match the raw dump.
TEST_F(XlsxCli, DumpTextShowsWhatExcelShows) {
    CliRun r = cli({"dump", "--text", file().string()}, m_dir);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "库存!A1\ts\ta\\\\b\\tc\\nd\n"
              "库存!B1\tn\t50.00%\n"
              "库存!C1\tb\tTRUE\n"
              "库存!A3\tn\t2024-05-03\n"
              "库存!B3\te\t#N/A\n");
}

TEST_F(XlsxCli, DumpStylesAddsAColumn) {
    CliRun r = cli({"dump", "--styles", file().string()}, m_dir);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Only B1's line is checked. A size of 11 is expected although the script sets just name and
    // bold.
    EXPECT_NE(r.out.find("库存!B1\tn\t0.5\tfont:宋体,11,bold format:0.00%\n"), std::string::npos)
        << r.out;
}

TEST_F(XlsxCli, StatGivesUsedRangeAndCount) {
    CliRun r = cli({"stat", file().string()}, m_dir);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // A1:C3 covers A1, B1, C1, A3 and B3, five cells. A sheet with no cells reports "-" as its
    // range and a count of 0.
    EXPECT_EQ(r.out, "库存\tA1:C3\t5\n空\t-\t0\n");
}

TEST_F(XlsxCli, ConvertKeepsEveryValue) {
    // The dump taken before converting is the reference the copy must reproduce.
    CliRun before = cli({"dump", file().string()}, m_dir);
    fs::path out = m_dir / "copy.xlsx";
    CliRun c = cli({"convert", file().string(), out.string()}, m_dir);
    ASSERT_EQ(c.exitCode, 0) << c.err;
    // openpyxl checks the copy on its own: the escaped text survives and B1 keeps its percent
    // format.
    EXPECT_EQ(
        test::openpyxlEval(
            out,
            "print(wb['库存']['A1'].value == 'a\\\\b\\tc\\nd', wb['库存']['B1'].number_format)"),
        "True 0.00%\n");
    EXPECT_EQ(cli({"dump", out.string()}, m_dir).out, before.out);
}

TEST_F(XlsxCli, UnreadableFileNamedWithReasonExit2) {
    fs::path junk = m_dir / "junk.xls";
    std::ofstream(junk) << "not a workbook";
    // Each case pairs arguments with text that stderr must contain. The cases are a text file
    // named .xls, a missing file, an output path ending in .txt, a dump without a file, and an
    // unknown subcommand.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"dump", junk.string()}, junk.string() + ": "},
        {{"stat", (m_dir / "missing.xlsx").string()}, (m_dir / "missing.xlsx").string() + ": "},
        {{"convert", file().string(), (m_dir / "out.txt").string()}, "out.txt"},
        {{"dump"}, "usage"},
        {{"frobnicate", file().string()}, "usage"},
    };
    for (const auto& [args, errStart] : cases) {
        SCOPED_TRACE(args[0]);
        CliRun r = cli(args, m_dir);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find(errStart), std::string::npos) << r.err;
        // A refused run writes nothing to stdout, only to stderr.
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
}  // namespace tandorel::sheet
