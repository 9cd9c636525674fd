// Step 6 of the product archive window: the shelf table (openpyxl) joined with the four
// E店通 exports (xlwt) into the complete product table, read back by openpyxl, and the
// bulk-barcode list, read back by xlrd.

#include <gtest/gtest.h>

#include <fstream>

#include "archive_fixture.h"
#include "frame/fs_util.h"

namespace tandorel::test {
namespace {

namespace fs = std::filesystem;
using frame::BoxAnswer;
using frame::BoxIcon;

// A headquarters row: B code, D name, G category, I brand, J unit, K size, L origin,
// T shelf life.
std::vector<Cell> hq(const char* code, const char* name, Cell shelfLife) {
    // Twenty cells so that index 19, column T, exists; indexes are zero-based, so 1 is B, 3 is D
    // and 19 is T, and cells not set keep Cell's default value.
    std::vector<Cell> row(20);
    row[1] = S(code);
    row[3] = S(name);
    row[6] = S("饮料");
    row[8] = S("牌子");
    row[9] = S("瓶");
    row[10] = S("500ml");
    row[11] = S("中国");
    // The shelf life is a Cell so rows can give it as text ("12个月"), a number (365.0) or `_`, and
    // the table keeps that kind: 1001 comes out as n:365, 1002 as s:12个月.
    row[19] = std::move(shelfLife);
    return row;
}

// Store export: headers found by name; 供应商名称 and 英文名 stand in for the usual names.
const std::vector<Cell> kStoreHeader = {
    S("序号"), S("类别"),   S("品名"),       S("规格"),     S("单位"),   S("货号"), S(" 售价 "),
    S("进价"), S("批发价"), S("供应商名称"), S("经营方式"), S("英文名"), S("售价")};
// Fills the thirteen columns of kStoreHeader in order. The padded " 售价 " in column 7 is matched
// after trimming and its duplicate in column 13 is ignored with a warning, so 99 never reaches the
// table. The store's 英文名 only shows where the translation gives nothing: 1002's translation is
// empty and the table shows Sprite, while 1001 shows the translation's Cola, not Store Cola.
std::vector<Cell> store(const char* code, const char* price, const char* english) {
    return {1.0,    S("饮料"), S("名"),       _,         _,          S(code), S(price),
            S("2"), S("2.5"),  S("供应商甲"), S("购销"), S(english), S("99")};
}

// A combination row: G big barcode, Q item code.
std::vector<Cell> combination(const char* code, const char* barcode) {
    // Seventeen cells so index 16, column Q, exists; index 6 is column G.
    std::vector<Cell> row(17);
    row[6] = S(barcode);
    row[16] = S(code);
    return row;
}

// The code goes in C (index 2) and the English name in E (index 4).
std::vector<Cell> translation(const char* code, const char* english) {
    return {_, _, S(code), _, S(english)};
}

// Prints columns A to R of every row as '-', 's:' text or 'n:' number, with whole numbers shown
// without a fraction. It then prints the formatting step 6 applies: title and header fonts, column
// R's fill from row 3, borders, alignment, number formats, widths, page setup, margins, footer,
// print titles and area. The margins are in inches except bottom and footer, which are turned into
// points.
const char* kDumpTable = R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
def cell(c):
    v = c.value
    if v is None: return '-'
    if isinstance(v, str): return 's:' + v
    return 'n:' + (str(int(v)) if v == int(v) else repr(v))
print('sheets', len(wb.worksheets), 'merged', [str(r) for r in ws.merged_cells.ranges])
for r in range(1, ws.max_row + 1):
    print(r, ' '.join(cell(ws.cell(r, c)) for c in range(1, 19)))
a1 = ws['A1']
print('title', a1.font.b, a1.font.sz, a1.alignment.horizontal)
h = ws['N2']
print('header', h.font.b, h.font.color.rgb[-6:] if h.font.color is not None else None, h.fill.fgColor.rgb[-6:])
for r in range(3, ws.max_row + 1):
    f = ws.cell(r, 18).fill
    print('fill', r, f.fgColor.rgb[-6:] if f.fill_type == 'solid' else None)
b = ws['R7'].border
print('border', b.left.style, b.right.style, b.top.style, b.bottom.style, b.top.color.rgb[-6:])
d = ws['D5'].alignment
print('align', d.horizontal, d.vertical, d.wrap_text)
print('formats', ws['C3'].number_format, ws['J3'].number_format, ws['K3'].number_format)
widths = {}
for d in ws.column_dimensions.values():
    for i in range(d.min, d.max + 1):
        widths[i] = round(d.width, 2)
print('widths', [widths.get(i) for i in range(1, 19)])
ps, m = ws.page_setup, ws.page_margins
# An absent fitToWidth is the schema's default, 1; an absent flag is false.
print('page', ps.orientation, ps.paperSize, 1 if ps.fitToWidth is None else ps.fitToWidth,
      ps.fitToHeight, ws.sheet_properties.pageSetUpPr.fitToPage,
      bool(ws.print_options.horizontalCentered), bool(ws.print_options.verticalCentered))
print('margins', m.left, m.right, m.top, m.header, round(m.bottom * 72, 2), round(m.footer * 72, 2))
print('footer', ws.oddFooter.left.text, '|', ws.oddFooter.center.text, '|', ws.oddFooter.right.text)
print('titles', ws.print_title_rows, 'area', ws.print_area)
)";

// formatting_info makes xlrd load the XF records the style lines read; cell type 1 is text, so
// 's:' marks text cells and 'n:' all others, and widths divided by 256 give characters.
const char* kDumpBarcodes = R"(
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
ws = book.sheet_by_index(0)
for r in range(ws.nrows):
    print(' | '.join(('s:' if ws.cell_type(r, c) == 1 else 'n:') + str(ws.cell_value(r, c)) for c in range(ws.ncols)))
fmt = lambda r, c: book.format_map[book.xf_list[ws.cell_xf_index(r, c)].format_key].format_str
print('formats', fmt(1, 0), fmt(1, 1))
print('widths', [round(ws.colinfo_map[c].width / 256, 2) for c in (0, 1)])
xf = book.xf_list[ws.cell_xf_index(0, 0)]
print('header', book.colour_map.get(xf.background.pattern_colour_index), book.font_list[xf.font_index].bold,
      xf.alignment.hor_align)
xf = book.xf_list[ws.cell_xf_index(ws.nrows - 1, 1)]
print('last', xf.alignment.hor_align, xf.alignment.vert_align, xf.border.bottom_line_style)
)";

