// The headless runner takes a store through a whole count, steps 1 to 6 of the E店通
// window, on a folder of exports, the way a user presses the buttons one after another.

#include <gtest/gtest.h>

#include "edt_fixture.h"
#include "frame/fs_util.h"
#include "review_fixture.h"

namespace tandorel::test {
namespace {

namespace fs = std::filesystem;

// A store folder on a fresh drive with the two export folders step 1 would make, and the
// runner taking it through steps 1 to 6 (step 1 keeps the folder).
class WholeCount : public ::testing::Test {
protected:
    WholeCount() {
        fs::create_directories(at("系统导出/预盘单"));
        fs::create_directories(at("系统导出/存货盘点单"));
    }
    fs::path at(const char* relative) const { return store / frame::pathFromUtf8(relative); }
    // The answers after step 1's "keep": the print questions of steps 4, 5 and 6.
    PyResult runSteps(const std::string& answers) const {
        return runCommand(std::string("'") + TANDOREL_CLI +
                          "' edt 1 2 3 4 5 6 --store 松林店 --drive-d '" + drive.string() +
                          "' --desktop '" + (dir / "Desktop").string() +
                          "' --now '2024-05-03 14:07:09' --answer yes " + answers + " 2>&1");
    }

    TempDir dir;
    fs::path drive = dir / "D";
    fs::path store = drive / frame::pathFromUtf8("松林店 2024-05-03 盘点");
};

TEST_F(WholeCount, AWholeCountOnAFolderOfExports) {
    TANDOREL_REQUIRE_CODECS();
    TANDOREL_REQUIRE_PY("olefile");
    writeXlsFixtures({
        {at("系统导出/预盘单/A区.xls"),
         {{S("行号"), S("货号"), S("品名"), S("规格"), S("单位"), S("初盘数量")},
          {1.0, S("7001"), S("可乐"), _, S("瓶"), 2.0},
          {2.0, S("B-9"), S("纸巾"), _, S("包"), 7.0}}},
        {at("系统导出/存货盘点单/存货盘点单（A01货架）.xls"),
         {{S("序号"), S("位置"), S("货号"), S("品名")}, {1.0, S("A01"), S("7001"), S("可乐")}}},
        {at("系统导出/存货盘点单/存货盘点单（饮料货架）.xls"),
         {{S("序号"), S("位置"), S("货号"), S("品名")}, {1.0, _, S("B-9"), S("纸巾")}}},
        {at("系统导出/盘点报表-盘点差异.xls"),
         {{S("序号"), S("货架"), S("类别"), S("部门"), S("货号"), S("品名"), S("单位"),
           S("系统库存"), S("盘点数量"), S("盈亏数量")},
          {1.0, _, S("日用"), _, S("b-9"), S("纸巾"), S("包"), 7.0, 6.0, -1.0},
          {2.0, _, S("饮料"), _, S("7001"), S("可乐"), S("瓶"), 2.0, 3.0, 1.0},
          {S("合计"), _, _, _, _, _, _, 9.0, 9.0, 0.0},
          {S("打印人"), _, _, _, _, _, _, _, S("店长")}}},
        {at("系统导出/盘点报表-复盘差异.xls"),
         {{S("序号"), S("类别"), S("货号"), S("品名"), S("单位"), S("系统库存"), S("初盘数量"),
           S("复盘数量"), S("复盘差异")},
          {1.0, S("日用"), S("B-9"), S("纸巾"), S("包"), 7.0, 6.0, 6.0, -1.0}}},
        {at("系统导出/差异处理单.xls"),
         {{S("行号"), S("类别名称"), S("货号"), S("品名"), S("系统库存"), S("盘点数量"),
           S("盈亏数量"), S("盈亏金额"), S("差异原因")},
          {1.0, S("饮料"), S("7001"), S("可乐"), 2.0, 3.0, 1.0, 2.5},
          {2.0, S("日用"), S("B-9"), S("纸巾"), 7.0, 6.0, -1.0, -1.2}}},
    });

    // Step 1 keeps the folder the exports went into; step 4 opens its sheet, step 5
    // prints, step 6 opens.
    const PyResult run = runSteps("--answer no --answer yes --answer no");
    const std::string& out = run.out;
    EXPECT_EQ(run.exitCode, 0) << out;
    EXPECT_EQ(out.find("not used"), std::string::npos) << out;

    for (const char* line : {"盘点报表盘点差异处理完成", "货号数量: 2", "shell: open file ",
                             "printer: ", "对象清理完成", "盘点结束店铺自查处理完成"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
    EXPECT_EQ(fileBytes(at("处理结果/2、复盘单导入做单货号.txt")), "7001\r\nb-9\r\n\r\n");

    // The shelves step 3 recorded reach every sheet, whatever the report's letter case.
    const std::string review = dumpReviewSheet(at("处理结果/1、店铺初盘-复查打印表.xls"));
    EXPECT_NE(review.find("3 n:1 s:A01 s:饮料 s:7001 "), std::string::npos) << review;
    EXPECT_NE(review.find("4 n:2 s:饮料 s:日用 s:b-9 "), std::string::npos) << review;
    const std::string recount =
        dumpReviewSheet(at("处理结果/3、店铺复盘后与初盘有差异-异常打印表.xls"));
    EXPECT_NE(recount.find("3 n:1 s:饮料 s:日用 s:B-9 s:纸巾 s:包 n:7 n:6 n:6 n:-1 n:7 - -"),
              std::string::npos)
        << recount;
    const std::string selfCheck = dumpReviewSheet(at("处理结果/4、盘点结束店铺自查提供打印表.xls"));
    EXPECT_NE(selfCheck.find("3 n:1 s:饮料 s:日用 s:B-9 s:纸巾 n:-1.2 n:6 n:-1 - - -"),
              std::string::npos)
        << selfCheck;
    EXPECT_NE(selfCheck.find("4 n:2 s:A01 s:饮料 s:7001 s:可乐 n:2.5 n:3 n:1 - - -"),
              std::string::npos)
        << selfCheck;
}

// Codes that tell a right reading from a near one: a leading zero, a code in Chinese, two
// codes differing only in letter case (step 6's look-ups compare exactly), and difference
// amounts that do not follow the quantities (step 6 sorts by quantity). The recount list
// is GBK, checked against the bytes spelled out here.
TEST_F(WholeCount, CodesKeepTheirFormThroughTheCount) {
    TANDOREL_REQUIRE_CODECS();
    TANDOREL_REQUIRE_PY("olefile");
    const std::vector<FixtureCell> countHeader = {S("序号"), S("位置"), S("货号"), S("品名")};
    const std::vector<FixtureCell> reportHeader = {
        S("序号"), S("货架"), S("类别"),     S("部门"),     S("货号"),
        S("品名"), S("单位"), S("系统库存"), S("盘点数量"), S("盈亏数量")};
    const std::vector<FixtureCell> handlingHeader = {S("行号"),     S("类别名称"), S("货号"),
                                                     S("品名"),     S("系统库存"), S("盘点数量"),
                                                     S("盈亏数量"), S("盈亏金额"), S("差异原因")};
    writeXlsFixtures({
        {at("系统导出/预盘单/A区.xls"),
         {{S("行号"), S("货号"), S("品名"), S("规格"), S("单位"), S("初盘数量")},
          {1.0, S("0123"), S("可乐"), _, S("瓶"), 2.0},
          {2.0, S("可乐王"), S("大可乐"), _, S("瓶"), 4.0}}},
        {at("系统导出/存货盘点单/存货盘点单（甲货架）.xls"),
         {countHeader,
          {1.0, _, S("可乐王"), S("大可乐")},
          {2.0, _, S("A01"), S("大号")},
          {3.0, _, S("0123"), S("可乐")}}},
        {at("系统导出/存货盘点单/存货盘点单（乙货架）.xls"),
         {countHeader, {1.0, _, S("a01"), S("小号")}}},
        {at("系统导出/盘点报表-盘点差异.xls"),
         {reportHeader,
          {1.0, _, S("饮料"), _, S("0123"), S("可乐"), S("瓶"), 2.0, 3.0, 1.0},
          {2.0, _, S("饮料"), _, S("可乐王"), S("大可乐"), S("瓶"), 4.0, 2.0, -2.0},
          {S("合计"), _, _, _, _, _, _, 6.0, 5.0, -1.0},
          {S("打印人"), _, _, _, _, _, _, _, S("店长")}}},
        {at("系统导出/盘点报表-复盘差异.xls"),
         {{S("序号"), S("类别"), S("货号"), S("品名"), S("单位"), S("系统库存"), S("初盘数量"),
           S("复盘数量"), S("复盘差异")},
          {1.0, S("饮料"), S("0123"), S("可乐"), S("瓶"), 2.0, 3.0, 3.0, 1.0},
          {2.0, S("饮料"), S("可乐王"), S("大可乐"), S("瓶"), 4.0, 2.0, 2.0, -2.0}}},
        {at("系统导出/差异处理单.xls"),
         {handlingHeader,
          {1.0, S("饮料"), S("0123"), S("可乐"), 2.0, 4.0, 2.0, 100.0},
          {2.0, S("日用"), S("A01"), S("大号"), 5.0, 4.0, -1.0, -50.0},
          {3.0, S("饮料"), S("可乐王"), S("大可乐"), 4.0, 9.0, 5.0, 1.0},
          {4.0, S("日用"), S("a01"), S("小号"), 5.0, 2.0, -3.0, -2.0}}},
        {at("系统导出/上次差异处理单.xls"),
         {handlingHeader, {1.0, _, S("A01"), _, _, _, 7.0}, {2.0, _, S("0123"), _, _, _, 4.0}}},
    });

    const PyResult run = runSteps("--answer no --answer no --answer no");
    ASSERT_EQ(run.exitCode, 0) << run.out;

    // Step 4: the list the recount sheet is made from, in GBK, in the sheet's order.
    const std::string list = fileBytes(at("处理结果/2、复盘单导入做单货号.txt"));
    const std::string gbkCode = "\xbf\xc9\xc0\xd6\xcd\xf5";  // 可乐王
    EXPECT_TRUE(list == "0123\r\n" + gbkCode + "\r\n\r\n" || list == gbkCode + "\r\n0123\r\n\r\n")
        << list;
    for (const char* sheet : {"处理结果/1、店铺初盘-复查打印表.xls",
                              "处理结果/3、店铺复盘后与初盘有差异-异常打印表.xls"}) {
        const std::string dump = dumpReviewSheet(at(sheet));
        for (const char* code : {" s:0123 ", " s:可乐王 "})
            EXPECT_NE(dump.find(code), std::string::npos) << sheet << code << "\n" << dump;
    }

    // Step 6: shortages from the largest, then surpluses, by quantity (the amounts would
    // order them otherwise); a01 has its own shelf and no difference last time. The shelf
    // table keeps 0123 as the number 123; the look-up finds it under that key too.
    const std::string selfCheck = dumpReviewSheet(at("处理结果/4、盘点结束店铺自查提供打印表.xls"));
    for (const char* row : {"3 n:1 s:乙 s:日用 s:a01 s:小号 n:-2 n:2 n:-3 n:0 - -",
                            "4 n:2 s:甲 s:日用 s:A01 s:大号 n:-50 n:4 n:-1 n:7 - -",
                            "5 n:3 s:甲 s:饮料 s:0123 s:可乐 n:100 n:4 n:2 n:4 - -",
                            "6 n:4 s:甲 s:饮料 s:可乐王 s:大可乐 n:1 n:9 n:5 n:0 - -"})
        EXPECT_NE(selfCheck.find(row), std::string::npos) << row << "\n" << selfCheck;
}

}  // namespace
}  // namespace tandorel::test
