// The transformations of steps 2 and 3 on in-memory sheets: shelf names from file
// names, the shelf dictionary, item-code keys and the pre-count sums.

#include <gtest/gtest.h>

#include "stocktake_edt/precount_summary.h"
#include "stocktake_edt/shelf_step.h"
#include "stocktake_edt/shelf_table.h"

namespace tandorel::edt {
namespace {

using sheet::Value;
// Short builders for cell values. none is a default Value, which the tests treat as an empty cell.
Value num(double v) {
    return Value::num(v);
}
Value str(const char* s) {
    return Value::str(s);
}
const Value none{};

// The rules the cases show: 存货盘点单, full-width brackets, every 货架 and a lowercase .xls are removed.
// The rest is trimmed only when 存货盘点单 was present, and an empty result becomes 未知位置. Example:
// "存货盘点单（ 冷柜 ）.xls" loses the prefix, brackets and extension, and " 冷柜 " trims to 冷柜.
TEST(ShelfName, FromFileNames) {
    const struct {
        const char* file;
        const char* shelf;
    } cases[] = {
        {"存货盘点单（A01货架）.xls", "A01"},
        {"存货盘点单.xls", "未知位置"},
        {"饮料货架.xls", "饮料"},
        {"存货盘点单 (B2).xls", "(B2)"},  // ASCII brackets stay
        {"货架.xls", "未知位置"},
        {"存货盘点单（ 冷柜 ）.xls", "冷柜"},
        {"A12货架货架.xls", "A12"},              // every occurrence goes
        {"存货盘点单（日化）.XLS", "日化.XLS"},  // removals are case-sensitive
        {" 零食 .xls", " 零食 "},                // no trimming without 存货盘点单
    };
    for (const auto& c : cases) EXPECT_EQ(shelfNameFromFile(c.file), c.shelf) << c.file;
}

// Keys are trimmed, lose leading zeros and commas, and are rounded to whole numbers (123.6 gives
// 124). The 19-character code of zeros still becomes 123, but the 16- and 18-digit codes stay as
// text. Blank and empty cells give an empty key.
TEST(ShelfItemKey, NumericCodesBecomeWholeNumbers) {
    const struct {
        Value cell;
        const char* key;
    } cases[] = {
        {str("0123"), "123"},
        {str(" 0123 "), "123"},
        {num(6901234567892), "6901234567892"},
        {str("6901234567892"), "6901234567892"},
        {num(123.6), "124"},
        {str("1,234"), "1234"},
        // More digits than a number holds: the text stays, so two codes never merge.
        {str("690123456789012345"), "690123456789012345"},
        {str("6901234567890123"), "6901234567890123"},
        {str("0000000000000000123"), "123"},
        {str("A-01"), "A-01"},
        {str("  "), ""},
        {none, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(shelfItemKey(c.cell), c.key) << c.key;
}

// Builds a row as a vector, so the rows passed to mergeCountSheet can have different lengths.
std::vector<Value> row(std::initializer_list<Value> cells) {
    return cells;
}

// The first row of a key keeps all its cells. A later row with the same key only appends its
// shelf, and the blank-code row is dropped. Key 123 matches "0123", numeric 123 and "123". "a0" is
// already contained in "A01/A02" ignoring case, so it is not added.
TEST(ShelfDictionary, KeepsFirstRowAndCollectsShelves) {
    ShelfDictionary d;
    d.mergeCountSheet({row({num(1), str("x"), str("0123"), str("可乐"), str("500ml"), str("瓶"),
                            num(10), num(9), num(3.5), str("备注1")}),
                       row({num(2), none, str(" "), str("空货号")})},
                      "A01");
    d.mergeCountSheet({row({num(7), str("y"), num(123), str("别名"), none, none, num(99), num(98),
                            num(4), none})},
                      "A02");
    d.mergeCountSheet({row({num(8), none, str("123")})}, "a0");  // contained in "A01/A02"
    ASSERT_EQ(d.size(), 1u);
    const ShelfRecord* r = d.find("123");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->cells[1], str("A01/A02"));
    EXPECT_EQ(r->cells[2], str("0123"));  // position 3 of a text cell stays as read
    EXPECT_FALSE(r->codeMarkedAsText);
    EXPECT_EQ(r->cells[3], str("可乐"));
    EXPECT_EQ(r->cells[6], num(10));  // quantities are not summed
    EXPECT_EQ(r->cells[8], num(3.5));
    EXPECT_EQ(r->cells[9], str("备注1"));
}

// Traced: A12 first; A1, a1 and A12 are each contained in "A12", so they are skipped; B3 is not,
// so it is appended after a slash.
TEST(ShelfDictionary, ShelfContainedIgnoringCaseIsNotAppended) {
    ShelfDictionary d;
    d.mergeCountSheet({row({none, none, str("X1")})}, "A12");
    d.mergeCountSheet({row({none, none, str("X1")})}, "A1");
    d.mergeCountSheet({row({none, none, str("X1")})}, "a1");
    d.mergeCountSheet({row({none, none, str("X1")})}, "A12");
    d.mergeCountSheet({row({none, none, str("X1")})}, "B3");
    EXPECT_EQ(d.find("X1")->cells[1], str("A12/B3"));
}

// Records hold ten cells. The 12-column row loses columns 11 and 12, and shorter rows are padded
// with empty cells. A numeric code cell is stored as text and flagged codeMarkedAsText. The
// two-cell row has no code and is dropped, leaving two records.
TEST(ShelfDictionary, NumericCodeCellsAndBlockWidths) {
    ShelfDictionary d;
    std::vector<Value> wide;
    for (int c = 1; c <= 12; ++c) wide.push_back(num(c));
    wide[2] = num(6901234567892);
    d.mergeCountSheet({wide, row({num(1), none, str("B7"), str("只到第五列"), str("盒")}),
                       row({num(1), str("两列")})},
                      "C");
    ASSERT_EQ(d.size(), 2u);
    const ShelfRecord* w = d.find("6901234567892");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->cells[2], str("6901234567892"));
    EXPECT_TRUE(w->codeMarkedAsText);
    EXPECT_EQ(w->cells[9], num(10));  // the eleventh and twelfth columns are dropped
    const ShelfRecord* n = d.find("B7");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->cells[4], str("盒"));
    EXPECT_TRUE(n->cells[5].empty());
    EXPECT_TRUE(n->cells[9].empty());
}

// writeShelfTable writes a numeric-looking shelf or stock text as a number, so "0456" is stored as
// 456. formatShelfTable then rewrites the code column as text with format @, giving
// "6901234567892" and "456". The 18-digit code stays the text it was.
TEST(ShelfTable, WrittenRowsAndTextCodes) {
    ShelfDictionary d;
    d.mergeCountSheet({row({num(1), none, num(6901234567892), str("水"), none, none, str("12")}),
                       row({num(2), none, str("0456"), str("面")}),
                       row({num(3), none, str("690123456789012345"), str("长码")})},
                      "12");
    auto book = sheet::Workbook::create();
    sheet::Worksheet& ws = book->sheet(0);
    writeShelfTable(ws, d, "松林店 2024-09-28 13:24 生成电子货架表");
    // Ordinary entry: a shelf named 12 and a stock text "12" become numbers.
    EXPECT_EQ(ws.value(3, 2), num(12));
    EXPECT_EQ(ws.value(3, 7), num(12));
    EXPECT_EQ(ws.value(4, 3), num(456));
    formatShelfTable(ws, 3, "2024-09-28");
    EXPECT_EQ(ws.value(3, 3), str("6901234567892"));
    EXPECT_EQ(ws.value(4, 3), str("456"));
    EXPECT_EQ(ws.value(5, 3), str("690123456789012345"));  // no number holds it
    EXPECT_EQ(ws.value(3, 1), num(1));
    EXPECT_EQ(ws.value(4, 1), num(2));
    EXPECT_EQ(ws.style(4, 3).numFmt, "@");
}

// Seconds are rounded to two decimals and trailing zeros dropped: 3.504 gives 3.5, 1.999 gives 2
// and 0.001 gives 0.
TEST(ElapsedTime, ShortestFormOfTwoDecimals) {
    const struct {
        double seconds;
        const char* shown;
    } cases[] = {{3.5, "3.5"}, {3.504, "3.5"}, {0.046, "0.05"},   {12.0, "12"},
                 {0.001, "0"}, {1.999, "2"},   {2.345678, "2.35"}};
    for (const auto& c : cases) EXPECT_EQ(formatElapsed(c.seconds), c.shown) << c.seconds;
}

// Fills a PrecountRow from its first cell; cells not given stay default, that is empty.
PrecountRow pre(std::initializer_list<Value> cells) {
    PrecountRow r;
    size_t i = 0;
    for (const Value& v : cells) r[i++] = v;
    return r;
}

// Traced for 0123: 2+3=5, 1+5=6, empty+7=7 and 1-2=-1. Text fields and the written code come from
// the first row. The row without a code is dropped, and items keep the order in which codes first
// appear.
TEST(PrecountSummary, SumsByTrimmedCodeInFirstAppearanceOrder) {
    const std::vector<PrecountRow> rows = {
        pre({num(1), str("0123"), str("可乐"), str("500ml"), str("瓶"), num(2), num(1), none,
             num(1)}),
        pre({num(1), str("B"), str("面包"), none, str("个"), num(4)}),
        pre({num(2), str(" 0123 "), str("别名"), str("1L"), str("箱"), num(3), num(5), num(7),
             num(-2)}),
        pre({num(3), none, str("无货号"), none, none, num(100)}),
    };
    const auto items = summarisePrecount(rows, rows.size());
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0][1], str("0123"));
    EXPECT_EQ(items[0][2], str("可乐"));
    EXPECT_EQ(items[0][4], str("瓶"));
    EXPECT_EQ(items[0][5], num(5));
    EXPECT_EQ(items[0][6], num(6));
    EXPECT_EQ(items[0][7], num(7));  // empty first value plus a later number
    EXPECT_EQ(items[0][8], num(-1));
    EXPECT_EQ(items[1][1], str("B"));
    EXPECT_EQ(items[1][5], num(4));
    EXPECT_TRUE(items[1][6].empty());  // one row only: stays as read
}

