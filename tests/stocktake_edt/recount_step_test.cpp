// Step 5 of the E店通 window: a recount difference report written by xlwt, with the shelf
// table (openpyxl) and warehouse summary (xlwt) beside it, becomes the exception sheet
// read back by xlrd and a raw record walk.

#include <gtest/gtest.h>

#include <fstream>

#include "edt_fixture.h"
#include "frame/fs_util.h"
#include "review_fixture.h"

namespace tandorel::test {
namespace {

namespace fs = std::filesystem;
using frame::BoxAnswer;
using frame::BoxIcon;

// Nine-column header of the recount difference report. The step inserts four columns into it: 货架号
// after 序号, then 预盘仓库, 复盘卖场数量 and 备注 at the end, which makes the 13 columns seen in the dump.
const std::vector<FixtureCell> kReportHeader = {S("序号"),     S("类别"),     S("货号"),
                                                S("品名"),     S("单位"),     S("系统库存"),
                                                S("初盘数量"), S("复盘数量"), S("复盘差异")};

// Step 5 tests: the report the step reads and the exception sheet it writes. Both lookup files
// come from ReviewStepTest.
class RecountStep : public ReviewStepTest {
protected:
    fs::path report() { return sub("系统导出/盘点报表-复盘差异.xls"); }
    fs::path output() { return sub("处理结果/3、店铺复盘后与初盘有差异-异常打印表.xls"); }

