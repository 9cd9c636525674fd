#include "sheet/ops.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sheet/font_metrics.h"
#include "sheet/page_layout.h"

namespace tandorel::sheet {
namespace {

Range R(const char* a1) {
    return *parseRange(a1);
}

// Writes each cell's own name as its text over the range ("B3" in B3).
void label(Worksheet& ws, const Range& r) {
    for (int row = r.firstRow; row <= r.lastRow; ++row)
        for (int col = r.firstCol; col <= r.lastCol; ++col)
            ws.setText(row, col, cellName(row, col));
}

// The texts of one row, columns 1..n ("" for an empty cell).
std::vector<std::string> rowTexts(const Worksheet& ws, int row, int n) {
    std::vector<std::string> out;
    for (int col = 1; col <= n; ++col) out.emplace_back(ws.text(row, col));
    return out;
}

class LayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        label(ws, R("A1:F4"));
        for (int col = 1; col <= 6; ++col) ws.setColumnWidth(col, col * 10);
        ws.setRowHeight(2, 20);
        ws.setRowHeight(3, 30);
        ws.merge(R("A1:F1"));  // title over all columns
        ws.merge(R("B3:C3"));
        ws.merge(R("E3:E4"));
        ws.pageSetup.printArea = R("A1:F4");
        ws.pageSetup.printTitleRows = {{1, 2}};
        ws.pageSetup.printTitleCols = {{2, 3}};
    }
    std::unique_ptr<Workbook> book = Workbook::create();
    Worksheet& ws = book->sheet(0);
};

TEST_F(LayoutTest, DeleteColumnsShiftsCellsWidthsMergesAndPrintRanges) {
    deleteColumns(ws, 2, 2);  // B:C
    EXPECT_EQ(rowTexts(ws, 2, 5), (std::vector<std::string>{"A2", "D2", "E2", "F2", ""}));
    EXPECT_EQ(ws.columnWidth(2), 40);
    EXPECT_EQ(ws.columnWidth(4), 60);
    EXPECT_FALSE(ws.columnWidth(5).has_value());
    // The title shrinks, B3:C3 was wholly deleted, E3:E4 moves.
    EXPECT_EQ(ws.merges(), (std::vector<Range>{R("A1:D1"), R("C3:C4")}));
    EXPECT_EQ(ws.pageSetup.printArea, R("A1:D4"));
    EXPECT_FALSE(ws.pageSetup.printTitleCols.has_value());
    EXPECT_EQ(ws.pageSetup.printTitleRows, (std::pair{1, 2}));
}

TEST_F(LayoutTest, InsertColumnsTakesTheLeftColumnsFormatAndGrowsSpans) {
    Style fill;
    fill.fill = Fill::solidColor(0xFFA500);
    ws.setStyle(2, 2, fill);
    insertColumns(ws, 3, 2);  // before C
    EXPECT_EQ(rowTexts(ws, 2, 7), (std::vector<std::string>{"A2", "B2", "", "", "C2", "D2", "E2"}));
    EXPECT_EQ(ws.columnWidth(3), 20);  // width of B
    EXPECT_EQ(ws.columnWidth(5), 30);  // old C
    EXPECT_EQ(ws.style(2, 3).fill, Fill::solidColor(0xFFA500));
    EXPECT_EQ(ws.style(2, 4).fill, Fill::solidColor(0xFFA500));
    EXPECT_EQ(ws.type(2, 3), CellType::Empty);
    EXPECT_EQ(ws.merges(), (std::vector<Range>{R("A1:H1"), R("B3:E3"), R("G3:G4")}));
    EXPECT_EQ(ws.pageSetup.printArea, R("A1:H4"));
    EXPECT_EQ(ws.pageSetup.printTitleCols, (std::pair{2, 5}));
}

