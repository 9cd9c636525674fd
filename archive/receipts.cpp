/*
 * Provides the receipt-list helpers in the order the step applies them: filter the source sheet,
 * count the matches, copy the header and visible rows to a new sheet, trim it to two columns, and
 * format it. ReceiptFilter carries the used range and the visible rows from the filter to the
 * count and the copy.
 */
#include "archive/receipts.h"

#include <algorithm>

#include "sheet/ops.h"
#include "sheet/order.h"

namespace tandorel::archive {

ReceiptFilter filterReceipts(const sheet::Worksheet& ws) {
    ReceiptFilter f;
    const std::optional<sheet::Range> used = ws.usedRange();
    if (!used) return f;
    f.used = *used;
    // The criterion goes on the sixth column of the filtered range, wherever it starts.
    const int column = used->firstCol + 5;
    sheet::Range range = *used;
    // A used range narrower than six columns is widened so that the criterion column lies inside
    // it.
    range.lastCol = std::max(range.lastCol, column);
    f.visible = sheet::visibleRows(ws, range, column, kReceiptCriterion);
    return f;
}

int countReceipts(const ReceiptFilter& filter, int lastRow) {
    return static_cast<int>(std::count_if(filter.visible.begin(), filter.visible.end(),
                                          [&](int r) { return r >= 2 && r <= lastRow; }));
}

void copyVisibleRows(const sheet::Worksheet& src, const ReceiptFilter& filter,
                     sheet::Worksheet& dst) {
    const sheet::Range& used = filter.used;
    auto copyRow = [&](int from, int to) {
        sheet::copyRange(src, {from, used.firstCol, from, used.lastCol}, dst, to, 1,
                         sheet::Paste::Values);
    };
    // The used range's first row always goes to row 1, and the visible rows follow from row 2 with
    // no gaps where hidden rows were.
    copyRow(used.firstRow, 1);
    int to = 2;
    for (int r : filter.visible) copyRow(r, to++);
}

bool keepFirstTwoColumns(sheet::Worksheet& ws) {
    const std::optional<sheet::Range> used = ws.usedRange();
    if (!used || used->lastCol < 3) return false;
    // The count removes every used column after B. For example, a last used column of 6 removes C
    // to F.
    sheet::deleteColumns(ws, 3, used->lastCol - 2);
    return true;
}

void formatReceiptList(sheet::Worksheet& ws, int lastRow) {
    ws.setColumnWidth(1, 15);
    ws.setColumnWidth(2, 20);
    const sheet::Range header{1, 1, 1, 2};
    sheet::setFill(ws, header, sheet::Fill::solidColor(0xFFC000));
    sheet::setFont(ws, header, {.bold = true});
    sheet::setAlignment(ws, header, sheet::HAlign::Center);
    // Borders are applied only when there is at least one data row below the header.
    if (lastRow > 1)
        sheet::setBorders(ws, {1, 1, lastRow, 2}, {sheet::BorderStyle::Thin, 0x000000},
                          sheet::kAllBorders);
}

}  // namespace tandorel::archive