// Each path sits under the fixture's folder through sub; table and barcodes are the two files step
// 6 writes.
class ProductStep : public ArchiveWindowTest {
protected:
    fs::path table() { return sub("处理结果/松林店所有在售商品档案资料.xlsx"); }
    fs::path barcodes() { return sub("系统导出/预盘单/预盘单大条码.xls"); }
    // With an empty name this gives the export folder itself, which the numeric-codes test passes
    // to its writing script.
    fs::path exportFile(const std::string& name) { return sub("系统导出/" + name); }

    // Each shelf row aims at one case. 1001 joins every export, " 1002 " must match 1002 after
    // trimming, 1003 is absent from headquarters (which holds 1003X), 1004 from the store, 1005
    // has no shelf, 1006-X has letters, 1007 a numeric shelf, and the last row has no code. Only
    // 1001, 1002, 1005, 1006-X and 1007 reach the table.
    void writeInputs() {
        writeXlsx(sub("处理结果/电子货架表.xlsx"), {{S("货架号"), S("货号"), S("商品名称")},
                                                    {S("B2"), S("1001"), S("可乐")},
                                                    {S("A1"), S(" 1002 "), S("雪碧")},
                                                    {S("B2"), S("1003"), S("不在总部")},
                                                    {S("A1"), S("1004"), S("不在门店")},
                                                    {_, S("1005"), S("无货架")},
                                                    {S("A1"), S("1006-X"), S("字母货号")},
                                                    {1.0, S("1007"), S("数字货架")},
                                                    {S("A1"), _, S("空货号")}});
        // Headquarters has nine data rows but eight distinct codes because 1002 appears twice; the
        // first, with 12个月, wins. 1999 is in headquarters and store but on no shelf, so it never
        // appears. The spaces and hyphen of 690-1234 567892 are dropped, giving 6901234567892, and
        // the log counts three of the six combination rows valid. The translation's second 1001 is
        // warned and dropped, and 1002's empty English counts as no data.
        writeXls({
            xls(exportFile("商品信息.xls"),
                {hq("货号", "品名", S("保质期")), hq("1001", "可乐", 365.0),
                 hq("1002", "雪碧", S("12个月")), hq("1002", "雪碧(重复)", _), hq("1003X", "x", _),
                 hq("1004", "不在门店", _), hq("1005", "无货架", _), hq("1006-X", "字母货号", _),
                 hq("1007", "数字货架", _), hq("1999", "不在货架", _)}),
            xls(exportFile("门店商品信息.xls"),
                {kStoreHeader, store("1001", "3.5", "Store Cola"), store("1002", "abc", "Sprite"),
                 store("1005", "", ""), store("1006-X", "4", ""), store("1007", "5", ""),
                 store("1999", "1", "")}),
            xls(exportFile("组合商品查询.xls"),
                {combination("货号", "大条码"), combination("1001", "690-1234 567892"),
                 combination("1001", "6909999999999"),  // a later row: warned, not used
                 combination("1005", "1234567"),        // seven digits
                 combination("123", "69012345"),        // a three-digit code
                 combination("1006-X", "6900000000006"), combination("1007", "1234 5678")}),
            xls(exportFile("商品档案（翻译）.xls"),
                {translation("货号", "英文名称"), translation("1001", "Cola"),
                 translation("1001", "Cola Two"), translation("1002", "")}),
        });
    }
};

