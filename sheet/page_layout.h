#pragma once
// The printed pages of a worksheet, as Excel lays them out from the sheet's page setup:
// which rows and columns go on which page, where on the paper, at what zoom, and the
// header and footer texts of each page with their &-codes resolved.
//
//   auto layout = layoutPages(ws, systemFonts(), {.fileName = "电子货架表.xlsx"});
//   for (const Page& p : layout.pages) ... draw p.rows x p.columns ...
//
// Lengths are in points (1/72 inch) on the paper, zoom applied, from its top-left corner.
// Columns and rows keep Excel's screen geometry at 96 dpi: widths in whole pixels of the
// Normal font's maximum digit width plus padding, heights in points as stored.

#include <string>
#include <string_view>
#include <vector>

#include "sheet/font_metrics.h"
#include "sheet/model.h"

namespace tandorel::sheet {

// ---- screen geometry -------------------------------------------------------------

// Text keeps a pixel from each side of its cell and from the gridline.
constexpr int kTextInsetPixels = 3;

class CellGeometry {
public:
    CellGeometry(const Workbook& book, const TextMeasurer& fonts);
    int maxDigitPixels() const { return m_digitPx; }
    // Width of a column `width` characters wide (ColumnWidth), in pixels at 96 dpi.
    int columnPixels(double width) const;
    // Room for text inside such a column, in points.
    double textRoom(double width) const;
    // Printed width and height, 0 when hidden.
    double columnPoints(const Worksheet& ws, int col) const;
    double rowPoints(const Worksheet& ws, int row) const;
    // Height of a row holding `lines` lines of `lineHeight` points, snapped up to whole
    // pixels as Excel fits rows, plus the cell's padding.
    static double fittedHeight(int lines, double lineHeight);
    // Height of a row without a height of its own: one line of the Normal font.
    double defaultRowPoints() const { return m_defaultRow; }

private:
    int m_digitPx = 7;
    double m_defaultRow = 15;
};

// ---- header and footer -----------------------------------------------------------

struct TextRun {
    std::string text;
    Font font;
};
using TextLine = std::vector<TextRun>;
enum class SectionAlign { Left, Center, Right };

struct HeaderFooterSection {
    SectionAlign align = SectionAlign::Left;
    std::vector<TextLine> lines;  // empty when the section is empty
};

// What the codes of a header or footer stand for on one page.
struct PageFields {
    int page = 1;
    int pages = 1;
    std::string date;  // as &D prints it
    std::string time;  // as &T prints it
    std::string fileName;
    std::string filePath;  // folder, for &Z
    std::string sheetName;
};

// One section's text (between &L/&C/&R codes) in runs: &P, &N, &D, &T, &F, &Z, &A
// replaced; &"face,style" and &nn change the font of the text after them; &B &I &U &E &S
// toggle; && is an ampersand; pictures (&G) and colours (&K) are left out. A line break
// starts a new line.
std::vector<TextLine> headerFooterRuns(std::string_view section, const PageFields& fields,
                                       const Font& base);

// ---- pages -----------------------------------------------------------------------

struct PageColumn {
    int col = 0;
    double x = 0, width = 0;  // on paper
};
struct PageRow {
    int row = 0;
    double y = 0, height = 0;  // on paper
};

struct Page {
    int number = 1;  // 1-based
    // Title columns/rows first where they repeat, then the body's, left to right and top
    // to bottom; hidden ones are left out.
    std::vector<PageColumn> columns;
    std::vector<PageRow> rows;
    HeaderFooterSection header[3];  // left, centre, right
    HeaderFooterSection footer[3];
};

struct PageLayout {
    double paperWidth = 595.28, paperHeight = 841.89;  // as printed (orientation applied)
    double scale = 1;                                  // zoom, 0.1 to 4
    double marginLeft = 0, marginRight = 0, marginTop = 0, marginBottom = 0;
    double headerTop = 0;     // where the header's first line starts
    double footerBottom = 0;  // where the footer's last line ends
    std::vector<Page> pages;  // none when the sheet has nothing to print
};

struct LayoutContext {
    std::string fileName;  // of the workbook, for &F
    std::string filePath;  // its folder, for &Z
    std::string date;      // "yyyy/m/d" style text for &D
    std::string time;      // "h:mm" style text for &T
};

// Paper size in points, portrait, for a BIFF/OOXML paper code; A4 for codes we do not
// know.
std::pair<double, double> paperSize(int code);

PageLayout layoutPages(const Worksheet& ws, const TextMeasurer& fonts, const LayoutContext& ctx);

}  // namespace tandorel::sheet
