// Steps 7 and 8 of the product archive window: a complete product table written by
// openpyxl cut into the staff lookup sheet and the manager's supplier check sheet, read
// back by openpyxl.

#include <gtest/gtest.h>

#include "archive_fixture.h"
#include "frame/fs_util.h"

namespace tandorel::test {
namespace {

namespace fs = std::filesystem;
using frame::BoxAnswer;
using frame::BoxIcon;

// A complete table as step 6 lays it out: the title merged over A1:R1, the header in
// row 2, one letter-and-row text per cell so that every moved column can be told apart.
const char* kWriteTable = R"(
import sys, openpyxl
rows = int(sys.argv[2])
wb = openpyxl.Workbook()
ws = wb.active
ws['A1'] = '旧标题'
ws.merge_cells('A1:R1')
header = ['序号', '货架号', '货号', '品名', '类别', '规格', '单位', '品牌', '产地', '大条码', '售价',
          '进价', '批发价', '主供应商名称', '经营方式', '英文名称', '保质期', '备注']
for c, h in enumerate(header, start=1):
    ws.cell(2, c, h)
for r in range(3, rows + 3):
    ws.cell(r, 1, r - 2)
    for c in range(2, 19):
        ws.cell(r, c, openpyxl.utils.get_column_letter(c) + str(r))
wb.save(sys.argv[1])
)";

// Prints the merges and the used column count, every row with '-' for empty cells, the widths of
// every used column, and the last column's header font, fill and data fills. It then prints the
// last row's border, B3's alignment, page setup, margins with the bottom turned into points,
// footer, print titles and print area.
const char* kDumpSheet = R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
def cell(c):
    v = c.value
    return '-' if v is None else str(v)
print('merged', [str(r) for r in ws.merged_cells.ranges], 'max', ws.max_column)
for r in range(1, ws.max_row + 1):
    print(r, ' '.join(cell(ws.cell(r, c)) for c in range(1, ws.max_column + 1)))
widths = {}
for d in ws.column_dimensions.values():
    for i in range(d.min, d.max + 1):
        widths[i] = round(d.width, 2)
print('widths', [widths.get(i) for i in range(1, ws.max_column + 1)])
last = ws.max_column
h = ws.cell(2, last)
print('header', h.font.b, h.fill.fgColor.rgb[-6:])
print('fills', [ws.cell(r, last).fill.fgColor.rgb[-6:] if ws.cell(r, last).fill.fill_type == 'solid'
                else None for r in range(3, ws.max_row + 1)])
b = ws.cell(ws.max_row, last).border
print('border', b.left.style, b.bottom.style, ws.cell(3, 2).alignment.horizontal,
      ws.cell(3, 2).alignment.vertical, ws.cell(3, 2).alignment.wrap_text)
ps, m = ws.page_setup, ws.page_margins
print('page', ps.orientation, ps.paperSize, 1 if ps.fitToWidth is None else ps.fitToWidth,
      ps.fitToHeight, bool(ws.print_options.horizontalCentered))
print('margins', m.left, m.right, m.top, m.header, round(m.bottom * 72, 2), m.footer)
print('footer', ws.oddFooter.left.text, '|', ws.oddFooter.center.text, '|', ws.oddFooter.right.text)
print('titles', ws.print_title_rows, 'area', ws.print_area)
)";

class ReviewSteps : public ArchiveWindowTest {
protected:
    fs::path table() { return sub("处理结果/松林店所有在售商品档案资料.xlsx"); }
    // Writes a step 6 layout with the given number of data rows through the Python script; a
    // failed ASSERT_EQ here only returns from this helper, not from the test.
    void writeTable(int rows) {
        const PyResult r =
            runPython(kWriteTable, {frame::pathToUtf8(table()), std::to_string(rows)});
        ASSERT_EQ(r.exitCode, 0) << r.out;
    }
};

