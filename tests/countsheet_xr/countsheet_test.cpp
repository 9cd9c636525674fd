// The 星锐 count-sheet window: its folder step, the back-office button and the
// conversion of 库存盘点单明细*.xls exports (written by xlwt) into E店通 import text,
// whose bytes are compared with what python builds from the same fixture data.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "countsheet_xr/countsheet_steps.h"
#include "countsheet_xr/countsheet_window.h"
#include "frame/fs_util.h"
#include "frame/text_file.h"
#include "support/harness.h"

namespace tandorel::test {
namespace {

namespace fs = std::filesystem;
using frame::BoxAnswer;

// argv: path rows total(0/1) [code offset]. Title merged over A:I, header row, data
// rows, then a total row. Column G carries "#,##0.00" so that it displays 1,234.00.
const char* kWriteExport = R"(
import sys, xlwt
path, rows, total = sys.argv[1], int(sys.argv[2]), sys.argv[3] == '1'
wb = xlwt.Workbook(encoding='utf-8'); ws = wb.add_sheet('明细')
ws.write_merge(0, 0, 0, 8, '库存盘点单明细')
for c, h in enumerate(['货号', '品名', '规格', '单位', '库存', '账面', '盘点数量', '差异', '备注']):
    ws.write(1, c, h)
money = xlwt.easyxf(num_format_str='#,##0.00')
for r in range(rows):
    ws.write(2 + r, 0, '69%011d' % r)
    ws.write(2 + r, 1, ' 商品%d ' % r)
    ws.write(2 + r, 2, '500ml'); ws.write(2 + r, 3, '瓶'); ws.write(2 + r, 4, r)
    ws.write(2 + r, 5, r * 2)
    ws.write(2 + r, 6, 1234 + r + 0.5 * (r % 2), money)
    ws.write(2 + r, 7, -r); ws.write(2 + r, 8, '备注%d' % r)
if total:
    ws.write(2 + rows, 0, '合计'); ws.write(2 + rows, 6, 99999, money)
wb.save(path)
)";

// argv: file rows. The expected file, built independently: rows lines of
// code TAB name TAB TAB TAB TAB TAB quantity, CR LF each, one more CR LF, GB18030.
const char* kExpectText = R"(
import sys
path, rows = sys.argv[1], int(sys.argv[2])
text = ''.join('69%011d\t商品%d\t\t\t\t\t%s\r\n' % (r, r, format(1234 + r + 0.5 * (r % 2), ',.2f'))
               for r in range(rows)) + '\r\n'
got = open(path, 'rb').read()
want = text.encode('gb18030')
if got != want:
    print('differs; first bytes got', got[:120], 'want', want[:120], len(got), len(want))
    sys.exit(1)
print('same', len(got))
)";

std::string fileBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class CountSheetWindowTest : public ::testing::Test {
protected:
    CountSheetWindowTest() { window.startUp(); }

    void press(const std::string& button) {
        const frame::Button* b = window.findButton(button);
        ASSERT_NE(b, nullptr) << button;
        ASSERT_TRUE(window.press(b->name)) << button;
    }
    fs::path storeFolder() const {
        return h.drive() / frame::pathFromUtf8("松林店2024-05-03星锐库存盘点单处理上传E店通");
    }
    fs::path sub(const std::string& relative) const {
        return storeFolder() / frame::pathFromUtf8(relative);
    }
    fs::path source(const std::string& name) const {
        return sub("系统导出/星锐库存盘点单/" + name);
    }
    fs::path output(const std::string& name) const { return sub("处理结果/待上传E店通/" + name); }
    void makeStoreFolder() {
        h.dialogs.answer(BoxAnswer::No);  // no shortcut
        press("1");
        ASSERT_TRUE(fs::is_directory(storeFolder()));
        h.dialogs.clear();
    }
    void writeExport(const fs::path& file, int rows, bool total = true) {
        const PyResult r =
            runPython(kWriteExport, {file.string(), std::to_string(rows), total ? "1" : "0"});
        ASSERT_EQ(r.exitCode, 0) << r.out;
    }
    void expectText(const fs::path& file, int rows) {
        const PyResult r = runPython(kExpectText, {file.string(), std::to_string(rows)});
        EXPECT_EQ(r.exitCode, 0) << r.out;
    }
    std::vector<std::string> logTexts() {
        std::vector<std::string> out;
        for (const std::string& line : window.runLog().lines())
            out.push_back(line.substr(line.find("] ") + 2));
        return out;
    }

    Harness h;
    countsheet::CountSheetWindow window{h.session};
};

