// Auto-fit of column widths (estimated from the displayed text) and row heights (measured
// in the cells' fonts).

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>

#include "sheet/display.h"
#include "sheet/font_metrics.h"
#include "sheet/ops.h"
#include "sheet/page_layout.h"

namespace tandorel::sheet {

namespace {

// Maximum digit width of the Normal font in pixels (Calibri 11 and Arial 10 both give
// 7 at 96 dpi); widths are counted in these.
constexpr double kDigitPixels = 7;
// Excel's own cell padding is outside ColumnWidth; auto-fit leaves a little room on
// top so an estimate slightly short of the real glyphs still shows the text whole.
constexpr double kFitMarginPixels = 3;
constexpr double kMaxWidth = 255;
// Bold glyphs run a little wider than regular ones.
constexpr double kBoldFactor = 1.08;

double charUnits(UChar32 c) {
    if (c < 0x20) return 0;
    int8_t cat = u_charType(c);
    if (cat == U_NON_SPACING_MARK || cat == U_ENCLOSING_MARK || cat == U_FORMAT_CHAR) return 0;
    int width = u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH);
    if (width == U_EA_WIDE || width == U_EA_FULLWIDTH) return 2;
    // Chinese fonts draw the ambiguous punctuation and symbols (“ ” … ① ※) full width.
    if (width == U_EA_AMBIGUOUS && c >= 0x2000) return 2;
    return 1;
}

// Width of each line of the text, in narrow-character units of an 11 pt font.
std::vector<double> lineUnits(std::string_view text) {
    std::vector<double> lines(1, 0.0);
    int32_t i = 0, len = static_cast<int32_t>(text.size());
    while (i < len) {
        UChar32 c;
        U8_NEXT(text.data(), i, len, c);
        if (c == '\n') {
            lines.push_back(0);
            continue;
        }
        lines.back() += c < 0 ? 1 : charUnits(c);
    }
    return lines;
}

double fontScale(const Style& style, double normalSize) {
    double scale = style.font.size / (normalSize > 0 ? normalSize : 11);
    return style.font.bold ? scale * kBoldFactor : scale;
}

double widthFor(std::string_view text, const Style& style, double normalSize) {
    auto lines = lineUnits(text);
    double units = *std::max_element(lines.begin(), lines.end()) * fontScale(style, normalSize);
    if (units <= 0) return 0;
    double pixels = std::ceil(units * kDigitPixels) + kFitMarginPixels;
    return std::min(kMaxWidth, std::round(pixels / kDigitPixels * 100) / 100);
}

// The text as a column wide enough for it would show it: what fitting aims at.
std::string fullText(const Worksheet& ws, int row, int col) {
    return displayText(ws.value(row, col), ws.style(row, col).numFmt, kMaxWidth,
                       ws.workbook().date1904);
}

// A merged range that holds the cell, if any.
const Range* mergeAt(const std::vector<const Range*>& merges, int row, int col) {
    for (const Range* m : merges)
        if (m->contains(row, col)) return m;
    return nullptr;
}

}  // namespace

double estimateColumnWidth(std::string_view text, const Style& style) {
    return widthFor(text, style, 11);
}

void autoFitColumns(Worksheet& ws, int firstCol, int lastCol, int firstRow, int lastRow) {
    const double normalSize = ws.workbook().styles().get(0).font.size;
    lastRow = std::min(lastRow, ws.lastRow());
    for (int col = firstCol; col <= lastCol; ++col) {
        std::vector<const Range*> merges;
        for (const Range& m : ws.merges())
            if (m.firstCol <= col && col <= m.lastCol) merges.push_back(&m);
        double width = 0;
        for (int row = firstRow; row <= lastRow; ++row) {
            const Cell* c = ws.find(row, col);
            if (!c || c->type == CellType::Empty || mergeAt(merges, row, col)) continue;
            width =
                std::max(width, widthFor(fullText(ws, row, col), ws.style(row, col), normalSize));
        }
        if (width > 0) {
            ws.setColumnWidth(col, width);
        } else if (ws.column(col).width) {
            ws.mutableColumn(col).width.reset();
        }
    }
}

double lineHeight(const Style& style) {
    return CellGeometry::fittedHeight(1, desktopFonts().lineHeight(style.font, {}));
}

void autoFitRows(Worksheet& ws, int firstRow, int lastRow) {
    autoFitRows(ws, firstRow, lastRow, desktopFonts());
}

void autoFitRows(Worksheet& ws, int firstRow, int lastRow, const TextMeasurer& fonts) {
    const CellGeometry geometry(ws.workbook(), fonts);
    const double standardWidth = ws.defaultColumnWidth.value_or(kStandardColumnWidth);
    // Beyond the last row with cells only stored heights can change.
    int lastWithCells = std::min(lastRow, ws.lastRow());
    std::vector<const Range*> rowMerges;
    for (const Range& m : ws.merges()) rowMerges.push_back(&m);
    for (int row = firstRow; row <= lastWithCells; ++row) {
        std::vector<const Range*> merges;
        for (const Range* m : rowMerges)
            if (m->firstRow <= row && row <= m->lastRow) merges.push_back(m);
        double height = 0;
        for (const Cell& c : ws.rowCells(row)) {
            if (c.type == CellType::Empty) continue;
            std::string shown = fullText(ws, row, c.col);
            if (shown.empty()) continue;
            const Style& style = ws.style(row, c.col);
            const Range* merged = mergeAt(merges, row, c.col);
            // Excel leaves rows of merged ranges as they are; a merge within one row
            // still counts its font.
            if (merged && merged->rows() > 1) continue;
            int lines = 0;
            if (style.wrap && !merged) {
                const double room =
                    geometry.textRoom(ws.columnWidth(c.col).value_or(standardWidth));
                lines = static_cast<int>(wrappedLineCount(fonts, style.font, shown, room));
            } else {
                lines = static_cast<int>(std::count(shown.begin(), shown.end(), '\n')) + 1;
            }
            height = std::max(
                height, CellGeometry::fittedHeight(lines, fonts.lineHeight(style.font, shown)));
        }
        if (height > 0) {
            ws.setRowHeight(row, height, false);
        } else if (ws.rowInfos().count(row)) {
            RowInfo& info = ws.mutableRowInfo(row);
            info.height.reset();
            info.customHeight = false;
        }
    }
    for (auto& [row, info] : ws.mutableRowInfos())
        if (row > lastWithCells && row >= firstRow && row <= lastRow) {
            info.height.reset();
            info.customHeight = false;
        }
}

}  // namespace tandorel::sheet