// Runs step 6 on the writeInputs files and checks the table, the barcode list, the whole log, the
// boxes and the print job.
TEST_F(ProductStep, JoinsSortsAndExportsTheBigBarcodes) {
    TANDOREL_REQUIRE_CODECS();
    makeArchiveFolder();
    writeInputs();
    // Yes to the print question, so the table is sent to the printer.
    h.dialogs.answer(BoxAnswer::Yes);
    // The date goes into the title and the footer, the time into the footer as 09:05.
    h.clock.set({2024, 5, 3, 9, 5, 0});

    press("6");
    // Rows are sorted by shelf: the numeric shelf 1 first, then A1 in shelf-table order (1002
    // before 1006-X), then B2, and the blank shelf last. The price abc stays text while the others
    // become numbers. Column R is filled ADD8E6 on every second data row from row 4, and the print
    // area ends at the last written row, R7.
    EXPECT_EQ(check(kDumpTable, table()),
              "sheets 1 merged ['A1:R1']\n"
              "1 s:松林店 2024-05-03 所有在售商品档案信息表格打印 - - - - - - - - - - - - - - - "
              "- -\n"
              "2 s:序号 s:货架号 s:货号 s:品名 s:类别 s:规格 s:单位 s:品牌 s:产地 s:大条码 s:售价 "
              "s:进价 s:批发价 s:主供应商名称 s:经营方式 s:英文名称 s:保质期 s:备注\n"
              // Numbers before text, blanks last; equal shelves keep the shelf table's order.
              "3 n:1 n:1 s:1007 s:数字货架 s:饮料 s:500ml s:瓶 s:牌子 s:中国 s:12345678 n:5 n:2 "
              "n:2.5 s:供应商甲 s:购销 - - -\n"
              "4 n:2 s:A1 s:1002 s:雪碧 s:饮料 s:500ml s:瓶 s:牌子 s:中国 - s:abc n:2 n:2.5 "
              "s:供应商甲 s:购销 s:Sprite s:12个月 -\n"
              "5 n:3 s:A1 s:1006-X s:字母货号 s:饮料 s:500ml s:瓶 s:牌子 s:中国 - n:4 n:2 n:2.5 "
              "s:供应商甲 s:购销 - - -\n"
              "6 n:4 s:B2 s:1001 s:可乐 s:饮料 s:500ml s:瓶 s:牌子 s:中国 s:6901234567892 n:3.5 "
              "n:2 n:2.5 s:供应商甲 s:购销 s:Cola n:365 -\n"
              "7 n:5 - s:1005 s:无货架 s:饮料 s:500ml s:瓶 s:牌子 s:中国 - - n:2 n:2.5 s:供应商甲 "
              "s:购销 - - -\n"
              "title True 14.0 center\n"
              "header True 000000 FFC000\n"
              "fill 3 None\nfill 4 ADD8E6\nfill 5 None\nfill 6 ADD8E6\nfill 7 None\n"
              "border thin thin thin thin 000000\n"
              "align center center True\n"
              "formats @ @ General\n"
              "widths [5.71, 10.71, 15.71, 24.71, 12.71, 10.71, 5.71, 8.71, 8.71, 10.71, 6.71, "
              "6.71, 6.71, 24.71, 8.71, 24.71, 10.71, 15.71]\n"
              "page landscape 9 1 0 True True False\n"
              "margins 0.0 0.0 0.0 0.0 14.17 5.67\n"
              "footer 复查人：                | 第 &P 页，共 &N 页 | 日期时间：2024-05-03 "
              "09:05\n"
              "titles $2:$2 area ['$A$1:$R$7']\n");
    // Only table rows with a big barcode are listed, under their 序号: 1007 is number 1 and 1001
    // number 4. The header fill (255, 192, 0) is the same colour as the table header's FFC000.
    EXPECT_EQ(check(kDumpBarcodes, barcodes()),
              "s:行号 | s:货号\n"
              "s:1 | s:1007\n"
              "s:4 | s:1001\n"
              "formats @ @\n"
              "widths [10.71, 15.71]\n"
              "header (255, 192, 0) 1 2\n"
              "last 2 1 1\n");

    const std::string out = frame::displayPath(table());
    // The exports are read in a fixed order: combination, translation, headquarters, store, then
    // the shelf table. The shelf table's rows are then reported in its own order, each with a
    // lookup result or a warning.
    const std::vector<std::string> expected = {
        "开始执行第六步：生成完整商品表格",
        "当前日期：2024-05-03",
        "使用预设门店：松林店",
        "商品（组合关系）文件存在：" + shown("系统导出/组合商品查询.xls"),
        "商品档案（翻译）文件存在：" + shown("系统导出/商品档案（翻译）.xls"),
        "开始生成完整商品表格...",
        "正在读取组合商品查询表格...",
        "组合商品查询表最后一行：7",
        "组合商品查询表数据从第 2 行开始读取",
        "警告：货号 1001 在组合商品查询表中重复，已存在大条码：6901234567892，新大条码："
        "6909999999999",
        "组合商品查询表统计：总行数 6，有效数据 3，无效数据 3",
        "正在读取商品档案（翻译）表格...",
        "翻译表最后一行：4",
        "翻译表数据从第 2 行开始读取",
        "警告：货号 1001 在翻译表中重复，已存在英文名称：Cola，新英文名称：Cola Two",
        "商品档案（翻译）表统计：总行数 3，有效数据 1",
        "正在读取商品信息（总部）表格...",
        "警告：货号 1002 在商品信息（总部）表中重复，使用第 3 行，忽略第 4 行",
        "商品信息（总部）表共 9 行数据，有效货号 8 个",
        "正在读取门店商品档案表格...",
        "警告：门店商品档案表表头 售价 重复，使用第 7 列，忽略第 13 列",
        "门店商品档案表共 6 行数据，有效货号 6 个",
        "正在读取电子货架表...",
        "从组合关系文件获取货号 1001 的大条码：6901234567892",
        "从翻译文件获取货号 1001 的英文名称：Cola",
        "警告：货号 1002 在组合关系文件中未找到大条码",
        "警告：货号 1003 在商品信息（总部）表中未找到",
        "警告：货号 1004 在门店商品档案表中未找到",
        "警告：货号 1005 在组合关系文件中未找到大条码",
        "警告：货号 1006-X 在组合关系文件中未找到大条码",
        "从组合关系文件获取货号 1007 的大条码：12345678",
        "正在按照货架号排序...",
        "开始筛选大条码数据...",
        "正在创建大条码导出文件：" + shown("系统导出/预盘单/预盘单大条码.xls"),
        "大条码数据导出完成！",
        "共筛选出 2 条大条码记录",
        "大条码文件保存在：" + shown("系统导出/预盘单"),
        "完整商品表格生成完成！",
        "共生成 5 条商品记录",
        "输出文件：" + out,
        "打印任务已发送",
        "日志已保存到：" + frame::displayPath(logFile()),
    };
    EXPECT_EQ(logTexts(), expected);

    // Three boxes in order: the barcode export notice, the print question with Yes and No, then
    // the box that follows the print.
    const auto& boxes = h.dialogs.boxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].title, "大条码导出完成");
    EXPECT_EQ(boxes[0].text, "大条码数据导出完成！\r\n共筛选出 2 条大条码记录\r\n文件已保存为：" +
                                 shown("系统导出/预盘单/预盘单大条码.xls"));
    EXPECT_EQ(boxes[1].title, "打印确认");
    EXPECT_EQ(boxes[1].buttons, frame::BoxButtons::YesNo);
    EXPECT_EQ(boxes[1].text, "完整商品表格生成完成！\r\n共生成 5 条商品记录\r\n是否立即打印？");
    EXPECT_EQ(boxes[2].title, "打印");
    // The printer gets the complete table, not the barcode list.
    ASSERT_EQ(h.printer.workbooks.size(), 1u);
    EXPECT_EQ(h.printer.workbooks[0], table());
}

