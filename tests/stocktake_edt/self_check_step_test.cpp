// Step 6 of the E店通 window: the difference handling sheets of this and the previous
// count (xlwt) and the shelf table (openpyxl) become the self-check sheet, read back by
// xlrd and a raw record walk.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "edt_fixture.h"
#include "frame/fs_util.h"
#include "review_fixture.h"

namespace tandorel::test {
namespace {

namespace fs = std::filesystem;
using frame::BoxAnswer;
using frame::BoxIcon;

// The nine-column layout of a difference handling sheet, with 盈亏数量 seventh (index 6).
const std::vector<FixtureCell> kHeader = {S("行号"),     S("类别名称"), S("货号"),
                                          S("品名"),     S("系统库存"), S("盘点数量"),
                                          S("盈亏数量"), S("盈亏金额"), S("差异原因")};

// Inputs live under 系统导出 and the self-check sheet is written to 处理结果.
class SelfCheckStep : public ReviewStepTest {
protected:
    fs::path current() { return sub("系统导出/差异处理单.xls"); }
    fs::path previous() { return sub("系统导出/上次差异处理单.xls"); }
    fs::path output() { return sub("处理结果/4、盘点结束店铺自查提供打印表.xls"); }

    // The log from `from` on with measured times written as T.
    std::vector<std::string> logWithoutTimes(size_t from) {
        std::vector<std::string> out;
        for (const std::string& line : logTexts(from))
            out.push_back(
                std::regex_replace(line, std::regex("耗时: [0-9]+\\.[0-9]{2}秒"), "耗时: T秒"));
        return out;
    }
};

TEST_F(SelfCheckStep, BuildsTheSelfCheckSheet) {
    TANDOREL_REQUIRE_CODECS();
    TANDOREL_REQUIRE_PY("olefile");
    makeStoreFolder();
    // Cases covered: code " 7003 " with spaces, an empty code (row 6), no difference now but one
    // last time (7003), no difference either time (7004), and text in 盈亏数量 (7006). 7002, X999 and
    // 7006 are absent from the shelf table.
    writeXlsFixtures({{current(),
                       {kHeader,
                        {1.0, S("饮料"), S("A01"), S("可乐"), 10.0, 8.0, -2.0, -7.5, S("x")},
                        {2.0, S("零食"), S(" 7003 "), S("糖"), 2.0, 2.0, 0.0, 0.0},
                        {3.0, S("日用"), S("X999"), S("牙刷"), 3.0, 4.0, 1.0, 2.5},
                        {4.0, S("日用"), S("7002"), S("茶"), 4.0, 1.0, -5.0, -15.0},
                        {5.0, S("饮料"), S("7004"), S("水"), 5.0, 5.0, 0.0, 0.0},
                        {6.0, S("饮料"), _, S("无码"), 1.0, 0.0, -1.0, -3.0},
                        {7.0, S("零食"), S("7005"), S("饼"), 1.0, 4.0, 3.0, 6.0},
                        {8.0, S("零食"), S("7006"), S("面"), 1.0, 1.0, S("待查"), 0.0}}},
                      {previous(),
                       {kHeader,
                        {1.0, _, S("7003"), _, _, _, -1.0},
                        {2.0, _, S("A01"), _, _, _, 4.0},
                        {3.0, _, S("A01"), _, _, _, 6.0},  // the later row counts
                        {4.0, _, S("X999"), _, _, _, 0.0}}}});
    // Title row, header row, then position in column B and code in column C. 7003 appears twice;
    // the expected C-01 shows the later shelf row is used. 7005's position is the number 12.
    writeXlsxFixture(shelfTable(), {{S("电子货架表")},
                                    {S("序号"), S("位置"), S("货号")},
                                    {1.0, S("B-02"), S("A01")},
                                    {2.0, S("阿里"), S("7003")},
                                    {3.0, S("C-01"), S("7003")},
                                    {4.0, 12.0, S("7005")}});
    // A stale output must be overwritten.
    std::ofstream(output()) << "old";
    const std::string before = fileBytes(current());

    // Declining to print makes the step open the file through the shell instead. That is the
    // single shell request checked at the end.
    h.dialogs.answer(BoxAnswer::No);
    const size_t from = logLines().size();
    press("6");

    // Each dumped line is a row number, then cells as s:text, n:number or - for empty.
    const std::string dump = dumpReviewSheet(output());
    // Shortages from the largest loss, surpluses from the smallest, then zero and text
    // in the order the quicksort leaves them (待查 ahead of the zero it was exchanged
    // with). 7004 had no difference either time and is gone; 7003 stays for last time's.
    const std::string expectedCells =
        "merged [(0, 1, 0, 11)]\n"
        "1 s:松林店 2024-05-03 14:07 盘点结束店铺自查提供打印表 - - - - - - - - - -\n"
        "2 s:行号 s:货架号 s:类别名称 s:货号 s:品名 s:盈亏金额(进价) s:盘点数量 s:盈亏数量 "
        "s:上次盈亏数量 s:复查数量 s:店铺提供原因\n"
        "3 n:1 s:未找到 s:日用 s:7002 s:茶 n:-15 n:1 n:-5 n:0 - -\n"
        "4 n:2 s:B-02 s:饮料 s:A01 s:可乐 n:-7.5 n:8 n:-2 n:6 - -\n"
        "5 n:3 s:货号为空 s:饮料 - s:无码 n:-3 n:0 n:-1 n:0 - -\n"
        "6 n:4 s:未找到 s:日用 s:X999 s:牙刷 n:2.5 n:4 n:1 n:0 - -\n"
        "7 n:5 n:12 s:零食 s:7005 s:饼 n:6 n:4 n:3 n:0 - -\n"
        "8 n:6 s:未找到 s:零食 s:7006 s:面 n:0 n:1 s:待查 n:0 - -\n"
        "9 n:7 s:C-01 s:零食 s: 7003  s:糖 n:0 n:2 n:0 n:-1 - -\n"
        "fill 3 ADD8E6*7 FFFF00 ADD8E6*3\n"
        "fill 4 -*7 FFFF00 -*3\n"
        "fill 5 ADD8E6*7 FFFF00 ADD8E6*3\n"
        "fill 6 -*11\n"
        "fill 7 ADD8E6*11\n"
        "fill 8 -*11\n"
        "fill 9 ADD8E6*11\n";
    // Only the cell part is compared exactly; the title height that follows is fitted, so it is
    // matched by pattern.
    ASSERT_EQ(dump.substr(0, expectedCells.size()), expectedCells) << dump;
    const std::string rest = dump.substr(expectedCells.size());
    std::smatch title;
    ASSERT_TRUE(std::regex_search(rest, title, std::regex("^title 1 18.0 - 2 1 ([0-9.]+)\n")))
        << rest;
    EXPECT_NE(title[1], "30.0");  // fitted, not the review sheets' fixed height
    // In xlrd's tuple, Print_Area covers rows 1–9 and 11 columns. Print_Titles repeats the first
    // two rows.
    EXPECT_EQ(rest.substr(title.length()),
              "header 宋体 12.0 1 FF9900 2 1 1\n"
              "data 宋体 12.0 0 2 1 1\n"
              "unbordered A1 B1 C1 D1 E1 F1 G1 H1 I1 J1 K1\n"
              "formats General General General General General 0.00 General General General "
              "General General\n"
              "widths 5.71 10.71 13.01 15.21 20.71 11.71 7.71 7.71 7.71 10.71 20.71\n"
              "fitted rows True\n"
              "name Print_Area (0, 1, 0, 9, 0, 11)\n"
              "name Print_Titles (0, 1, 0, 2, 0, 256)\n"
              "footer &L&\"宋体,常规\"复查人:&C&\"宋体,常规\"第&\"Arial,常规\" &P "
              "&\"宋体,常规\"页共&\"Arial,常规\"&N&\"宋体,常规\"页&R&\"宋体,常规\"日期:2024-05-03\n"
              "margins 0.2 0.2 0.2 0.59 0.4\n"
              "setup 9 portrait pls 1 0 True True\n");
    // The step works on a copy or in memory; the source sheet's bytes must stay the same.
    EXPECT_EQ(fileBytes(current()), before);

    const std::string shown = frame::displayPath(output());
    // The row counts include the header: 9 lines read, and 8 after the zero row (7004) is dropped,
    // i.e. header plus seven data rows.
    const std::vector<std::string> expected = {
        "开始执行第六步：盘点结束店铺自查处理",
        "Excel应用程序对象创建成功",
        "打开差异处理单成功",
        "差异处理单原始数据行数: 9",
        "开始清除原表格格式",
        "原表格格式清除完成",
        "插入3列完成",
        "插入货架号列完成",
        "开始处理上次差异处理单",
        "清除上次差异处理单格式",
        "上次差异处理单处理完成，匹配记录: 3 条，耗时: T秒",
        "H列排序完成",
        "H列排序完成，耗时: T秒",
        "删除零值行完成，删除后行数: 8",
        "删除0值行完成，耗时: T秒",
        "删除0值行后数据行数: 8",
        "打开电子货架表成功",
        "货架号匹配完成，耗时: T秒",
        "I列数据替换F列完成",
        "删除I列和J列完成",
        "A列重新编号完成",
        "插入标题行完成",
        "格式设置完成",
        "列宽设置完成",
        "单元格格式设置完成",
        "打印格式设置完成",
        "负值标黄完成",
        "文件保存成功: " + shown,
        "用户取消打印，保持文件打开",
        "盘点结束店铺自查处理完成",
    };
    EXPECT_EQ(logWithoutTimes(from), expected);
    EXPECT_EQ(window.status().text(), "盘点结束店铺自查处理完成");
    EXPECT_EQ(window.status().color(), frame::kGreen);
    // One question box asks about printing, then one box tells the user to continue by hand.
    ASSERT_EQ(h.dialogs.boxes().size(), 2u);
    EXPECT_EQ(h.dialogs.boxes()[0].icon, BoxIcon::Question);
    EXPECT_EQ(h.dialogs.boxes()[0].title, "完成");
    EXPECT_EQ(h.dialogs.boxes()[0].text,
              "处理完成！\r\n文件已保存至：\r\n" + shown + "\r\n\r\n是否立即打印？");
    EXPECT_EQ(h.dialogs.last().text, "文件已打开，请手动操作。");
    ASSERT_EQ(h.shell.requests.size(), 1u);
    EXPECT_EQ(h.shell.requests[0].arg, frame::pathToUtf8(output()));
}

// Without the previous report and the shelf table both look-ups are skipped: 上次盈亏数量
// and 货架号 stay empty and a row is kept only for a difference now. When no row is
// left, the sheet is its title and header.
TEST_F(SelfCheckStep, WithoutOptionalInputs) {
    TANDOREL_REQUIRE_CODECS();
    TANDOREL_REQUIRE_PY("olefile");
    makeStoreFolder();
    writeXlsFixtures({{current(),
                       {kHeader,
                        {1.0, S("饮料"), S("A01"), S("可乐"), 1.0, 1.0, 0.0, 0.0},
                        {2.0, S("饮料"), S("A02"), S("茶"), 1.0, 3.0, 2.0, 4.0},
                        {3.0, S("饮料"), S("A03"), S("水"), 1.0, 1.0, _, 0.0}}}});
    // Answering yes sends the saved workbook to the printer instead of opening it.
    h.dialogs.answer(BoxAnswer::Yes);
    press("6");
    std::string dump = dumpReviewSheet(output());
    EXPECT_NE(dump.find("2 s:行号"), std::string::npos) << dump;
    // Only A02 remains. The empty 货架号 and 上次盈亏数量 cells show both look-ups were skipped.
    EXPECT_NE(dump.find("3 n:1 - s:饮料 s:A02 s:茶 n:4 n:3 n:2 - - -\n"), std::string::npos)
        << dump;
    // No row 4: A01 (0) and A03 (empty 盈亏数量) are both dropped as having no difference.
    EXPECT_EQ(dump.find("\n4 "), std::string::npos) << dump;
    EXPECT_TRUE(logged("上次差异处理单.xls文件不存在，跳过第4步"));
    EXPECT_TRUE(logged("电子货架表.xlsx文件不存在，跳过第7步"));
    ASSERT_EQ(h.printer.workbooks.size(), 1u);
    EXPECT_EQ(h.printer.workbooks[0], output());
    EXPECT_EQ(h.dialogs.last().title, "打印");

    // A second run where no row differs.
    writeXlsFixtures({{current(),
                       {kHeader,
                        {1.0, S("饮料"), S("A01"), S("可乐"), 1.0, 1.0, 0.0, 0.0},
                        {2.0, S("饮料"), S("A03"), S("水"), 1.0, 1.0, _, 0.0}}}});
    h.dialogs.answer(BoxAnswer::No);
    const size_t from = logLines().size();
    press("6");
    dump = dumpReviewSheet(output());
    // The print area ends at row 2, so it holds only the title and header.
    EXPECT_NE(dump.find("name Print_Area (0, 1, 0, 2, 0, 11)\n"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("\n3 "), std::string::npos) << dump;
    const std::vector<std::string> got = logWithoutTimes(from);
    for (const char* line : {"删除零值行完成，删除后行数: 1", "删除0值行后数据行数: 1"})
        EXPECT_NE(std::find(got.begin(), got.end(), line), got.end()) << line;
    // With no data rows left, the renumbering step is not logged.
    EXPECT_EQ(std::find(got.begin(), got.end(), "A列重新编号完成"), got.end());
}

TEST_F(SelfCheckStep, CodesWithLeadingZerosFindTheShelfTheTableKeysThemUnder) {
    TANDOREL_REQUIRE_CODECS();
    TANDOREL_REQUIRE_PY("olefile");
    makeStoreFolder();
    // The shelf table stores the code without its leading zeros.
    writeXlsxFixture(shelfTable(), {{S("松林店 电子货架表")},
                                    {S("序号"), S("位置"), S("货号")},
                                    {1.0, S("A-3"), S("49000000443")}});
    writeXlsFixtures({{current(),
                       {kHeader,
                        {1.0, S("饮料"), S("0049000000443"), S("UPC"), 1.0, 2.0, 1.0, 3.0},
                        {2.0, S("饮料"), S("0999"), S("无"), 1.0, 3.0, 2.0, 4.0}}}});
    h.dialogs.answer(BoxAnswer::No);
    press("6");
    const std::string dump = dumpReviewSheet(output());
    // 0049000000443 finds the shelf A-3 yet keeps its original text in the output. 0999 has no
    // entry at all.
    EXPECT_NE(dump.find(" s:A-3 s:饮料 s:0049000000443 "), std::string::npos) << dump;
    EXPECT_NE(dump.find(" s:未找到 s:饮料 s:0999 "), std::string::npos) << dump;
}

TEST_F(SelfCheckStep, RefusalsAndFailures) {
    TANDOREL_REQUIRE_CODECS();
    // Without step 1 there is no folder to look in.
    press("6");
    EXPECT_EQ(logTexts().back(), "未创建主文件夹，请先执行第一步");
    EXPECT_EQ(h.dialogs.last().title, "未创建文件夹");

    makeStoreFolder();
    press("6");
    EXPECT_EQ(logTexts().back(), "差异处理单.xls文件不存在");
    EXPECT_EQ(h.dialogs.last().icon, BoxIcon::Warning);
    EXPECT_EQ(h.dialogs.last().title, "文件不存在");
    EXPECT_EQ(h.dialogs.last().text,
              "差异处理单.xls文件不存在！请检查路径：" + frame::displayPath(current()));
    // The box and the 错误 line tell the refusal; the label still shows the step ended.
    EXPECT_EQ(window.status().text(), "盘点结束店铺自查处理完成");
    EXPECT_EQ(window.status().color(), frame::kGreen);
    EXPECT_FALSE(logged("盘点结束店铺自查处理完成"));  // no 成功 line for a refusal

    // A header with no data rows is refused before any output is written.
    writeXlsFixtures({{current(), {kHeader}}});
    press("6");
    EXPECT_EQ(logTexts().back(), "差异处理单中没有数据");
    EXPECT_EQ(h.dialogs.last().title, "数据为空");
    EXPECT_EQ(h.dialogs.last().text, "差异处理单中没有数据！");
    EXPECT_FALSE(fs::exists(output()));
    EXPECT_EQ(window.status().text(), "盘点结束店铺自查处理完成");
    EXPECT_EQ(window.status().color(), frame::kGreen);

    // A file that is not a workbook raises the error path: an error box reporting 错误代码 0 and a
    // 处理失败 status.
    std::ofstream(current(), std::ios::trunc) << "not a workbook";
    press("6");
    EXPECT_EQ(h.dialogs.last().icon, BoxIcon::Error);
    EXPECT_EQ(h.dialogs.last().title, "错误");
    const std::string& text = h.dialogs.last().text;
    EXPECT_EQ(text.rfind("发生错误：", 0), 0u) << text;
    EXPECT_NE(text.find("\r\n错误代码: 0\r\n可能的原因：\r\n1. 文件路径不正确\r\n"
                        "2. Excel对象未正确初始化\r\n3. 文件被其他程序占用"),
              std::string::npos)
        << text;
    // The failure log line repeats the whole box text after its prefix.
    EXPECT_EQ(logTexts().back(), "盘点结束店铺自查处理失败: " + text);
    EXPECT_EQ(window.status().text(), "处理失败");
    EXPECT_FALSE(fs::exists(output()));
}

}  // namespace
}  // namespace tandorel::test
