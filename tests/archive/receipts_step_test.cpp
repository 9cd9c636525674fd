// The receipts button of the product archive window: purchase receipt lines of the
// stock movement export (xlwt) into 预盘单入库单.xls, read back by xlrd.

#include <gtest/gtest.h>

#include <fstream>

#include "archive_fixture.h"
#include "frame/fs_util.h"
#include "frame/text_file.h"

namespace tandorel::test {
namespace {

namespace fs = std::filesystem;
using frame::BoxIcon;

// Eight columns, A to H; the step deletes B (仓库) first, so the type in G is the column it filters
// as F.
const std::vector<Cell> kHeader = {S("单据号"), S("仓库"), S("货号"),     S("品名"),
                                   S("数量"),   S("金额"), S("单据类型"), S("备注")};

// Quantity and amount are fixed; only the number in A, the code and the type vary.
std::vector<Cell> line(Cell number, const char* code, const char* type) {
    return {std::move(number), S("总仓"), S(code), S("商品"), 1.0, 2.5, S(type), S("x")};
}

// Formats as xlrd sees them: widths, the header's fill, font and alignment, borders.
const char* kDumpFormats = R"(
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
ws = book.sheet_by_index(0)
# Stored as Excel stores them: the characters plus the cell padding.
print('widths', [round(ws.colinfo_map[c].width / 256, 2) for c in (0, 1)])
for r, c in ((0, 0), (0, 1), (1, 0), (ws.nrows - 1, 1)):
    xf = book.xf_list[ws.cell_xf_index(r, c)]
    font = book.font_list[xf.font_index]
    fill = book.colour_map.get(xf.background.pattern_colour_index) if xf.background.fill_pattern else None
    b = xf.border
    print(r, c, fill, font.bold, xf.alignment.hor_align,
          b.left_line_style, b.right_line_style, b.top_line_style, b.bottom_line_style)
)";

class ReceiptsStep : public ArchiveWindowTest {
protected:
    fs::path source() { return sub("系统导出/库存查询-出入库明细.xls"); }
    fs::path output() { return sub("系统导出/预盘单/预盘单入库单.xls"); }
};

TEST_F(ReceiptsStep, KeepsTheReceiptLinesCodesAndNumbers) {
    TANDOREL_REQUIRE_CODECS();
    makeArchiveFolder();
    // The filter keeps any type that contains (PI)采购收货单, as PI-2's prefixed and suffixed text
    // shows. It drops the SO line and the PI line without brackets, and keeps C5 though its number
    // is blank.
    writeXls({xls(source(), {kHeader, line(S("PI-1"), "C1", "(PI)采购收货单"),
                             line(S("SO-1"), "C2", "(SO)销售出库单"),
                             line(S("PI-2"), "C3", "单据:(PI)采购收货单-补"),
                             line(S("PI-3"), "C4", "PI采购收货单"),  // no brackets
                             line(_, "C5", "(PI)采购收货单"),        // no number in A
                             line(S("PI-6"), "C6", "(PI)采购收货单")})});
    // Taken before the run so that the check below can prove the run left the source's bytes
    // unchanged.
    const std::string before = fileBytes(source());

    press("采购入库单处理");
    // Only the number and the code are left, the code moved into B by the deletions.
    EXPECT_EQ(dumpValues(output()),
              "s:单据号 | s:货号\n"
              "s:PI-1 | s:C1\n"
              "s:PI-2 | s:C3\n"
              "- | s:C5\n"
              "s:PI-6 | s:C6\n");
    // Header cells have an orange fill, bold font, centred text and thin borders; data cells have
    // no fill, regular font, general alignment and the same borders.
    EXPECT_EQ(check(kDumpFormats, output()),
              "widths [15.71, 20.71]\n"
              "0 0 (255, 192, 0) 1 2 1 1 1 1\n"
              "0 1 (255, 192, 0) 1 2 1 1 1 1\n"
              "1 0 None 0 0 1 1 1 1\n"
              "4 1 None 0 0 1 1 1 1\n");
    EXPECT_EQ(fileBytes(source()), before);

    const std::string out = shown("系统导出/预盘单/预盘单入库单.xls");
    const std::vector<std::string> expected = {
        "开始执行第二十步：采购入库单处理",
        "当前日期：2024-05-03",
        "使用预设门店：松林店",
        "开始处理入库单文件...",
        "源文件：" + shown("系统导出/库存查询-出入库明细.xls"),
        "输出文件：" + out,
        "正在打开源文件...",
        // Column A's last filled row: the receipt without a number is below it.
        "源文件总行数：7",
        "正在删除B列...",
        "B列删除完成",
        "正在筛选F列为(PI)采购收货单的数据...",
        "筛选出 4 条(PI)采购收货单数据",
        "正在复制筛选后的数据...",
        "筛选后数据行数：5",
        "正在删除其他列，只保留A列和B列...",
        "删除完成，只保留A列和B列",
        "正在保存文件...",
        "采购入库单处理完成！",
        "共处理 4 条采购收货单数据",
        "输出文件：" + out,
        "日志已保存到：" + frame::displayPath(logFile()),
    };
    EXPECT_EQ(logTexts(), expected);
    EXPECT_EQ(h.dialogs.last().icon, BoxIcon::Information);
    EXPECT_EQ(h.dialogs.last().title, "处理完成");
    EXPECT_EQ(h.dialogs.last().text,
              "采购入库单处理完成！\r\n共处理 4 条采购收货单数据\r\n文件已保存为：" + out);

    // Step 2 then reads the list with the other pre-count sheets.
    press("2");
    EXPECT_EQ(fileBytes(sub("处理结果/预盘单货号/松林店所有购销和代销商品货号.txt")),
              frame::toGb18030("C1\r\nC3\r\nC5\r\nC6\r\n\r\n"));
}

TEST_F(ReceiptsStep, NoReceiptLeavesTheEarlierListAlone) {
    TANDOREL_REQUIRE_CODECS();
    makeArchiveFolder();
    writeXls({xls(source(), {kHeader, line(S("SO-1"), "C2", "(SO)销售出库单")})});
    // An earlier output that must survive a run that finds no receipts.
    std::ofstream(output()) << "earlier";

    press("采购入库单处理");
    EXPECT_TRUE(logged("筛选出 0 条(PI)采购收货单数据"));
    EXPECT_EQ(logTexts()[logTexts().size() - 2], "警告：未找到(PI)采购收货单数据");
    EXPECT_EQ(h.dialogs.last().icon, BoxIcon::Warning);
    EXPECT_EQ(h.dialogs.last().title, "提示");
    EXPECT_EQ(h.dialogs.last().text, "未找到(PI)采购收货单数据！");
    // The earlier file is neither replaced nor removed.
    EXPECT_EQ(fileBytes(output()), "earlier");
}

// Missing inputs are reported innermost first: the source file, then the 预盘单 folder, then 系统导出,
// each without writing the log file.
TEST_F(ReceiptsStep, RefusalsAndFailures) {
    TANDOREL_REQUIRE_CODECS();
    makeArchiveFolder();
    const std::string logBefore = fileBytes(logFile());

    press("采购入库单处理");
    EXPECT_EQ(logTexts().back(), "错误：库存查询-出入库明细.xls文件不存在");
    EXPECT_EQ(h.dialogs.last().text, "库存查询-出入库明细.xls文件不存在！请检查文件路径：" +
                                         shown("系统导出/库存查询-出入库明细.xls"));
    fs::remove_all(sub("系统导出/预盘单"));
    press("采购入库单处理");
    EXPECT_EQ(logTexts().back(), "错误：预盘单文件夹不存在");
    EXPECT_EQ(h.dialogs.last().text, "预盘单文件夹不存在！");
    fs::remove_all(sub("系统导出"));
    press("采购入库单处理");
    EXPECT_EQ(logTexts().back(), "错误：系统导出文件夹不存在");
    EXPECT_EQ(h.dialogs.last().text, "系统导出文件夹不存在！");
    EXPECT_EQ(fileBytes(logFile()), logBefore);

    // An export that is no workbook: reported, and the run still reaches the log file.
    fs::create_directories(sub("系统导出/预盘单"));
    std::ofstream(source()) << "not a workbook";
    press("采购入库单处理");
    const std::vector<std::string> got = logTexts();
    ASSERT_GE(got.size(), 2u);
    EXPECT_TRUE(got[got.size() - 2].starts_with("错误：处理采购入库单时出错 - "))
        << got[got.size() - 2];
    EXPECT_EQ(h.dialogs.last().icon, BoxIcon::Error);
    EXPECT_EQ(h.dialogs.last().title, "错误");
    EXPECT_TRUE(h.dialogs.last().text.starts_with("处理采购入库单时出错："));
    // The failed run leaves no output file behind.
    EXPECT_FALSE(fs::exists(output()));
    EXPECT_NE(fileBytes(logFile()), logBefore);
}

}  // namespace
}  // namespace tandorel::test
