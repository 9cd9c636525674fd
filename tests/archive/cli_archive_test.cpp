// The headless runner presses the archive window's buttons the way a user does: step 1
// on a fresh drive with the rest finding nothing to do, then every step over exports.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

#include "archive_fixture.h"
#include "frame/fs_util.h"
#include "frame/text_file.h"

namespace tandorel::test {
namespace {

namespace fs = std::filesystem;

struct CliRun {
    int exitCode = -1;
    std::string out;
};

CliRun runCli(const TempDir& dir, const std::string& buttons, const std::string& more = "",
              const std::string& storeOption = "--store 松林店") {
    const std::string cmd = std::string("'") + TANDOREL_CLI + "' archive " + buttons + more + " " +
                            storeOption + " --drive-d '" + (dir / "D").string() + "' --desktop '" +
                            (dir / "Desktop").string() + "' --now '2024-05-03 14:07:09' 2>&1";
    CliRun run;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return run;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) run.out.append(buf, n);
    const int status = pclose(p);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(ArchiveCli, FolderThenEveryStepOverTheExports) {
    TANDOREL_REQUIRE_CODECS();
    TempDir dir;
    fs::create_directories(dir / "D");
    fs::create_directories(dir / "Desktop");
    const fs::path root = dir / "D" / frame::pathFromUtf8("松林店 2024-05-03 门店商品档案数据处理");
    auto at = [&](const char* relative) { return frame::pathBelow(root, relative); };

    // A fresh drive: the folder is made, the other steps find nothing to work on; their
    // refusals log errors without an error box, which the runner's exit code 5 tells.
    CliRun first = runCli(dir, "1 2 3 4 5 采购入库单处理");
    ASSERT_EQ(first.exitCode, 5) << first.out;
    for (const char* line : {"] 文件夹结构创建完成", "] 错误：在预盘单文件夹中未找到.xls文件",
                             "] 错误：在批发销售单文件夹中未找到.xls文件",
                             "] 错误：预盘单货号文件不存在，请先执行第二步",
                             "] 共生成 0 条商品记录", "] 错误：库存查询-出入库明细.xls文件不存在"})
        EXPECT_NE(first.out.find(line), std::string::npos) << line << "\n" << first.out;
    // Made without asking (the platform decides the shortcut's file kind).
    EXPECT_NE(first.out.find("] 桌面快捷方式创建成功："), std::string::npos) << first.out;
    EXPECT_EQ(first.out.find("box question"), std::string::npos) << first.out;

    const std::vector<Cell> header = {S("行号"), S("货号"), S("品名")};
    writeXls({
        xls(at("系统导出/预盘单/预盘单（A01）.xls"),
            {header, {1.0, S("C1"), S("可乐")}, {2.0, S("C2"), S("雪碧")}, {_, S("合计")}}),
        xls(at("系统导出/批发销售单/批发销售单（B01）.xls"),
            {header, {1.0, S("W1"), S("毛巾")}, {2.0, S("C1")}, {_, S("合计")}}),
        xls(at("系统导出/库存查询-出入库明细.xls"),
            {{S("单据号"), S("仓库"), S("货号"), S("品名"), S("数量"), S("金额"), S("单据类型")},
             {S("PI-1"), S("总仓"), S("R1"), S("收货"), 1.0, 1.0, S("(PI)采购收货单")}}),
    });

    // Receipts first: their list joins the pre-count sheets of steps 2 and 5.
    CliRun second = runCli(dir, "采购入库单处理 2 3 4 5");
    ASSERT_EQ(second.exitCode, 0) << second.out;
    EXPECT_NE(second.out.find("] 所有货号合并整理完成，共 5 个货号"), std::string::npos)
        << second.out;
    EXPECT_EQ(fileBytes(at("处理结果/松林店所有在售商品货号.txt")),
              frame::toGb18030("R1\r\nC1\r\nC2\r\n合计\r\nW1\r\n\r\n"));
    EXPECT_EQ(dumpValues(at("处理结果/电子货架表.xlsx")),
              "s:货架号 | s:货号 | s:商品名称\n"
              "s:A01/B01 | s:C1 | s:可乐\n"
              "s:A01 | s:C2 | s:雪碧\n"
              "s:B01 | s:W1 | s:毛巾\n");
    EXPECT_EQ(dumpValues(at("系统导出/预盘单/预盘单入库单.xls")),
              "s:单据号 | s:货号\ns:PI-1 | s:R1\n");
    // The product exports of step 6; the shelf table is step 5's. Each table step asks
    // whether to print.
    std::vector<Cell> hq(20), hq2(20), hqHeader(20), combo(17), comboHeader(17);
    hqHeader[1] = S("货号");
    hq[1] = S("C1");
    hq[3] = S("可乐");
    hq2[1] = S("C2");
    comboHeader[16] = S("货号");
    combo[16] = S("C1");
    combo[6] = S("6901234567892");
    writeXls({
        xls(at("系统导出/商品信息.xls"), {hqHeader, hq, hq2}),
        xls(at("系统导出/门店商品信息.xls"), {{_, _, _, _, _, S("货号"), S("售价")},
                                              {_, _, _, _, _, S("C1"), S("3.5")},
                                              {_, _, _, _, _, S("W1"), S("9")}}),
        xls(at("系统导出/组合商品查询.xls"), {comboHeader, combo}),
        xls(at("系统导出/商品档案（翻译）.xls"), {{_, _, S("货号"), _, S("英文名称")}}),
    });
    CliRun third = runCli(dir, "6 7 8", " --answer no --answer no --answer no");
    ASSERT_EQ(third.exitCode, 0) << third.out;
    for (const char* line :
         {"] 警告：货号 C2 在门店商品档案表中未找到",
          "] 警告：货号 W1 在商品信息（总部）表中未找到", "] 共生成 1 条商品记录",
          "] 门店查找档案商品表格生成完成！", "] 店长核对商品供应商表格生成完成！"})
        EXPECT_NE(third.out.find(line), std::string::npos) << line << "\n" << third.out;
    // A code with letters never finds a big barcode: the map holds digits only.
    EXPECT_NE(third.out.find("] 警告：货号 C1 在组合关系文件中未找到大条码"), std::string::npos);
    EXPECT_EQ(dumpValues(at("系统导出/预盘单/预盘单大条码.xls")), "s:行号 | s:货号\n");
    EXPECT_TRUE(
        dumpValues(at("处理结果/店长核对商品供应商.xlsx"))
            .ends_with("n:1 | s:A01/B01 | s:C1 | s:可乐 | - | n:3.5 | - | - | - | - | - | -\n"));

    // The upload steps over the same store: the supplier, price, stock and product
    // exports join the complete product table that step 6 wrote.
    std::vector<Cell> price(7), stock(8), product(23);
    price[0] = S("0002");
    price[1] = S("C1");
    price[2] = 2.0;
    price[3] = 3.0;
    stock[2] = S("C1");
    stock[7] = 5.0;
    product[0] = S("C1");
    product[17] = S("0");
    writeXls({
        xls(at("系统导出/供应商.xls"), {{S("编码"), S("名称")}, {S("S1"), S("甲")}}),
        xls(at("系统导出/商品（商品门店价格）.xls"), {{S("门店")}, {S("表头")}, price}),
        xls(at("系统导出/库存查询-实时库存.xls"), {{S("h")}, stock}),
        xls(at("系统导出/商品.xls"), {{S("t")}, {S("h")}, product}),
    });
    CliRun fourth = runCli(dir, "9 10 11 12 13 14", " --answer no");
    ASSERT_EQ(fourth.exitCode, 0) << fourth.out;
    for (const char* line :
         {"] 供应商资料处理完成！", "] 共生成 0 条供应商记录", "] 商品组合关系处理完成！",
          "] 完整处理完成！", "] 警告：未找到Sheet1，使用第一个工作表：Sheet2",
          "] 商品供应商关系处理完成！", "] 商品初始库存处理完成！", "] 未匹配库存商品：无",
          "] 进货规格值修改完成：共修改 1 个0值为1.00", "] 商品档案上传处理完成！"})
        EXPECT_NE(fourth.out.find(line), std::string::npos) << line << "\n" << fourth.out;
    EXPECT_EQ(dumpValues(at("待上传新系统资料/商品（商品门店价格）待上传.xls")),
              "s:门店编码 | s:货号 | s:进货价 | s:零售价 | s:会员价 | s:最低售价 | s:批发价\n"
              "s:0002 | s:C1 | n:2 | n:3 | - | - | -\n");
    EXPECT_EQ(dumpValues(at("待上传新系统资料/商品（商品初始库存）待上传.xls")),
              "s:门店编码 | s:货号 | s:库存数量\ns:0002 | s:C1 | n:5\n");

    // One block per completed step in the log file: step 1's and five from this run.
    const std::string log = frame::readTextFile(at("处理结果/Doruzivivurir运行日志结果.txt"));
    size_t blocks = 0;
    for (size_t p = log.find("] 当前日期："); p != std::string::npos;
         p = log.find("] 当前日期：", p + 1))
        ++blocks;
    EXPECT_EQ(blocks, 4u + 5u + 3u + 6u) << log;  // run 1: steps 1, 2, 3 and 5; then all
}

// A store name of 70 characters: the folder and file names still fit the file system, and
// so must every temporary written beside them.
TEST(ArchiveCli, LongStoreNameStillSaves) {
    TANDOREL_REQUIRE_CODECS();
    TempDir dir;
    fs::create_directories(dir / "D");
    fs::create_directories(dir / "Desktop");
    std::string store;
    for (int i = 0; i < 70; ++i) store += "长";
    const fs::path root =
        dir / "D" / frame::pathFromUtf8(store + " 2024-05-03 门店商品档案数据处理");
    const std::string custom = "--custom-store " + store;
    ASSERT_EQ(runCli(dir, "1", "", custom).exitCode, 0);
    writeXls({xls(frame::pathBelow(root, "系统导出/预盘单/预盘单（A01）.xls"),
                  {{S("行号"), S("货号"), S("品名")}, {1.0, S("C1"), S("可乐")}})});
    const CliRun run = runCli(dir, "2", "", custom);
    EXPECT_EQ(run.exitCode, 0) << run.out;
    const fs::path codes = frame::pathBelow(root, "处理结果/预盘单货号") /
                           frame::pathFromUtf8(store + "所有购销和代销商品货号.txt");
    EXPECT_EQ(fileBytes(codes), frame::toGb18030("C1\r\n\r\n"));
}

}  // namespace
}  // namespace tandorel::test
