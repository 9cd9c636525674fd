// Step 4 of the 星锐 window: a 盘点差异 report, shelf table and warehouse summary written by
// xlwt/openpyxl become the printable review sheet (read back by xlrd and the raw records)
// and the recount item-code list.

#include <gtest/gtest.h>

#include "frame/fs_util.h"
#include "frame/text_file.h"
#include "stocktake_edt/review_fixture.h"
#include "stocktake_xr/xr_fixture.h"

namespace tandorel::test {
namespace {

namespace fs = std::filesystem;
using frame::BoxAnswer;
using frame::BoxIcon;

// The seven columns of a 盘点差异 report. writeReport puts a title row above them, which the step
// deletes first.
const std::vector<FixtureCell> kReportHeader = {
    S("序号"), S("类别"), S("货号"), S("品名"), S("系统库存"), S("盘点数量"), S("差异数量")};

class XrReviewStep : public XrWindowTest {
protected:
    // The report's name follows the 盘点差异 plus digits pattern the step searches 系统导出 for.
    fs::path report() { return sub("系统导出/盘点差异0901080000.xls"); }
    fs::path output() { return sub("处理结果/1、店铺初盘-复查打印表.xls"); }
    fs::path codeList() { return sub("处理结果/2、复盘单导入做单货号.txt"); }
    fs::path shelfTable() { return sub("处理结果/电子货架表.xlsx"); }
    fs::path summary() { return sub("处理结果/预盘单仓库总和/预盘单仓库总和.xls"); }

