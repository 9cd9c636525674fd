// The runner when a library fails it: one the system cannot load ends a step or --resume
// as a failure on every path (as the window shows it in an error box), and a libzip whose
// every call fails is reported, never a crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "frame/fs_util.h"
#include "support/python.h"

namespace tandorel::test {
namespace {

#ifdef TANDOREL_NULL_LIBZIP_DIR

namespace fs = std::filesystem;

std::string quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

// A store folder of the E店通 window made on the day of --now, with one result in it.
fs::path storeWithResults(const TempDir& dir) {
    const fs::path store = dir / "D" / frame::pathFromUtf8("松林店 2024-05-03 盘点");
    fs::create_directories(store / frame::pathFromUtf8("处理结果"));
    std::ofstream(store / frame::pathFromUtf8("处理结果/电子货架表.xlsx")) << "a result";
    return store;
}

PyResult runEdt(const TempDir& dir, const std::string& libraries, const std::string& args) {
    return runCommand("LD_LIBRARY_PATH=" + libraries + " " + quoted(TANDOREL_CLI) + " edt " + args +
                      " --store 松林店 --drive-d " + quoted(dir / "D") + " --desktop " +
                      quoted(dir / "Desktop") + " --now '2024-05-03 14:07:09' 2>&1");
}

TEST(CliLibraries, UnloadableIcuFailsResumeAndStepsAlike) {
    TempDir dir, libs;
    storeWithResults(dir);
    std::ofstream(libs / TANDOREL_SONAME_ICUUC) << "";  // present, but no library
    for (const char* args : {"--resume", "--resume 7 --answer cancel"}) {
        SCOPED_TRACE(args);
        const PyResult r = runEdt(dir, quoted(libs.path()), args);
        EXPECT_EQ(r.exitCode, 1) << r.out;
        EXPECT_NE(r.out.find(std::string("无法加载程序库 ") + TANDOREL_SONAME_ICUUC),
                  std::string::npos)
            << r.out;
    }
}

TEST(CliLibraries, LibzipWhoseCallsAllFailIsReported) {
    TempDir dir;
    const fs::path store = storeWithResults(dir);
    const std::string nullZip = quoted(TANDOREL_NULL_LIBZIP_DIR);

    // Reading: an .xlsx (any zip) is refused naming the file.
    const fs::path book = dir / "book.xlsx";
    std::ofstream(book, std::ios::binary) << std::string("PK\x03\x04", 4) << std::string(64, 'x');
    PyResult r = runCommand("LD_LIBRARY_PATH=" + nullZip + " " + quoted(TANDOREL_CLI) +
                            " sheet stat " + quoted(book) + " 2>&1");
    EXPECT_EQ(r.exitCode, 2) << r.out;
    EXPECT_NE(r.out.find("book.xlsx: "), std::string::npos) << r.out;

    // Packing: the archive fails with the library's failure and the backup copy stands in.
    r = runEdt(dir, nullZip,
               "--resume 7 --answer " + quoted(dir / "out") + " --answer no --answer no");
    EXPECT_NE(r.out.find("创建标准ZIP文件失败: "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("创建标准ZIP文件成功"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("创建备份文件夹成功: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("打包完成！"), std::string::npos) << r.out;
    // The failed method's error lines make it a refusal by the runner's rule, not a crash.
    EXPECT_EQ(r.exitCode, 5) << r.out;
    EXPECT_FALSE(fs::exists(dir / "out" / frame::pathFromUtf8("松林店 2024-05-03 盘点.zip")));
    EXPECT_TRUE(fs::is_empty(dir / "out")) << "no temporary left behind";
}

#endif

}  // namespace
}  // namespace tandorel::test