TEST_F(CountSheetWindowTest, FolderStepCreatesTheTreeAndSavesOnlyItsOwnLines) {
    h.dialogs.answer(BoxAnswer::No);
    press("1");
    for (const char* s :
         {"处理结果", "处理结果/待上传E店通", "系统导出", "系统导出/星锐库存盘点单"})
        EXPECT_TRUE(fs::is_directory(sub(s))) << s;
    const std::string shown = frame::displayPath(storeFolder());
    EXPECT_EQ(h.dialogs.last().title, "创建成功");
    EXPECT_EQ(h.dialogs.last().text,
              "文件夹已成功创建在D盘！\r\n\r\n路径: " + shown +
                  "\r\n\r\n【文件夹结构】\r\n├── 处理结果\r\n│   └── 待上传E店通\r\n└── "
                  "系统导出\r\n    └── 星锐库存盘点单\r\n\r\n请将相关文件放入对应文件夹中。");
    EXPECT_EQ(window.status().text(), "成功生成文件夹: " + shown);

    // The file starts at the step's first line: the start-up lines never reach it.
    const std::string log = fileBytes(sub("处理结果/星锐库存盘点单处理软件运行日志.txt"));
    const std::string first = "[2024-05-03 14:07:09] 开始执行第一步：生成处理文件夹\r\n";
    EXPECT_EQ(log.find("启动完成"), std::string::npos);
    EXPECT_NE(log.find(frame::toGb18030(first)), std::string::npos);
    EXPECT_TRUE(log.ends_with(frame::toGb18030("第一步完成，保存日志文件\r\n\r\n")));

    // Again on the same day: No keeps the folder and its content.
    std::ofstream(source("库存盘点单明细keep.xls")) << "x";
    h.dialogs.answer(BoxAnswer::No);
    press("1");
    EXPECT_EQ(h.dialogs.last().title, "确认覆盖");
    EXPECT_TRUE(fs::exists(source("库存盘点单明细keep.xls")));
    EXPECT_EQ(logTexts().back(), "用户取消覆盖操作");
}

// A code with a leading zero and a code in Chinese reach the import text as the export
// shows them, in GBK (the bytes spelled out here, not produced by our own encoder).
TEST_F(CountSheetWindowTest, CodesKeepLeadingZerosAndChineseInGbk) {
    TANDOREL_REQUIRE_PY("xlwt");
    makeStoreFolder();
    const PyResult r = runPython(R"(
import sys, xlwt
wb = xlwt.Workbook(encoding='utf-8'); ws = wb.add_sheet('明细')
ws.write_merge(0, 0, 0, 8, '库存盘点单明细')
for c, h in enumerate(['货号', '品名', '规格', '单位', '库存', '账面', '盘点数量', '差异', '备注']):
    ws.write(1, c, h)
ws.write(2, 0, '0123'); ws.write(2, 1, '可乐'); ws.write(2, 6, 5)
ws.write(3, 0, '可乐王'); ws.write(3, 1, '雪碧'); ws.write(3, 6, 2)
ws.write(4, 0, '合计'); ws.write(4, 6, 7)
wb.save(sys.argv[1])
)",
                                 {source("库存盘点单明细Z.xls").string()});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    h.dialogs.answer(BoxAnswer::No);
    press("2");
    EXPECT_EQ(fileBytes(output("库存盘点单明细Z.txt")),
              "0123\t\xbf\xc9\xc0\xd6\t\t\t\t\t5\r\n"
              "\xbf\xc9\xc0\xd6\xcd\xf5\t\xd1\xa9\xb1\xcc\t\t\t\t\t2\r\n\r\n");
}

