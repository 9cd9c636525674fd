/*
 * Checks the value ordering and the range operations built on it. compareValues ranks numbers,
 * then text, logicals, errors and blanks. It compares text regardless of case and puts Han
 * characters in pinyin order, and it counts hyphens and apostrophes only to break a tie. sortRange
 * stably reorders the rows of a range by key columns, keeping a header row and every cell outside
 * the range in place, and it refuses keys outside the range or merges inside it. visibleRows
 * returns the data rows whose cell in one column meets a filter criterion.
 */
#include "sheet/order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tandorel::sheet {
namespace {

TEST(ExcelOrderTest, KindsRankNumbersTextLogicalsErrorsThenBlanks) {
    struct Case {
        const char* name;
        Value a, b;
        int sign;  // expected sign of compareValues(a, b)
    };
    const std::vector<Case> cases = {
        {"number before text", Value::num(1e9), Value::str("0"), -1},
        {"numbers by value", Value::num(-2), Value::num(1.5), -1},
        {"text before FALSE", Value::str("zzz"), Value::boolean_(false), -1},
        {"FALSE before TRUE", Value::boolean_(false), Value::boolean_(true), -1},
        {"TRUE before errors", Value::boolean_(true), Value::err(ErrorCode::Null), -1},
        {"errors are equal", Value::err(ErrorCode::NA), Value::err(ErrorCode::Div0), 0},
        {"blank after errors", Value{}, Value::err(ErrorCode::NA), 1},
        {"blanks are equal", Value{}, Value{}, 0},
        {"letter case ignored", Value::str("apple"), Value::str("APPLE"), 0},
        {"not code-point order", Value::str("a"), Value::str("B"), -1},
        {"digits before letters in text", Value::str("123"), Value::str("abc"), -1},
        {"Latin before Han", Value::str("zebra"), Value::str("阿"), -1},
        {"pinyin a before bai", Value::str("阿"), Value::str("白"), -1},
        {"pinyin bai before zhang", Value::str("白"), Value::str("张"), -1},
        {"pinyin huo before jia, against code points", Value::str("架"), Value::str("货"), 1},
        {"hyphen ignored before the tie", Value::str("co-op"), Value::str("cooa"), 1},
        {"hyphen breaks the tie", Value::str("coop"), Value::str("co-op"), -1},
        {"apostrophe ignored before the tie", Value::str("it's"), Value::str("itr"), 1},
        {"prefix first", Value::str("A区"), Value::str("A区1"), -1},
    };
    // Each pair also runs reversed, so a case of -1 must give +1 the other way, and an equal pair
    // must give 0 both ways.
    for (const Case& c : cases) {
        int got = compareValues(c.a, c.b);
        // Only the sign counts, so a result of -7 folds to 0 - 1 = -1.
        EXPECT_EQ((got > 0) - (got < 0), c.sign) << c.name;
        int back = compareValues(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign) << c.name << " (reversed)";
    }
}

// Column A is the key, column B tells the rows apart, column D lies outside the range.
class SortRangeTest : public ::testing::Test {
protected:
    // Key i goes to row i + 2 with tag i + 1 in column B, so after a sort column B tells where
    // each row came from. Column D stays outside every sorted range.
    void fill(const std::vector<Value>& keys) {
        ws.setText(1, 1, "货架号");
        ws.setText(1, 2, "no");
        for (size_t i = 0; i < keys.size(); ++i) {
            int row = static_cast<int>(i) + 2;
            ws.setValue(row, 1, keys[i]);
            ws.setNumber(row, 2, static_cast<double>(i + 1));
            ws.setNumber(row, 4, static_cast<double>(i + 1) * 100);
        }
    }
    std::vector<double> tags(int lastRow) const {
        std::vector<double> out;
        for (int row = 2; row <= lastRow; ++row) out.push_back(ws.number(row, 2));
        return out;
    }
    std::unique_ptr<Workbook> book = Workbook::create();
    Worksheet& ws = book->sheet(0);
};

TEST_F(SortRangeTest, AscendingMixedKindsBlanksLastStable) {
    fill({Value::str("张"), Value{}, Value::str("apple"), Value::num(3), Value::err(ErrorCode::NA),
          Value::boolean_(true), Value::str("APPLE"), Value::str("阿"), Value::boolean_(false),
          Value::num(-1), Value::str("Apple")});
    ws.setNumber(13, 4, 5);  // a cell below the range must not move
    sortRange(ws, Range{1, 1, 12, 2}, {{1, true}}, true);

    EXPECT_EQ(ws.text(1, 1), "货架号");  // header stays
    // The numbers come first: -1 (tag 10), then 3 (tag 4). Three spellings of apple follow, equal
    // and so kept in their first order (3, 7, 11). Then come 阿 (8) before 张 (1), FALSE (9), TRUE
    // (6), the error (5) and finally the blank (2).
    const std::vector<double> want = {10, 4, 3, 7, 11, 8, 1, 9, 6, 5, 2};
    EXPECT_EQ(tags(12), want);
    // Columns outside the range keep their rows.
    EXPECT_EQ(ws.number(2, 4), 100);
    EXPECT_EQ(ws.number(13, 4), 5);
}

TEST_F(SortRangeTest, DescendingKeepsBlanksLast) {
    fill({Value::num(1), Value{}, Value::str("b"), Value::num(2), Value::str("a")});
    // Descending reverses the kinds but still puts the blank last: b (3), a (5), 2 (4), 1 (1),
    // then the blank (2).
    sortRange(ws, Range{1, 1, kMaxRows, 2}, {{1, false}}, true);  // whole columns A:B
    const std::vector<double> want = {3, 5, 4, 1, 2};
    EXPECT_EQ(tags(6), want);
}

TEST_F(SortRangeTest, SecondKeyBreaksTiesAndStylesMoveWithRows) {
    fill({Value::str("b"), Value::str("a"), Value::str("b"), Value::str("a")});
    ws.setNumber(2, 3, 2);
    ws.setNumber(3, 3, 9);
    ws.setNumber(4, 3, 1);
    ws.setNumber(5, 3, 9);
    Style bold;
    bold.font.bold = true;
    ws.setStyle(4, 2, bold);  // travels with row 4 ("b", 1)
    // The two "a" rows also tie on column C (9 and 9) and keep their order, while the "b" rows go
    // 1 (tag 3) before 2 (tag 1). Tag 3 lands back on row 4, so the bold cell ends there.
    sortRange(ws, Range{1, 1, 5, 3}, {{1, true}, {3, true}}, true);
    const std::vector<double> want = {2, 4, 3, 1};
    EXPECT_EQ(tags(5), want);
    EXPECT_TRUE(ws.style(4, 2).font.bold);
    EXPECT_FALSE(ws.style(2, 2).font.bold);
}

TEST_F(SortRangeTest, SparseRowsAndPartialWidth) {
    // Row 3 has no cells at all; row 2 has a cell left of the range that stays.
    ws.setText(2, 1, "left");
    ws.setText(2, 2, "z");
    ws.setText(4, 2, "m");
    ws.setText(4, 3, "with m");
    // The key is column B by its sheet number. Ascending gives m, z, then the empty row 3, so row
    // 4 ends with no cell in B.
    sortRange(ws, Range{2, 2, 4, 3}, {{2, true}}, false);
    EXPECT_EQ(ws.text(2, 1), "left");
    EXPECT_EQ(ws.text(2, 2), "m");
    EXPECT_EQ(ws.text(2, 3), "with m");
    EXPECT_EQ(ws.text(3, 2), "z");
    EXPECT_EQ(ws.type(4, 2), CellType::Empty);
}

TEST_F(SortRangeTest, RefusesMergesAndKeysOutsideTheRange) {
    fill({Value::str("b"), Value::str("a")});
    EXPECT_THROW(sortRange(ws, Range{2, 1, 3, 2}, {{3, true}}, false), ModelError);
    ws.merge(Range{2, 1, 2, 2});
    EXPECT_THROW(sortRange(ws, Range{2, 1, 3, 2}, {{1, true}}, false), ModelError);
    // A merge in the header row is fine when the header is kept out of the sort.
    ws.merges().clear();
    ws.merge(Range{1, 1, 1, 2});
    sortRange(ws, Range{1, 1, 3, 2}, {{1, true}}, true);
    EXPECT_EQ(ws.text(2, 1), "a");
}

TEST(VisibleRowsTest, FiltersTheDataRowsOfAColumn) {
    auto book = Workbook::create();
    Worksheet& ws = book->sheet(0);
    ws.setText(1, 2, "单据类型");
    ws.setText(2, 2, "1001(PI)采购收货单");
    ws.setText(3, 2, "退货单");
    ws.setText(5, 2, "(pi)采购收货单");
    ws.setNumber(6, 2, 12);
    const Range range{1, 1, 6, 3};
    // Matching ignores case and takes the brackets literally, so row 5 with lower-case pi matches
    // too.
    EXPECT_EQ(visibleRows(ws, range, 2, "*(PI)采购收货单*"), (std::vector<int>{2, 5}));
    EXPECT_EQ(visibleRows(ws, range, 2, "=12"), (std::vector<int>{6}));
    // A bare "=" picks blanks, and row 4 is the one data row with nothing in column B.
    EXPECT_EQ(visibleRows(ws, range, 2, "="), (std::vector<int>{4}));
    // "<>" negates the wildcard, so the blank row 4 counts among the rows without 采购.
    EXPECT_EQ(visibleRows(ws, range, 2, "<>*采购*"), (std::vector<int>{3, 4, 6}));
    EXPECT_THROW(visibleRows(ws, range, 4, "*"), ModelError);
}

}  // namespace
}  // namespace tandorel::sheet
