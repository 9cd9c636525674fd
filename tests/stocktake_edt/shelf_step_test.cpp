// Step 3 of the E店通 window: stock-count exports written by xlwt become the electronic
// shelf table, which openpyxl (and the raw package XML) read back.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <regex>

#include "edt_fixture.h"
#include "frame/fs_util.h"
#include "support/file_limits.h"

namespace tandorel::test {
namespace {

namespace fs = std::filesystem;
using frame::BoxIcon;

// Eleven columns. The output keeps the first ten, as the A–J print area and merge show.
const std::vector<FixtureCell> kHeader = {S("序号"),   S("位置"), S("货号"),     S("品名"),
                                          S("规格"),   S("单位"), S("系统库存"), S("初盘数量"),
                                          S("零售价"), S("备注"), S("多余列")};

// Values with their types, the layout and the print settings of the first sheet.
const char* kDumpShelfTable = R"(
import sys, zipfile, re
import xml.etree.ElementTree as ET
import openpyxl
path = sys.argv[1]
wb = openpyxl.load_workbook(path)
ws = wb.worksheets[0]
def rgb(c):
    return (c.rgb or '')[-6:] if c is not None and isinstance(c.rgb, str) else str(c)
def cell(c):
    v = c.value
    if v is None: return '-'
    if isinstance(v, str): return 's:' + v
    return 'n:' + (str(int(v)) if v == int(v) else repr(v))
print('merged', sorted(str(r) for r in ws.merged_cells.ranges))
for r in range(1, ws.max_row + 1):
    print(r, ' '.join(cell(ws.cell(r, c)) for c in range(1, 11)))
a1 = ws['A1']
print('title', a1.font.b, a1.font.sz, rgb(a1.fill.fgColor), a1.fill.fill_type, a1.alignment.horizontal,
      ws.row_dimensions[1].height)
h = ws['E2']
print('header', h.font.b, rgb(h.font.color), rgb(h.fill.fgColor), h.alignment.horizontal, h.alignment.vertical)
for r in range(3, ws.max_row + 1):
    print('band', r, rgb(ws.cell(r, 1).fill.fgColor), rgb(ws.cell(r, 10).fill.fgColor))
d = ws['D4']
print('data', d.font.name, d.font.sz, d.alignment.horizontal, d.alignment.vertical, d.alignment.wrap_text)
for ref in ('A1', 'J2', 'E3', 'J5'):
    b = ws[ref].border
    print('border', ref, b.left.style, b.right.style, b.top.style, b.bottom.style)
print('formats', [ws.cell(3, c).number_format for c in range(1, 11)])
print('gridlines', ws.sheet_view.showGridLines)
ps = ws.page_setup
# An absent fitToWidth is the schema's default, 1.
print('page', ps.orientation, ps.paperSize, 1 if ps.fitToWidth is None else ps.fitToWidth, ps.fitToHeight,
      ws.sheet_properties.pageSetUpPr.fitToPage, ws.print_options.horizontalCentered)
m = ws.page_margins
print('margins', m.left, m.right, m.top, m.bottom, m.footer)
z = zipfile.ZipFile(path)
sheet = [n for n in z.namelist() if re.match(r'xl/worksheets/sheet\d+\.xml$', n)][0]
ns = {'m': 'http://schemas.openxmlformats.org/spreadsheetml/2006/main'}
root = ET.fromstring(z.read(sheet))
widths = {}
for col in root.iterfind('.//m:cols/m:col', ns):
    for i in range(int(col.get('min')), int(col.get('max')) + 1):
        widths[i] = round(float(col.get('width')), 2)
print('widths', [widths.get(i) for i in range(1, 11)])
print('footer', root.find('.//m:headerFooter/m:oddFooter', ns).text)
for d in ET.fromstring(z.read('xl/workbook.xml')).iterfind('.//m:definedNames/m:definedName', ns):
    print('name', d.get('name'), d.get('localSheetId'), d.text.replace("'", ''))
)";

// Exports are read from 系统导出/存货盘点单 and the table is written to 处理结果.
class ShelfStep : public EdtWindowTest {
protected:
    fs::path target() { return sub("处理结果/电子货架表.xlsx"); }
    fs::path exportFile(const std::string& name) { return sub("系统导出/存货盘点单/" + name); }
    std::string source() { return shownFolder("系统导出/存货盘点单"); }
};

// The same exports as xlwt workbooks, web pages and Excel 2003 XML give the same results.
class ShelfStepInEveryForm : public ShelfStep, public ::testing::WithParamInterface<ExportForm> {};

TEST_P(ShelfStepInEveryForm, BuildsThePrintableTable) {
    TANDOREL_REQUIRE_CODECS();
    makeStoreFolder();
    // 0123 (text) in A01 and 123 (number) in A02 become one item "123" at A01/A02. It keeps A01's
    // details, so the first file's row wins and positions join with "/". The row whose code is
    // only spaces is dropped. The long numeric code is written as text.
    writeFixtures(
        {
            {exportFile("存货盘点单（A01货架）.xls"),
             {kHeader,
              {1.0, S("A01"), S("0123"), S("可乐"), S("500ml"), S("瓶"), 12.0, 10.0, 3.5, S("促销"),
               S("x")},
              {2.0, S("A01"), 6901234567892.0, S("矿泉水"), S("550ml"), S("瓶"), 24.0, 20.0, 2.0, _,
               S("y")},
              {3.0, S("A01"), S("  "), S("空货号")}}},
            {exportFile("存货盘点单（A02货架）.xls"),
             {kHeader,
              {1.0, S("A02"), 123.0, S("可乐(另一处)"), S("1L"), S("箱"), 99.0, 98.0, 9.9,
               S("不取")},
              {2.0, S("A02"), S("B-9"), S("纸巾"), _, S("包"), 5.0, 5.0, 1.25}}},
            {exportFile("饮料货架.xls"), {kHeader}},  // opened, but adds nothing
        },
        GetParam());
    // The .xlsx note is not among the three files found.
    std::ofstream(exportFile("说明.xlsx")) << "not an export";
    // An earlier table is replaced, even one marked read-only, which Windows would refuse
    // to rename over.
    std::ofstream(target()) << "old";
    fs::permissions(target(), fs::perms::owner_read, fs::perm_options::replace);
    WindowsReplaceRules windowsRules;
    // Byte contents and modification time both show the exports are only read.
    const std::string before = fileBytes(exportFile("存货盘点单（A01货架）.xls"));
    const auto mtime = fs::last_write_time(exportFile("存货盘点单（A01货架）.xls"));

    const size_t from = logLines().size();
    press("3");

    EXPECT_EQ(check(kDumpShelfTable, target()),
              "merged ['A1:J1']\n"
              "1 s:松林店 2024-05-03 14:07 生成电子货架表 - - - - - - - - -\n"
              "2 s:序号 s:位置 s:货号 s:品名 s:规格 s:单位 s:系统库存 s:初盘数量 s:零售价 s:备注\n"
              "3 n:1 s:A01/A02 s:123 s:可乐 s:500ml s:瓶 n:12 n:10 n:3.5 s:促销\n"
              "4 n:2 s:A01 s:6901234567892 s:矿泉水 s:550ml s:瓶 n:24 n:20 n:2 -\n"
              "5 n:3 s:A02 s:B-9 s:纸巾 - s:包 n:5 n:5 n:1.25 -\n"
              "title True 16.0 CCCCCC solid center 30.0\n"
              "header True 000000 FFA500 center center\n"
              "band 3 ADD8E6 ADD8E6\n"
              "band 4 FFFFFF FFFFFF\n"
              "band 5 ADD8E6 ADD8E6\n"
              "data 宋体 10.0 center center True\n"
              "border A1 thin thin thin thin\n"
              "border J2 thin thin thin thin\n"
              "border E3 thin thin thin thin\n"
              "border J5 thin thin thin thin\n"
              "formats ['General', 'General', '@', 'General', 'General', 'General', '0', '0', "
              "'0.00', 'General']\n"
              "gridlines False\n"
              "page portrait 9 1 0 True True\n"
              "margins 0.2 0.2 0.2 0.59 0.4\n"
              // Widths as Excel stores them: the characters plus the cell padding.
              "widths [5.71, 15.71, 12.71, 20.71, 15.71, 6.71, 10.71, 10.71, 10.71, 15.71]\n"
              "footer &L&\"宋体,常规\"制表人:&C&\"宋体,常规\"第&\"Arial,常规\" &P "
              "&\"宋体,常规\"页共&\"Arial,常规\"&N&\"宋体,常规\"页&R&\"宋体,常规\"日期:2024-05-03\n"
              "name _xlnm.Print_Area 0 Sheet1!$A$1:$J$5\n"
              "name _xlnm.Print_Titles 0 Sheet1!$1:$2\n");
    EXPECT_EQ(fileBytes(exportFile("存货盘点单（A01货架）.xls")), before);
    EXPECT_EQ(fs::last_write_time(exportFile("存货盘点单（A01货架）.xls")), mtime);

    // The elapsed time is real; everything around it is fixed.
    std::vector<std::string> got = logTexts(from);
    ASSERT_FALSE(got.empty());
    std::smatch m;
    const std::string last = got.back();
    // The seconds are captured once so the dialog's 处理时间 can be checked against the same value.
    ASSERT_TRUE(std::regex_match(
        last, m, std::regex("电子货架表生成完成，耗时: ([0-9]+(\\.[0-9]{1,2})?) 秒")))
        << last;
    const std::string elapsed = m[1];
    got.pop_back();
    const std::string shownTarget = frame::displayPath(target());
    // The position name comes from the file name: the text inside （…货架） or before 货架. 饮料货架.xls is
    // opened but has no rows, so only 2 files count as processed.
    const std::vector<std::string> expected = {
        "开始执行第三步：生成电子货架表功能",
        "源文件夹: " + source(),
        "目标文件: " + shownTarget,
        "找到 3 个存货盘点单文件",
        "Excel应用程序对象创建成功",
        "创建字典对象成功",
        "正在处理文件: 存货盘点单（A01货架）.xls",
        "提取位置名称: A01",
        "文件 存货盘点单（A01货架）.xls 处理完成，数据行数: 3",
        "正在处理文件: 存货盘点单（A02货架）.xls",
        "提取位置名称: A02",
        "文件 存货盘点单（A02货架）.xls 处理完成，数据行数: 2",
        "正在处理文件: 饮料货架.xls",
        "提取位置名称: 饮料",
        "批量处理完成，共处理 2 个文件",
        "字典中整合了 3 个不同货号",
        "创建目标工作簿成功",
        "数据写入工作表完成",
        "表格格式美化完成",
        "电子货架表保存成功: " + shownTarget,
    };
    EXPECT_EQ(got, expected);
    EXPECT_EQ(window.status().color(), frame::kGreen);
    ASSERT_EQ(h.dialogs.boxes().size(), 1u);
    EXPECT_EQ(h.dialogs.last().title, "生成成功");
    EXPECT_EQ(h.dialogs.last().text,
              "电子货架表生成完成！\r\n\r\n共处理了 2 个文件\r\n整合了 3 个不同货号\r\n"
              "处理时间：" +
                  elapsed + " 秒\r\n文件已保存到：\r\n" + shownTarget);
    // On success the new table is opened with the openFile request.
    ASSERT_EQ(h.shell.requests.size(), 1u);
    EXPECT_EQ(h.shell.requests[0].what, "openFile");
    EXPECT_EQ(h.shell.requests[0].arg, frame::pathToUtf8(target()));
}

// Each export form runs as its own named case of the full build.
INSTANTIATE_TEST_SUITE_P(Exports, ShelfStepInEveryForm,
                         ::testing::Values(ExportForm::Xls, ExportForm::Html,
                                           ExportForm::SpreadsheetXml),
                         [](const auto& info) { return formName(info.param); });

TEST_F(ShelfStep, NoItemsOrUnreadableExport) {
    TANDOREL_REQUIRE_CODECS();
    makeStoreFolder();
    // The only row has an empty code, so nothing is collected and no table is saved.
    writeXlsFixtures({{exportFile("存货盘点单（A01货架）.xls"), {kHeader, {1.0, S("A01"), _}}}});
    press("3");
    EXPECT_TRUE(logged("没有成功处理任何数据"));
    EXPECT_EQ(h.dialogs.last().icon, BoxIcon::Warning);
    EXPECT_EQ(h.dialogs.last().title, "处理失败");
    EXPECT_EQ(h.dialogs.last().text, "没有成功处理任何数据！");
    EXPECT_FALSE(fs::exists(target()));

    // A broken export fails the step; a missing 处理结果 would have been created, but the
    // failure comes first and leaves nothing behind.
    fs::remove_all(sub("处理结果"));
    // The unreadable B01 export is named in the box's 发生位置 line.
    std::ofstream(exportFile("存货盘点单（B01货架）.xls")) << "this is not a workbook";
    press("3");
    EXPECT_EQ(h.dialogs.last().icon, BoxIcon::Error);
    EXPECT_EQ(h.dialogs.last().title, "错误");
    const std::string& text = h.dialogs.last().text;
    EXPECT_EQ(text.rfind("生成电子货架表时发生错误：", 0), 0u) << text;
    EXPECT_NE(text.find("\r\n错误代码："), std::string::npos) << text;
    EXPECT_NE(
        text.find("\r\n发生位置：" + frame::displayPath(exportFile("存货盘点单（B01货架）.xls"))),
        std::string::npos)
        << text;
    EXPECT_EQ(window.status().text(), "电子货架表生成失败");
    EXPECT_EQ(window.status().color(), frame::kRed);
    // Because the read fails before writing, the removed result folder is not recreated.
    EXPECT_FALSE(fs::exists(sub("处理结果")));
}

// When 处理结果 is missing, it is created and logged before the table is saved there.
TEST_F(ShelfStep, CreatesAMissingResultFolder) {
    TANDOREL_REQUIRE_CODECS();
    makeStoreFolder();
    fs::remove_all(sub("处理结果"));
    writeXlsFixtures({{exportFile("饮料货架.xls"), {kHeader, {1.0, _, S("C1"), S("茶")}}}});
    press("3");
    EXPECT_TRUE(logged("创建目标文件夹: " + frame::displayPath(sub("处理结果"))));
    EXPECT_TRUE(fs::exists(target()));
    EXPECT_EQ(h.dialogs.last().title, "生成成功");
}

}  // namespace
}  // namespace tandorel::test