TEST_F(CountSheetWindowTest, ConvertsEveryDetailExportAsDisplayed) {
    makeStoreFolder();
    writeExport(source("库存盘点单明细001.xls"), 50);
    writeExport(source("库存盘点单明细A.XLS"), 3);   // extension in capitals is still .xls
    writeExport(source("库存盘点单明细B.xlsx"), 3);  // not .xls: ignored without a line
    writeExport(source("盘点单明细C.xls"), 3);       // wrong name: skipped with a line
    std::ofstream(source("库存盘点单明细D.xls")) << "%PDF-1.4\n%\xE2\xE3\n";  // a PDF, not a sheet
    // A stale result of an earlier run is replaced.
    std::ofstream(output("库存盘点单明细001.txt")) << "old";

    h.dialogs.answer(BoxAnswer::Yes);  // open the target folder
    press("2");

    expectText(output("库存盘点单明细001.txt"), 50);
    expectText(output("库存盘点单明细A.txt"), 3);
    EXPECT_FALSE(fs::exists(output("库存盘点单明细B.txt")));
    EXPECT_FALSE(fs::exists(output("盘点单明细C.txt")));
    EXPECT_FALSE(fs::exists(output("库存盘点单明细D.txt")));

    const std::vector<std::string> log = logTexts();
    const auto at = [&](const std::string& text) {
        return std::find(log.begin(), log.end(), text) - log.begin();
    };
    EXPECT_EQ(log.front(), "开始执行第二步：星锐库存盘点单处理");
    // One file's lines, in order.
    const std::vector<std::string> fileLines = {
        "找到文件：库存盘点单明细001.xls",
        "开始处理新格式文件：" + frame::displayPath(source("库存盘点单明细001.xls")),
        "已清理Excel应用程序对象",
        "文件总行数：53",
        "删除前两行（首行合并单元格）",
        "在B列前插入1列",
        "删除E列",
        "删除H列",
        "清空B/D/E/F列内容",
        "C列剪切到B列前",
        "删除最后一行",
        "处理后总行数：50",
        "生成TXT文件：库存盘点单明细001.txt",
        "成功处理文件：库存盘点单明细001.xls"};
    const auto first = at(fileLines.front());
    ASSERT_LT(first + fileLines.size(), log.size());
    EXPECT_EQ(std::vector<std::string>(log.begin() + first, log.begin() + first + fileLines.size()),
              fileLines);
    // Listing order: 库 (U+5E93) sorts before 盘 (U+76D8).
    EXPECT_LT(at("找到文件：库存盘点单明细D.xls"), at("处理失败文件：库存盘点单明细D.xls"));
    EXPECT_LT(at("处理失败文件：库存盘点单明细D.xls"),
              at("跳过不符合命名规则的文件：盘点单明细C.xls"));
    EXPECT_NE(at("处理完成！成功：2个，失败：1个"), static_cast<long>(log.size()));
    EXPECT_EQ(at("找到文件：库存盘点单明细B.xlsx"), static_cast<long>(log.size()));

    EXPECT_EQ(h.dialogs.last().title, "处理完成");
    EXPECT_EQ(h.dialogs.last().text,
              "文件处理完成！\r\n\r\n成功处理: 2 个文件\r\n处理失败: 1 个文件\r\n\r\n"
              "是否立即打开目标文件夹？");
    ASSERT_FALSE(h.shell.requests.empty());
    EXPECT_EQ(h.shell.requests.back().what, "openFolder");
    EXPECT_TRUE(h.shell.requests.back().wait);
    EXPECT_EQ(log.back(), "已打开目标文件夹：" + frame::displayPath(sub("处理结果/待上传E店通")));
    EXPECT_EQ(window.status().text(), "成功处理 2 个文件");

    // The log file holds this step's lines only.
    const std::string file =
        frame::fromGb18030(fileBytes(sub("处理结果/星锐库存盘点单处理软件运行日志.txt")));
    EXPECT_EQ(file.find("开始执行第一步"), std::string::npos);
    EXPECT_NE(file.find("处理完成！成功：2个，失败：1个"), std::string::npos);
}

