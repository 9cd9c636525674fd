// The headless runner drives the 星锐 window the way a user runs it: steps 1 to 4 in one
// run, and a later run that continues today's folder with --resume.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>

#include "frame/fs_util.h"
#include "stocktake_xr/xr_fixture.h"

namespace tandorel::test {
namespace {

namespace fs = std::filesystem;

struct CliRun {
    int exitCode = -1;
    std::string out;
};

CliRun runCli(const std::string& args, const TempDir& dir, const std::string& shellPrefix = "") {
    const std::string cmd = shellPrefix + "'" + TANDOREL_CLI + "' " + args + " --drive-d '" +
                            (dir / "D").string() + "' --desktop '" + (dir / "Desktop").string() +
                            "' --now '2024-05-03 14:07:09' 2>&1";
    CliRun run;
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) return run;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) run.out.append(buf, n);
    const int status = pclose(p);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

const std::vector<FixtureCell> kPrecountHeader = {S("行号"),     S("货号"),     S("品名"),
                                                  S("规格"),     S("单位"),     S("初盘数量"),
                                                  S("复盘数量"), S("财务抽盘"), S("初复盘差异")};
const std::vector<FixtureCell> kCountHeader = {S("行"),   S("类别"), S("货号"), S("品名"),
                                               S("条码"), S("规格"), S("单位"), S("盘点数量"),
                                               S("金额"), S("备注")};

void writeExports(const fs::path& store) {
    writeXlsFixtures({
        {store / frame::pathFromUtf8("系统导出/预盘单/A区.xls"),
         {kPrecountHeader, {1.0, S("0123"), S("可乐"), _, S("瓶"), 2.0, 2.0, 0.0, 0.0}}},
        {store / frame::pathFromUtf8("系统导出/库存盘点单/库存盘点单A01.xls"),
         {kCountHeader, {1.0, _, S("0123"), S("可乐"), _, _, S("瓶"), 5.0, _, _}}},
        {store / frame::pathFromUtf8("系统导出/盘点差异0928132454.xls"),
         {{S("盘点差异")},
          {S("序号"), S("类别"), S("货号"), S("品名"), S("系统库存"), S("盘点数量"), S("差异数量")},
          {1.0, S("饮料"), 123.0, S("可乐"), 2.0, 5.0, 3.0}}},
    });
}

TEST(XrCli, ResumeContinuesAFolderOfAnEarlierRun) {
    TANDOREL_REQUIRE_CODECS();
    TempDir dir;
    fs::create_directories(dir / "D");
    const fs::path store = dir / "D" / frame::pathFromUtf8("松林店 2024-05-03 盘点");

    // Without a folder --resume is refused before any button runs.
    CliRun refused = runCli("xr --resume 2 --store 松林店", dir);
    EXPECT_EQ(refused.exitCode, 1) << refused.out;
    EXPECT_NE(refused.out.find("错误：今天的文件夹不存在："), std::string::npos) << refused.out;
    EXPECT_EQ(refused.out.find("开始执行第二步"), std::string::npos) << refused.out;
    EXPECT_FALSE(fs::exists(store));

    // A fresh folder holds no exports yet: steps 2 to 4 each say where they go, and the
    // runner's exit code tells a script that steps were refused (5: errors logged, no
    // error box).
    CliRun first = runCli("xr 1 2 3 4 --store 松林店 --answer no", dir);
    ASSERT_EQ(first.exitCode, 5) << first.out;
    for (const char* line : {"第一步完成，保存日志文件", "错误：未找到Excel文件",
                             "错误：未找到库存盘点单文件", "错误：未找到盘点差异文件"})
        EXPECT_NE(first.out.find(line), std::string::npos) << line << "\n" << first.out;
    writeExports(store);

    CliRun later = runCli("xr --resume 2 3 4 --store 松林店 --answer no", dir);
    EXPECT_EQ(later.exitCode, 0) << later.out;
    for (const char* line :
         {"继续使用今天的文件夹：", "合并完成，共处理 1 个商品货号", "第二步完成，保存日志文件",
          "第三步完成，保存日志文件", "第四步完成，保存日志文件"})
        EXPECT_NE(later.out.find(line), std::string::npos) << line << "\n" << later.out;
    EXPECT_TRUE(fs::exists(store / frame::pathFromUtf8("处理结果/1、店铺初盘-复查打印表.xls")));
    EXPECT_TRUE(fs::exists(store / frame::pathFromUtf8("处理结果/2、复盘单导入做单货号.txt")));
    EXPECT_TRUE(fs::exists(store / frame::pathFromUtf8("系统导出/预盘单/A区.xls")));
    EXPECT_TRUE(
        fs::exists(store / frame::pathFromUtf8("处理结果/预盘单仓库总和/预盘单仓库总和.xls")));
    EXPECT_TRUE(fs::exists(store / frame::pathFromUtf8("处理结果/电子货架表.xlsx")));
}

// Packing on a full disk: neither the archive nor the backup copy can be made, the step
// ends in "打包失败" and the run counts as failed.
TEST(XrCli, PackingThatProducesNothingIsAFailedStep) {
    TempDir dir;
    const fs::path store = dir / "D" / frame::pathFromUtf8("松林店 2024-05-03 盘点");
    fs::create_directories(store / frame::pathFromUtf8("处理结果"));
    std::ofstream(store / frame::pathFromUtf8("处理结果/电子货架表.xlsx")) << "a result";
    const CliRun packed = runCli("xr --resume 5 --store 松林店 --answer '" +
                                     (dir / "out").string() + "' --answer no --answer no",
                                 dir, "trap '' XFSZ; ulimit -f 0; ");
    EXPECT_EQ(packed.exitCode, 1) << packed.out;
    EXPECT_NE(packed.out.find("打包失败，请尝试手动复制文件。"), std::string::npos) << packed.out;
    EXPECT_EQ(packed.out.find("手动压缩"), std::string::npos) << packed.out;
}

}  // namespace
}  // namespace tandorel::test
