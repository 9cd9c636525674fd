// The headless runner presses steps 1 to 3 of the E店通 window on a folder of exports,
// the way a user runs the window.

#include <gtest/gtest.h>

#include "edt_fixture.h"
#include "frame/fs_util.h"

namespace tandorel::test {
namespace {

namespace fs = std::filesystem;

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

}  // namespace
}  // namespace tandorel::test