TEST_F(LayoutTest, InsertRowOnTopFormatsLikeTheRowBelow) {
    Style header;
    header.font.bold = true;
    ws.setStyle(1, 1, header);
    ws.setRowHeight(1, 30);
    insertRows(ws, 1);
    EXPECT_EQ(rowTexts(ws, 2, 2), (std::vector<std::string>{"A1", "B1"}));
    EXPECT_EQ(ws.type(1, 1), CellType::Empty);
    EXPECT_TRUE(ws.style(1, 1).font.bold);
    EXPECT_EQ(ws.rowInfo(1).height, 30);
    EXPECT_EQ(ws.rowInfo(3).height, 20);  // old row 2
    EXPECT_EQ(ws.rowInfo(4).height, 30);  // old row 3
    EXPECT_EQ(ws.merges(), (std::vector<Range>{R("A2:F2"), R("B4:C4"), R("E4:E5")}));
    EXPECT_EQ(ws.pageSetup.printArea, R("A2:F5"));
    EXPECT_EQ(ws.pageSetup.printTitleRows, (std::pair{2, 3}));
}

TEST_F(LayoutTest, InsertRowsInsideGrowsAndNoneLeavesThemPlain) {
    Style bold;
    bold.font.bold = true;
    ws.setStyle(3, 1, bold);
    insertRows(ws, 4, 2);
    EXPECT_TRUE(ws.style(4, 1).font.bold);  // from the row above
    EXPECT_TRUE(ws.style(5, 1).font.bold);
    EXPECT_EQ(ws.text(6, 1), "A4");
    EXPECT_EQ(ws.merges()[2], R("E3:E6"));
    insertRows(ws, 4, 1, InsertFormat::None);
    EXPECT_FALSE(ws.style(4, 1).font.bold);
}

TEST_F(LayoutTest, DeleteRowsShrinksOrDropsMergesAndTitles) {
    deleteRows(ws, 1, 2);
    EXPECT_EQ(rowTexts(ws, 1, 2), (std::vector<std::string>{"A3", "B3"}));
    EXPECT_EQ(ws.rowInfo(1).height, 30);
    EXPECT_FALSE(ws.rowInfo(2).height.has_value());
    EXPECT_EQ(ws.merges(), (std::vector<Range>{R("B1:C1"), R("E1:E2")}));
    EXPECT_EQ(ws.pageSetup.printArea, R("A1:F2"));
    EXPECT_FALSE(ws.pageSetup.printTitleRows.has_value());
    deleteRows(ws, 2);  // the vertical merge E1:E2 is left as one cell: no merge
    EXPECT_EQ(ws.merges(), (std::vector<Range>{R("B1:C1")}));
    EXPECT_EQ(ws.lastRow(), 1);
}

// Excel keeps a merged area's value when its first column or row goes: the title of a
// table whose first column is deleted stays over what is left of it.
TEST_F(LayoutTest, AMergeLosingItsTopLeftKeepsItsValueAndLook) {
    for (const char* hidden : {"B1", "C1", "D1", "E1", "F1", "E4"}) {
        const Range at = R(hidden);
        ws.clearValue(at.firstRow, at.firstCol);  // as merging leaves them
    }
    Style title;
    title.font.bold = true;
    ws.setStyle(1, 1, title);
    deleteColumns(ws, 1);
    EXPECT_EQ(ws.merges()[0], R("A1:E1"));
    EXPECT_EQ(ws.text(1, 1), "A1");
    EXPECT_TRUE(ws.style(1, 1).font.bold);
    EXPECT_EQ(ws.text(3, 1), "B3");  // B3:C3 lost no top-left: nothing moves
    deleteRows(ws, 3);               // E3:E4, now D3:D4, shrinks to one cell
    EXPECT_EQ(ws.text(3, 4), "E3");
    EXPECT_EQ(ws.merges(), (std::vector<Range>{R("A1:E1")}));
    deleteColumns(ws, 1, 5);  // the whole title goes with its columns
    EXPECT_EQ(ws.type(1, 1), CellType::Empty);
    EXPECT_TRUE(ws.merges().empty());
}

