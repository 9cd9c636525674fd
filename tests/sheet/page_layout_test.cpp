/*
 * Tests the print path from header and footer codes to laid-out pages. headerFooterRuns turns a
 * code string into lines of text runs, each in the font that the codes in force give it, with
 * fields filled from PageFields. layoutPages cuts a sheet into pages under its page setup: title
 * rows repeat, the sheet scales to fit one page wide, and orientation, print area and hidden rows
 * decide the paper and the rows and columns shown. CellGeometry turns column widths into pixels
 * and fits row heights, and wrapText splits text to a width.
 */
#include "sheet/page_layout.h"

#include <gtest/gtest.h>

#include "sheet/ops.h"
#include "support/review_page_setup.h"

namespace tandorel::sheet {
namespace {

// Joins a line's runs so the text can be compared however the codes split it into runs.
std::string joined(const TextLine& line) {
    std::string s;
    for (const TextRun& r : line) s += r.text;
    return s;
}

TEST(HeaderFooterRuns, CodesBecomeTextInTheirFonts) {
    const PageFields fields{2, 7, "2024/5/3", "9:05", "表.xls", "D:\\店", "Sheet1"};
    Font base;
    struct Case {
        const char* code;
        const char* text;
    } cases[] = {
        {test::kReviewPageFooter, "第 2 页共7页"},
        {R"(&"宋体,常规"日期:2024-05-03)", "日期:2024-05-03"},
        {"第 &P 页，共 &N 页", "第 2 页，共 7 页"},
        {"A&&B &P+10", "A&B 12"},
        {"&D &T &F &A &Z", "2024/5/3 9:05 表.xls Sheet1 D:\\店"},
        {"&KFF0000red&G", "red"},
        {"&12big&Bbold", "bigbold"},
        {"复查人：               ", "复查人：               "},
    };
    // "&&" prints one ampersand, and &P+10 adds 10 to page 2. The colour, picture, size and bold
    // codes print nothing, and trailing blanks stay.
    for (const auto& c : cases) {
        auto lines = headerFooterRuns(c.code, fields, base);
        ASSERT_EQ(lines.size(), 1u) << c.code;
        EXPECT_EQ(joined(lines[0]), c.text) << c.code;
    }

    auto runs = headerFooterRuns(test::kReviewPageFooter, fields, base)[0];
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[1].text, " 2 ");
    EXPECT_EQ(runs[1].font.name, "Arial");
    EXPECT_EQ(runs[2].font.name, "宋体");

    // A font name of "-" keeps the base face while 加粗 turns bold on. &14 and &B each start a new
    // run, and &B turns bold back off.
    auto styled = headerFooterRuns(R"(&"-,加粗"a&14b&Bc)", fields, base)[0];
    ASSERT_EQ(styled.size(), 3u);
    EXPECT_TRUE(styled[0].font.bold);
    EXPECT_EQ(styled[0].font.name, base.name);
    EXPECT_EQ(styled[1].font.size, 14);
    EXPECT_FALSE(styled[2].font.bold);

