#include "stocktake_edt/recount_sheet.h"

#include <algorithm>

#include "sheet/ops.h"
#include "sheet/order.h"

namespace tandorel::edt {

namespace {

constexpr int kShelfColumn = 2;        // B 货架号
constexpr int kCodeColumn = 4;         // D 货号, the report's C
constexpr int kQuantityColumn = 11;    // K 预盘仓库
constexpr int kColumns = 13;           // A..M
constexpr int kDifferenceColumn = 10;  // J, the report's I

}  // namespace

std::string recountTitle(const std::string& storeName, const std::string& minuteStamp) {
    return storeName + " " + minuteStamp + " 复盘后与（初盘）数量有差异-打印复查表";
}

void RecountSheet::insertReviewColumns() {
    sheet::insertColumns(m_ws, 2);
    sheet::insertColumns(m_ws, 11);
    sheet::insertColumns(m_ws, 12);
    sheet::insertColumns(m_ws, 13);
    m_ws.setText(1, kShelfColumn, "货架号");
    m_ws.setText(1, 11, "预盘仓库");
    m_ws.setText(1, 12, "复盘卖场数量");
    m_ws.setText(1, 13, "备注");
    // Read after the insertions, which leave column A untouched; 1 means there are no data rows to
    // clear.
    const int m = lastRow();
    if (m > 1) {
        sheet::clearContents(m_ws, {2, kShelfColumn, m, kShelfColumn});
        sheet::clearContents(m_ws, {2, 11, m, 13});
    }
}

void RecountSheet::fillShelves(const ShelfLookup& shelves) {
    fillShelfColumn(m_ws, 2, lastRow(), kCodeColumn, kShelfColumn, shelves);
}

void RecountSheet::fillWarehouse(const WarehouseLookup& warehouse) {
    fillQuantityColumn(m_ws, 2, lastRow(), kCodeColumn, kQuantityColumn, warehouse);
}

bool RecountSheet::sortByShelf() {
    const int m = lastRow();
    if (m > 1) sheet::setNumberFormat(m_ws, {2, 7, m, 10}, "General");
    // A single data row (m = 2) needs no sort and keeps its number.
    if (m < 3) return false;
    sheet::sortRange(m_ws, {2, 1, m, kColumns}, {{kShelfColumn, true}}, false);
    // Numbers the rows again after the sort has moved them: row 2 becomes 1 and row 3 becomes 2.
    for (int r = 2; r <= m; ++r) m_ws.setNumber(r, 1, r - 1);
    return true;
}

ReviewLayout RecountSheet::layout(int lastRow, const std::string& date) {
    ReviewLayout l;
    l.columns = kColumns;
    l.lastRow = lastRow;
    l.widths = {5, 10, 12.3, 12.3, 20, 5, 8, 8, 8, 12, 8, 12, 22};
    l.negativeColumn = kDifferenceColumn;
    l.nonNegatives = NonNegatives::Kept;
    // The report's own fills show through on the rows between the bands.
    l.evenRows = EvenRows::Kept;
    l.fontFromRow = 2;
    l.bordersFromRow = 1;
    l.printArea = true;
    l.footerDate = date;
    return l;
}

void RecountSheet::insertTitleAndFormat(const std::string& title, const std::string& date) {
    sheet::insertRows(m_ws, 1);
    m_ws.setText(1, 1, title);
    // Read after the new title row has moved everything down: a report ending at row 6 formats
    // data rows 3..7. The floor of 2 still formats the title and header of an empty table.
    formatReviewSheet(m_ws, layout(std::max(lastRow(), 2), date));
}

}  // namespace tandorel::edt
