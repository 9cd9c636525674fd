// Step 4 of the E店通 window: a first-count difference report, a shelf table and a
// warehouse summary written by xlwt/openpyxl become the review sheet (read back by xlrd
// and a raw record walk) and the item-code list.

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <system_error>

#include "edt_fixture.h"
#include "frame/fs_util.h"
#include "review_fixture.h"
#include "sheet/error_text.h"

namespace tandorel::test {
namespace {

namespace fs = std::filesystem;
using frame::BoxAnswer;
using frame::BoxIcon;

// The twelve report columns, A to L. The expected sheet keeps nine of them, dropping 部门, 盈亏金额 and
// 备注, and adds 预盘仓库, 复盘卖场数量 and a new 备注 at the end.
const std::vector<FixtureCell> kReportHeader = {
    S("序号"), S("货架"),     S("类别"),     S("部门"),     S("货号"),     S("品名"),
    S("单位"), S("系统库存"), S("盘点数量"), S("盈亏数量"), S("盈亏金额"), S("备注")};
// Shelf table header: 位置 gives the shelf and 货号 the code it is looked up by.
const std::vector<FixtureCell> kShelfHeader = {S("序号"), S("位置"), S("货号"), S("品名")};
// Warehouse summary header; the tests fill only 货号 and 初盘数量, and 初盘数量 is what the review sheet's
// 预盘仓库 column takes.
const std::vector<FixtureCell> kSummaryHeader = {S("行号"),     S("货号"),     S("品名"),
                                                 S("规格"),     S("单位"),     S("初盘数量"),
                                                 S("复盘数量"), S("财务抽盘"), S("初复盘差异")};

class FirstCountStep : public ReviewStepTest {
protected:
    fs::path report() { return sub("系统导出/盘点报表-盘点差异.xls"); }
    fs::path output() { return sub("处理结果/1、店铺初盘-复查打印表.xls"); }
    fs::path codeList() { return sub("处理结果/2、复盘单导入做单货号.txt"); }