    // Title row, header, then data, in the layout the back office exports.
    void writeReport(const FixtureRows& data) {
        FixtureRows rows = {{S("盘点差异报表 2024-05-03")}, kReportHeader};
        rows.insert(rows.end(), data.begin(), data.end());
        writeXlsFixtures({{report(), rows}});
    }
    // Title, header and six rows. They hold 88 as a number, a padded shelf name, the number 12 as
    // a shelf, and B-9 twice. That is eight rows in all and five distinct codes, as the step logs.
    void writeShelfTable() {
        writeXlsxFixture(shelfTable(), {{S("松林店 生成电子货架表")},
                                        {S("序号"), S("货架位置"), S("货号")},
                                        {1.0, S("Z货架"), S("6901234567892")},
                                        {2.0, S("B货架"), 88.0},
                                        {3.0, S("A货架"), S("A-7")},
                                        {4.0, S(" C货架 "), S("B-9")},
                                        {5.0, 12.0, S("D-1")},
                                        // A later row of the same code replaces the earlier shelf.
                                        {6.0, S("旧货架"), S("B-9")}});
    }
    // Header plus three rows, with 88 stored as a number. 0088 in the report still finds its 初盘数量
    // of 0 through it.
    void writeSummary() {
        writeXlsFixtures({{summary(),
                           {{S("行号"), S("货号"), S("品名"), S("规格"), S("单位"), S("初盘数量")},
                            {1.0, S("6901234567892"), S("矿泉水"), _, _, 20.0},
                            {2.0, 88.0, S("糖"), _, _, 0.0},
                            {3.0, S("B-9"), S("可乐"), _, _, 4.0}}}});
    }
};

TEST_F(XrReviewStep, ReviewSheetAndCodeListFromTheFirstReport) {
    TANDOREL_REQUIRE_CODECS();
    makeStoreFolder();
    // Nine rows after the title goes: the header plus eight. Deleting differences of 0 drops A-7
    // (0) and C-1 (the text "0"). Row 4 stays, because an empty difference is not 0, which leaves
    // seven. a-7 finds no shelf, since A-7 is a different code. The codeless row gets an empty
    // shelf rather than 未找到.
    writeReport({
        {1.0, S("饮料"), 6901234567892.0, S("矿泉水"), 10.0, 7.0, -3.0},
        {2.0, S("食品"), S("A-7"), S("纸巾"), 5.0, 5.0, 0.0},
        {3.0, S("食品"), S("a-7"), S("纸巾小"), 2.0, 3.0, 1.0},
        {4.0, S("日用"), S("0088"), S("糖"), 1.0, 0.0, _},
        {5.0, S("日用"), _, S("无码"), 1.0, 2.0, 1.0},
        {6.0, S("饮料"), S("B-9"), S("可乐"), 3.0, 1.0, -2.0},
        {7.0, S("其他"), S("C-1"), S("杂项"), 0.0, 0.0, S("0")},
        {8.0, S("其他"), S("D-1"), S("毛巾"), 1.0, 6.0, 5.0},
    });
    // Listed after the first: never read.
    writeXlsFixtures({{sub("系统导出/盘点差异0928132454.xls"), {{S("另一份")}}}});
    writeShelfTable();
    writeSummary();
    // The report is edited on its way to the output; these bytes show the export file itself is
    // not rewritten.
    const std::string exportBefore = fileBytes(report());
    const size_t from = window.runLog().lines().size();
    // No answers 是否立即打印？. The sheet is then opened through the shell and nothing is sent to the
    // printer.
    h.dialogs.answer(BoxAnswer::No);
    press("4");

    // Yellow FFFF00 appears only in column 8 of rows 5 and 6, whose differences are negative (-3
    // and -2). Odd data rows carry the ADD8E6 band.
    EXPECT_EQ(dumpReviewSheet(output()),
              "merged [(0, 1, 0, 11)]\n"
              "1 s:松林店 2024-05-03 14:07 生成盘点差异（门店复查）打印表 - - - - - - - - - -\n"
              "2 s:序号 s:货架位置 s:类别 s:货号 s:品名 s:系统库存 s:盘点数量 s:差异数量 "
              "s:预盘仓库 s:复盘卖场数量 s:备注\n"
              // A number before text, Latin before Chinese, Chinese by pinyin, empty last.
              "3 n:1 n:12 s:其他 s:D-1 s:毛巾 n:1 n:6 n:5 - - -\n"
              "4 n:2 s:B货架 s:日用 s:0088 s:糖 n:1 n:0 - n:0 - -\n"
              "5 n:3 s:Z货架 s:饮料 n:6901234567892 s:矿泉水 n:10 n:7 n:-3 n:20 - -\n"
              "6 n:4 s:旧货架 s:饮料 s:B-9 s:可乐 n:3 n:1 n:-2 n:4 - -\n"
              "7 n:5 s:未找到 s:食品 s:a-7 s:纸巾小 n:2 n:3 n:1 - - -\n"
              "8 n:6 - s:日用 - s:无码 n:1 n:2 n:1 - - -\n"
              "fill 3 ADD8E6*11\n"
              "fill 4 -*11\n"
              "fill 5 ADD8E6*7 FFFF00 ADD8E6*3\n"
              "fill 6 -*7 FFFF00 -*3\n"
              "fill 7 ADD8E6*11\n"
              "fill 8 -*11\n"
              "title 1 16.0 CCCCCC 2 1 30.0\n"
              "header Arial 10.0 1 FFA500 2 1 0\n"
              "data 宋体 10.0 0 2 1 1\n"
              "unbordered none\n"
              "formats General General General General General General General General General "
              "General General\n"
              "widths 6.71 12.71 10.71 15.71 25.71 10.71 10.71 10.71 12.71 15.71 15.71\n"
              "fitted rows True\n"
              "name Print_Area (0, 1, 0, 8, 0, 11)\n"
              "name Print_Titles (0, 1, 0, 2, 0, 256)\n"
              "footer &L&\"宋体,常规\"复查人:&C&\"宋体,常规\"第&\"Arial,常规\" &P "
              "&\"宋体,常规\"页共&\"Arial,常规\"&N&\"宋体,常规\"页&R&\"宋体,常规\"日期:2024-05-03\n"
              "margins 0.2 0.2 0.2 0.59 0.4\n"
              "setup 9 portrait pls 1 0 True True\n");
    // Codes are in the sheet's sorted order, with the codeless row skipped. Each line ends in
    // CRLF, and the file ends with an empty line.
    EXPECT_EQ(fileBytes(codeList()), "D-1\r\n0088\r\n6901234567892\r\nB-9\r\na-7\r\n\r\n");
    EXPECT_EQ(fileBytes(report()), exportBefore);

    const std::string shownSheet = frame::displayPath(output());
    const std::string shownList = frame::displayPath(codeList());
    const std::vector<std::string> expected = {
        "开始执行第四步：导出盘点差异表并处理",
        "在系统导出文件夹中查找盘点差异文件...",
        "找到盘点差异文件：盘点差异0901080000.xls",
        "Excel应用程序对象创建成功",
        "打开盘点差异文件：盘点差异0901080000.xls",
        "删除第一行标题行",
        "在B列插入货架位置列",
        "设置新的列标题",
        "原始数据行数：9",
        "删除差异为0的行后，剩余行数：7",
        "开始从电子货架表获取货架位置信息",
        "电子货架表数据行数：8",
        "电子货架表数据处理完成，共 5 个货号",
        "货架位置数据填充完成",
        "开始从预盘单获取预盘仓库数据",
        "预盘单数据行数：4",
        "预盘仓库数据填充完成，共 3 个货号",
        "按货架位置排序完成",
        "A列重新编号完成",
        "隔行颜色设置完成",
        "差异数量负数标黄完成",
        "插入首行标题完成",
        "设置第二行橘色完成",
        "表格格式设置完成",
        "列宽设置完成",
        "边框和行高设置完成",
        "打印格式设置完成",
        "保存文件：" + shownSheet,
        // Six data rows, five of them with a code.
        "导出货号到文本文件：" + shownList + "，共 6 个货号",
        "用户取消打印",
        "第四步完成，保存日志文件",
    };
    EXPECT_EQ(logTexts(from), expected);
    // Two boxes: the completion question, then the notice that follows the No.
    ASSERT_EQ(h.dialogs.boxes().size(), 2u);
    EXPECT_EQ(h.dialogs.boxes()[0].title, "完成");
    EXPECT_EQ(h.dialogs.boxes()[0].text, "处理完成！文件已保存至：\r\n" + shownSheet +
                                             "\r\n\r\n货号已导出至：\r\n" + shownList +
                                             "\r\n\r\n是否立即打印？");
    EXPECT_EQ(h.dialogs.last().text, "文件已打开，请手动操作。");
    ASSERT_EQ(h.shell.requests.size(), 1u);
    EXPECT_EQ(h.shell.requests[0].what, "openFile");
    EXPECT_TRUE(h.printer.workbooks.empty());

    // The log file: step 1's lines, then step 4's, under one header.
    const std::vector<std::string> saved = savedLogTexts();
    EXPECT_EQ(saved.front(), "开始执行第一步：生成盘点文件夹");
    EXPECT_NE(std::find(saved.begin(), saved.end(), "第一步完成，保存日志文件"), saved.end());
    EXPECT_EQ(saved[saved.size() - 2], "第四步完成，保存日志文件");
}

TEST_F(XrReviewStep, MissingSummaryStillGivesBothOutputsAndPrinting) {
    TANDOREL_REQUIRE_CODECS();
    makeStoreFolder();
    writeReport({{1.0, S("饮料"), S("B-9"), S("可乐"), 3.0, 1.0, -2.0}});
    writeShelfTable();
    // An old code list must be deleted and rewritten, not appended to; the deletion is logged.
    frame::writeTextFile(codeList(), "旧货号\r\n");
    h.dialogs.answer(BoxAnswer::Yes);
    press("4");

    // The missing-summary notice comes first, before the completion box, and the 预盘仓库 column stays
    // empty.
    EXPECT_EQ(h.dialogs.boxes()[0].title, "提示");
    EXPECT_EQ(h.dialogs.boxes()[0].text, "预盘单文件不存在，跳过预盘数据填充。");
    EXPECT_TRUE(logged("警告：预盘单文件不存在，跳过预盘数据填充"));
    const std::string dump = dumpReviewSheet(output());
    EXPECT_NE(dump.find("3 n:1 s:旧货架 s:饮料 s:B-9 s:可乐 n:3 n:1 n:-2 - - -\n"),
              std::string::npos)
        << dump;
    // Yes sends the output workbook to the printer, and no shell request is made.
    EXPECT_EQ(fileBytes(codeList()), "B-9\r\n\r\n");
    EXPECT_TRUE(logged("删除已存在的文件：" + frame::displayPath(codeList())));
    ASSERT_EQ(h.printer.workbooks.size(), 1u);
    EXPECT_EQ(h.printer.workbooks[0], output());
    EXPECT_EQ(h.dialogs.last().text, "打印任务已发送！");
    EXPECT_TRUE(h.shell.requests.empty());
}

TEST_F(XrReviewStep, CodesLongerThanANumberHoldsFindTheirOwnShelves) {
    TANDOREL_REQUIRE_CODECS();
    makeStoreFolder();
    // Both codes differ only past what a double holds. Matching them to their shelves only works
    // if the codes are compared as text.
    writeReport({{1.0, S("饮料"), S("690123456789012345"), S("甲"), 3.0, 1.0, -2.0},
                 {2.0, S("饮料"), S("690123456789012399"), S("乙"), 3.0, 2.0, -1.0}});
    writeXlsxFixture(shelfTable(), {{S("松林店 生成电子货架表")},
                                    {S("序号"), S("货架位置"), S("货号")},
                                    {1.0, S("A货架"), S("690123456789012345")},
                                    {2.0, S("B货架"), S("690123456789012399")}});
    h.dialogs.answer(BoxAnswer::No);
    press("4");
    const std::string dump = dumpReviewSheet(output());
    EXPECT_NE(dump.find("3 n:1 s:A货架 s:饮料 s:690123456789012345 "), std::string::npos) << dump;
    EXPECT_NE(dump.find("4 n:2 s:B货架 s:饮料 s:690123456789012399 "), std::string::npos) << dump;
}

TEST_F(XrReviewStep, AReportFormattedOutToTheLastColumnIsReviewed) {
    TANDOREL_REQUIRE_CODECS();
    makeStoreFolder();
    writeShelfTable();
    // As exporters that format whole rows write it: the title merged over the table and
    // every column up to IV, the last one of an .xls sheet, given a width and a style.
    const PyResult r = runPython(R"(
import sys, xlwt
wb = xlwt.Workbook(encoding='utf-8')
ws = wb.add_sheet('Sheet1')
ws.write_merge(0, 0, 0, 6, '盘点差异报表')
for c, h in enumerate(['序号', '类别', '货号', '品名', '系统库存', '盘点数量', '差异数量']):
    ws.write(1, c, h)
for c, v in enumerate([1, '饮料', 'B-9', '可乐', 3, 1, -2]):
    ws.write(2, c, v)
for c in range(256):
    ws.col(c).width = 3000
    ws.col(c).set_style(xlwt.easyxf('font: name 宋体'))
ws.write(2, 255, '', xlwt.easyxf('pattern: pattern solid, fore_colour yellow'))
wb.save(sys.argv[1])
)",
                                 {frame::pathToUtf8(report())});
    // The test stops here if Python or xlwt could not write the report.
    ASSERT_EQ(r.exitCode, 0) << r.out;
    h.dialogs.answer(BoxAnswer::No);
    press("4");

