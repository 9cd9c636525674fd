#pragma once
// The recount exception sheet: E店通's recount difference report with each item's shelf
// and warehouse quantity, sorted by shelf for a last walk along the shelves. Each stage
// is one edit of the report's first sheet, in the order the step runs them.
//
// Report columns A..I: A 序号, B, C 货号, D, E, F G H quantities, I the difference.

#include <string>

#include "sheet/model.h"
#include "stocktake_edt/review_lookups.h"
#include "stocktake_edt/review_sheet.h"

namespace tandorel::edt {

class RecountSheet {
public:
    explicit RecountSheet(sheet::Worksheet& report) : m_ws(report) {}

    // The last row of column A: where the report's data end.
    int lastRow() const { return m_ws.lastRowInColumn(1); }
    // Makes room for 货架号 in B and 预盘仓库, 复盘卖场数量, 备注 in K to M.
    void insertReviewColumns();
    void fillShelves(const ShelfLookup& shelves);
    void fillWarehouse(const WarehouseLookup& warehouse);
    // Quantities in the General format; then, with two data rows or more, the rows
    // sorted by 货架号 (equal shelves keep the report's order) and numbered 1..n.
    // Returns whether they were sorted.
    bool sortByShelf();
    // Title row, colours, fonts, borders, widths, row heights and page setup; `date` is
    // yyyy-mm-dd.
    void insertTitleAndFormat(const std::string& title, const std::string& date);

    static ReviewLayout layout(int lastRow, const std::string& date);

private:
    sheet::Worksheet& m_ws;
};

std::string recountTitle(const std::string& storeName, const std::string& minuteStamp);

}  // namespace tandorel::edt