TEST_F(CountSheetWindowTest, WithoutTotalRowTheLastDataRowIsLost) {
    makeStoreFolder();
    writeExport(source("库存盘点单明细1.xls"), 4, /*total=*/false);
    h.dialogs.answer(BoxAnswer::No);
    press("2");
    expectText(output("库存盘点单明细1.txt"), 3);
}

// argv: folder. Three exports: codes stored as numbers (under "@" and under General),
// quantities in a column too narrow for them, fields holding TAB, CR and LF; one with no
// data row at all; and a web-page export (an HTML table saved as .xls) with a 13-digit
// number and no text format.
const char* kWriteValueExports = R"(
import sys, os, xlwt
folder = sys.argv[1]
header = ['货号', '品名', '规格', '单位', '库存', '账面', '盘点数量', '差异', '备注']
def sheet(name, rows):
    wb = xlwt.Workbook(encoding='utf-8'); ws = wb.add_sheet('明细')
    ws.write_merge(0, 0, 0, 8, '库存盘点单明细')
    for c, h in enumerate(header): ws.write(1, c, h)
    ws.col(6).width = 3 * 256
    for r, row in enumerate(rows):
        for c, v in enumerate(row):
            if v is None: continue
            if isinstance(v, tuple): ws.write(2 + r, c, v[0], xlwt.easyxf(num_format_str=v[1]))
            else: ws.write(2 + r, c, v)
    wb.save(os.path.join(folder, name))
text = (6901234567890, '@')
sheet('库存盘点单明细值.xls', [
    [text, '可乐', None, None, None, None, (1234, '#,##0.00')],
    [6901234567891, '可乐\r\n6900000000001\t\t\t\t\t\t999', None, None, None, None, 5],
    ['6901234567892', '名\t称\n', None, None, None, None, (123456789, '0')],
    [(6901234567894, '0.00'), '雪', None, None, None, None, 2],
    ['合计', None, None, None, None, None, 99999]])
sheet('库存盘点单明细空.xls', [['合计', None, None, None, None, None, 0]])
page = ('<html><body><table><tr><td colspan="9">库存盘点单明细</td></tr><tr>' +
        ''.join('<td>%s</td>' % h for h in header) + '</tr>' +
        '<tr><td>6901234567893</td><td>雪碧</td><td></td><td></td><td>1</td><td>1</td>'
        '<td>7</td><td>0</td><td></td></tr>'
        '<tr><td>合计</td><td></td><td></td><td></td><td></td><td></td><td>7</td><td></td><td></td></tr>'
        '</table></body></html>')
open(os.path.join(folder, '库存盘点单明细网页.xls'), 'wb').write(page.encode('utf-8'))
)";

// argv: file, expected text (UTF-8). The file must be that text in GB18030.
const char* kSameText = R"(
import sys
got = open(sys.argv[1], 'rb').read()
want = sys.argv[2].encode('gb18030')
if got != want:
    print('got', got, 'want', want)
    sys.exit(1)
)";