    auto two = headerFooterRuns("first\nsecond", fields, base);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(joined(two[1]), "second");
    // An empty code gives no line at all, not one empty line.
    EXPECT_TRUE(headerFooterRuns("", fields, base).empty());
}

// A review-sheet-shaped table: title row 30 pt, header and data rows 20 pt, columns of
// 10 characters.
std::unique_ptr<Workbook> reviewTable(int dataRows, int cols) {
    // Row 1 holds a title merged across all columns, row 2 a header, and rows 3 to dataRows + 2
    // the numbers 1 upward in column A. The shared page setup repeats rows 1 and 2 and fits the
    // sheet one page wide.
    auto book = Workbook::create();
    Worksheet& ws = book->sheet(0);
    for (int c = 1; c <= cols; ++c) {
        ws.setColumnWidth(c, 10);
        ws.setText(2, c, "列" + std::to_string(c));
    }
    ws.setText(1, 1, "标题");
    ws.merge({1, 1, 1, cols});
    ws.setRowHeight(1, 30);
    for (int r = 2; r <= dataRows + 2; ++r) {
        ws.setRowHeight(r, 20);
        if (r > 2) ws.setNumber(r, 1, r - 2);
    }
    test::setReviewPageSetup(ws.pageSetup, "2024-05-03");
    return book;
}

TEST(LayoutPages, TitleRowsRepeatAndRowsBreakWhereThePageIsFull) {
    auto book = reviewTable(100, 5);
    const PageLayout layout = layoutPages(book->sheet(0), estimatedFonts(), {});
    // A4 less 0.2 in on top and 0.59 in below leaves 785 pt: the titles (50 pt) and 36
    // rows of 20 pt.
    ASSERT_EQ(layout.pages.size(), 3u);
    EXPECT_DOUBLE_EQ(layout.scale, 1.0);
    // The 735 pt under the titles holds 36 body rows. So 100 rows give pages starting at rows 3,
    // 39 and 75, and the last page holds 28 body rows, 75 to 102.
    const int firstBody[] = {3, 39, 75};
    const size_t rowCount[] = {38, 38, 30};
    for (size_t i = 0; i < 3; ++i) {
        const Page& p = layout.pages[i];
        ASSERT_EQ(p.rows.size(), rowCount[i]) << "page " << i + 1;
        EXPECT_EQ(p.rows[0].row, 1);
        EXPECT_EQ(p.rows[1].row, 2);
        EXPECT_EQ(p.rows[2].row, firstBody[i]);
        EXPECT_NEAR(p.rows[0].y, 14.4, 1e-9);
        EXPECT_EQ(joined(p.footer[1].lines.at(0)), "第 " + std::to_string(i + 1) + " 页共3页");
    }
    EXPECT_EQ(layout.pages.back().rows.back().row, 102);
    // Five columns of 10 characters are narrower than the paper: centred.
    const Page& p = layout.pages[0];
    const double width = p.columns.back().x + p.columns.back().width - p.columns[0].x;
    // The columns are centred: the gap left of the first column equals the gap right of the last,
    // inside the 14.4 pt side margins.
    EXPECT_NEAR(p.columns[0].x - 14.4, layout.paperWidth - 14.4 - (p.columns[0].x + width), 1e-9);
}

TEST(LayoutPages, FitOnePageWideScalesDownToAWholePercent) {
    auto book = reviewTable(10, 14);  // 14 columns of 85 px = 892.5 pt
    Worksheet& ws = book->sheet(0);
    PageLayout layout = layoutPages(ws, estimatedFonts(), {});
    ASSERT_EQ(layout.pages.size(), 1u);
    // 566.5 pt of room: 63 % fits (562.3 pt), 64 % would not (571.2 pt).
    EXPECT_DOUBLE_EQ(layout.scale, 0.63);
    EXPECT_EQ(layout.pages[0].columns.size(), 14u);
    EXPECT_LE(layout.pages[0].columns.back().x + layout.pages[0].columns.back().width,
              layout.paperWidth - 14.4 + 1e-9);

    // Without fitting, the columns go on as many pages as they need, down first.
    ws.pageSetup.fitToPage = false;
    ws.pageSetup.scale = 100;
    ws.merges().clear();
    layout = layoutPages(ws, estimatedFonts(), {});
    ASSERT_EQ(layout.pages.size(), 2u);
    // Each 85 px column is 63.75 pt wide. Eight take 510 pt of the 566.5 available, while nine
    // would take 573.75.
    EXPECT_EQ(layout.pages[0].columns.back().col, 8);
    EXPECT_EQ(layout.pages[1].columns.front().col, 9);
}

TEST(LayoutPages, PaperOrientationPrintAreaAndHiddenRows) {
    auto book = reviewTable(10, 3);
    Worksheet& ws = book->sheet(0);
    ws.pageSetup.orientation = Orientation::Landscape;
    ws.pageSetup.printArea = Range{1, 1, 8, 2};
    ws.mutableRowInfo(5).hidden = true;
    const PageLayout layout = layoutPages(ws, estimatedFonts(), {});
    EXPECT_NEAR(layout.paperWidth, 841.89, 0.01);
    EXPECT_NEAR(layout.paperHeight, 595.28, 0.01);
    ASSERT_EQ(layout.pages.size(), 1u);
    std::vector<int> rows;
    for (const PageRow& r : layout.pages[0].rows) rows.push_back(r.row);
    // Landscape swaps the A4 sides. The print area A1:B8 with row 5 hidden leaves two columns and
    // rows 1-4 and 6-8.
    EXPECT_EQ(rows, (std::vector<int>{1, 2, 3, 4, 6, 7, 8}));
    EXPECT_EQ(layout.pages[0].columns.size(), 2u);

    auto empty = Workbook::create();
    EXPECT_TRUE(layoutPages(empty->sheet(0), estimatedFonts(), {}).pages.empty());
}

TEST(ColumnGeometry, WidthsInWholeDigitsPlusPadding) {
    auto book = Workbook::create();  // Normal font 宋体 11
    const CellGeometry g(*book, estimatedFonts());
    ASSERT_EQ(g.maxDigitPixels(), 8);
    // 12 × 8 + 5 = 101, and 8.43 × 8 = 67.44, taken as 67, plus 5 gives 72. At 0.5 the padding
    // shrinks too: 0.5 × (8 + 5) = 6.5, rounded to 7.
    EXPECT_EQ(g.columnPixels(12), 101);
    EXPECT_EQ(g.columnPixels(8.43), 72);  // Excel's default width on a 宋体 desktop
    EXPECT_EQ(g.columnPixels(0), 0);
    EXPECT_EQ(g.columnPixels(0.5), 7);
}

// Optimal heights LibreOffice Calc 7.4 gave on this machine for wrapped "货号" in 宋体,
// one line and two ("货号\n货号"), with 宋体 resolved to the face we draw it with;
// converted from 1/100 mm. Ours measured with the same face.
TEST(FittedRowHeight, WithinAPointOfLibreOffice) {
    struct Case {
        double size;
        int lines;
        double libreOffice;
    } cases[] = {
        {9, 1, 14.14},  {10, 1, 15.00}, {11, 1, 17.15}, {12, 1, 18.65}, {14, 1, 21.60},
        {16, 1, 23.84}, {18, 1, 27.61}, {20, 1, 30.56}, {10, 2, 29.85}, {12, 2, 35.80},
    };
    for (const auto& c : cases) {
        Font f;
        f.size = c.size;
        // fittedHeight takes the line count and the height of one measured line.
        const double h = CellGeometry::fittedHeight(c.lines, systemFonts().lineHeight(f, "货号"));
        EXPECT_NEAR(h, c.libreOffice, 1.0) << c.size << " pt, " << c.lines << " lines";
    }
}

TEST(FittedRowHeight, BarcodesFitTheShelfTableCodeColumnOnOneLine) {
    auto book = Workbook::create();
    Worksheet& ws = book->sheet(0);
    Style data;
    data.font.size = 10;
    data.wrap = true;
    ws.setColumnWidth(1, 12);
    const char* texts[] = {"6901234567890", "690123456789012345678901", "康师傅红烧牛肉面五连包"};
    for (int r = 1; r <= 3; ++r) {
        ws.setText(r, 1, texts[r - 1]);
        ws.setStyle(r, 1, data);
    }
    // The 13-digit code fits 12 characters at 10 pt and keeps the one-line height. The longer code
    // and the name wrap onto more lines.
    autoFitRows(ws, 1, 3);
    const double oneLine = CellGeometry::fittedHeight(1, desktopFonts().lineHeight(data.font, "6"));
    EXPECT_DOUBLE_EQ(*ws.rowInfo(1).height, oneLine);
    EXPECT_GT(*ws.rowInfo(2).height, oneLine + 10);
    EXPECT_GT(*ws.rowInfo(3).height, oneLine + 10);
}

TEST(WrapText, BreaksAtBlanksAndAroundChineseCharacters) {
    Font f;
    f.size = 10;
    const TextMeasurer& m = estimatedFonts();  // 10 pt per Chinese character, 5.5 otherwise
    struct Case {
        const char* text;
        double room;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"一二三四五六", 30, {"一二三", "四五六"}},
        {"一二三", 30, {"一二三"}},  // exactly as wide as the cell
        {"ab cd ef", 30, {"ab cd", "ef"}},
        {"abcdefgh", 25, {"abcd", "efgh"}},
        {"ab一二", 25, {"ab一", "二"}},
        {"a\n\nb", 100, {"a", "", "b"}},
        {"trailing blanks   ", 100, {"trailing blanks"}},
        {"", 10, {""}},
        {"一", 1, {"一"}},
    };
    // A Latin character is 5.5 pt. "ab cd" takes 27.5 of 30 and breaks at the blank. "abcdefgh"
    // has no blank and breaks after four characters (22 pt). "ab一" takes 21 of 25. A character
    // wider than the room still gets a line of its own.
    for (const Case& c : cases) {
        EXPECT_EQ(wrapText(m, f, c.text, c.room), c.lines) << c.text;
        EXPECT_EQ(wrappedLineCount(m, f, c.text, c.room), c.lines.size()) << c.text;
    }
}

}  // namespace
}  // namespace tandorel::sheet