    // A shelf table with codes that differ from the report's in letter case and blanks,
    // a shelf named by digits, two items on one shelf and Chinese shelf names.
    void writeLookups() {
        // Shelf 12.0 is a number and comes out as n:12. Two codes on B-02 check that ties keep the
        // report's order. 阿里 and 货架甲 check pinyin order.
        writeXlsxFixture(shelfTable(), {{S("松林店 电子货架表")},
                                        kShelfHeader,
                                        {1.0, S("B-02"), S("A01"), S("可乐")},
                                        {2.0, S("货架甲"), S("6901"), S("薯片")},
                                        {3.0, 12.0, S("7001"), S("水")},
                                        {4.0, S("B-02"), S("7002"), S("茶")},
                                        {5.0, S("阿里"), S("7003"), S("糖")}});
        // Only A01, 7001 and 7003 reach 预盘仓库 in the expected sheet (5, 0 and 9); 6901 gives "-"
        // against the report's "69 01", though the shelf look-up does match that code.
        writeXlsFixtures({{summary(),
                           {kSummaryHeader,
                            {1.0, S("A01"), S("可乐"), _, _, 5.0},
                            {2.0, S("7001"), S("水"), _, _, 0.0},
                            {3.0, S("7003"), S("糖"), _, _, 9.0},
                            {4.0, S("6901"), S("薯片"), _, _, 4.0}}}});
    }
};

TEST_F(FirstCountStep, BuildsTheReviewSheetAndTheCodeList) {
    TANDOREL_REQUIRE_CODECS();
    TANDOREL_REQUIRE_PY("olefile");
    makeStoreFolder();
    writeLookups();
    // Report rows: mixed letter case (a01), an inner blank (69 01), a code missing from the shelf
    // table (X999), no code at all, a numeric code (7001), two codes on one shelf, then the 合计 and
    // 打印人 rows the step drops.
    writeXlsFixtures(
        {{report(),
          {kReportHeader,
           {1.0, S("x"), S("饮料"), S("d"), S("a01"), S("可乐"), S("瓶"), 10.0, 8.0, -2.0, -7.0,
            S("k")},
           {2.0, _, S("零食"), S("d"), S("69 01"), S("薯片"), S("袋"), 5.0, 6.0, 1.0, 3.0},
           {3.0, _, S("日用"), S("d"), S("X999"), S("牙刷"), S("支"), 3.0, 3.0, 0.0, 0.0},
           {4.0, _, S("日用"), S("d"), _, S("无码"), S("个"), 1.0, 0.0, -1.0, -2.0},
           {5.0, _, S("饮料"), S("d"), 7001.0, S("水"), S("瓶"), 20.0, 25.0, 5.0, 5.0},
           {6.0, _, S("饮料"), S("d"), S("7002"), S("茶"), S("瓶"), 4.0, 1.0, -3.0, -6.0},
           {7.0, _, S("零食"), S("d"), S("7003"), S("糖"), S("包"), 2.0, 2.0, 0.0, 0.0},
           {S("合计"), _, _, _, _, _, _, 45.0, 45.0, 0.0, -7.0},
           // Found by the quantity columns from the report's I on.
           {S("打印人"), _, _, _, _, _, _, _, S("店长")}}}});
    // Earlier outputs are replaced.
    std::ofstream(output()) << "old";
    // Both outputs are seeded with "old" so the test shows they are overwritten rather than
    // appended to.
    std::ofstream(codeList()) << "old";
    const std::string exportBefore = fileBytes(report());

    // No to the print question: the sheet is opened through the shell instead and a second box
    // says so.
    h.dialogs.answer(BoxAnswer::No);
    const size_t from = logLines().size();
    press("4");

    EXPECT_EQ(dumpReviewSheet(output()),
              "merged [(0, 1, 0, 12)]\n"
              "1 s:松林店 2024-05-03 14:07 生成盘点表（初盘）复查表 - - - - - - - - - - -\n"
              "2 s:序号 s:货架号 s:类别 s:货号 s:品名 s:单位 s:系统库存 s:盘点数量 s:盈亏数量 "
              "s:预盘仓库 s:复盘卖场数量 s:备注\n"
              // Numbers before text, Latin before Chinese, Chinese by pinyin, empty last;
              // the two B-02 rows keep the report's order.
              "3 n:1 n:12 s:饮料 n:7001 s:水 s:瓶 n:20 n:25 n:5 n:0 - -\n"
              "4 n:2 s:B-02 s:饮料 s:a01 s:可乐 s:瓶 n:10 n:8 n:-2 n:5 - -\n"
              "5 n:3 s:B-02 s:饮料 s:7002 s:茶 s:瓶 n:4 n:1 n:-3 - - -\n"
              "6 n:4 s:阿里 s:零食 s:7003 s:糖 s:包 n:2 n:2 n:0 n:9 - -\n"
              "7 n:5 s:货架甲 s:零食 s:69 01 s:薯片 s:袋 n:5 n:6 n:1 - - -\n"
              "8 n:6 s:未找到 s:日用 s:X999 s:牙刷 s:支 n:3 n:3 n:0 - - -\n"
              "9 n:7 - s:日用 - s:无码 s:个 n:1 n:0 n:-1 - - -\n"
              "fill 3 ADD8E6*8 - ADD8E6*3\n"
              "fill 4 -*8 FFFF00 -*3\n"
              "fill 5 ADD8E6*8 FFFF00 ADD8E6*3\n"
              "fill 6 -*12\n"
              "fill 7 ADD8E6*8 - ADD8E6*3\n"
              "fill 8 -*12\n"
              "fill 9 ADD8E6*8 FFFF00 ADD8E6*3\n"
              "title 1 16.0 CCCCCC 2 1 30.0\n"
              "header 宋体 12.0 1 FFA500 2 1 1\n"
              "data 宋体 12.0 0 2 1 1\n"
              "unbordered none\n"
              "formats General General General General General General General General General "
              "General General General\n"
              "widths 5.71 10.71 13.01 15.71 22.71 5.71 8.71 8.71 8.71 8.71 12.71 22.71\n"
              "fitted rows True\n"
              "name Print_Titles (0, 1, 0, 2, 0, 256)\n"
              "footer &L&\"宋体,常规\"复查人:&C&\"宋体,常规\"第&\"Arial,常规\" &P "
              "&\"宋体,常规\"页共&\"Arial,常规\"&N&\"宋体,常规\"页&R&\"宋体,常规\"日期:2024-05-03\n"
              "margins 0.2 0.2 0.2 0.59 0.4\n"
              "setup 9 portrait pls 1 0 True True\n");
    // The codes follow the sorted sheet's order. The codeless row is skipped, so six remain, each
    // ended by \r\n, plus a final empty line.
    EXPECT_EQ(fileBytes(codeList()), "7001\r\na01\r\n7002\r\n7003\r\n69 01\r\nX999\r\n\r\n");
    EXPECT_EQ(fileBytes(report()), exportBefore);

    const std::string shownSheet = frame::displayPath(output());
    const std::string shownList = frame::displayPath(codeList());
    // 10 rows counted before trimming are the header, seven data rows and the two totals rows;
    // removing the bottom two leaves 8.
    const std::vector<std::string> expected = {
        "开始执行第四步：盘点报表盘点差异处理",
        "Excel应用程序对象创建成功",
        "打开主工作簿成功",
        "清空B列内容完成，数据行数: 10",
        "删除指定列完成",
        "使用第一个工作表作为电子货架表",
        "电子货架表数据行数: 7",
        "复制货架号到临时列完成",
        "创建查找范围完成",
        "VLOOKUP填充货架号数据完成",
        "关闭电子货架表工作簿",
        "添加三列完成，当前总列数: 12",
        "打开预盘单工作簿成功",
        "预盘单数据行数: 5",
        "VLOOKUP填充预盘仓库数据完成",
        "关闭预盘单工作簿",
        "最终数据行数: 10, 列数: 12",
        "添加边框完成",
        "删除底部2行完成，新行数: 8",
        "按B列排序完成",
        "插入标题行完成",
        "A列重新编号完成",
        "设置行着色完成",
        "负值标黄完成",
        "调整列宽完成",
        "设置字体格式完成",
        "设置打印格式完成",
        "文件保存成功: " + shownSheet,
        "货号导出成功: " + shownList + ", 货号数量: 6",
        "用户取消打印，保持文件打开",
        "盘点报表盘点差异处理完成",
    };
    EXPECT_EQ(logTexts(from), expected);
    EXPECT_EQ(window.status().text(), "成功: 盘点报表盘点差异处理完成");
    EXPECT_EQ(window.status().color(), frame::kGreen);

    // Exactly two boxes: the question naming both outputs and the count, then the note that the
    // file was opened.
    ASSERT_EQ(h.dialogs.boxes().size(), 2u);
    EXPECT_EQ(h.dialogs.boxes()[0].icon, BoxIcon::Question);
    EXPECT_EQ(h.dialogs.boxes()[0].title, "完成");
    EXPECT_EQ(h.dialogs.boxes()[0].text, "处理完成！文件已保存至：\r\n" + shownSheet +
                                             "\r\n\r\n货号已导出至：\r\n" + shownList +
                                             "\r\n共导出 6 个货号\r\n\r\n是否立即打印？");
    EXPECT_EQ(h.dialogs.last().title, "完成");
    EXPECT_EQ(h.dialogs.last().text, "文件已打开，请手动操作。");
    ASSERT_EQ(h.shell.requests.size(), 1u);
    EXPECT_EQ(h.shell.requests[0].what, "openFile");
    EXPECT_EQ(h.shell.requests[0].arg, frame::pathToUtf8(output()));
    // Declining printing sends no workbook to the printer.
    EXPECT_TRUE(h.printer.workbooks.empty());
}

// One data row and its two totals rows: the totals go, nothing is sorted; a row without
// a code gives no list, and an earlier list is not left behind to be imported by mistake.
// Yes prints the saved sheet.
// The shelf table keys a numeric code by its number; the report writes a UPC code as
// EAN-13 with its leading zeros.
TEST_F(FirstCountStep, CodesWithLeadingZerosFindTheShelfTheTableKeysThemUnder) {
    TANDOREL_REQUIRE_CODECS();
    TANDOREL_REQUIRE_PY("olefile");
    makeStoreFolder();
    // The shelf table holds the UPC code without its leading zeros, and a 16-digit code as text.
    writeXlsxFixture(shelfTable(), {{S("松林店 电子货架表")},
                                    kShelfHeader,
                                    {1.0, S("A-3"), S("49000000443"), S("UPC")},
                                    {2.0, S("B-1"), S("6901234567890123"), S("长码")}});
    writeXlsFixtures(
        {{summary(), {kSummaryHeader, {1.0, S("0049000000443"), S("UPC"), _, _, 5.0}}},
         {report(),
          {kReportHeader,
           {1.0, _, S("饮料"), S("d"), S("0049000000443"), S("UPC"), S("瓶"), 1.0, 2.0, 1.0},
           {2.0, _, S("饮料"), S("d"), S("0 049000000443"), S("UPC"), S("瓶"), 1.0, 3.0, 2.0},
           {3.0, _, S("饮料"), S("d"), S("6901234567890123"), S("长码"), S("瓶"), 1.0, 4.0, 3.0},
           {4.0, _, S("饮料"), S("d"), S("0999"), S("无"), S("瓶"), 1.0, 5.0, 4.0},
           {S("合计"), _, _, _, _, _, _, 4.0, 14.0, 10.0},
           {S("打印人"), _, _, _, _, _, _, _, S("店长")}}}});
    h.dialogs.answer(BoxAnswer::No);
    press("4");

    const std::string dump = dumpReviewSheet(output());
    // "0049000000443" and "0 049000000443" both find shelf A-3, but only the first gets 预盘仓库 5
    // from the summary. "0999" finds no shelf and shows 未找到.
    for (const char* row : {"3 n:1 s:A-3 s:饮料 s:0049000000443 s:UPC s:瓶 n:1 n:2 n:1 n:5 - -\n",
                            "4 n:2 s:A-3 s:饮料 s:0 049000000443 s:UPC s:瓶 n:1 n:3 n:2 - - -\n",
                            "5 n:3 s:B-1 s:饮料 s:6901234567890123 s:长码 s:瓶 n:1 n:4 n:3 - - -\n",
                            "6 n:4 s:未找到 s:饮料 s:0999 s:无 s:瓶 n:1 n:5 n:4 - - -\n"})
        EXPECT_NE(dump.find(row), std::string::npos) << row << dump;
}

TEST_F(FirstCountStep, OneRowWithoutCodeIsPrinted) {
    TANDOREL_REQUIRE_CODECS();
    TANDOREL_REQUIRE_PY("olefile");
    makeStoreFolder();
    writeLookups();
    // A code of blanks only, the 合计 row, and a last row that has only a 0 in column I; that last
    // row is trimmed as the second bottom row.
    writeXlsFixtures({{report(),
                       {kReportHeader,
                        {1.0, _, S("日用"), _, S("  "), S("无码"), S("个"), 1.0, 3.0, 2.0},
                        {S("合计"), _, _, _, _, _, _, 1.0, 3.0, 2.0},
                        {_, _, _, _, _, _, _, _, 0.0}}}});
    // An old list must be removed, not kept, when the new list would be empty.
    std::ofstream(codeList()) << "old";

    h.dialogs.answer(BoxAnswer::Yes);
    press("4");

    const std::string dump = dumpReviewSheet(output());
    EXPECT_NE(dump.find("3 n:1 - s:日用 s:   s:无码 s:个 n:1 n:3 n:2 - - -\n"), std::string::npos)
        << dump;
    EXPECT_NE(dump.find("fill 3 ADD8E6*8 - ADD8E6*3\n"), std::string::npos) << dump;
    // No fourth sheet row: after trimming, only the header and the one data row remain.
    EXPECT_EQ(dump.find("\n4 "), std::string::npos) << dump;
    // With no code found the list file is gone, not left empty, and the box reports 0 codes.
    EXPECT_FALSE(fs::exists(codeList()));
    EXPECT_TRUE(logged("删除底部2行完成，新行数: 2"));
    EXPECT_TRUE(logged("没有找到货号数据"));
    EXPECT_NE(h.dialogs.boxes()[0].text.find("\r\n共导出 0 个货号\r\n"), std::string::npos);
    // Yes sends the saved sheet itself to the printer and makes no shell request.
    ASSERT_EQ(h.printer.workbooks.size(), 1u);
    EXPECT_EQ(h.printer.workbooks[0], output());
    EXPECT_TRUE(logged("用户选择立即打印"));
    EXPECT_EQ(h.dialogs.last().title, "打印");
    EXPECT_EQ(h.dialogs.last().text, "打印任务已发送！");
    EXPECT_TRUE(h.shell.requests.empty());
    EXPECT_EQ(logTexts().back(), "盘点报表盘点差异处理完成");
}

// A report with a thirteenth column: the title and header span it, the bands stop at L.
TEST_F(FirstCountStep, WiderReportIsBandedAToL) {
    TANDOREL_REQUIRE_CODECS();
    makeStoreFolder();
    writeLookups();
    const std::vector<FixtureCell> header = {
        S("序号"),     S("货架"),     S("类别"),     S("部门"),     S("货号"), S("品名"), S("单位"),
        S("系统库存"), S("盘点数量"), S("盈亏数量"), S("盈亏金额"), S("备注"), S("附加")};
    writeXlsFixtures(
        {{report(),
          {header,
           {1.0, _, S("饮料"), _, S("7001"), S("水"), S("瓶"), 1.0, 2.0, 1.0, 1.0, _, S("x")},
           {S("合计"), _, _, _, _, _, _, 1.0, 2.0, 1.0},
           {S("打印人"), _, _, _, _, _, _, 1.0, 1.0}}}});
    h.dialogs.answer(BoxAnswer::No);
    press("4");
    const std::string dump = dumpReviewSheet(output());
    // The merged title runs to column index 13, one past L, because the report has a thirteenth
    // column.
    EXPECT_NE(dump.find("merged [(0, 1, 0, 13)]\n"), std::string::npos) << dump;
    // The trailing "-" is column M: the banding ends at L even though the sheet is wider.
    EXPECT_NE(dump.find("fill 3 ADD8E6*8 - ADD8E6*3 -\n"), std::string::npos) << dump;
}

TEST_F(FirstCountStep, RefusalsAndFailures) {
    TANDOREL_REQUIRE_CODECS();
    // Before step 1 there is no store folder, so the step is refused with the 未创建文件夹 box.
    press("4");
    EXPECT_TRUE(logged("未创建主文件夹，请先执行第一步"));
    EXPECT_EQ(h.dialogs.last().title, "未创建文件夹");

    makeStoreFolder();
    press("4");
    EXPECT_TRUE(logged("盘点差异报表文件不存在"));
    EXPECT_EQ(h.dialogs.last().icon, BoxIcon::Warning);
    EXPECT_EQ(h.dialogs.last().title, "文件不存在");
    // The warning names the report's full shown path after a \r\n.
    EXPECT_EQ(h.dialogs.last().text,
              "盘点差异报表文件不存在！请检查路径：\r\n" + frame::displayPath(report()));

    // Without a shelf table the step fails as a whole and writes nothing.
    writeXlsFixtures({{report(),
                       {kReportHeader,
                        {1.0, _, S("饮料"), _, S("7001"), S("水"), S("瓶"), 1.0, 2.0, 1.0},
                        {S("合计"), _, _, _, _, _, _, 1.0, 1.0},
                        {S("打印人"), _, _, _, _, _, _, 1.0, 1.0}}}});
    press("4");
    EXPECT_EQ(h.dialogs.last().icon, BoxIcon::Error);
    EXPECT_EQ(h.dialogs.last().title, "错误");
    // The missing file is named and the system's own number for it given.
    const std::string missing =
        "无法读取文件：" +
        sheet::errorText(std::make_error_code(std::errc::no_such_file_or_directory)) + "（" +
        frame::displayPath(shelfTable()) + "）";
    // The error box shows the system's message for the missing shelf table and ENOENT's number as
    // the error code.
    EXPECT_EQ(h.dialogs.last().text,
              "发生错误：" + missing + "\r\n错误代码: " + std::to_string(ENOENT));
    EXPECT_EQ(logTexts().back(), "盘点报表盘点差异处理失败: " + missing);
    EXPECT_EQ(window.status().text(), "处理失败");
    EXPECT_EQ(window.status().color(), frame::kRed);
    // The shelf-table failure comes before anything is saved, so no review sheet exists.
    EXPECT_FALSE(fs::exists(output()));

    // Without the warehouse summary: refused once the shelves are in, nothing written.
    writeLookups();
    // With the shelves back but no summary, the step is refused with its own box, and neither
    // output is written.
    fs::remove(summary());
    press("4");
    EXPECT_EQ(logTexts().back(), "预盘单仓库总和文件不存在");
    EXPECT_EQ(h.dialogs.last().title, "文件不存在");
    EXPECT_EQ(h.dialogs.last().text, "预盘单仓库总和文件不存在！");
    EXPECT_FALSE(fs::exists(output()));
    EXPECT_FALSE(fs::exists(codeList()));

    // A printer that refuses: the outputs are saved, the failure is reported as such.
    writeLookups();
    // The printer failure comes after saving, so both outputs exist. The report's single 7001 row
    // gives a one-code list, and the error code is 0 because the failure carries no system number.
    h.printer.failWith = "没有默认打印机";
    h.dialogs.answer(BoxAnswer::Yes);
    press("4");
    EXPECT_TRUE(fs::exists(output()));
    EXPECT_EQ(fileBytes(codeList()), "7001\r\n\r\n");
    EXPECT_EQ(logTexts().back(), "盘点报表盘点差异处理失败: 没有默认打印机");
    EXPECT_EQ(h.dialogs.last().text, "发生错误：没有默认打印机\r\n错误代码: 0");
    EXPECT_EQ(window.status().text(), "处理失败");
    // Every queued answer was used, so each question the steps asked got the answer the test meant
    // for it.
    EXPECT_TRUE(h.dialogs.scriptUsedUp());
}

}  // namespace
}  // namespace tandorel::test
