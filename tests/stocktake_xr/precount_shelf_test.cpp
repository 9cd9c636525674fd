// Steps 2 and 3 of the 星锐 window: exports written by xlwt become the warehouse summary
// (the very file the E店通 window writes) and the eight-column shelf table, read back by
// openpyxl.

#include <gtest/gtest.h>

#include <fstream>

#include "frame/fs_util.h"
#include "stocktake_edt/edt_window.h"
#include "stocktake_xr/shelf_records.h"
#include "stocktake_xr/xr_fixture.h"
#include "support/file_limits.h"

namespace tandorel::test {
namespace {

namespace fs = std::filesystem;
using frame::BoxAnswer;
using frame::BoxIcon;

// Nine columns of a pre-count export: 初盘数量 is the sixth, followed by the recount and difference
// columns.
const std::vector<FixtureCell> kPrecountHeader = {S("行号"),     S("货号"),     S("品名"),
                                                  S("规格"),     S("单位"),     S("初盘数量"),
                                                  S("复盘数量"), S("财务抽盘"), S("初复盘差异")};
// A count export with an extra trailing 多余 column. The shelf table's eight columns show it is not
// carried over.
const std::vector<FixtureCell> kCountHeader = {S("行"),   S("类别"), S("货号"), S("品名"),
                                               S("条码"), S("规格"), S("单位"), S("盘点数量"),
                                               S("金额"), S("备注"), S("多余")};

class XrPrecount : public XrWindowTest {};

TEST_F(XrPrecount, SameSummaryAsTheEdtWindowWithItsOwnMessages) {
    TANDOREL_REQUIRE_CODECS();
    makeStoreFolder();
    // Both files hold 0123, once padded with spaces, and B-7, and the two merge into two item
    // codes. One row has the text 待盘 where a count belongs.
    writeXlsFixtures({
        {sub("系统导出/预盘单/A区.xls"),
         {kPrecountHeader,
          {1.0, S("0123"), S("可乐"), S("500ml"), S("瓶"), 2.0, 1.0, 0.0, 1.0},
          {2.0, S("B-7"), S("纸巾"), _, S("包"), S("待盘")}}},
        {sub("系统导出/预盘单/B区.xls"),
         {kPrecountHeader,
          {1.0, S(" 0123 "), S("可乐别名"), _, _, 3.0, 4.0, 1.0, -1.0},
          {2.0, S("B-7"), _, _, _, 6.0, 2.0}}},
    });
    const fs::path target = sub("处理结果/预盘单仓库总和/预盘单仓库总和.xls");
    // Lines logged before this press, including those from making the folder, are skipped by
    // logTexts(from).
    const size_t from = window.runLog().lines().size();
    press("2");

    const std::string source = shownFolder("系统导出/预盘单");
    const std::string shownTarget = frame::displayPath(target);
    const std::vector<std::string> expected = {
        "开始执行第二步：预盘单合并处理",
        "源文件夹：" + source,
        "目标文件：" + shownTarget,
        "找到 2 个Excel文件",
        "开始执行文件合并...",
        "开始合并 2 个预盘单文件",
        "成功获取 2 个文件列表",
        "Excel应用程序对象创建成功",
        "开始处理合并数据...",
        "合并完成，共处理 2 个商品货号",
        "Excel应用程序已关闭",
        "显示合并成功消息",
        "第二步完成，保存日志文件",
    };
    EXPECT_EQ(logTexts(from), expected);
    // Exactly one box: the success message with its guide. The step asks nothing here.
    ASSERT_EQ(h.dialogs.boxes().size(), 1u);
    EXPECT_EQ(h.dialogs.last().title, "合并汇总成功");
    EXPECT_NE(h.dialogs.last().text.find("1. 请打开思迅星锐后台 → 库管 → 盘点业务 → 库存盘点单\r\n"
                                         "2. 打开所有库存盘点单\r\n3. 导出Excel保存到：\r\n" +
                                         frame::displayPath(sub("系统导出/库存盘点单"))),
              std::string::npos)
        << h.dialogs.last().text;
    // The log file holds step 1 and step 2 under one header.
    const std::vector<std::string> saved = savedLogTexts();
    EXPECT_EQ(saved.front(), "开始执行第一步：生成盘点文件夹");
    EXPECT_EQ(saved[saved.size() - 2], "第二步完成，保存日志文件");

    // Keeps the 星锐 window's bytes so the Edt window's output can be compared byte for byte.
    const std::string xrBytes = fileBytes(target);
    // The E店通 window keeps the same folder (yes) and writes the same file.
    edt::EdtWindow edtWindow(h.session);
    edtWindow.startUp();
    h.dialogs.answer(BoxAnswer::Yes);
    edtWindow.press(edt::kMakeFolderButton);
    // Removing the file first ensures the comparison cannot pass on the file the 星锐 window left
    // behind.
    fs::remove(target);
    edtWindow.press(edt::kMergePreCountButton);
    EXPECT_EQ(fileBytes(target), xrBytes);
}

TEST_F(XrPrecount, Refusals) {
    makeStoreFolder();
    // With the export folder gone, the refusal differs from the empty-folder case below in its log
    // line and box title.
    fs::remove_all(sub("系统导出/预盘单"));
    press("2");
    EXPECT_EQ(logTexts().back(), "错误：预盘单文件夹不存在");
    EXPECT_EQ(h.dialogs.last().title, "文件夹不存在");
    EXPECT_NE(h.dialogs.last().text.find("1. 打开思迅星锐后台 → 库管 → 盘点业务 → 预盘单"),
              std::string::npos);

    // An empty folder exists now, so the step gets past the existence check and stops at finding
    // no .xls file.
    fs::create_directories(sub("系统导出/预盘单"));
    press("2");
    EXPECT_EQ(logTexts().back(), "错误：未找到Excel文件");
    EXPECT_EQ(h.dialogs.last().title, "没有文件");
}

// Values with their types, the layout and the print settings of the shelf table.
const char* kDumpShelfTable = R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
def cell(c):
    v = c.value
    if v is None: return '-'
    if isinstance(v, str): return 's:' + v
    return 'n:' + (str(int(v)) if v == int(v) else repr(v))
print('merged', [str(r) for r in ws.merged_cells.ranges])
for r in range(1, ws.max_row + 1):
    print(r, ' '.join(cell(ws.cell(r, c)) for c in range(1, ws.max_column + 1)))
print('formats', [ws.cell(3, c).number_format for c in range(1, 9)])
print('widths', [ws.column_dimensions[chr(64 + c)].width for c in range(1, 9)])
print('bands', [(ws.cell(r, 8).fill.fgColor.rgb or '')[-6:] for r in range(3, ws.max_row + 1)])
print('print area', ws.print_area)
print('footer', ws.oddFooter.left.text)
)";

// Paths for the shelf step: the output under 处理结果 and exports under 系统导出/库存盘点单.
class XrShelfStep : public XrWindowTest {
protected:
    fs::path target() { return sub("处理结果/电子货架表.xlsx"); }
    fs::path exportFile(const std::string& name) { return sub("系统导出/库存盘点单/" + name); }
};

TEST_F(XrShelfStep, CountsOfAnItemOnSeveralShelvesAddUp) {
    TANDOREL_REQUIRE_CODECS();
    makeStoreFolder();
    // 6901234567892 is a number in Z01 and text in Z02; both are keyed as one item: 3 + 4 = 7.
    // Name, 规格 and 备注 come from the first sighting. A-7, seen first in 冷柜区域2, gathers the shelf
    // names 区域2 and Z货架 joined by a slash. Its counts add to 2.5 because only the numeric text
    // adds.
    writeXlsFixtures({
        // Z01 and Z02 both reduce to Z货架: one shelf name for their items.
        {exportFile("库存盘点单Z01.xls"),
         {kCountHeader,
          {1.0, S("饮料"), 6901234567892.0, S("矿泉水"), _, S("550ml"), S("瓶"), 3.0, _, S("促销")},
          {2.0, S("饮料"), S("A-7"), S("纸巾"), _, _, S("包"), S("未盘"), _, _}}},
        {exportFile("库存盘点单Z02.xls"),
         {kCountHeader,
          {1.0, _, S("6901234567892"), S("水"), _, _, _, 4.0, _, S("另一备注")},
          {2.0, _, S(" A-7 "), _, _, _, _, S("2.5"), _, _}}},
        {exportFile("冷柜区域2库存盘点.xls"),
         {kCountHeader, {1.0, _, S("A-7"), _, _, _, _, S("几个"), _, _}}},
        // Five columns: the missing 规格, 单位, 盘点数量 and 备注 read as empty.
        {exportFile("B库存盘点.xls"),
         {{S("行"), S("类别"), S("货号"), S("品名"), S("条码")}, {1.0, _, S("0088"), S("糖"), _}}},
    });
    // An earlier table marked read-only is replaced, also where a rename would not do it.
    std::ofstream(target()) << "old";
    // Leaves only owner read permission, so writing the new table must get past a read-only file.
    fs::permissions(target(), fs::perms::owner_read, fs::perm_options::replace);
    WindowsReplaceRules windowsRules;
    press("3");

    // check runs kDumpShelfTable on the written workbook and returns what it prints.
    const std::string out = check(kDumpShelfTable, target());
    EXPECT_EQ(out,
              "merged ['A1:H1']\n"
              "1 s:松林店 2024-05-03 14:07 生成电子货架表 - - - - - - -\n"
              "2 s:序号 s:货架位置 s:货号 s:品名 s:规格 s:单位 s:盘点数量 s:备注\n"
              // Listing order: B, 冷柜区域2, then Z01 and Z02.
              "3 n:1 s:B货架 s:88 s:糖 - - n:0 -\n"
              // A text count starts the item at 0 and adds nothing; numeric text adds.
              "4 n:2 s:区域2/Z货架 s:A-7 - - - n:2.5 -\n"
              "5 n:3 s:Z货架 s:6901234567892 s:矿泉水 s:550ml s:瓶 n:7 s:促销\n"
              "formats ['General', 'General', '@', 'General', 'General', 'General', '0', "
              "'General']\n"
              // Excel stores a column width with its padding: 5 becomes 5.7109375.
              "widths [5.7109375, 15.7109375, 12.7109375, 20.7109375, 15.7109375, 6.7109375, "
              "10.7109375, 15.7109375]\n"
              "bands ['ADD8E6', 'FFFFFF', 'ADD8E6']\n"
              "print area ['$A$1:$H$5']\n"
              "footer 制表人:\n");
    EXPECT_TRUE(logged("处理文件：库存盘点单Z01.xls，货架名称：Z货架"));
    // After Z02 the store of items holds 88 from B, A-7 from 冷柜区域2 and 6901234567892 from Z01,
    // which makes 3. Z02 adds no new code.
    EXPECT_TRUE(logged("成功处理文件：库存盘点单Z02.xls，当前字典数量：3"));
    EXPECT_TRUE(logged("文件处理完成，共处理 4 个文件"));
    EXPECT_EQ(h.dialogs.last().title, "生成成功");
    EXPECT_EQ(savedLogTexts()[savedLogTexts().size() - 2], "第三步完成，保存日志文件");
}

// The 18-digit codes exceed what a double holds exactly (2^53 is about 9.0e15). They must stay
// text to remain two items. The 16-digit code fits, yet it is still written as text.
TEST_F(XrShelfStep, CodesLongerThanANumberHoldsStayApart) {
    TANDOREL_REQUIRE_CODECS();
    makeStoreFolder();
    writeXlsFixtures({{exportFile("库存盘点单Z01.xls"),
                       {kCountHeader,
                        {1.0, _, S("690123456789012345"), S("甲"), _, _, _, 3.0, _, _},
                        {2.0, _, S("690123456789012399"), S("乙"), _, _, _, 4.0, _, _},
                        {3.0, _, S("6901234567890123"), S("丙"), _, _, _, 1.0, _, _},
                        {4.0, _, S("0456"), S("丁"), _, _, _, 2.0, _, _},
                        {5.0, _, 456.0, S("丁"), _, _, _, 5.0, _, _}}}});
    press("3");

    const std::string out = check(kDumpShelfTable, target());
    for (const char* row : {"3 n:1 s:Z货架 s:690123456789012345 s:甲 - - n:3 -\n",
                            "4 n:2 s:Z货架 s:690123456789012399 s:乙 - - n:4 -\n",
                            "5 n:3 s:Z货架 s:6901234567890123 s:丙 - - n:1 -\n",
                            // A code a number holds is still keyed by it: 0456 is 456.
                            "6 n:4 s:Z货架 s:456 s:丁 - - n:7 -\n"})
        EXPECT_NE(out.find(row), std::string::npos) << row << out;
    // No seventh row: the five export rows collapse to exactly four items, because 0456 and 456
    // merge with 2 + 5 = 7.
    EXPECT_EQ(out.find("\n7 "), std::string::npos) << out;
}

TEST_F(XrShelfStep, ExportsWithoutItemCodesEndWithNoData) {
    TANDOREL_REQUIRE_CODECS();
    makeStoreFolder();
    // A lacks a 货号 column and C has only its header, so neither yields an item and no table is
    // written.
    writeXlsFixtures({{exportFile("库存盘点单A.xls"), {{S("行"), S("类别")}, {1.0, S("x")}}},
                      {exportFile("库存盘点单C.xls"), {kCountHeader}}});
    press("3");
    EXPECT_TRUE(logged("警告：文件 库存盘点单C.xls 没有数据行"));
    EXPECT_EQ(logTexts().back(), "错误：没有成功处理任何数据");
    EXPECT_EQ(h.dialogs.last().text, "没有成功处理任何数据！请检查文件格式是否正确。");
    EXPECT_FALSE(fs::exists(target()));
    // The progress text stays: logging does not touch this window's label.
    EXPECT_EQ(window.status().text(), "正在快速处理 2 个库存盘点单文件...");
}

// Each pair is a file name and the shelf name expected from it. The cases cover an upper-case
// extension, full-width letters and names with no letter before 库存盘点.
TEST(XrShelfNames, FromFileNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"库存盘点单Z03.xls", "Z货架"},         {"A区库存盘点.xls", "A货架"},
        {"冷柜区域2库存盘点.xls", "区域2"},     {"库存盘点单01.xls", "单01"},
        {"库存盘点01.xls", "未知货架"},         {"库存盘点.XLS", "S货架"},
        {"库存盘点.xls", "未知货架"},           {"b区ｚ库位3库存盘点.xls", "库位3"},
        {"后仓库货架库存盘点.xls", "仓库货架"},
    };
    for (const auto& [file, shelf] : cases) EXPECT_EQ(xr::shelfNameFromFile(file), shelf) << file;
}

}  // namespace
}  // namespace tandorel::test
