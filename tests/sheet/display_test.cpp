// Displayed cell text. Expected texts: Excel's General in a standard-width column as
// the behaviour notes record it (KB 65903 and Excel captures), and the corpus's format
// workbooks, whose first column holds the text Excel's TEXT() gave for the code and
// value beside it. Narrow columns: relations that hold in Excel, and labelled pins where
// only our width estimate decides.
#include "sheet/display.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "sheet/io.h"
#include "sheet/numfmt/number_format.h"

namespace tandorel::sheet {
namespace {

std::string shown(double v, const char* code, double width = kStandardColumnWidth) {
    return displayText(Value::num(v), code, width);
}

TEST(DisplayText, GeneralInAStandardColumnAsExcelShowsIt) {
    EXPECT_EQ(shown(123456789012, "General"), "1.23457E+11");
    EXPECT_EQ(shown(12345678901, "General"), "12345678901");
    EXPECT_EQ(shown(0.0000123456789, "General"), "1.23457E-05");
    EXPECT_EQ(shown(0.0001, "General"), "0.0001");
    EXPECT_EQ(shown(6901234567890, "General"), "6.90123E+12");
    EXPECT_EQ(shown(6901234567890, "0"), "########");
    EXPECT_EQ(shown(6901234567890, "0", 13), "6901234567890");
    EXPECT_EQ(shown(-1.2345678912, "General"), "-1.234567891");
    // Wider columns do not show more: General stops at 11 characters.
    EXPECT_EQ(shown(6901234567890, "General", 30), "6.90123E+12");
}

// What holds in Excel whatever the font: a text as many digits wide as the column fits,
// a wide character takes two digit widths, and a number under a format that does not fit
// shows '#' across the column, never a cut number.
TEST(DisplayText, NarrowColumnsShowTheWholeTextOrHashes) {
    EXPECT_EQ(shown(1234.5, "#,##0.00"), "1,234.50");
    EXPECT_EQ(shown(1234567.89, "#,##0.00"), "########");
    EXPECT_EQ(shown(1234567.89, "#,##0.00", 12), "1,234,567.89");
    EXPECT_EQ(shown(123456, "0", 6), "123456");
    EXPECT_EQ(shown(123456, "0", 3), "###");
    EXPECT_EQ(shown(45415, "yyyy-mm-dd"), "2024-05-03");
    // Twelve digit widths: four digits, three digits, three wide characters.
    EXPECT_EQ(shown(45415, "yyyy\"年\"m\"月\"d\"日\""), "########");
    EXPECT_EQ(shown(45415, "yyyy\"年\"m\"月\"d\"日\"", 12), "2024年5月3日");
}

// Regression pins: how General shortens in a column narrower than its 11 characters
// follows our width estimate (thin punctuation as half a digit), not a measurement in
// Excel. A change here is a change of the estimate, to be made on purpose.
TEST(DisplayText, NarrowGeneralPins) {
    EXPECT_EQ(shown(123.456, "General", 5), "123.46");
    EXPECT_EQ(shown(-123.456, "General", 5), "-123.5");
    EXPECT_EQ(shown(123456789, "General", 5), "1E+08");
    EXPECT_EQ(shown(123456789, "General", 2), "##");
}

TEST(DisplayText, DatesExcelCannotShowFillTheCell) {
    EXPECT_EQ(shown(-1, "yyyy-mm-dd"), "########");
    EXPECT_EQ(shown(-0.25, "[h]:mm", 4), "####");
    EXPECT_EQ(shown(2958466, "m/d/yyyy", 12), "############");
}

TEST(DisplayText, NonNumbersIgnoreTheWidth) {
    EXPECT_EQ(displayText(Value::str("一二三四五六七八九十"), "General", 2),
              "一二三四五六七八九十");
    EXPECT_EQ(displayText(Value::str("x"), "0;-0;0;\"<\"@\">\"", 2), "<x>");
    EXPECT_EQ(displayText(Value::boolean_(true), "0.00", 1), "TRUE");
    EXPECT_EQ(displayText(Value::err(ErrorCode::Div0), "General", 1), "#DIV/0!");
    EXPECT_EQ(displayText(Value{}, "General", 8.43), "");
}

TEST(DisplayText, CellUsesItsStyleColumnWidthMergeAndDateSystem) {
    auto book = Workbook::create();
    Worksheet& ws = book->sheet(0);
    Style money;
    money.numFmt = "#,##0.00";
    ws.setNumber(1, 1, 1234567.891);
    ws.setStyle(1, 1, money);
    EXPECT_EQ(displayText(ws, 1, 1), "########");
    ws.setColumnWidth(1, 14);
    EXPECT_EQ(displayText(ws, 1, 1), "1,234,567.89");

    ws.setNumber(2, 2, 1234567.891);
    ws.setStyle(2, 2, money);
    ws.setColumnWidth(2, 6);
    ws.setColumnWidth(3, 6);
    EXPECT_EQ(displayText(ws, 2, 2), "######");
    ws.merge({2, 2, 2, 3});
    EXPECT_EQ(displayWidth(ws, 2, 2), 12);
    EXPECT_EQ(displayText(ws, 2, 2), "1,234,567.89");

    ws.defaultColumnWidth = 4;
    ws.setNumber(3, 4, 123.456);
    EXPECT_EQ(displayText(ws, 3, 4), "123.5");

    Style date;
    date.numFmt = "yyyy-mm-dd";
    ws.setNumber(4, 1, 0);
    ws.setStyle(4, 1, date);
    book->date1904 = true;
    EXPECT_EQ(displayText(ws, 4, 1), "1904-01-01");
    EXPECT_EQ(displayText(ws, 9, 9), "");
    ws.setText(5, 1, "  abc ");
    EXPECT_EQ(displayText(ws, 5, 1), "  abc ");
}

// The corpus's format workbooks: each Tests row holds
// Excel's TEXT(value, code) in A, the code in B and the value in C.
TEST(DisplayCorpus, FormatWorkbooksMatchTheTextsExcelStored) {
    const std::filesystem::path dir = std::filesystem::path(TANDOREL_CORPUS_DIR) / "xlsx";
    for (const char* name : {"poi__GeneralFormatTests.xlsx", "poi__DateFormatTests.xlsx",
                             "poi__ElapsedFormatTests.xlsx"}) {
        std::unique_ptr<Workbook> book;
        try {
            book = openWorkbook(dir / name);
        } catch (const FileError& e) {
            FAIL() << e.what();
        }
        const Worksheet* ws = book->sheetByName("Tests");
        ASSERT_NE(ws, nullptr) << name;
        int compared = 0;
        for (int r = 2; r <= ws->lastRow(); ++r) {
            Value expected = ws->value(r, 1), code = ws->value(r, 2), value = ws->value(r, 3);
            if (expected.type != CellType::Text || code.type != CellType::Text || value.empty())
                continue;
            EXPECT_EQ(formatValue(value, code.text, book->date1904), expected.text)
                << name << " row " << r;
            ++compared;
        }
        EXPECT_GE(compared, 40) << name;
    }
}

}  // namespace
}  // namespace tandorel::sheet
