// Case mapping of UTF-8 text: texts of ASCII and caseless CJK characters are mapped without
// ICU, everything else by ICU's full mapping; both must agree with Unicode's answer.
#include "sheet/text_util.h"

#include <gtest/gtest.h>

namespace tandorel::sheet {
namespace {

TEST(CaseMappingTest, UpperAndFoldAsUnicodeDefines) {
    // Expected texts are Python's str.upper() and str.casefold() of the same input.
    struct Case {
        const char* name;
        std::string text, upper, folded;
    };
    const std::vector<Case> cases = {
        {"ascii", "Sheet1 abc", "SHEET1 ABC", "sheet1 abc"},
        {"han, kana and ascii", "松林店a1 カ", "松林店A1 カ", "松林店a1 カ"},
        {"cjk punctuation and full-width digits", "（１２）、。", "（１２）、。", "（１２）、。"},
        {"full-width letters have case", "ａＢ货号", "ＡＢ货号", "ａｂ货号"},
        {"mapping that lengthens the text", "Straße", "STRASSE", "strasse"},
        {"greek sigma", "ΣΑΣ ός", "ΣΑΣ ΌΣ", "σασ όσ"},
        {"latin-1 letters", "éÉ", "ÉÉ", "éé"},
        {"truncated sequence", "a\xE6\xBE", "A\xEF\xBF\xBD", "a\xEF\xBF\xBD"},
        {"empty", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toUpper(c.text), c.upper) << c.name;
        EXPECT_EQ(mapCase(c.text, CaseMapping::Fold), c.folded) << c.name;
    }
}

TEST(CaseMappingTest, OnlyAsciiAndCaselessTextsAvoidTheTables) {
    EXPECT_EQ(mapCaseWithoutTables("商品a", true), "商品A");
    EXPECT_EQ(mapCaseWithoutTables("商品A", false), "商品a");
    for (const char* needsTables : {"é", "ａ", "ß", "Σ", "\xE6\xBE", "\xF0\x9F\x98\x80"})
        EXPECT_EQ(mapCaseWithoutTables(needsTables, true), std::nullopt) << needsTables;
}

TEST(CaseMappingTest, EqualsIgnoringCaseComparesUpperCasedTexts) {
    // Expected: Python's a.upper() == b.upper().
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {"true", "TRUE", true},           {"FAL\u017FE", "false", true},  // long s upper-cases to S
        {"\uFB00", "ff", true},  // one ligature, two letters
        {"Stra\u00DFe", "STRASSE", true}, {"康师傅红烧牛肉面50g", "TRUE", false},
        {"\u00E9", "E", false},           {"general", "General", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(equalsIgnoreCase(c.a, c.b), c.equal) << c.a << " " << c.b;
        EXPECT_EQ(equalsIgnoreCase(c.b, c.a), c.equal) << c.b << " " << c.a;
    }
}

}  // namespace
}  // namespace tandorel::sheet