// argv: export folder. The four exports with their codes stored as numbers under the
// text format "@" and under "0.00", as exports copied through other programs come: a
// 13-digit code and a 14-digit big barcode each.
const char* kWriteNumericCodeExports = R"(
import sys, os, xlwt
folder = sys.argv[1]
text, two = xlwt.easyxf(num_format_str='@'), xlwt.easyxf(num_format_str='0.00')
whole = xlwt.easyxf(num_format_str='0')
def book(name, cells):
    wb = xlwt.Workbook(encoding='utf-8'); ws = wb.add_sheet('Sheet1')
    for r, c, v, style in cells:
        if style is None: ws.write(r, c, v)
        else: ws.write(r, c, v, style)
    wb.save(os.path.join(folder, name))
codes = [(6901234567890, text), (6901234567891, two), (6901234567892, text)]
book('商品信息.xls', [(0, 1, '货号', None)] + [cell for i, (code, style) in enumerate(codes)
     for cell in ((i + 1, 1, code, style), (i + 1, 3, '品%d' % (i + 1), None))])
book('门店商品信息.xls', [(0, 5, '货号', None), (0, 6, '售价', None),
     (1, 5, 6901234567890, None), (2, 5, 6901234567891, text), (3, 5, 6901234567892, two)] +
     [(r, 6, '3.5', None) for r in (1, 2, 3)])
