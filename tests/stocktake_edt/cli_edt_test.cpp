// The headless runner presses steps 1 to 3 of the E店通 window on a folder of exports,
// the way a user runs the window.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "edt_fixture.h"
#include "frame/fs_util.h"

namespace tandorel::test {
namespace {

namespace fs = std::filesystem;

// Runs the runner; its exit code and everything it printed.
PyResult runCli(const std::string& args) {
    return runCommand("'" + std::string(TANDOREL_CLI) + "' " + args + " 2>&1");
}

std::string quoted(const std::string& s) {
    return "'" + s + "'";
}

TEST(EdtCli, StepsOneToThreeOnAFolderOfExports) {
    TANDOREL_REQUIRE_CODECS();
    TempDir dir;
    const fs::path drive = dir / "D";
    const fs::path store = drive / frame::pathFromUtf8("松林店 2024-05-03 盘点");
    const std::vector<FixtureCell> preHeader = {S("行号"),     S("货号"),     S("品名"),
                                                S("规格"),     S("单位"),     S("初盘数量"),
                                                S("复盘数量"), S("财务抽盘"), S("初复盘差异")};
    const std::vector<FixtureCell> countHeader = {
        S("序号"), S("位置"),     S("货号"),     S("品名"),   S("规格"),
        S("单位"), S("系统库存"), S("初盘数量"), S("零售价"), S("备注")};
    fs::create_directories(store / frame::pathFromUtf8("系统导出/预盘单"));
    fs::create_directories(store / frame::pathFromUtf8("系统导出/存货盘点单"));
    writeXlsFixtures({
        {store / frame::pathFromUtf8("系统导出/预盘单/A区.xls"),
         {preHeader, {1.0, S("0123"), S("可乐"), _, S("瓶"), 2.0, 2.0, 0.0, 0.0}}},
        {store / frame::pathFromUtf8("系统导出/存货盘点单/存货盘点单（A01货架）.xls"),
         {countHeader, {1.0, S("A01"), S("0123"), S("可乐"), _, S("瓶"), 5.0, 2.0, 3.5}}},
    });

    // Step 1 finds the folder the exports went into and keeps it (yes); no shortcut is asked.
    const std::string cmd = std::string("'") + TANDOREL_CLI +
                            "' edt 1 2 3 --store 松林店 --drive-d '" + drive.string() +
                            "' --desktop '" + (dir / "Desktop").string() +
                            "' --now '2024-05-03 14:07:09' --answer yes 2>&1";
    const PyResult run = runCommand(cmd);
    const std::string& out = run.out;
    EXPECT_EQ(run.exitCode, 0) << out;

    for (const char* line : {"继续使用现有文件夹: ", "预盘单合并汇总完成，文件数量: 1, 商品数量: 1",
                             "电子货架表生成完成，耗时: "})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    EXPECT_TRUE(
        fs::exists(store / frame::pathFromUtf8("处理结果/预盘单仓库总和/预盘单仓库总和.xls")));
    EXPECT_TRUE(fs::exists(store / frame::pathFromUtf8("处理结果/电子货架表.xlsx")));
}

// Step 2 before any step 1 is refused: a script sees it in the exit code.
TEST(EdtCli, ARefusedStepExitsWithFive) {
    TempDir dir;
    const PyResult r =
        runCli("edt 2 --drive-d " + quoted((dir / "D").string()) + " --now '2024-05-03 14:07:09'");
    EXPECT_EQ(r.exitCode, 5) << r.out;
    EXPECT_NE(r.out.find("未创建主文件夹，请先执行第一步"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("tandorel-cli: step \"预盘单合并处理\" was refused"), std::string::npos)
        << r.out;
}

// Results folders that refuse new files: steps 2 and 3 fail to save, show the system's
// reason and its code, keep the earlier results, and the runner exits with 1. Run as an
// ordinary user (nobody, when the tests run as root, since root writes anywhere).
TEST(EdtCli, FailedSavesInReadOnlyResultFoldersExitWithOne) {
    TANDOREL_REQUIRE_CODECS();
    TempDir dir;
    const fs::path drive = dir / "D";
    const fs::path store = drive / frame::pathFromUtf8("松林店 2024-05-03 盘点");
    const fs::path results = store / frame::pathFromUtf8("处理结果");
    const fs::path summaryDir = results / frame::pathFromUtf8("预盘单仓库总和");
    const fs::path summary = summaryDir / frame::pathFromUtf8("预盘单仓库总和.xls");
    const fs::path table = results / frame::pathFromUtf8("电子货架表.xlsx");
    for (const char* sub : {"系统导出/预盘单", "系统导出/存货盘点单", "处理结果/预盘单仓库总和",
                            "处理结果/存货盘点单总和"})
        fs::create_directories(store / frame::pathFromUtf8(sub));
    writeXlsFixtures({
        {store / frame::pathFromUtf8("系统导出/预盘单/A区.xls"),
         {{S("行号"), S("货号")}, {1.0, S("0123"), S("可乐"), _, S("瓶"), 2.0}}},
        {store / frame::pathFromUtf8("系统导出/存货盘点单/存货盘点单（A01货架）.xls"),
         {{S("序号"), S("位置"), S("货号")}, {1.0, S("A01"), S("0123"), S("可乐")}}},
    });
    std::ofstream(summary, std::ios::binary) << "earlier summary";
    std::ofstream(table, std::ios::binary) << "earlier table";
    std::ofstream(results / frame::pathFromUtf8("E店通软件运行日志.txt")) << "";

    // Everything open to the user the runner runs as, except the two results folders.
    for (const auto& e : fs::recursive_directory_iterator(dir.path()))
        fs::permissions(e.path(), fs::perms::all, fs::perm_options::add);
    fs::permissions(dir.path(), fs::perms::all, fs::perm_options::add);
    for (const fs::path& ro : {results, summaryDir})
        fs::permissions(ro,
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);

    const std::string asUser =
        geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    const PyResult r =
        runCommand(asUser + quoted(TANDOREL_CLI) + " edt 1 2 3 --store 松林店 --drive-d " +
                   quoted(drive.string()) + " --desktop " + quoted((dir / "Desktop").string()) +
                   " --now '2024-05-03 14:07:09' --answer yes 2>&1");
    EXPECT_EQ(r.exitCode, 1) << r.out;
    const std::string reason = std::strerror(EACCES);
    const std::string code = std::to_string(EACCES);
    // Step 2: its box names the reason, the file and the code.
    EXPECT_NE(r.out.find("  汇总过程中出错：无法写入文件：" + reason + "（" +
                         frame::displayPath(summary) + "，错误代码：" + code + "）"),
              std::string::npos)
        << r.out;
    // Step 3: its box has lines of its own for the code and the file.
    EXPECT_NE(r.out.find("  生成电子货架表时发生错误：无法写入文件：" + reason + "\n  错误代码：" +
                         code + "\n  发生位置：" + frame::displayPath(table)),
              std::string::npos)
        << r.out;
    for (const char* step : {"预盘单合并处理", "生成电子货架表"})
        EXPECT_NE(r.out.find(std::string("tandorel-cli: step \"") + step + "\" ended in an error"),
                  std::string::npos)
            << r.out;
    EXPECT_EQ(fileBytes(summary), "earlier summary");
    EXPECT_EQ(fileBytes(table), "earlier table");
    for (const fs::path& ro : {results, summaryDir})
        fs::permissions(ro, fs::perms::owner_all, fs::perm_options::add);
}

}  // namespace
}  // namespace tandorel::test