// Deleting a set of rows at once ends as deleting them one by one from the bottom:
// cells, heights, merges they cut or hold, print area and title rows, also for rows
// marked past the data and merges below the first deleted row.
TEST(DeleteMarkedRows, EndsAsDeletingOneByOne) {
    auto build = [] {
        auto book = Workbook::create();
        Worksheet& ws = book->sheet(0);
        label(ws, R("A1:C12"));
        for (int r = 1; r <= 12; ++r) ws.setRowHeight(r, 10 + r);
        ws.merges() = {R("A2:B3"), R("C5:C9"), R("A11:C12")};
        ws.pageSetup.printArea = R("A1:C12");
        ws.pageSetup.printTitleRows = std::pair{1, 2};
        return book;
    };
    const std::vector<std::string> patterns = {
        "0110",         "1",      "000010101111", "111111111111", "0000000000001111", "01",
        "000000000011", "0010000"};
    for (const std::string& pattern : patterns) {
        SCOPED_TRACE(pattern);
        std::vector<bool> marked;
        for (char c : pattern) marked.push_back(c == '1');
        auto once = build(), oneByOne = build();
        deleteMarkedRows(once->sheet(0), marked);
        for (int r = static_cast<int>(marked.size()); r >= 1; --r)
            if (marked[r - 1]) deleteRows(oneByOne->sheet(0), r);
        const Worksheet &a = once->sheet(0), &b = oneByOne->sheet(0);
        for (int r = 1; r <= 13; ++r) {
            EXPECT_EQ(rowTexts(a, r, 3), rowTexts(b, r, 3)) << r;
            EXPECT_EQ(a.rowInfo(r).height, b.rowInfo(r).height) << r;
        }
        EXPECT_EQ(a.merges(), b.merges());
        EXPECT_EQ(a.pageSetup.printArea, b.pageSetup.printArea);
        EXPECT_EQ(a.pageSetup.printTitleRows, b.pageSetup.printTitleRows);
        EXPECT_EQ(a.lastRow(), b.lastRow());
    }
}

TEST_F(LayoutTest, MoveColumnCutsAndInsertsBefore) {
    ws.merges().clear();
    moveColumn(ws, 3, 2);  // C before B
    EXPECT_EQ(rowTexts(ws, 4, 6), (std::vector<std::string>{"A4", "C4", "B4", "D4", "E4", "F4"}));
    EXPECT_EQ(ws.columnWidth(2), 30);
    EXPECT_EQ(ws.columnWidth(3), 20);
    EXPECT_EQ(ws.pageSetup.printArea, R("A1:F4"));
    moveColumn(ws, 1, 7);  // A to the far right, after F
    EXPECT_EQ(rowTexts(ws, 4, 6), (std::vector<std::string>{"C4", "B4", "D4", "E4", "F4", "A4"}));
    EXPECT_EQ(ws.columnWidth(6), 10);
}

TEST(InsertLimitsTest, RefusesToPushCellsOffTheSheet) {
    auto book = Workbook::create();
    Worksheet& ws = book->sheet(0);
    ws.setText(kMaxRows, 1, "last");
    EXPECT_THROW(insertRows(ws, 1), ModelError);
    ws.setText(1, kMaxCols, "right");
    EXPECT_THROW(insertColumns(ws, 2), ModelError);
}

TEST(InsertLimitsTest, AnXlsSheetLetsFormattingFallOffItsGridButNoValue) {
    auto book = Workbook::create();
    book->sourceFormat = FileFormat::Xls;  // 256 columns, 65,536 rows
    Worksheet& ws = book->sheet(0);
    Style bold;
    bold.font.bold = true;
    ws.setColumnWidth(255, 9);
    ws.setColumnWidth(256, 12);
    ws.setStyle(3, 256, bold);  // formatted, no value
    ws.setText(3, 255, "IU3");
    ws.mutableRowInfo(65536).height = 30;
    ws.setStyle(65536, 1, bold);

    insertColumns(ws, 2);
    EXPECT_EQ(ws.text(3, 256), "IU3");
    EXPECT_EQ(ws.columnWidth(256), 9);
    EXPECT_EQ(ws.columns().count(257), 0u);
    EXPECT_EQ(ws.lastCol(), 256);
    insertRows(ws, 1);
    EXPECT_EQ(ws.text(4, 256), "IU3");
    EXPECT_EQ(ws.lastRow(), 4);
    EXPECT_EQ(ws.rowInfos().count(65537), 0u);

    // A value at the edge would be lost: refused, as the spreadsheet refuses it.
    EXPECT_THROW(insertColumns(ws, 1), ModelError);
    ws.setText(65536, 2, "last");
    EXPECT_THROW(insertRows(ws, 1), ModelError);
    // A new workbook has the whole grid.
    auto fresh = Workbook::create();
    fresh->sheet(0).setText(1, 256, "IV1");
    insertColumns(fresh->sheet(0), 1);
    EXPECT_EQ(fresh->sheet(0).text(1, 257), "IV1");
}