// Non-numeric text counts as 0 once a second row is added: "待盘"+5=5, "3"+4=7, "未盘"+"也未盘"=0 and
// 1+"?"=1. Y has one row, so its text stays as read.
TEST(PrecountSummary, TextQuantitiesCountAsZeroOnceAdded) {
    const std::vector<PrecountRow> rows = {
        pre({num(1), str("X"), none, none, none, str("待盘"), str("3"), str("未盘"), num(1)}),
        pre({num(2), str("X"), none, none, none, num(5), num(4), str("也未盘"), str("?")}),
        pre({num(3), str("Y"), none, none, none, str("待盘")}),
    };
    const auto items = summarisePrecount(rows, rows.size());
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0][5], num(5));  // "待盘" + 5
    EXPECT_EQ(items[0][6], num(7));  // a numeric text counts by its value
    EXPECT_EQ(items[0][7], num(0));
    EXPECT_EQ(items[0][8], num(1));
    EXPECT_EQ(items[1][5], str("待盘"));
}

// appendExport returns 5, the last sheet row with 行号 filled, and reads rows 2 to 5. The all-blank
// row 3 is dropped, leaving three rows. The numeric code becomes text, "  A7 " is trimmed, and row
// 5 keeps only its 行号. Row 6 is past the last 行号 and is never read.
TEST(PrecountMerge, CopiesRowsUpToTheLastFilledRowNumber) {
    auto book = sheet::Workbook::create();
    sheet::Worksheet& ws = book->sheet(0);
    ws.setText(1, 1, "行号");
    ws.setNumber(2, 1, 1);
    ws.setNumber(2, 2, 6901234567892);
    ws.setNumber(2, 6, 3);
    for (int c = 1; c <= 9; ++c) ws.setText(3, c, "  ");  // blank after trimming: left out
    ws.setText(4, 2, "  A7 ");                            // no 行号 but below it one follows
    ws.setNumber(5, 1, 5);
    ws.setNumber(6, 2, 999);  // after the last 行号: never read
    PrecountMerge merge;
    EXPECT_EQ(merge.appendExport(ws), 5);
    ASSERT_EQ(merge.rows().size(), 3u);
    EXPECT_EQ(merge.rows()[0][1], str("6901234567892"));
    EXPECT_EQ(merge.rows()[0][5], num(3));
    EXPECT_EQ(merge.rows()[1][1], str("A7"));
    EXPECT_TRUE(merge.rows()[2][1].empty());
    // The merge sheet's own last row by 行号: the A7 row is read, an A-less tail is not.
    EXPECT_EQ(mergeSheetLastRow(merge.rows()), 4);
    PrecountMerge tail;
    tail.appendExport(ws);
    auto rows = tail.rows();
    rows.push_back(pre({none, str("Z"), none, none, none, num(1)}));
    EXPECT_EQ(mergeSheetLastRow(rows), 4);

    auto headerOnly = sheet::Workbook::create();
    headerOnly->sheet(0).setText(1, 1, "行号");
    // A sheet with only the header, or an empty sheet, gives 1, the header row.
    EXPECT_EQ(PrecountMerge().appendExport(headerOnly->sheet(0)), 1);
    EXPECT_EQ(PrecountMerge().appendExport(sheet::Workbook::create()->sheet(0)), 1);
}

}  // namespace
}  // namespace tandorel::edt
