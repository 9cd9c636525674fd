// Step 2 of the E店通 window: pre-count exports written by xlwt, merged and summed into
// 预盘单仓库总和.xls, which xlrd reads back.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "edt_fixture.h"
#include "frame/fs_util.h"

namespace tandorel::test {
namespace {

namespace fs = std::filesystem;
using frame::BoxIcon;

// Nine-column header written as the first row of every export fixture below; the summary's first
// row must repeat it unchanged.
const std::vector<FixtureCell> kHeader = {S("行号"),     S("货号"),     S("品名"),
                                          S("规格"),     S("单位"),     S("初盘数量"),
                                          S("复盘数量"), S("财务抽盘"), S("初复盘差异")};

// Every cell of the first sheet as "type:value" (n number, s text, - empty), one row a
// line, plus the sheet names and the number format of the 货号 cells.
const char* kDumpXls = R"(
import sys, xlrd
b = xlrd.open_workbook(sys.argv[1], formatting_info=True)
print('sheets', b.sheet_names())
s = b.sheet_by_index(0)
def cell(c):
    if c.ctype == 2:
        v = c.value
        return 'n:' + (str(int(v)) if v == int(v) else repr(v))
    if c.ctype == 1:
        return 's:' + c.value
    return '-'
for r in range(s.nrows):
    print(' '.join(cell(s.cell(r, c)) for c in range(s.ncols)))
fmts = set()
for r in range(1, s.nrows):
    xf = b.xf_list[s.cell(r, 1).xf_index]
    fmts.add(b.format_map[xf.format_key].format_str)
print('code formats', sorted(fmts))
w = s.colinfo_map
# Auto-fitted: every column has a width, and the 13-digit codes need more than 行号.
print('fitted', all(c in w for c in range(9)), w[1].width > w[0].width)
)";

// Paths under the store folder for step 2: the summary the step writes, the export folder as the
// log shows it, and files inside that folder.
class PrecountStep : public EdtWindowTest {
protected:
    // The failure test checks that this file is not created, so a summary only appears after a
    // successful run.
    fs::path target() { return sub("处理结果/预盘单仓库总和/预盘单仓库总和.xls"); }
    // Returned in displayed form because it is compared with the "源文件夹" and "开始获取Excel文件列表" log
    // lines.
    std::string source() { return shownFolder("系统导出/预盘单"); }
    fs::path exportFile(const std::string& name) { return sub("系统导出/预盘单/" + name); }
};

// The same exports as xlwt workbooks, web pages and Excel 2003 XML give the same results.
class PrecountStepInEveryForm : public PrecountStep,
                                public ::testing::WithParamInterface<ExportForm> {};

// Worked sums: "0123" and " 0123" match after trimming, giving 2+3=5, 1+4=5, 0+1=1 and 1-1=0. The
// numeric and text 6901234567892 match too, giving 10+1.5=11.5, 10+0.5=10.5, empty+1=1 and 0+1=1.
// Name, spec and unit come from the first row of each code. Rows with no code after trimming are
// not summed.
TEST_P(PrecountStepInEveryForm, MergesAndSumsByItemCode) {
    // Skips the test when the Python codecs the fixtures and the dump need are not available.
    TANDOREL_REQUIRE_CODECS();
    makeStoreFolder();
    writeFixtures(
        {
            {exportFile("预盘单1.xls"),
             {kHeader,
              {1.0, S("0123"), S("可乐"), S("500ml"), S("瓶"), 2.0, 1.0, 0.0, 1.0},
              {2.0, 6901234567892.0, S("矿泉水"), S("550ml"), S("瓶"), 10.0, 10.0, _, 0.0},
              {_, S("  "), _, S(" "), _, _, _, _, _},
              {4.0, _, S("无货号"), _, _, 100.0},
              {5.0, S(" A-7 "), S("纸巾"), _, S("包"), S("待盘")}}},
            {exportFile("预盘单2.xls"),
             {kHeader,
              {1.0, S(" 0123"), S("可乐别名"), S("1L"), S("箱"), 3.0, 4.0, 1.0, -1.0},
              {2.0, S("A-7"), S("纸巾"), _, S("包"), 6.0, 2.0},
              {3.0, S("6901234567892"), S("水"), _, _, 1.5, 0.5, 1.0, 1.0}}},
            // An earlier summary dropped into the folder counts as a file but is not merged.
            {exportFile("预盘单仓库总和.xls"), {kHeader, {1.0, S("不应合并"), _, _, _, 999.0}}},
        },
        GetParam());
    // A non-.xls file in the folder: the step still counts 3 files, so this one is neither counted
    // nor merged.
    std::ofstream(exportFile("说明.xlsx")) << "not an export";
    // Bytes and modification time are saved so the step can be shown to read the exports without
    // rewriting them.
    const std::string before1 = fileBytes(exportFile("预盘单1.xls"));
    const auto mtime1 = fs::last_write_time(exportFile("预盘单1.xls"));

    // Log lines written before the press are skipped, so the comparison below covers only this
    // run.
    const size_t from = logLines().size();
    // Presses the window's step 2 button.
    press("2");

    // The summary is read back by xlrd, not by the code under test, so the layout is checked by a
    // second reader.
    const std::string out = check(kDumpXls, target());
    // Codes are written trimmed and as text, in order of first appearance, and 行号 is renumbered 1
    // to 3. For A-7 both rows leave the last two quantities empty, and the sum is written as 0.
    EXPECT_EQ(out,
              "sheets ['汇总结果']\n"
              "s:行号 s:货号 s:品名 s:规格 s:单位 s:初盘数量 s:复盘数量 s:财务抽盘 s:初复盘差异\n"
              "n:1 s:0123 s:可乐 s:500ml s:瓶 n:5 n:5 n:1 n:0\n"
              "n:2 s:6901234567892 s:矿泉水 s:550ml s:瓶 n:11.5 n:10.5 n:1 n:1\n"
              // The text "待盘" counts as 0 once the second row adds 6.
              "n:3 s:A-7 s:纸巾 - s:包 n:6 n:2 n:0 n:0\n"
              "code formats ['@']\n"
              "fitted True True\n");
    EXPECT_EQ(fileBytes(exportFile("预盘单1.xls")), before1);
    EXPECT_EQ(fs::last_write_time(exportFile("预盘单1.xls")), mtime1);

    // The target path in displayed form, as it appears in the log and in the dialog text.
    const std::string shownTarget = frame::displayPath(target());
    // "找到 3" counts the earlier summary, while the listed files are only the 2 exports. File 1
    // reports 6 rows (header and five data rows) and 5 copied. The array holds 7 rows, one fewer
    // than the 8 copied, because the blank-code row is left out. "总行数: 4" is the header plus the 3
    // codes.
    const std::vector<std::string> expected = {
        "开始执行第二步：预盘单合并处理",
        "源文件夹: " + source(),
        "目标文件: " + shownTarget,
        "找到 3 个Excel文件",
        "开始执行增强合并功能",
        "开始执行增强合并，文件数量: 3",
        "开始获取Excel文件列表: " + source(),
        "共找到 2 个Excel文件",
        "成功获取 2 个Excel文件列表",
        "Excel应用程序对象创建成功",
        "开始处理合并并返回汇总",
        "创建合并工作簿成功",
        "正在处理文件: 预盘单1.xls",
        "开始复制标题格式",
        "标题格式复制完成",
        "复制第一个文件的标题格式",
        "文件 预盘单1.xls 的数据行数: 6",
        "文件 预盘单1.xls 复制了 5 行数据",
        "正在处理文件: 预盘单2.xls",
        "文件 预盘单2.xls 的数据行数: 4",
        "文件 预盘单2.xls 复制了 3 行数据",
        "成功合并 2 个文件，总数据行数: 8",
        "开始创建汇总表",
        "开始创建汇总表并返回字典",
        "源数据总行数: 8",
        "创建字典对象成功",
        "读取数据到数组完成，数组大小: 7 行",
        "字典汇总完成，唯一货号数量: 3",
        "创建结果工作簿成功",
        "写入标题行完成",
        "写入汇总数据完成，总行数: 4",
        "自动调整列宽完成",
        "结果文件保存成功: " + shownTarget,
        "源工作簿已关闭",
        "创建汇总表并返回字典完成",
        "处理合并并返回汇总完成",
        "成功处理 3 个商品货号",
        "Excel应用程序对象已清理",
        "预盘单合并汇总完成，文件数量: 3, 商品数量: 3",
    };
    EXPECT_EQ(logTexts(from), expected);
    EXPECT_EQ(window.status().color(), frame::kGreen);
    // Exactly one box appears, the success message; a second box here would mean a warning or
    // error was raised.
    ASSERT_EQ(h.dialogs.boxes().size(), 1u);
    EXPECT_EQ(h.dialogs.last().icon, BoxIcon::Information);
    EXPECT_EQ(h.dialogs.last().title, "合并汇总成功");
    // The message ends with the next export the user must make and the folder it must be saved in.
    EXPECT_EQ(h.dialogs.last().text,
              "合并预盘单仓库总和汇总成功！\r\n\r\n共处理了 3 个文件\r\n共处理了 3 个商品货号\r\n"
              "已按货号汇总数据并保存到：\r\n" +
                  shownTarget +
                  "\r\n\r\n下一步操作：\r\n1. 请打开思迅E店通 → 仓库 → 盘点业务 → 存货盘点单\r\n"
                  "2. 打开所有存货盘点单\r\n3. 导出Excel保存到：\r\n" +
                  frame::displayPath(sub("系统导出/存货盘点单")));
}

// Runs the merge test once for each export form, and each run is named by formName.
INSTANTIATE_TEST_SUITE_P(Exports, PrecountStepInEveryForm,
                         ::testing::Values(ExportForm::Xls, ExportForm::Html,
                                           ExportForm::SpreadsheetXml),
                         [](const auto& info) { return formName(info.param); });

// An export with only a header gives two boxes: a no-data notice with the application title, then
// the completion box with 0 codes. No summary file is written.
TEST_F(PrecountStep, NoDataOrUnreadableExportEndsWithoutSummary) {
    TANDOREL_REQUIRE_CODECS();
    makeStoreFolder();
    writeXlsFixtures({{exportFile("只有标题.xls"), {kHeader}}});
    press("2");
    ASSERT_EQ(h.dialogs.boxes().size(), 2u);
    EXPECT_EQ(h.dialogs.boxes()[0].title, frame::kAppTitle);
    EXPECT_EQ(h.dialogs.boxes()[0].text, "没有找到有效数据！");
    EXPECT_TRUE(logged("字典对象为空，处理商品货号数为0"));
    EXPECT_NE(h.dialogs.last().text.find("共处理了 0 个商品货号"), std::string::npos);
    EXPECT_FALSE(fs::exists(target()));

    // A file that is no workbook: its name is in the message, no summary is written, and
    // the step ends in its failure, not in the completion box.
    h.dialogs.clear();
    // The header-only export is still in the folder, so the run reaches the bad file and must name
    // it in the error.
    std::ofstream(exportFile("坏文件.xls")) << "this is not a workbook";
    press("2");
    ASSERT_EQ(h.dialogs.boxes().size(), 1u);
    EXPECT_EQ(h.dialogs.boxes()[0].icon, BoxIcon::Error);
    const std::string& text = h.dialogs.boxes()[0].text;
    // rfind with position 0 works as a starts-with test.
    EXPECT_EQ(text.rfind("处理过程中出错：", 0), 0u) << text;
    EXPECT_NE(text.find("\r\n文件名: 坏文件.xls"), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(target()));
    EXPECT_EQ(window.status().text(), "预盘单合并汇总失败");
    EXPECT_EQ(window.status().color(), frame::kRed);
    // The last log line is the failure line, so no completion line is written after the error.
    EXPECT_EQ(logTexts().back().rfind("执行增强合并失败: ", 0), 0u);
}

}  // namespace
}  // namespace tandorel::test