// ---- copy -------------------------------------------------------------------------------

class CopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        Style head;
        head.font.bold = true;
        head.fill = Fill::solidColor(0xFFA500);
        head.left = {BorderStyle::Thin, 0x000000};
        src.setText(1, 1, "货号");
        src.setStyle(1, 1, head);
        src.setNumber(1, 2, 12.5);
        src.setStyle(1, 2, head);
        src.setStyle(1, 3, head);  // styled but empty
        src.merge(R("B1:C1"));
        src.setRowHeight(1, 24);

        Style italic;
        italic.font.italic = true;
        dst.setText(1, 1, "old");
        dst.setText(1, 3, "keeps?");
        dst.setStyle(1, 1, italic);
        dst.setText(9, 9, "pool padding");  // the target's string ids differ from the source's
    }
    std::unique_ptr<Workbook> srcBook = Workbook::create();
    std::unique_ptr<Workbook> dstBook = Workbook::create();
    Worksheet& src = srcBook->sheet(0);
    Worksheet& dst = dstBook->sheet(0);
};

TEST_F(CopyTest, ValuesOnlyAcrossWorkbooks) {
    copyRange(src, R("A1:C1"), dst, 1, 1, Paste::Values);
    EXPECT_EQ(dst.value(1, 1), Value::str("货号"));
    EXPECT_EQ(dst.value(1, 2), Value::num(12.5));
    EXPECT_EQ(dst.type(1, 3), CellType::Empty);  // a blank source clears the value
    EXPECT_TRUE(dst.style(1, 1).font.italic);    // the target keeps its formats
    EXPECT_FALSE(dst.style(1, 1).font.bold);
    EXPECT_TRUE(dst.merges().empty());
}

TEST_F(CopyTest, FormatsOnlyAcrossWorkbooks) {
    copyRange(src, R("A1:C1"), dst, 1, 1, Paste::Formats);
    EXPECT_EQ(dst.value(1, 1), Value::str("old"));
    EXPECT_EQ(dst.value(1, 3), Value::str("keeps?"));
    for (int col = 1; col <= 3; ++col) {
        EXPECT_TRUE(dst.style(1, col).font.bold) << col;
        EXPECT_EQ(dst.style(1, col).fill, Fill::solidColor(0xFFA500)) << col;
        EXPECT_EQ(dst.style(1, col).left.style, BorderStyle::Thin) << col;
    }
    EXPECT_FALSE(dst.style(1, 1).font.italic);
    EXPECT_EQ(dst.merges(), (std::vector<Range>{R("B1:C1")}));
    // Every style id the target uses exists in the target's own pool.
    for (const Cell& c : dst.rowCells(1)) EXPECT_LT(c.style, dstBook->styles().size());
}

TEST_F(CopyTest, AllToAnotherPlaceAndOverlappingInOneSheet) {
    copyRange(src, R("A1:C1"), dst, 5, 2, Paste::All);
    EXPECT_EQ(dst.value(5, 2), Value::str("货号"));
    EXPECT_EQ(dst.value(5, 3), Value::num(12.5));
    EXPECT_TRUE(dst.style(5, 4).font.bold);
    EXPECT_EQ(dst.merges(), (std::vector<Range>{R("C5:D5")}));

    // Shift A1:C1 one column right within the source: read before written.
    copyRange(src, R("A1:B1"), src, 1, 2, Paste::Values);
    EXPECT_EQ(src.value(1, 2), Value::str("货号"));
    EXPECT_EQ(src.value(1, 3), Value::num(12.5));
}

TEST_F(CopyTest, WholeRowsBringTheirHeights) {
    src.setText(2, 1, "row two");
    copyRows(src, 1, 2, dst, 3);
    EXPECT_EQ(dst.value(3, 1), Value::str("货号"));
    EXPECT_EQ(dst.value(4, 1), Value::str("row two"));
    EXPECT_EQ(dst.rowInfo(3).height, 24);
    EXPECT_TRUE(dst.rowInfo(3).customHeight);
    EXPECT_EQ(dst.merges(), (std::vector<Range>{R("B3:C3")}));
    copyRows(src, 1, 1, dst, 7, Paste::Values);
    EXPECT_FALSE(dst.rowInfo(7).height.has_value());
    EXPECT_FALSE(dst.style(7, 1).font.bold);
}

