// Value rules. Expected values: Basic's IsNumeric/Val as documented (the Val example
// is the one in the VBA reference), Excel's entry rules from KB 141765 and KB 269370
// (15 digits kept), and JavaScript's Number-to-String for the shortest round-trip form.
#include "sheet/values.h"

#include <gtest/gtest.h>

#include "sheet/display.h"

namespace tandorel::sheet {
namespace {

// The accepted texts show that spaces and tabs may surround the number, a comma may follow any
// digit ("1,2"), and a trailing point is fine. The refused ones include a leading comma, a second
// point, an exponent with no digits, full-width digits, and 9E999, whose value overflows a double.
TEST(IsNumeric, BasicRules) {
    for (const char* yes :
         {"0", "12", " 1,234.5 ", "1e3", "-.5", "+7", "1.", "1,2", "1E-05", "\t3\t"})
        EXPECT_TRUE(isNumeric(yes)) << yes;
    for (const char* no : {"", " ", ".", "12a", "1e", "1e+", "-", ",5", "1.2.3", "1/2",
                           "2024-05-03", "0x10", "12 34", "１２", "9E999"})
        EXPECT_FALSE(isNumeric(no)) << no;
}

// Only numbers, and text that reads as one, count as numeric; empty, boolean and error values do
// not. parseNumeric drops the commas, so " 1,234.5 " gives 1234.5.
TEST(IsNumeric, CellValues) {
    EXPECT_TRUE(isNumeric(Value::num(-3)));
    EXPECT_TRUE(isNumeric(Value::str(" 0123 ")));
    EXPECT_FALSE(isNumeric(Value::str("A01")));
    EXPECT_FALSE(isNumeric(Value{}));
    EXPECT_FALSE(isNumeric(Value::boolean_(true)));
    EXPECT_FALSE(isNumeric(Value::err(ErrorCode::NA)));
    EXPECT_EQ(parseNumeric(" 1,234.5 "), 1234.5);
    EXPECT_EQ(parseNumeric("1e3"), 1000);
    EXPECT_EQ(parseNumeric("12a"), std::nullopt);
    EXPECT_EQ(numericValue(Value::str("-2.5")), -2.5);
    EXPECT_EQ(numericValue(Value::num(7)), 7);
    EXPECT_EQ(numericValue(Value{}), std::nullopt);
}

// Spaces are skipped even between digits, so "1615 198th" gives 1615198. Reading stops at a comma
// ("1,234" gives 1) or a letter. An exponent with no digits is ignored ("3e" gives 3), and text
// with no leading number gives 0.
TEST(LeadingNumber, ReadsLikeVal) {
    const std::vector<std::pair<const char*, double>> cases = {
        {"12.5kg", 12.5},
        {"  -3x", -3},
        {"abc", 0},
        {"", 0},
        {"1e2x", 100},
        {"12days", 12},
        {"    1615 198th Street N.E.", 1615198},
        {".5", 0.5},
        {"-.25元", -0.25},
        {"1,234", 1},
        {"+", 0},
        {"3e", 3},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(leadingNumber(text), expected) << text;
}

// Halves round away from zero (2.5 to 3, -2.5 to -3), and large values are written out in full
// (1e20). Only 15 significant digits are kept, so 123456789012345680 becomes 123456789012346000.
// Negative zero prints as "0".
TEST(FormatWhole, WholeNumberWithoutExponent) {
    const std::vector<std::pair<double, const char*>> cases = {
        {6901234567890, "6901234567890"},
        {123.4, "123"},
        {2.5, "3"},
        {-2.5, "-3"},
        {0.4, "0"},
        {123456789012345680, "123456789012346000"},
        {1e20, "100000000000000000000"},
        {999999999999999, "999999999999999"},
        {1e15, "1000000000000000"},
        {-42, "-42"},
        {-0.0, "0"},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(formatWhole(value), expected) << value;
}

// Exponent form starts at 1e21 and below 1e-6: 0.000001 stays plain while 1e-7 does not.
TEST(PlainNumber, ShortestRoundTripWithoutExponentForOrdinaryMagnitudes) {
    const std::vector<std::pair<double, const char*>> cases = {
        {12, "12"},
        {12.5, "12.5"},
        {-3, "-3"},
        {3.5, "3.5"},
        {0, "0"},
        {-0.0, "0"},
        {0.1 + 0.2, "0.30000000000000004"},
        {6901234567890, "6901234567890"},
        {123456789012345680000.0, "123456789012345680000"},
        {1e21, "1e+21"},
        {0.000001, "0.000001"},
        {1e-7, "1e-7"},
        {1.5e-7, "1.5e-7"},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(plainNumber(value), expected) << value;
}

// Typed text, the number format of the cell it goes into, and the value it should become.
struct EntryCase {
    const char* typed;
    const char* format;
    Value expected;
};

// Under "@" everything stays text, and a leading apostrophe forces text and is dropped ("'" alone
// gives empty text). Commas must group thousands by threes, so "1,23" stays text. Digits past the
// fifteenth become zero, and a percent sign divides by 100.
TEST(OrdinaryEntry, WhatATypedTextBecomes) {
    const std::vector<EntryCase> cases = {
        {"12", "General", Value::num(12)},
        {" 1,234.5 ", "General", Value::num(1234.5)},
        {"1,234,567", "0.00", Value::num(1234567)},
        {"00123", "General", Value::num(123)},
        {"-0.5", "General", Value::num(-0.5)},
        {"+7", "General", Value::num(7)},
        {".5", "General", Value::num(0.5)},
        {"1e3", "General", Value::num(1000)},
        {"12%", "General", Value::num(0.12)},
        {"12345678901234567", "General", Value::num(12345678901234500)},
        {"1,23", "General", Value::str("1,23")},
        {"12,3456", "General", Value::str("12,3456")},
        {"12", "@", Value::str("12")},
        {"'00123", "General", Value::str("00123")},
        {"'00123", "@", Value::str("00123")},
        {"'", "General", Value::str("")},
        {"true", "General", Value::boolean_(true)},
        {"FALSE", "0.00", Value::boolean_(false)},
        {"#N/A", "General", Value::err(ErrorCode::NA)},
        {"#div/0!", "General", Value::err(ErrorCode::Div0)},
        {"#HELLO", "General", Value::str("#HELLO")},
        {"1/2", "General", Value::str("1/2")},
        {"2024-05-03", "General", Value::str("2024-05-03")},
        {"12:30", "General", Value::str("12:30")},
        {"$5", "General", Value::str("$5")},
        {"1e999", "General", Value::str("1e999")},
        {"-", "General", Value::str("-")},
        {"A-12", "General", Value::str("A-12")},
        {"", "General", Value{}},
    };
    for (const EntryCase& c : cases)
        EXPECT_EQ(parseEntry(c.typed, c.format), c.expected) << c.typed;
}

// book is declared before ws so that it exists when ws is bound to its first sheet; each test gets
// a fresh workbook.
class EntryOnSheet : public ::testing::Test {
protected:
    std::unique_ptr<Workbook> book = Workbook::create();
    Worksheet& ws = book->sheet(0);
};

// The apostrophe is kept as a quotePrefix mark in the cell's style, and the next plain entry
// clears the mark while reading "00123" as 123.
TEST_F(EntryOnSheet, ApostropheMarksTheCellAndPlainEntryClearsTheMark) {
    enter(ws, 1, 1, "'6901234567890");
    EXPECT_EQ(ws.value(1, 1), Value::str("6901234567890"));
    EXPECT_TRUE(ws.style(1, 1).quotePrefix);
    enter(ws, 1, 1, "00123");
    EXPECT_EQ(ws.value(1, 1), Value::num(123));
    EXPECT_FALSE(ws.style(1, 1).quotePrefix);
}

// A text format set beforehand keeps "0123" as text without setting the apostrophe mark.
TEST_F(EntryOnSheet, TextFormatKeepsEntriesAsText) {
    Style text;
    text.numFmt = "@";
    ws.setStyle(2, 3, text);
    enter(ws, 2, 3, "0123");
    EXPECT_EQ(ws.value(2, 3), Value::str("0123"));
    EXPECT_FALSE(ws.style(2, 3).quotePrefix);
}

// Grouped digits with decimals give "#,##0.00", a percent gives "0%", and an exponent gives
// "0.00E+00". A plain 42 leaves General, and the display then follows the new format.
TEST_F(EntryOnSheet, GeneralCellTakesTheFormatTheNumberWasTypedIn) {
    enter(ws, 1, 1, "1,234.5");
    enter(ws, 1, 2, "12%");
    enter(ws, 1, 3, "1e3");
    enter(ws, 1, 4, "42");
    EXPECT_EQ(ws.style(1, 1).numFmt, "#,##0.00");
    EXPECT_EQ(ws.style(1, 2).numFmt, "0%");
    EXPECT_EQ(ws.style(1, 3).numFmt, "0.00E+00");
    EXPECT_EQ(ws.style(1, 4).numFmt, "General");
    EXPECT_EQ(displayText(ws, 1, 1), "1,234.50");
    EXPECT_EQ(displayText(ws, 1, 2), "12%");
    EXPECT_EQ(displayText(ws, 1, 3), "1.00E+03");
}

// The block starts at row 3, column 1. Text values are read as typed entries, so "01" becomes 1
// and "'0123" becomes marked text, while empty and boolean values stay as given.
TEST_F(EntryOnSheet, BlockEntryConvertsTextThatReadsAsANumber) {
    enterBlock(ws, 3, 1,
               {{Value::num(1), Value::str("12"), Value::str("'0123"), Value::str("A01")},
                {Value::num(2), Value::str("01"), Value{}, Value::boolean_(true)}});
    EXPECT_EQ(ws.value(3, 2), Value::num(12));
    EXPECT_EQ(ws.value(3, 3), Value::str("0123"));
    EXPECT_TRUE(ws.style(3, 3).quotePrefix);
    EXPECT_EQ(ws.value(3, 4), Value::str("A01"));
    EXPECT_EQ(ws.value(4, 2), Value::num(1));
    EXPECT_TRUE(ws.value(4, 3).empty());
    EXPECT_EQ(ws.value(4, 4), Value::boolean_(true));
}

// Entering an empty text removes the value only; the bold style set earlier stays on the cell.
TEST_F(EntryOnSheet, EmptyEntryClearsTheValueButKeepsTheStyle) {
    Style bold;
    bold.font.bold = true;
    ws.setStyle(1, 1, bold);
    enter(ws, 1, 1, "5");
    enter(ws, 1, 1, "");
    EXPECT_TRUE(ws.value(1, 1).empty());
    EXPECT_TRUE(ws.style(1, 1).font.bold);
}

}  // namespace
}  // namespace tandorel::sheet
