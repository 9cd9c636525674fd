// Which shared libraries `tandorel-cli` loads, run as the separate program it is: ICU,
// libzip, expat, libxml2 and libxlsxwriter are opened only by the commands that need them,
// and a library the system lacks is a clear refusal, not a crash.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "support/python.h"

namespace tandorel::sheet {
namespace {

#ifdef __linux__

namespace fs = std::filesystem;
using test::TempDir;

std::string quoted(const std::string& s) {
    return "'" + s + "'";
}

class LibraryLoading : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fs::exists(TANDOREL_CLI)) << TANDOREL_CLI << " is not built";
        TANDOREL_REQUIRE_PY("xlwt");
        TANDOREL_REQUIRE_PY("openpyxl");
        // A store export as E店通 writes it: a Chinese sheet name, text codes, numbers.
        test::PyResult r = test::runPython(R"PY(
import sys, xlwt, openpyxl
rows = [('货号', '品名', '库存'), ('6901234567890', '农夫山泉 550ml', 12),
        ('6901234567891', 'Coca-Cola 可口可乐', 3.5)]
wb = xlwt.Workbook(encoding='utf-8')
ws = wb.add_sheet('商品资料')
for r, row in enumerate(rows):
    for c, v in enumerate(row):
        ws.write(r, c, v)
wb.save(sys.argv[1])
book = openpyxl.Workbook()
book.active.title = '商品资料'
for row in rows:
    book.active.append(row)
book.save(sys.argv[2])
)PY",
                                           {xls().string(), xlsx().string()});
        ASSERT_EQ(r.exitCode, 0) << r.out;
    }

    // The loader's own list of the files it opens, with the command's output.
    test::PyResult run(const std::string& args, const std::string& env = "LD_DEBUG=files") {
        return test::runCommand(env + " " + quoted(TANDOREL_CLI) + " sheet " + args + " 2>&1");
    }

    fs::path xls() const { return m_dir / "商品资料.xls"; }
    fs::path xlsx() const { return m_dir / "商品资料.xlsx"; }
    TempDir m_dir;
};

const char* const kHeavy[] = {"libicuuc", "libicui18n",    "libzip",   "libexpat",
                              "libxml2",  "libxlsxwriter", "libcrypto"};

TEST_F(LibraryLoading, XlsReadAndDumpLoadNoneOfTheHeavyLibraries) {
    for (const char* command : {"stat", "dump"}) {
        test::PyResult r = run(std::string(command) + " " + quoted(xls().string()));
        ASSERT_EQ(r.exitCode, 0) << r.out;
        ASSERT_NE(r.out.find("商品资料"), std::string::npos) << r.out;
        for (const char* lib : kHeavy)
            EXPECT_EQ(r.out.find(lib), std::string::npos) << command << ": " << lib;
    }
}

TEST_F(LibraryLoading, XlsxReadOpensItsLibrariesWhenNeeded) {
    // The same listing shows a library opened late: the check above can see one.
    test::PyResult r = run("stat " + quoted(xlsx().string()));
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("libzip"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("libexpat"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("libxlsxwriter"), std::string::npos);
    EXPECT_EQ(r.out.find("libxml2"), std::string::npos);
}

TEST_F(LibraryLoading, MissingOrWrongLibraryIsRefusedNamingFileAndLibrary) {
    // A broken libzip.so.4 first on the loader's path: an empty file (cannot be loaded)
    // and another library under its name (lacks libzip's functions): expat, wherever the
    // loader finds it on this system.
    test::PyResult listing = run("stat " + quoted(xlsx().string()));
    std::smatch found;
    ASSERT_TRUE(std::regex_search(listing.out, found, std::regex("file=(/\\S*/libexpat\\.so\\S*)")))
        << listing.out;
    TempDir libs;
    struct Case {
        const char* name;
        std::string contents;
        const char* reason;
    };
    const Case cases[] = {
        {"empty file", "", "无法加载程序库 libzip.so.4"},
        {"another library", test::fileBytes(found[1].str()), "程序库 libzip.so.4 缺少函数"},
    };
    for (const Case& c : cases) {
        std::ofstream(libs / "libzip.so.4", std::ios::binary | std::ios::trunc) << c.contents;
        test::PyResult r = run("stat " + quoted(xlsx().string()),
                               "LD_LIBRARY_PATH=" + quoted(libs.path().string()));
        EXPECT_EQ(r.exitCode, 2) << c.name << ": " << r.out;
        EXPECT_NE(r.out.find(xlsx().filename().string() + ": " + c.reason), std::string::npos)
            << c.name << ": " << r.out;
    }
    // The .xls of the same export needs no libzip and reads as usual.
    test::PyResult r =
        run("stat " + quoted(xls().string()), "LD_LIBRARY_PATH=" + quoted(libs.path().string()));
    EXPECT_EQ(r.exitCode, 0) << r.out;
}

#endif

}  // namespace
}  // namespace tandorel::sheet
