// Step 5 of the product archive window: shelves from file names, every code with all
// its shelves, written to 电子货架表.xlsx and read back by openpyxl.

#include <gtest/gtest.h>

#include <fstream>

#include "archive/shelf_assignment.h"
#include "archive_fixture.h"
#include "frame/fs_util.h"

namespace tandorel::test {
namespace {

namespace fs = std::filesystem;

TEST(ShelfName, FromTheFileName) {
    const std::pair<const char*, const char*> cases[] = {
        {"预盘单（A01）.xls", "A01"},   {"预盘单(B2).xls", "B2"},
        {"饮料货架.xls", "饮料货架"},   {"预盘单冷柜.xls", "冷柜"},
        {"批发销售单日化.xls", "日化"}, {"预盘单.xls", ""},
        {"预盘单（A1).xls", "A1"},       // brackets of both kinds pair up
        {"预盘单(A（B)C）.xls", "B)C"},  // full-width brackets are looked for first
        {"预盘单）A（.xls", "）A（"},    // closing before opening
        {"预盘单（A01.xls", "（A01"},    // only one bracket
        {"预盘单A01", "A01"},            // no .xls: the whole name
        {"预盘单入库单.xls", "入库单"},  // written into the folder by a later step
    };
    for (const auto& [file, shelf] : cases) EXPECT_EQ(archive::shelfNameOf(file), shelf) << file;
}

const std::vector<Cell> kHeader = {S("行号"), S("货号"), S("品名")};

class ShelfStep : public ArchiveWindowTest {
protected:
    fs::path table() { return sub("处理结果/电子货架表.xlsx"); }
};

TEST_F(ShelfStep, EveryCodeWithAllItsShelves) {
    TANDOREL_REQUIRE_CODECS();
    makeArchiveFolder();
    writeXls({
        xls(sub("系统导出/预盘单/预盘单（A01）.xls"), {kHeader,
                                                       {1.0, S(" C1 "), S("可乐")},
                                                       {2.0, S("C2"), _},  // no name yet
                                                       {3.0, S("货号")},
                                                       {4.0, S("合计"), S("合计行")},
                                                       {5.0, 6901234567892.0, S(" 矿泉水 ")},
                                                       {_, S("末行"), S("末行不读")}}),
        xls(sub("系统导出/预盘单/预盘单（A1）.xls"),
            {kHeader, {1.0, S("C1"), S("别名")}, {2.0, S("C2"), S("雪碧")}, {_, S("合计")}}),
        xls(sub("系统导出/预盘单/预盘单（A12）.xls"),
            {kHeader, {1.0, S("C1")}, {2.0, S("c1"), S("小写")}, {_, S("合计")}}),
        xls(sub("系统导出/预盘单/预盘单.xls"),
            {kHeader, {1.0, S("C1")}, {2.0, S("C9"), S("无货架")}, {_, S("合计")}}),
        xls(sub("系统导出/预盘单/预盘单冷柜.xls"), {kHeader, {1.0, S("C9")}, {_, S("合计")}}),
        // A sheet whose only code row is its last: nothing read.
        xls(sub("系统导出/预盘单/预盘单（A02）.xls"), {kHeader, {1.0, S("C7"), S("不读")}}),
        xls(sub("系统导出/批发销售单/批发销售单（01）.xls"),
            {kHeader, {1.0, S("W1"), S("123")}, {2.0, S("C9")}, {_, S("合计")}}),
    });
    std::ofstream(sub("系统导出/预盘单/坏文件.xls")) << "not a workbook";

    press("5");
    EXPECT_EQ(dumpValues(table()),
              "s:货架号 | s:货号 | s:商品名称\n"
              // 预盘单.xls lists first: its codes start with an empty shelf and no name,
              // and A1 adds nothing to a text holding A12.
              "s:/A01/A12 | s:C1 | s:未知商品\n"
              "s:/冷柜/01 | s:C9 | s:无货架\n"
              "s:A01/A1 | s:C2 | s:未知商品\n"
              "s:A01 | s:6901234567892 | s:矿泉水\n"
              "s:A12 | s:c1 | s:小写\n"
              // General columns: the shelf 01 and the name 123 become numbers.
              "n:1 | s:W1 | n:123\n");
    EXPECT_EQ(
        check(R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
print([ws.cell(r, 2).number_format for r in range(1, ws.max_row + 1)])
print([ws.cell(2, c).number_format for c in (1, 3)])
print([ws.column_dimensions[c].width > 4 for c in 'ABC'])
print(ws.column_dimensions['B'].width >= 13)
)",
              table()),
        "['@', '@', '@', '@', '@', '@', '@']\n['General', 'General']\n[True, True, True]\nTrue\n");

    const std::string shownTable = shown("处理结果/电子货架表.xlsx");
    std::vector<std::string> got = logTexts();
    const std::string brokenPrefix = "错误：处理文件 坏文件.xls 时出错 - ";
    for (std::string& line : got)
        if (line.starts_with(brokenPrefix)) line = brokenPrefix;
    const std::vector<std::string> expected = {
        "开始执行第五步：货架赋值生成电子货架表",
        "当前日期：2024-05-03",
        "使用预设门店：松林店",
        "开始生成电子货架表...",
        "正在处理预盘单文件夹...",
        "处理文件：坏文件.xls -> 货架：坏文件",
        brokenPrefix,
        "处理文件：预盘单.xls -> 货架：",
        "处理文件：预盘单冷柜.xls -> 货架：冷柜",
        "处理文件：预盘单（A01）.xls -> 货架：A01",
        "处理文件：预盘单（A02）.xls -> 货架：A02",
        "处理文件：预盘单（A12）.xls -> 货架：A12",
        "处理文件：预盘单（A1）.xls -> 货架：A1",
        "正在处理批发销售单文件夹...",
        "处理文件：批发销售单（01）.xls -> 货架：01",
        "电子货架表生成完成！",
        "共生成 6 条商品记录",
        "输出文件：" + shownTable,
        "日志已保存到：" + frame::displayPath(logFile()),
    };
    EXPECT_EQ(got, expected);
    ASSERT_EQ(h.dialogs.boxes().size(), 1u);  // a broken export shows no box
    EXPECT_EQ(h.dialogs.last().title, "完成");
    EXPECT_EQ(h.dialogs.last().text,
              "电子货架表生成完成！\r\n共生成 6 条商品记录\r\n保存位置：" + shownTable);
}

TEST_F(ShelfStep, EmptyFoldersGiveTheHeaderOnly) {
    TANDOREL_REQUIRE_CODECS();
    makeArchiveFolder();
    fs::remove_all(sub("系统导出/批发销售单"));
    press("5");
    EXPECT_EQ(dumpValues(table()), "s:货架号 | s:货号 | s:商品名称\n");
    EXPECT_TRUE(logged("共生成 0 条商品记录"));
}

}  // namespace
}  // namespace tandorel::test
