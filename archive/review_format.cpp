/*
 * Gives a printable archive table its shared look in one call, once the cells are final: fills,
 * fonts, column widths, borders, alignment and the A4 page setup. The table's title is in row 1,
 * its header in row 2 and its data from row 3 down to the given last row.
 */
#include "archive/review_format.h"

#include "sheet/ops.h"

namespace tandorel::archive {

namespace {

constexpr sheet::Rgb kHeaderFill = 0xFFC000;
constexpr sheet::Rgb kEvenRowFill = 0xADD8E6;
constexpr double kPointsPerInch = 72;

}  // namespace

void formatReviewTable(sheet::Worksheet& ws, const ReviewLayout& layout, int lastRow,
                       const std::string& stamp) {
    // The widths vector sets the table's breadth: 13 widths make M the last formatted, bordered
    // and printed column.
    const int lastCol = static_cast<int>(layout.widths.size());
    const sheet::Range header{2, 1, 2, lastCol};
    sheet::setFill(ws, header, sheet::Fill::solidColor(kHeaderFill));
    sheet::setFont(ws, header, {.bold = true, .color = 0x000000});
    for (int c = 1; c <= lastCol; ++c) ws.setColumnWidth(c, layout.widths[c - 1]);

    // Banding goes by sheet row, so rows 4, 6 and so on are filled and the odd rows get the
    // default Fill.
    for (int r = 3; r <= lastRow; ++r)
        sheet::setFill(ws, {r, 1, r, lastCol},
                       r % 2 == 0 ? sheet::Fill::solidColor(kEvenRowFill) : sheet::Fill{});
    const sheet::Range body{2, 1, lastRow, lastCol};
    sheet::setBorders(ws, body, {sheet::BorderStyle::Thin, 0x000000}, sheet::kAllBorders);
    sheet::setAlignment(ws, body, sheet::HAlign::Center, sheet::VAlign::Center);
    sheet::setWrap(ws, body, true);

    sheet::PageSetup& ps = ws.pageSetup;
    ps.orientation = layout.orientation;
    ps.paperSize = 9;  // A4
    ps.fitToPage = true;
    ps.fitWidth = 1;
    ps.fitHeight = 0;
    ps.centerHorizontally = true;
    ps.centerVertically = false;
    ps.marginLeft = ps.marginRight = ps.marginTop = ps.marginHeader = 0;
    // Layout margins are in points and the page setup takes inches: 39.68 / 72 is about 0.55 inch.
    ps.marginBottom = layout.bottomMarginPoints / kPointsPerInch;
    ps.marginFooter = layout.footerMarginPoints / kPointsPerInch;
    ps.printTitleRows = std::make_pair(2, 2);
    ps.footer = sheet::composeHeaderFooter(
        {"复查人：" + std::string(15, ' '), "第 &P 页，共 &N 页", "日期时间：" + stamp});
    ps.printArea = sheet::Range{1, 1, lastRow, lastCol};
}

}  // namespace tandorel::archive
