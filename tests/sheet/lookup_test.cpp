#include "sheet/lookup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tandorel::sheet {
namespace {

// A two-column table C3:D9: codes in C, shelves in D.
class VLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ws.setText(3, 3, "ab-01");
        ws.setText(3, 4, "first");
        ws.setText(4, 3, "AB-01");  // same code in other case: never found, the first wins
        ws.setText(4, 4, "second");
        ws.setNumber(5, 3, 6901234);
        ws.setText(5, 4, "number");
        ws.setText(6, 3, "6901234");
        ws.setText(6, 4, "text");
        ws.setText(7, 3, "straße");
        ws.setText(7, 4, "folded");
        ws.setText(8, 3, "x*y");
        ws.setText(8, 4, "star");
        ws.setBool(9, 3, true);
        ws.setText(9, 4, "bool");
        ws.setText(10, 3, "outside the table");
    }
    std::unique_ptr<Workbook> book = Workbook::create();
    Worksheet& ws = book->sheet(0);
};

TEST_F(VLookupTest, ExactMatchAsVlookupFalse) {
    VLookupTable table(ws, Range{3, 3, 9, 4});
    struct Case {
        const char* name;
        Value key;
        std::optional<std::string> shelf;
    };
    const std::vector<Case> cases = {
        {"same case", Value::str("ab-01"), "first"},
        {"other case finds the first row", Value::str("AB-01"), "first"},
        {"number finds the number", Value::num(6901234), "number"},
        {"text finds the text, not the number", Value::str("6901234"), "text"},
        {"full case folding", Value::str("STRASSE"), "folded"},
        {"wildcard pattern", Value::str("X?Y"), "star"},
        {"escaped star is literal", Value::str("x~*y"), "star"},
        {"escaped star does not match other text", Value::str("x~*z"), std::nullopt},
        {"boolean", Value::boolean_(true), "bool"},
        {"missing", Value::str("ab-02"), std::nullopt},
        {"blank never matches", Value{}, std::nullopt},
        {"row below the table", Value::str("outside the table"), std::nullopt},
        {"number that only exists as text", Value::num(1), std::nullopt},
    };
    for (const Case& c : cases) {
        auto got = table.lookup(c.key, 2);
        if (!c.shelf) {
            EXPECT_FALSE(got.has_value()) << c.name;
        } else {
            ASSERT_TRUE(got.has_value()) << c.name;
            EXPECT_EQ(got->text, *c.shelf) << c.name;
        }
    }
    EXPECT_EQ(table.findRow(Value::str("AB-01")), 3);
    VLookupTable wholeColumns(ws, Range{1, 3, kMaxRows, 4});  // C:D
    EXPECT_EQ(wholeColumns.lookup(Value::str("Outside The Table"), 2), Value{});
}

TEST_F(VLookupTest, ColumnOutsideTheTableIsRefused) {
    VLookupTable table(ws, Range{3, 3, 9, 4});
    EXPECT_THROW(table.lookup(Value::str("ab-01"), 3), ModelError);
    EXPECT_THROW(table.lookup(Value::str("ab-01"), 0), ModelError);
    // The key column itself is column 1.
    EXPECT_EQ(table.lookup(Value::num(6901234), 1), Value::num(6901234));
}

TEST(ExactMatchIndexTest, NegativeZeroIsZero) {
    ExactMatchIndex index;
    index.add(Value::num(0), 7);
    EXPECT_EQ(index.find(Value::num(-0.0)), 7);
}

TEST(WildcardTest, EqualsCriterionWithWildcards) {
    struct Case {
        const char* pattern;
        const char* text;
        bool match;
    };
    const std::vector<Case> cases = {
        {"*(PI)采购收货单*", "2024(PI)采购收货单-01", true},
        {"*(PI)采购收货单*", "(PI)采购收货单", true},
        {"*(PI)采购收货单*", "PI采购收货单", false},
        {"*(pi)采购收货单*", "(PI)采购收货单", true},
        {"a?c", "ABC", true},
        {"a?c", "abbc", false},
        {"?", "货", true},
        {"a*", "ba", false},
        {"*a", "banana", true},
        {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYbZ", false},
        {"~*", "*", true},
        {"~*", "x", false},
        {"a~?", "a?", true},
        {"a~?", "ab", false},
        {"abc", "abcd", false},
        {"", "", true},
        {"*", "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wildcardMatch(c.pattern, c.text), c.match) << c.pattern << " / " << c.text;
}

TEST(OrderedDictTest, KeepsFirstInsertionOrderAndExactKeys) {
    OrderedDict<int> dict;
    EXPECT_TRUE(dict.tryInsert("b", 1).second);
    EXPECT_TRUE(dict.tryInsert("a", 2).second);
    EXPECT_TRUE(dict.tryInsert("A", 3).second);  // case-sensitive: a new key
    auto [kept, added] = dict.tryInsert("b", 4);
    EXPECT_FALSE(added);
    EXPECT_EQ(kept, 1);   // first occurrence wins
    dict.assign("a", 5);  // later occurrence wins, place unchanged
    dict.assign("c", 6);
    dict["d"] += 7;

    std::vector<std::pair<std::string, int>> got;
    for (const auto& e : dict) got.emplace_back(e.key, e.value);
    const std::vector<std::pair<std::string, int>> want = {
        {"b", 1}, {"a", 5}, {"A", 3}, {"c", 6}, {"d", 7}};
    EXPECT_EQ(got, want);
    EXPECT_EQ(dict.find("B"), nullptr);
    EXPECT_TRUE(dict.contains("A"));
}

TEST(OrderedDictTest, ManyKeysStayFindable) {
    // Growth of the storage must not invalidate the index (keys are views into it).
    OrderedDict<std::string> dict;
    for (int i = 0; i < 5000; ++i) dict.tryInsert("code" + std::to_string(i), std::to_string(i));
    ASSERT_EQ(dict.size(), 5000u);
    for (int i = 0; i < 5000; i += 499) {
        const std::string* v = dict.find("code" + std::to_string(i));
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(*v, std::to_string(i));
    }
    EXPECT_EQ(dict.begin()->key, "code0");
}

}  // namespace
}  // namespace tandorel::sheet