    // Shelf lookups: A01 and 7002 are on B-02 and 7003 is on 阿里. The first two rows of the shelf
    // table are a title row and a header row. The summary has pre-count figures for A01 (5) and
    // 7003 (9) only, so 7002 gets a shelf but no 预盘仓库 value.
    void writeLookups() {
        writeXlsxFixture(shelfTable(), {{S("电子货架表")},
                                        {S("序号"), S("位置"), S("货号")},
                                        {1.0, S("B-02"), S("A01")},
                                        {2.0, S("阿里"), S("7003")},
                                        {3.0, S("B-02"), S("7002")}});
        writeXlsFixtures({{summary(),
                           {{S("行号"), S("货号"), S("品名"), S("规格"), S("单位"), S("初盘数量")},
                            {1.0, S("A01"), S("可乐"), _, _, 5.0},
                            {2.0, S("7003"), S("糖"), _, _, 9.0}}}});
    }
};

// Traced rows: "a01" matches A01 regardless of case, giving B-02 and 5. X999 has no shelf and
// shows 未找到, with no summary value. The row without a code gets an empty shelf. Sorting by the
// shelf column gives B-02, B-02, 阿里, 未找到 and then the empty shelf, and the serial numbers are
// rewritten 1 to 5.
TEST_F(RecountStep, BuildsTheExceptionSheetAndPrintsIt) {
    TANDOREL_REQUIRE_CODECS();
    // olefile is needed because the dump walks the raw workbook records for the page setup.
    TANDOREL_REQUIRE_PY("olefile");
    makeStoreFolder();
    writeLookups();
    writeXlsFixtures({{report(),
                       {kReportHeader,
                        {1.0, S("饮料"), S("a01"), S("可乐"), S("瓶"), 10.0, 8.0, 9.0, -1.0},
                        {2.0, S("零食"), S("7003"), S("糖"), S("包"), 2.0, 2.0, 3.0, 1.0},
                        {3.0, S("日用"), _, S("无码"), S("个"), 1.0, 0.0, 0.0, -1.0},
                        {4.0, S("饮料"), S("X999"), S("牙刷"), S("支"), 3.0, 3.0, 3.0, 0.0},
                        {5.0, S("饮料"), S("7002"), S("茶"), S("瓶"), 4.0, 1.0, 2.0, -2.0}}}});
    // An existing non-workbook file at the output path; the dump can only succeed if the step
    // replaced it.
    std::ofstream(output()) << "old";

    // The queued answer is given to the "print now?" question.
    h.dialogs.answer(BoxAnswer::Yes);
    const size_t from = logLines().size();
    press("5");

    // Bands (ADD8E6) fill data rows 3, 5 and 7. The 复盘差异 cell turns yellow where the difference is
    // negative (-1, -2, -1). Print_Area covers rows 0 to 6 and all 13 columns. Print_Titles
    // repeats the first two rows, and the merged title spans all 13 columns of row 0.
    EXPECT_EQ(dumpReviewSheet(output()),
              "merged [(0, 1, 0, 13)]\n"
              "1 s:松林店 2024-05-03 14:07 复盘后与（初盘）数量有差异-打印复查表 - - - - - - - - - "
              "- - -\n"
              "2 s:序号 s:货架号 s:类别 s:货号 s:品名 s:单位 s:系统库存 s:初盘数量 s:复盘数量 "
              "s:复盘差异 s:预盘仓库 s:复盘卖场数量 s:备注\n"
              "3 n:1 s:B-02 s:饮料 s:a01 s:可乐 s:瓶 n:10 n:8 n:9 n:-1 n:5 - -\n"
              "4 n:2 s:B-02 s:饮料 s:7002 s:茶 s:瓶 n:4 n:1 n:2 n:-2 - - -\n"
              "5 n:3 s:阿里 s:零食 s:7003 s:糖 s:包 n:2 n:2 n:3 n:1 n:9 - -\n"
              "6 n:4 s:未找到 s:饮料 s:X999 s:牙刷 s:支 n:3 n:3 n:3 n:0 - - -\n"
              "7 n:5 - s:日用 - s:无码 s:个 n:1 n:0 n:0 n:-1 - - -\n"
              // Non-negative differences keep their row's colour.
              "fill 3 ADD8E6*9 FFFF00 ADD8E6*3\n"
              "fill 4 -*9 FFFF00 -*3\n"
              "fill 5 ADD8E6*13\n"
              "fill 6 -*13\n"
              "fill 7 ADD8E6*9 FFFF00 ADD8E6*3\n"
              "title 1 16.0 CCCCCC 2 1 30.0\n"
              "header 宋体 12.0 1 FFA500 2 1 1\n"
              "data 宋体 12.0 0 2 1 1\n"
              "unbordered none\n"
              "formats General General General General General General General General General "
              "General General General General\n"
              "widths 5.71 10.71 13.01 13.01 20.71 5.71 8.71 8.71 8.71 12.71 8.71 12.71 22.71\n"
              "fitted rows True\n"
              "name Print_Area (0, 1, 0, 7, 0, 13)\n"
              "name Print_Titles (0, 1, 0, 2, 0, 256)\n"
              "footer &L&\"宋体,常规\"复查人:&C&\"宋体,常规\"第&\"Arial,常规\" &P "
              "&\"宋体,常规\"页共&\"Arial,常规\"&N&\"宋体,常规\"页&R&\"宋体,常规\"日期:2024-05-03\n"
              "margins 0.2 0.2 0.2 0.59 0.4\n"
              "setup 9 portrait pls 1 0 True True\n");

    const std::string shown = frame::displayPath(output());
    const std::vector<std::string> expected = {
        "开始执行第五步：复盘差异处理",
        "Excel应用程序对象创建成功",
        "打开主工作簿成功",
        "主工作表数据行数: 6",
        "插入4列完成",
        "打开电子货架表成功",
        "电子货架表数据行数: 5",
        "复制货架号到临时列完成",
        "VLOOKUP填充货架号数据完成",
        "关闭电子货架表",
        "打开预盘单仓库总和成功",
        "预盘单数据行数: 3",
        "VLOOKUP填充预盘仓库数据完成",
        "关闭预盘单工作簿",
        "按B列排序并重新编号完成",
        "设置列宽完成",
        "插入标题行完成",
        "格式设置完成",
        "打印格式设置完成",
        "文件保存成功: " + shown,
        "用户选择立即打印",
        "清理Excel进程完成",
        "对象清理完成",
    };
    EXPECT_EQ(logTexts(from), expected);
    // Two boxes: the completion question, then the print confirmation.
    ASSERT_EQ(h.dialogs.boxes().size(), 2u);
    EXPECT_EQ(h.dialogs.boxes()[0].icon, BoxIcon::Question);
    EXPECT_EQ(h.dialogs.boxes()[0].title, "完成");
    EXPECT_EQ(h.dialogs.boxes()[0].text,
              "复盘差异处理完成！文件已保存至：\r\n" + shown + "\r\n\r\n是否立即打印？");
    EXPECT_EQ(h.dialogs.last().title, "打印");
    EXPECT_EQ(h.dialogs.last().text, "打印任务已发送！");
    // Printing goes to the saved output workbook, and because printing was chosen the shell is
    // never asked to open a file.
    ASSERT_EQ(h.printer.workbooks.size(), 1u);
    EXPECT_EQ(h.printer.workbooks[0], output());
    EXPECT_TRUE(h.shell.requests.empty());
}

// One data row: not sorted, its own serial number kept; No opens the sheet and ends on
// the success line.
TEST_F(RecountStep, OneRowIsOpenedForTheUser) {
    // The report's code " A01 " is written back with its spaces, but it still finds B-02 and 5, so
    // the lookup key is trimmed. The Print_Area ends at row 2, the title, header and single data
    // row.
    TANDOREL_REQUIRE_CODECS();
    TANDOREL_REQUIRE_PY("olefile");
    makeStoreFolder();
    writeLookups();
    writeXlsFixtures(
        {{report(),
          {kReportHeader, {7.0, S("饮料"), S(" A01 "), S("可乐"), S("瓶"), 1.0, 1.0, 2.0, 1.0}}}});
    // No to "print now?" leaves the sheet open for the user instead of printing it.
    h.dialogs.answer(BoxAnswer::No);
    press("5");
    const std::string dump = dumpReviewSheet(output());
    EXPECT_NE(dump.find("3 n:7 s:B-02 s:饮料 s: A01  s:可乐 s:瓶 n:1 n:1 n:2 n:1 n:5 - -\n"),
              std::string::npos)
        << dump;
    EXPECT_NE(dump.find("name Print_Area (0, 1, 0, 3, 0, 13)\n"), std::string::npos) << dump;
    EXPECT_FALSE(logged("按B列排序并重新编号完成"));
    const std::vector<std::string> tail = {"用户取消打印，保持文件打开", "复盘差异处理完成"};
    const std::vector<std::string> got = logTexts();
    // Only the last two log lines are compared: the cancel line and the success line.
    EXPECT_EQ(std::vector<std::string>(got.end() - 2, got.end()), tail);
    EXPECT_EQ(window.status().text(), "成功: 复盘差异处理完成");
    EXPECT_EQ(h.dialogs.last().text, "文件已打开，请手动操作。");
    ASSERT_EQ(h.shell.requests.size(), 1u);
    EXPECT_EQ(h.shell.requests[0].what, "openFile");
    EXPECT_TRUE(h.printer.workbooks.empty());
}

// Pages saved as a PDF are reported as such, never as sent to a printer, with an offer
// to open the file; printing the user stopped ends the step as a No does.
TEST_F(RecountStep, PdfOrStoppedPrintingIsReportedAsWhatHappened) {
    // No olefile requirement, because this test never dumps the sheet.
    TANDOREL_REQUIRE_CODECS();
    makeStoreFolder();
    writeLookups();
    writeXlsFixtures(
        {{report(),
          {kReportHeader, {1.0, S("饮料"), S("A01"), S("可乐"), S("瓶"), 1.0, 1.0, 2.0, 1.0}}}});
    const fs::path pdf = sub("处理结果/异常打印表.pdf");
    // Returns the last n log lines since from. The min keeps the slice inside the vector when
    // fewer lines were written.
    auto tail = [this](size_t from, size_t n) {
        const std::vector<std::string> got = logTexts(from);
        return std::vector<std::string>(got.end() - static_cast<long>(std::min(n, got.size())),
                                        got.end());
    };
    // True when any box claims a print job was sent; neither outcome below may show that text.
    auto claimsPrinter = [this] {
        for (const BoxRecord& box : h.dialogs.boxes())
            if (box.text.find("打印任务已发送") != std::string::npos) return true;
        return false;
    };

    // The fake printer reports the pages as saved to a PDF at this path.
    h.printer.outcome = {frame::PrintOutcome::Kind::SavedAsPdf, pdf};
    h.dialogs.answer(BoxAnswer::Yes);  // print now
    // The second Yes answers the offer to open the PDF, which produces the shell request checked
    // below.
    h.dialogs.answer(BoxAnswer::Yes);  // open the PDF
    size_t from = logLines().size();
    press("5");
    const std::string saved = "已保存为PDF文件：" + frame::displayPath(pdf);
    EXPECT_EQ(tail(from, 4), (std::vector<std::string>{"用户选择立即打印", saved,
                                                       "清理Excel进程完成", "对象清理完成"}));
    EXPECT_EQ(h.dialogs.last().icon, BoxIcon::Question);
    EXPECT_EQ(h.dialogs.last().title, "打印");
    EXPECT_EQ(h.dialogs.last().text, saved + "\r\n\r\n是否打开该PDF文件？");
    EXPECT_FALSE(claimsPrinter());
    ASSERT_EQ(h.shell.requests.size(), 1u);
    EXPECT_EQ(h.shell.requests[0].what, "openFile");
    // The shell is asked to open the PDF itself, not the output workbook, with the path passed as
    // UTF-8.
    EXPECT_EQ(h.shell.requests[0].arg, frame::pathToUtf8(pdf));

    h.dialogs.clear();
    h.shell.requests.clear();
    // A print the user stopped: the step logs that nothing was printed, then continues as after a
    // No.
    h.printer.outcome = {frame::PrintOutcome::Kind::Skipped, {}};
    h.dialogs.answer(BoxAnswer::Yes);
    from = logLines().size();
    press("5");
    EXPECT_EQ(tail(from, 3),
              (std::vector<std::string>{"未打印：用户取消了打印", "用户取消打印，保持文件打开",
                                        "复盘差异处理完成"}));
    EXPECT_EQ(window.status().text(), "成功: 复盘差异处理完成");
    EXPECT_EQ(h.dialogs.last().text, "文件已打开，请手动操作。");
    EXPECT_FALSE(claimsPrinter());
    ASSERT_EQ(h.shell.requests.size(), 1u);
    // After a stopped print the output workbook is what gets opened.
    EXPECT_EQ(h.shell.requests[0].arg, frame::pathToUtf8(output()));
}

// The bands colour odd rows only: an even row keeps the fill the report gave it, which
// travels with its row through the sort and spreads into the inserted columns.
TEST_F(RecountStep, EvenRowsKeepTheReportsFill) {
    // The report is written directly so its first data row (7003) carries a solid green fill.
    // After sorting, A01 on B-02 comes first and takes the band on row 3. 7003 on 阿里 moves to row
    // 4, an even row, and keeps green across all 13 columns. Both differences are positive, so no
    // cell turns yellow.
    TANDOREL_REQUIRE_CODECS();
    TANDOREL_REQUIRE_PY("olefile");
    makeStoreFolder();
    writeLookups();
    const PyResult written = runPython(R"(
import sys, xlwt
wb = xlwt.Workbook(encoding='utf-8')
ws = wb.add_sheet('Sheet1')
green = xlwt.easyxf('pattern: pattern solid, fore_colour bright_green')
header = ['序号', '类别', '货号', '品名', '单位', '系统库存', '初盘数量', '复盘数量', '复盘差异']
rows = [[1, '日用', '7003', '糖', '瓶', 4, 1, 2, 1], [2, '饮料', 'A01', '可乐', '瓶', 10, 8, 9, 2]]
for c, v in enumerate(header): ws.write(0, c, v)
for r, row in enumerate(rows):
    for c, v in enumerate(row):
        if r == 0: ws.write(r + 1, c, v, green)
        else: ws.write(r + 1, c, v)
wb.save(sys.argv[1])
)",
                                       {report().string()});
    // A failed Python run ends the test here and prints the script output.
    ASSERT_EQ(written.exitCode, 0) << written.out;
    h.dialogs.answer(BoxAnswer::No);
    press("5");
    const std::string dump = dumpReviewSheet(output());
    EXPECT_NE(dump.find("3 n:1 s:B-02 s:饮料 s:A01 "), std::string::npos) << dump;
    EXPECT_NE(dump.find("4 n:2 s:阿里 s:日用 s:7003 "), std::string::npos) << dump;
    EXPECT_NE(dump.find("fill 3 ADD8E6*13\nfill 4 00FF00*13\n"), std::string::npos) << dump;
}

// Each refusal is checked in the order the step checks it: store folder, report file, report data,
// shelf table, summary, then a corrupt report.
TEST_F(RecountStep, RefusalsEndWithTheCleanUp) {
    TANDOREL_REQUIRE_CODECS();
    press("5");
    EXPECT_EQ(logTexts().back(), "未创建主文件夹，请先执行第一步");
    EXPECT_EQ(h.dialogs.last().title, "未创建文件夹");

    makeStoreFolder();
    press("5");
    EXPECT_EQ(logTexts().back(), "复盘差异报表文件不存在");
    EXPECT_EQ(h.dialogs.last().text,
              "复盘差异报表文件不存在！请检查路径：\r\n" + frame::displayPath(report()));

    struct Case {
        const char* what;
        bool withData, withShelves, withSummary;
        const char* logLine;
        const char* box;
        const char* title;
    };
    const Case cases[] = {
        {"header only", false, true, true, "复盘差异报表中没有数据", "复盘差异报表中没有数据！",
         "数据为空"},
        {"no shelf table", true, false, true, "电子货架表文件不存在", "电子货架表文件不存在！",
         "文件不存在"},
        {"no summary", true, true, false, "预盘单仓库总和文件不存在", "预盘单仓库总和文件不存在！",
         "文件不存在"},
    };
    // Each case rewrites both lookups and the report, then removes the one file under test. The
    // report's bytes must be unchanged afterwards and no output may exist. The refusal line must
    // come just before the two cleanup lines.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeLookups();
        if (!c.withShelves) fs::remove(shelfTable());
        if (!c.withSummary) fs::remove(summary());
        FixtureRows rows = {kReportHeader};
        // A six-column data row is enough to pass the empty-report check.
        if (c.withData) rows.push_back({1.0, S("饮料"), S("A01"), S("可乐"), S("瓶"), 1.0});
        writeXlsFixtures({{report(), rows}});
        const std::string before = fileBytes(report());
        const size_t from = logLines().size();
        press("5");
        const std::vector<std::string> got = logTexts(from);
        ASSERT_GE(got.size(), 3u);
        EXPECT_EQ(std::vector<std::string>(got.end() - 3, got.end()),
                  (std::vector<std::string>{c.logLine, "清理Excel进程完成", "对象清理完成"}));
        EXPECT_EQ(h.dialogs.last().icon, BoxIcon::Warning);
        EXPECT_EQ(h.dialogs.last().text, c.box);
        EXPECT_EQ(h.dialogs.last().title, c.title);
        EXPECT_FALSE(fs::exists(output()));
        EXPECT_EQ(fileBytes(report()), before);
    }

    // A broken report is an error: described, cleaned up, nothing written.
    std::ofstream(report(), std::ios::trunc) << "not a workbook";
    press("5");
    EXPECT_EQ(h.dialogs.last().icon, BoxIcon::Error);
    EXPECT_EQ(h.dialogs.last().title, "错误");
    EXPECT_EQ(h.dialogs.last().text.rfind("发生错误：", 0), 0u);
    const std::vector<std::string> got = logTexts();
    // Counted from the end, this checks the failure line is followed by two more lines, the last
    // of which is the object cleanup line.
    EXPECT_EQ(got[got.size() - 3].rfind("复盘差异处理失败: 发生错误：", 0), 0u)
        << got[got.size() - 3];
    EXPECT_EQ(got.back(), "对象清理完成");
    EXPECT_FALSE(fs::exists(output()));
}

}  // namespace
}  // namespace tandorel::test