    // The formatting pushed past IV by the new column B goes, as in the spreadsheet;
    // the review itself is complete.
    EXPECT_EQ(h.dialogs.last().text, "文件已打开，请手动操作。");
    const std::string dump = dumpReviewSheet(output());
    EXPECT_NE(dump.find("3 n:1 s:旧货架 s:饮料 s:B-9 s:可乐 n:3 n:1 n:-2 - - -\n"),
              std::string::npos)
        << dump;
    EXPECT_EQ(fileBytes(codeList()), "B-9\r\n\r\n");
}

TEST_F(XrReviewStep, AReportInTheNewerFormatGivesAnExcel97Sheet) {
    TANDOREL_REQUIRE_CODECS();
    makeStoreFolder();
    writeShelfTable();
    // A cloud back office may hand out an .xlsx workbook under the .xls name.
    writeXlsxFixture(report(), {{S("盘点差异报表")},
                                kReportHeader,
                                {1.0, S("饮料"), S("B-9"), S("可乐"), 3.0, 1.0, -2.0}});
    h.dialogs.answer(BoxAnswer::No);
    press("4");
    // D0 CF 11 E0 is the signature of an OLE compound file, the container of Excel 97 workbooks.
    EXPECT_EQ(fileBytes(output()).substr(0, 4), "\xD0\xCF\x11\xE0");  // a compound file
    const std::string dump = dumpReviewSheet(output());               // read by xlrd
    EXPECT_NE(dump.find("3 n:1 s:旧货架 s:饮料 s:B-9 s:可乐 n:3 n:1 n:-2 - - -\n"),
              std::string::npos)
        << dump;
}

TEST_F(XrReviewStep, RefusalsAndFailures) {
    TANDOREL_REQUIRE_CODECS();
    makeStoreFolder();
    // No report exists yet, so the first press ends at the search, with the expected name pattern
    // in the box.
    press("4");
    EXPECT_EQ(logTexts().back(), "错误：未找到盘点差异文件");
    EXPECT_EQ(h.dialogs.last().title, "文件未找到");
    EXPECT_EQ(
        h.dialogs.last().text,
        "在系统导出文件夹中未找到盘点差异文件！\r\n请确保文件名格式为：盘点差异0928132454.xls");

    // No shelf table: nothing written, the export unchanged, the log file not saved.
    writeReport({{1.0, S("饮料"), S("B-9"), S("可乐"), 3.0, 1.0, -2.0},
                 {2.0, S("饮料"), S("B-8"), S("茶"), 3.0, 3.0, 0.0}});
    const std::string exportBefore = fileBytes(report());
    // The log file's bytes must stay the same through both the refused run and the failed run
    // below.
    const std::string logBefore = fileBytes(logFile());
    press("4");
    EXPECT_EQ(h.dialogs.last().title, "文件缺失");
    EXPECT_EQ(h.dialogs.last().text, "电子货架表文件不存在，请先生成电子货架表！");
    EXPECT_EQ(logTexts().back(), "错误：电子货架表文件不存在");
    EXPECT_FALSE(fs::exists(output()));
    EXPECT_FALSE(fs::exists(codeList()));
    EXPECT_EQ(fileBytes(report()), exportBefore);
    EXPECT_EQ(fileBytes(logFile()), logBefore);

    // A printer that refuses ends the step through the general error.
    writeShelfTable();
    // The printer fails with this text. The step has already saved the sheet, so the output exists
    // when the error box reports code 0.
    h.printer.failWith = "打印机未连接";
    h.dialogs.answer(BoxAnswer::Yes);
    press("4");
    EXPECT_TRUE(fs::exists(output()));
    EXPECT_EQ(h.dialogs.last().icon, BoxIcon::Error);
    EXPECT_EQ(h.dialogs.last().text, "发生错误：打印机未连接\r\n错误代码: 0");
    EXPECT_EQ(logTexts().back(), "错误：打印机未连接，错误代码：0");
    EXPECT_EQ(fileBytes(logFile()), logBefore);
}

}  // namespace
}  // namespace tandorel::test