TEST_F(CopyTest, WholeSheetValuesThenFormats) {
    src.setColumnWidth(2, 15);
    auto fresh = Workbook::create();
    Worksheet& copy = fresh->sheet(0);
    copySheetCells(src, copy, Paste::Values);
    EXPECT_FALSE(copy.columnWidth(2).has_value());
    copySheetCells(src, copy, Paste::Formats);
    EXPECT_EQ(copy.value(1, 2), Value::num(12.5));
    EXPECT_TRUE(copy.style(1, 3).font.bold);
    EXPECT_EQ(copy.columnWidth(2), 15);
    EXPECT_EQ(copy.rowInfo(1).height, 24);
    EXPECT_EQ(copy.merges(), (std::vector<Range>{R("B1:C1")}));
}

// ---- clearing and formatting -------------------------------------------------------------

TEST(ClearTest, ContentsKeepFormatsAndFormatsKeepContents) {
    auto book = Workbook::create();
    Worksheet& ws = book->sheet(0);
    Style s;
    s.font.bold = true;
    s.font.size = 16;
    s.font.color = 0xFF0000;
    s.fill = Fill::solidColor(0xCCCCCC);
    s.bottom = {BorderStyle::Thin, 0};
    s.numFmt = "0.00";
    s.hAlign = HAlign::Center;
    label(ws, R("A1:B2"));
    for (int col = 1; col <= 2; ++col) ws.setStyle(1, col, s);
    ws.setStyle(2, 1, s);
    ws.setNumber(3, 1, 7);  // plain cell: clearing it leaves nothing behind

    clearContents(ws, R("A1:A1"));
    clearContents(ws, R("A3:A3"));
    EXPECT_EQ(ws.type(1, 1), CellType::Empty);
    EXPECT_TRUE(ws.style(1, 1).font.bold);
    EXPECT_EQ(ws.text(1, 2), "B1");
    EXPECT_EQ(ws.find(3, 1), nullptr);

    clearFormats(ws, R("B1:B1"));
    EXPECT_EQ(ws.text(1, 2), "B1");
    EXPECT_EQ(ws.styleId(1, 2), 0u);

    clearDecorations(ws);
    const Style& left = ws.style(2, 1);
    EXPECT_EQ(ws.text(2, 1), "A2");
    EXPECT_FALSE(left.font.bold);
    EXPECT_EQ(left.font.color, kAutoColor);
    EXPECT_FALSE(left.fill.solid());
    EXPECT_EQ(left.bottom.style, BorderStyle::None);
    EXPECT_EQ(left.font.size, 16);  // kept
    EXPECT_EQ(left.numFmt, "0.00");
    EXPECT_EQ(left.hAlign, HAlign::Center);
}

TEST(FormatTest, BordersEdgesAndInsideLines) {
    auto book = Workbook::create();
    Worksheet& ws = book->sheet(0);
    const Border thin{BorderStyle::Thin, kAutoColor};
    setBorders(ws, R("A1:B2"), thin, kAllBorders);
    for (int row = 1; row <= 2; ++row)
        for (int col = 1; col <= 2; ++col) {
            const Style& s = ws.style(row, col);
            EXPECT_EQ(s.left, thin);
            EXPECT_EQ(s.right, thin);
            EXPECT_EQ(s.top, thin);
            EXPECT_EQ(s.bottom, thin);
        }
    setBorders(ws, R("D1:E2"), thin, kOutline);
    EXPECT_EQ(ws.style(1, 4).left, thin);
    EXPECT_EQ(ws.style(1, 4).right, Border{});  // inside vertical line not drawn
    EXPECT_EQ(ws.style(2, 5).bottom, thin);
    EXPECT_EQ(ws.style(2, 5).top, Border{});
}