book('组合商品查询.xls', [(0, 6, '大条码', None), (0, 16, '货号', None),
     (1, 6, 16901234567890, text), (1, 16, 6901234567890, text),
     (2, 6, 26901234567891, whole), (2, 16, 6901234567891, two),
     (3, 6, 36901234567892, two), (3, 16, 6901234567892, text)])
book('商品档案（翻译）.xls', [(0, 2, '货号', None), (1, 2, 6901234567890, text), (1, 4, 'Cola', None)])
)";

// Each code has 13 digits and each big barcode 14, written as numbers under '@', '0.00' or '0';
// the table must hold the exact digit strings, whatever the format.
TEST_F(ProductStep, CodesStoredAsNumbersKeepTheirDigitsUnderAnyFormat) {
    TANDOREL_REQUIRE_CODECS();
    makeArchiveFolder();
    writeXlsx(sub("处理结果/电子货架表.xlsx"), {{S("货架号"), S("货号"), S("商品名称")},
                                                {S("A1"), S("6901234567890"), S("甲")},
                                                {S("A1"), S("6901234567891"), S("乙")},
                                                {S("A1"), S("6901234567892"), S("丙")}});
    // Writes all four exports straight into the export folder, since writeInputs is not called
    // here.
    const PyResult w = runPython(kWriteNumericCodeExports, {exportFile("").string()});
    ASSERT_EQ(w.exitCode, 0) << w.out;
    // No to the print question, so nothing is printed.
    h.dialogs.answer(BoxAnswer::No);
    press("6");

    // 货号, 大条码 and 英文名称 of each row, as openpyxl reads them.
    EXPECT_EQ(check(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
for r in range(3, ws.max_row + 1):
    print(r, [ws.cell(r, c).value for c in (3, 10, 16)])
)",
                    table()),
              "3 ['6901234567890', '16901234567890', 'Cola']\n"
              "4 ['6901234567891', '26901234567891', None]\n"
              "5 ['6901234567892', '36901234567892', None]\n");
    // The barcode list numbers the rows 1 to 3 and keeps the 13-digit codes as text.
    EXPECT_NE(check(kDumpBarcodes, barcodes())
                  .find("s:1 | s:6901234567890\ns:2 | s:6901234567891\ns:3 | s:6901234567892\n"),
              std::string::npos);
    // No not-found or duplicate warning may appear, so every numeric code matched its text
    // counterpart across the four exports.
    for (const std::string& line : logTexts()) {
        EXPECT_EQ(line.find("未找到"), std::string::npos) << line;
        EXPECT_EQ(line.find("重复"), std::string::npos) << line;
    }
}