TEST_F(CountSheetWindowTest, FieldsAreValuesAsFormattedNeverANarrowColumnsText) {
    TANDOREL_REQUIRE_CODECS();
    makeStoreFolder();
    const PyResult w = runPython(kWriteValueExports, {source("").string()});
    ASSERT_EQ(w.exitCode, 0) << w.out;
    h.dialogs.answer(BoxAnswer::No);
    press("2");

    const std::vector<std::pair<std::string, std::string>> expected = {
        // A code keeps its digits under any format; a quantity keeps its format's text
        // however narrow its column; TAB, CR LF and LF inside a field are blanks, so no
        // record is added.
        {"库存盘点单明细值.txt",
         "6901234567890\t可乐\t\t\t\t\t1,234.00\r\n"
         "6901234567891\t可乐 6900000000001      999\t\t\t\t\t5\r\n"
         "6901234567892\t名 称\t\t\t\t\t123456789\r\n"
         "6901234567894\t雪\t\t\t\t\t2\r\n\r\n"},
        // Title, header and total only: not even an empty record.
        {"库存盘点单明细空.txt", "\r\n"},
        {"库存盘点单明细网页.txt", "6901234567893\t雪碧\t\t\t\t\t7\r\n\r\n"}};
    for (const auto& [name, text] : expected) {
        const PyResult r = runPython(kSameText, {output(name).string(), text});
        EXPECT_EQ(r.exitCode, 0) << name << ": " << r.out;
    }
    // The replacement is said once, for the file that had it.
    const std::vector<std::string> log = logTexts();
    EXPECT_EQ(std::count(log.begin(), log.end(), "警告：单元格中的制表符或换行符已替换为空格"), 1);
    EXPECT_EQ(window.status().text(), "成功处理 3 个文件");
}

TEST_F(CountSheetWindowTest, ConvertsPastSixteenBitRowNumbers) {
    makeStoreFolder();
    writeExport(source("库存盘点单明细big.xls"), 65000);
    h.dialogs.answer(BoxAnswer::No);
    press("2");
    expectText(output("库存盘点单明细big.txt"), 65000);
}

TEST_F(CountSheetWindowTest, RefusalsAndFailures) {
    // Before step 1.
    press("2");
    EXPECT_EQ(h.dialogs.last().text, "请先执行第一步生成文件夹！");
    EXPECT_EQ(logTexts().back(), "错误：请先执行第一步生成文件夹");

    // Only failing files end like no file at all, with the counts in the log.
    makeStoreFolder();
    std::ofstream(source("库存盘点单明细X.xls")) << "%PDF-1.4\n%\xE2\xE3\n";
    press("2");
    EXPECT_EQ(h.dialogs.last().title, "提示");
    EXPECT_EQ(h.dialogs.last().text,
              "未找到任何.xls文件进行处理！\r\n请确保已将库存盘点单明细*.xls文件放入：\r\n" +
                  frame::displayPath(sub("系统导出/星锐库存盘点单")));
    EXPECT_EQ(window.status().text(), "未找到可处理的.xls文件");
    const std::vector<std::string> log = logTexts();
    EXPECT_NE(std::find(log.begin(), log.end(), "处理完成！成功：0个，失败：1个"), log.end());

    // A text file that cannot be written is shown and the file counts as failed.
    fs::remove(source("库存盘点单明细X.xls"));
    writeExport(source("库存盘点单明细Y.xls"), 2);
    fs::create_directory(output("库存盘点单明细Y.txt"));  // a folder where the file goes
    h.dialogs.clear();
    press("2");
    ASSERT_GE(h.dialogs.boxes().size(), 2u);
    EXPECT_EQ(h.dialogs.boxes()[0].title, "错误");
    EXPECT_TRUE(h.dialogs.boxes()[0].text.starts_with(
        "保存文件失败：" + frame::displayPath(output("库存盘点单明细Y.txt")) + "\r\n"));
    EXPECT_EQ(h.dialogs.last().title, "提示");  // nothing converted
    const std::vector<std::string> after = logTexts();
    EXPECT_NE(std::find(after.begin(), after.end(), "处理失败文件：库存盘点单明细Y.xls"),
              after.end());
    EXPECT_EQ(std::find(after.begin(), after.end(), "生成TXT文件：库存盘点单明细Y.txt"),
              after.end());

    // The source folder gone.
    fs::remove_all(sub("系统导出/星锐库存盘点单"));
    press("2");
    EXPECT_EQ(h.dialogs.last().text,
              "源文件夹不存在，请检查！\r\n" + frame::displayPath(sub("系统导出/星锐库存盘点单")));
}