TEST(FormatTest, OneAttributeChangesAndTheOthersStay) {
    auto book = Workbook::create();
    Worksheet& ws = book->sheet(0);
    setFill(ws, R("A1:C3"), Fill::solidColor(0xADD8E6));
    setFont(ws, R("A1:C1"), {.name = "宋体", .size = 16, .bold = true});
    setAlignment(ws, R("A1:C3"), HAlign::Center, VAlign::Center);
    setWrap(ws, R("B2:B2"), true);
    setNumberFormat(ws, R("C3:C3"), "@");
    const Style& title = ws.style(1, 2);
    EXPECT_EQ(title.fill, Fill::solidColor(0xADD8E6));
    EXPECT_TRUE(title.font.bold);
    EXPECT_EQ(title.font.size, 16);
    EXPECT_EQ(title.hAlign, HAlign::Center);
    EXPECT_EQ(title.vAlign, VAlign::Center);
    EXPECT_TRUE(ws.style(2, 2).wrap);
    EXPECT_EQ(ws.style(2, 2).fill, Fill::solidColor(0xADD8E6));
    EXPECT_EQ(ws.style(3, 3).numFmt, "@");
    EXPECT_EQ(ws.style(3, 3).hAlign, HAlign::Center);
    EXPECT_EQ(ws.style(3, 3).fill, Fill::solidColor(0xADD8E6));
}

TEST(FormatTest, ColumnFormatReachesExistingAndFutureCells) {
    auto book = Workbook::create();
    Worksheet& ws = book->sheet(0);
    ws.setText(5, 2, "00123");
    Style bold;
    bold.font.bold = true;
    ws.setStyle(6, 2, bold);
    ws.mutableRowInfo(7).hasStyle = true;
    ws.mutableRowInfo(7).style = book->styles().intern(bold);
    setColumnNumberFormat(ws, 2, 2, "@");
    EXPECT_EQ(ws.style(5, 2).numFmt, "@");
    EXPECT_EQ(ws.style(6, 2).numFmt, "@");
    EXPECT_TRUE(ws.style(6, 2).font.bold);
    EXPECT_EQ(ws.style(7, 2).numFmt, "@");  // over the row style
    EXPECT_TRUE(ws.style(7, 2).font.bold);
    EXPECT_EQ(ws.style(1000, 2).numFmt, "@");  // column style
    EXPECT_EQ(ws.style(1000, 3).numFmt, "General");
}

TEST(FormatTest, MergeKeepsTheTopLeftValue) {
    auto book = Workbook::create();
    Worksheet& ws = book->sheet(0);
    label(ws, R("A1:C2"));
    mergeCells(ws, R("A1:C1"));
    EXPECT_EQ(ws.text(1, 1), "A1");
    EXPECT_EQ(ws.type(1, 2), CellType::Empty);
    EXPECT_EQ(ws.type(1, 3), CellType::Empty);
    EXPECT_EQ(ws.text(2, 2), "B2");
    EXPECT_EQ(ws.merges(), (std::vector<Range>{R("A1:C1")}));
}

// ---- auto-fit ---------------------------------------------------------------------------

// Excel measures glyphs we do not have, so widths are checked by relations that hold in
// Excel: a column of width n shows n digits, a Han character takes two digit widths, the
// longest line sets the width, a bigger or bold font needs more room.
TEST(AutoFitTest, WidthsKeepExcelsProportions) {
    Style plain;
    plain.font.size = 11;
    Style big = plain;
    big.font.size = 22;
    Style bold = plain;
    bold.font.bold = true;
    auto width = [&](const char* text) { return estimateColumnWidth(text, plain); };

    for (const char* digits : {"1", "12345", "6901234567890"}) {
        SCOPED_TRACE(digits);
        const double n = static_cast<double>(std::string_view(digits).size());
        EXPECT_GE(width(digits), n) << "the digits must fit";
        EXPECT_LE(width(digits), n + 1) << "with no more than a digit to spare";
    }
    EXPECT_EQ(width("货架号"), width("123456"));
    EXPECT_EQ(width("A1货架"), width("123456"));
    EXPECT_EQ(width("（）"), width("1234")) << "full-width punctuation is wide too";
    EXPECT_EQ(width("ab\n货架号码\nc"), width("货架号码"));
    EXPECT_EQ(width("货架号码\nab"), width("货架号码"));
    EXPECT_EQ(estimateColumnWidth("ab", big), width("abcd")) << "twice the size, twice the room";
    EXPECT_GT(estimateColumnWidth("abcdefghij", bold), width("abcdefghij"));
    EXPECT_LT(width("abcdefghi"), width("abcdefghij"));
    EXPECT_EQ(width(""), 0);
}