// Step 6 still writes a table when no shelf code is known to the exports: title and header only, a
// barcode list with its header, and no print.
TEST_F(ProductStep, NoItemGivesTitleAndHeaderOnly) {
    TANDOREL_REQUIRE_CODECS();
    makeArchiveFolder();
    // The exports from writeInputs stay; only the shelf table is replaced below.
    writeInputs();
    // A shelf table whose items the exports do not know.
    writeXlsx(sub("处理结果/电子货架表.xlsx"),
              {{S("货架号"), S("货号"), S("商品名称")}, {S("A1"), S("8888"), S("未知")}});
    // No to the print question, so the printer stays empty.
    h.dialogs.answer(BoxAnswer::No);
    // Pressed at 23:59:59 and run into the next day: the title keeps the press's day.
    h.clock.turnOver({2024, 5, 3, 23, 59, 59}, {2024, 5, 4, 0, 0, 1});
    press("6");
    EXPECT_TRUE(
        dumpValues(table()).starts_with("s:松林店 2024-05-03 所有在售商品档案信息表格打印"));
    // With no data rows the table ends at row 2 and so does the print area.
    EXPECT_EQ(check("import sys, openpyxl\nws = openpyxl.load_workbook(sys.argv[1]).active\n"
                    "print(ws.max_row, ws.print_area)\n",
                    table()),
              "2 ['$A$1:$R$2']\n");
    EXPECT_EQ(dumpValues(barcodes()), "s:行号 | s:货号\n");
    EXPECT_TRUE(logged("共筛选出 0 条大条码记录"));
    EXPECT_TRUE(logged("共生成 0 条商品记录"));
    // The sort step is not run when there are no rows to sort.
    EXPECT_FALSE(logged("正在按照货架号排序..."));
    EXPECT_TRUE(h.printer.workbooks.empty());
}

// The four inputs are checked in a fixed order, and each failed check logs one line and shows a 提示
// box without writing the log file.
TEST_F(ProductStep, ChecksInOrder) {
    TANDOREL_REQUIRE_CODECS();
    makeArchiveFolder();
    const std::string logBefore = fileBytes(logFile());
    struct Case {
        std::string create;  // made before the press, so the next check fails
        std::string line, box;
    };
    // Each case creates the file whose absence the case before it reported, so the loop walks
    // through the checks one by one; the first case creates nothing.
    const std::vector<Case> cases = {
        {"", "错误：电子货架表不存在，请先执行第五步", "电子货架表不存在，请先执行第五步！"},
        {"处理结果/电子货架表.xlsx", "错误：商品信息.xls文件不存在",
         "商品信息.xls文件不存在！请检查文件路径：" + shown("系统导出/商品信息.xls")},
        {"系统导出/商品信息.xls", "错误：门店商品信息.xls文件不存在",
         "门店商品信息.xls文件不存在！请检查文件路径：" + shown("系统导出/门店商品信息.xls")},
        {"系统导出/门店商品信息.xls", "错误：商品（组合关系）文件不存在",
         "商品（组合关系）文件不存在！请检查文件路径：" + shown("系统导出/组合商品查询.xls")},
        {"系统导出/组合商品查询.xls", "错误：商品档案（翻译）文件不存在",
         "商品档案（翻译）文件不存在！请检查文件路径：" + shown("系统导出/商品档案（翻译）.xls")},
    };
    for (const Case& c : cases) {
        // The files only hold "x", so these checks pass on a file's existence alone.
        if (!c.create.empty()) std::ofstream(sub(c.create)) << "x";
        press("6");
        EXPECT_EQ(logTexts().back(), c.line);
        EXPECT_EQ(h.dialogs.last().title, "提示");
        EXPECT_EQ(h.dialogs.last().text, c.box);
    }
    // None of the refusals above wrote the log file.
    EXPECT_EQ(fileBytes(logFile()), logBefore);

    // Every input present but none a workbook: reported, nothing saved, the run logged.
    std::ofstream(exportFile("商品档案（翻译）.xls")) << "x";
    press("6");
    // The error is the second-last line, the last being the log-saved line; the text after the
    // dash is not checked.
    EXPECT_TRUE(logTexts()[logTexts().size() - 2].starts_with("错误：生成完整商品表格时出错 - "));
    EXPECT_EQ(h.dialogs.last().icon, BoxIcon::Error);
    // No table is saved when reading the inputs fails.
    EXPECT_FALSE(fs::exists(table()));
    EXPECT_NE(fileBytes(logFile()), logBefore);
}

}  // namespace
}  // namespace tandorel::test