// Step 7 drops columns L to P, 进价 through 英文名称, so Q and R move to L and M. The title merge
// shrinks to A1:M1 and the title is rewritten.
TEST_F(ReviewSteps, StaffLookupKeepsTheShelfColumns) {
    TANDOREL_REQUIRE_CODECS();
    makeArchiveFolder();
    writeTable(3);
    // The footer takes this time, 16:30.
    h.clock.set({2024, 5, 3, 16, 30, 0});
    // No to printing: the question is asked, but nothing is printed.
    h.dialogs.answer(BoxAnswer::No);

    press("7");
    const fs::path out = sub("处理结果/门店店员查找档案商品.xlsx");
    // Each cell text names its source column, so K3 next to Q3 shows that L to P are gone. Fills
    // alternate from the second data row and the page is portrait here.
    EXPECT_EQ(check(kDumpSheet, out),
              "merged ['A1:M1'] max 13\n"
              "1 松林店 2024-05-03 门店店员查找档案商品表格 - - - - - - - - - - - -\n"
              "2 序号 货架号 货号 品名 类别 规格 单位 品牌 产地 大条码 售价 保质期 备注\n"
              "3 1 B3 C3 D3 E3 F3 G3 H3 I3 J3 K3 Q3 R3\n"
              "4 2 B4 C4 D4 E4 F4 G4 H4 I4 J4 K4 Q4 R4\n"
              "5 3 B5 C5 D5 E5 F5 G5 H5 I5 J5 K5 Q5 R5\n"
              "widths [5.71, 10.71, 15.71, 24.71, 12.71, 10.71, 5.71, 8.71, 8.71, 10.71, 10.71, "
              "15.71, 15.71]\n"
              "header True FFC000\n"
              "fills [None, 'ADD8E6', None]\n"
              "border thin thin center center True\n"
              "page portrait 9 1 0 True\n"
              "margins 0.0 0.0 0.0 0.0 39.68 0.0\n"
              "footer 复查人：                | 第 &P 页，共 &N 页 | 日期时间：2024-05-03 16:30\n"
              "titles $2:$2 area ['$A$1:$M$5']\n");

    const std::vector<std::string> expected = {
        "开始执行第七步：生成门店查找档案商品表格",
        "当前日期：2024-05-03",
        "使用预设门店：松林店",
        "开始生成门店查找档案商品表格...",
        "正在读取完整商品档案表格...",
        "正在删除L到P列...",
        "门店查找档案商品表格生成完成！",
        "输出文件：" + frame::displayPath(out),
        "日志已保存到：" + frame::displayPath(logFile()),
    };
    EXPECT_EQ(logTexts(), expected);
    EXPECT_EQ(h.dialogs.last().title, "打印确认");
    EXPECT_EQ(h.dialogs.last().text, "门店查找档案商品表格生成完成！\r\n是否立即打印？");
    EXPECT_TRUE(h.printer.workbooks.empty());
}