// Regression pins: our estimate's own figures, not values measured in Excel. A change
// here is a change of the estimate, to be made on purpose.
TEST(AutoFitTest, EstimatePins) {
    Style plain;
    plain.font.size = 11;
    Style bold = plain;
    bold.font.bold = true;
    EXPECT_NEAR(estimateColumnWidth("12345", plain), 5.43, 0.005);
    EXPECT_NEAR(estimateColumnWidth("货架号", plain), 6.43, 0.005);
    EXPECT_NEAR(estimateColumnWidth("abcdefghij", bold), 11.29, 0.005);
}

TEST(AutoFitTest, ColumnsFitTheWidestCellAndIgnoreMerges) {
    auto book = Workbook::create();
    Worksheet& ws = book->sheet(0);
    ws.setText(1, 1, "a very long merged title over A1:C1");
    ws.merge(R("A1:C1"));
    ws.setText(2, 1, "货号");
    ws.setText(3, 1, "6901234567");
    ws.setColumnWidth(2, 30);  // nothing in B: back to the standard width
    autoFitColumns(ws, 1, 2);
    EXPECT_EQ(*ws.columnWidth(1), estimateColumnWidth("6901234567", ws.style(3, 1)));
    EXPECT_FALSE(ws.columnWidth(2).has_value());
}

// Heights as relations: a column 8 digits wide holds four Han characters a line, so ten
// of them wrap to three lines; a row is as tall as its lines in its tallest font.
TEST(AutoFitTest, RowsFitLinesWrapAndFontSize) {
    auto book = Workbook::create();
    Worksheet& ws = book->sheet(0);
    Style wrap;
    wrap.wrap = true;
    Style big;
    big.font.size = 18;
    ws.setColumnWidth(1, 8);
    ws.setText(1, 1, "一二三四五六七八九十");  // 110 pt of text in 49.5 pt of room: 3 lines
    ws.setStyle(1, 1, wrap);
    ws.setText(2, 1, "一二三四五六七八九十");  // not wrapped: one line
    ws.setText(3, 1, "two\nlines");
    ws.setText(4, 1, "big title");
    ws.setStyle(4, 1, big);
    ws.merge(R("A4:C4"));    // a one-row merge still counts its font
    ws.setRowHeight(5, 40);  // no text: back to the default height
    autoFitRows(ws, 1, 5);
    // A named default font: GCC 12 at -O3 misreads a temporary's string as uninitialised.
    const Font defaultFont;
    const double line = desktopFonts().lineHeight(defaultFont, "一");
    EXPECT_DOUBLE_EQ(*ws.rowInfo(1).height, CellGeometry::fittedHeight(3, line));
    EXPECT_DOUBLE_EQ(*ws.rowInfo(2).height, CellGeometry::fittedHeight(1, line));
    EXPECT_DOUBLE_EQ(*ws.rowInfo(3).height,
                     CellGeometry::fittedHeight(2, desktopFonts().lineHeight(defaultFont, "two")));
    EXPECT_GT(*ws.rowInfo(4).height, *ws.rowInfo(2).height);
    EXPECT_DOUBLE_EQ(*ws.rowInfo(4).height, lineHeight(big));
    EXPECT_FALSE(ws.rowInfo(1).customHeight);
    EXPECT_FALSE(ws.rowInfo(5).height.has_value());
}

// The heights Excel gives rows of 宋体 on a Chinese desktop: 13.5 pt for 11 pt (its
// default row height), 14.25 pt for 12 pt, whatever face stands in for 宋体 here.
TEST(AutoFitTest, SongRowsAsExcelFitsThemOnAChineseDesktop) {
    for (auto [size, height] : {std::pair{11.0, 13.5}, {12.0, 14.25}}) {
        Style s;
        s.font.size = size;
        EXPECT_DOUBLE_EQ(lineHeight(s), height) << size << " pt";
        s.font.name = "SimSun";
        EXPECT_DOUBLE_EQ(lineHeight(s), height) << "SimSun " << size << " pt";
    }
    // Widths counted in its digits: 宋体 11 digits are 8 pixels, as Excel's default width
    // of 8.38 characters (72 pixels) shows.
    auto book = Workbook::create();
    EXPECT_EQ(CellGeometry(*book, desktopFonts()).maxDigitPixels(), 8);
}

}  // namespace
}  // namespace tandorel::sheet
