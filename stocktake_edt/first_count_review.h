#pragma once
// The first-count review sheet: E店通's difference report edited into the sheet the store
// rechecks its shelves with. Each stage is one edit of the report's first sheet, in the
// order the step runs them, and returns what the step's log reports.
//
// Report columns A..L: A 序号, B (replaced by the shelf), C, D (dropped), E 货号, F, G,
// H I J quantities (J the difference), K L dropped; its last two rows are totals.

#include <string>
#include <vector>

#include "sheet/model.h"
#include "stocktake_edt/review_lookups.h"
#include "stocktake_edt/review_sheet.h"

namespace tandorel::edt {

class FirstCountReview {
public:
    explicit FirstCountReview(sheet::Worksheet& report) : m_ws(report) {}

    // Titles column B "货架号" and empties it below; returns the last row of column A.
    int clearShelfColumn();
    // Drops the report's columns D, K and L.
    void dropUnusedColumns();
    // Writes each row's shelf into B by its item code (now in D); returns the last row.
    int fillShelves(const ShelfLookup& shelves);
    // Appends 预盘仓库, 复盘卖场数量 and 备注 after the last header; returns the column
    // count that makes.
    int appendReviewColumns();
    // Writes each row's pre-count quantity into 预盘仓库.
    void fillWarehouse(const WarehouseLookup& warehouse);
    // The last row and column of the table as it stands: (rows, columns).
    std::pair<int, int> extent() const;
    // Thin borders round every cell of the table; quantities in the General format.
    void frameTable();
    // Removes the report's two totals rows; returns the last row left.
    int removeTotalsRows();
    // Sorts the data rows by 货架号; equal shelves keep the report's order.
    void sortByShelf();
    // Puts the title row above the header.
    void insertTitle(const std::string& title);
    // Serial numbers 1..n in column A; returns n.
    int renumber();
    // Colours, fonts, widths, row heights and page setup; `date` is yyyy-mm-dd.
    void format(const std::string& date);
    // The item codes of the data rows, top to bottom, leaving out empty ones.
    std::vector<std::string> itemCodes() const;

    // The layout the sheet is printed with, for a table of `lastRow` rows.
    static ReviewLayout layout(int lastRow, const std::string& date);

private:
    int lastDataRow() const;  // by the quantity columns H..Q
    sheet::Worksheet& m_ws;
    int m_quantityColumn = 10;  // J once the report's columns are dropped
};

// The title row text: store name, the run's date and time (yyyy-mm-dd hh:mm) and what
// the sheet is.
std::string firstCountTitle(const std::string& storeName, const std::string& minuteStamp);

}  // namespace tandorel::edt