TEST_F(CountSheetWindowTest, BackOfficeOpensTheLoginPage) {
    press("打开星锐后台");
    ASSERT_EQ(h.shell.requests.size(), 1u);
    EXPECT_EQ(h.shell.requests[0].what, "openUrl");
    const std::string url = h.shell.requests[0].arg;
    EXPECT_TRUE(url.starts_with("https://") && url.ends_with("/Account/Login")) << url;
    EXPECT_EQ(h.dialogs.last().title, "打开成功");
    EXPECT_EQ(logTexts().back(), "成功打开星锐后台网址：" + url);
    EXPECT_EQ(window.status().color(), frame::kBlue);

    h.shell.failWith = "no browser";
    press("打开星锐后台");
    EXPECT_EQ(h.dialogs.last().title, "错误");
    EXPECT_EQ(h.dialogs.last().text, "打开星锐后台失败：\r\nno browser");
    EXPECT_EQ(logTexts().back(), "打开星锐后台失败：no browser");
    EXPECT_EQ(window.status().text(), "打开星锐后台失败");
}

// The headless runner: step 1 and 2 in one run, then a later run that continues in
// today's folder (after the user dropped an export into it) and converts it.
TEST(CountSheetCli, FolderThenConversionInALaterRun) {
    TempDir dir;
    const fs::path drive = dir / "D";
    fs::create_directories(drive);
    const std::string common = " --store 松林店 --drive-d '" + drive.string() + "' --desktop '" +
                               (dir / "Desktop").string() + "' --now '2024-05-03 14:07:09'";
    const std::string cli = std::string("'") + TANDOREL_CLI + "' countsheet ";
    PyResult first = runCommand(cli + "1 2" + common + " --answer no 2>&1");
    ASSERT_EQ(first.exitCode, 0) << first.out;
    EXPECT_NE(first.out.find("未找到任何.xls文件进行处理！"), std::string::npos) << first.out;

    const fs::path store =
        drive / frame::pathFromUtf8("松林店2024-05-03星锐库存盘点单处理上传E店通");
    const PyResult made = runPython(
        kWriteExport,
        {(store / frame::pathFromUtf8("系统导出/星锐库存盘点单/库存盘点单明细7.xls")).string(), "5",
         "1"});
    ASSERT_EQ(made.exitCode, 0) << made.out;
    PyResult second = runCommand(cli + "--resume 2" + common + " --answer no 2>&1");
    ASSERT_EQ(second.exitCode, 0) << second.out;
    EXPECT_NE(second.out.find("成功处理文件：库存盘点单明细7.xls"), std::string::npos)
        << second.out;
    const fs::path converted =
        store / frame::pathFromUtf8("处理结果/待上传E店通/库存盘点单明细7.txt");
    const PyResult text = runPython(kExpectText, {converted.string(), "5"});
    EXPECT_EQ(text.exitCode, 0) << text.out;

    // On a full disk no file can be written: the run counts as failed, the earlier text
    // stays as it was.
    const std::string before = fileBytes(converted);
    PyResult full =
        runCommand("trap '' XFSZ; ulimit -f 0; " + cli + "--resume 2" + common + " 2>&1");
    EXPECT_EQ(full.exitCode, 1) << full.out;
    EXPECT_NE(full.out.find("成功：0个，失败：1个"), std::string::npos) << full.out;
    EXPECT_EQ(fileBytes(converted), before);
}

}  // namespace
}  // namespace tandorel::test