// Step 8 drops 规格 through 大条码 (F to J) and 英文名称 (P), keeping prices, supplier and 经营方式; with Yes,
// the sheet goes to the printer.
TEST_F(ReviewSteps, SupplierCheckKeepsPricesAndSuppliers) {
    TANDOREL_REQUIRE_CODECS();
    makeArchiveFolder();
    writeTable(2);
    h.dialogs.answer(BoxAnswer::Yes);

    press("8");
    const fs::path out = sub("处理结果/店长核对商品供应商.xlsx");
    // The clock is not set in this test, so the footer shows the time the fixture's clock holds,
    // 14:07.
    EXPECT_EQ(check(kDumpSheet, out),
              "merged ['A1:L1'] max 12\n"
              "1 松林店 2024-05-03 店长核对商品供应商表格 - - - - - - - - - - -\n"
              "2 序号 货架号 货号 品名 类别 售价 进价 批发价 主供应商名称 经营方式 保质期 备注\n"
              "3 1 B3 C3 D3 E3 K3 L3 M3 N3 O3 Q3 R3\n"
              "4 2 B4 C4 D4 E4 K4 L4 M4 N4 O4 Q4 R4\n"
              "widths [5.71, 10.71, 15.71, 24.71, 12.71, 8.71, 8.71, 8.71, 20.71, 10.71, 15.71, "
              "15.71]\n"
              "header True FFC000\n"
              "fills [None, 'ADD8E6']\n"
              "border thin thin center center True\n"
              "page portrait 9 1 0 True\n"
              "margins 0.0 0.0 0.0 0.0 39.68 0.0\n"
              "footer 复查人：                | 第 &P 页，共 &N 页 | 日期时间：2024-05-03 14:07\n"
              "titles $2:$2 area ['$A$1:$L$4']\n");
    EXPECT_TRUE(logged("正在删除FGHIJK列..."));
    EXPECT_TRUE(logged("店长核对商品供应商表格生成完成！"));
    EXPECT_TRUE(logged("打印任务已发送"));
    ASSERT_EQ(h.printer.workbooks.size(), 1u);
    EXPECT_EQ(h.printer.workbooks[0], out);
}

// Both steps read the clock once at the press and use that reading for the title date and the
// footer time.
TEST_F(ReviewSteps, APressAcrossMidnightKeepsTheDayItStartedOn) {
    TANDOREL_REQUIRE_CODECS();
    makeArchiveFolder();  // the folder of 2024-05-03
    writeTable(1);
    const char* kTitleAndFooter =
        "import sys, openpyxl\nws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
        "print(ws['A1'].value, '|', ws.oddFooter.right.text)\n";
    const struct {
        const char* button;
        const char* file;
        const char* expected;
    } cases[] = {
        {"7", "处理结果/门店店员查找档案商品.xlsx",
         "松林店 2024-05-03 门店店员查找档案商品表格 | 日期时间：2024-05-03 23:59\n"},
        {"8", "处理结果/店长核对商品供应商.xlsx",
         "松林店 2024-05-03 店长核对商品供应商表格 | 日期时间：2024-05-03 23:59\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // The press reads the clock at 23:59:59; everything after it runs on the next day.
        h.clock.turnOver({2024, 5, 3, 23, 59, 59}, {2024, 5, 4, 0, 0, 1});
        h.dialogs.answer(BoxAnswer::No);
        press(c.button);
        EXPECT_EQ(check(kTitleAndFooter, sub(c.file)), c.expected);
    }
}

// Step 7 refuses with a warning when the complete table is missing, without writing the log file;
// step 8, given a table with no data rows, lays out the title and header only.
TEST_F(ReviewSteps, EmptyTableAndMissingTable) {
    TANDOREL_REQUIRE_CODECS();
    makeArchiveFolder();
    const std::string logBefore = fileBytes(logFile());
    press("7");
    EXPECT_EQ(logTexts().back(), "错误：完整商品档案文件不存在，请先执行第六步");
    EXPECT_EQ(h.dialogs.last().icon, BoxIcon::Warning);
    EXPECT_EQ(h.dialogs.last().title, "提示");
    EXPECT_EQ(h.dialogs.last().text, "完整商品档案文件不存在，请先执行第六步！");
    EXPECT_EQ(fileBytes(logFile()), logBefore);

    // Title and header only: the layout ends at row 2.
    writeTable(0);
    h.dialogs.answer(BoxAnswer::No);
    press("8");
    // With no data rows the print area ends at row 2.
    EXPECT_EQ(check("import sys, openpyxl\nws = openpyxl.load_workbook(sys.argv[1]).active\n"
                    "print(ws.max_row, ws.print_area)\n",
                    sub("处理结果/店长核对商品供应商.xlsx")),
              "2 ['$A$1:$L$2']\n");
}

}  // namespace
}  // namespace tandorel::test
