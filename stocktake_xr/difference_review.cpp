/*
 * Builds the code dictionaries that fill the review and carries out each edit of DifferenceReview
 * on the report sheet. Both dictionaries come from one scan that keys rows by edt::shelfItemKey,
 * so codes from the shelf table, the warehouse summary and the report match after trimming and
 * numeric rewriting. The row and column constants hold only once dropTitleRow and
 * insertShelfColumn have run. format then puts a title row back, which moves the data to row 3,
 * and itemCodes reads from there. format therefore has to come after the fill, sort and renumber
 * steps.
 */
#include "stocktake_xr/difference_review.h"

#include <algorithm>

#include "sheet/ops.h"
#include "sheet/order.h"
#include "sheet/values.h"
#include "stocktake_edt/cell_text.h"
#include "stocktake_edt/review_sheet.h"
#include "stocktake_edt/shelf_table.h"

namespace tandorel::xr {

using sheet::Value;

namespace {

// Columns are 1-based (A = 1): shelf B = 2, code D = 4, difference H = 8, warehouse I = 9. Data
// starts at row 2 because the header is row 1 once the title row is gone.
constexpr int kColumns = 11;  // A..K
constexpr int kShelfColumn = 2;
constexpr int kCodeColumn = 4;
constexpr int kDifferenceColumn = 8;
constexpr int kWarehouseColumn = 9;
constexpr int kFirstDataRow = 2;  // before the title row goes back in

constexpr const char* kHeaders[kColumns] = {"序号",     "货架位置",     "类别",     "货号",
                                            "品名",     "系统库存",     "盘点数量", "差异数量",
                                            "预盘仓库", "复盘卖场数量", "备注"};

// The key an item-code cell gives; empty for a blank cell.
std::string codeKey(const Value& cell) {
    return edt::shelfItemKey(cell);
}

// Scans from firstRow to the last filled cell of the key column. A blank key is skipped, and
// insert_or_assign lets a later row replace an earlier one with the same code. With trimValue set,
// the value is stored as trimmed text whatever its cell type.
CodeDictionary dictionary(const sheet::Worksheet& ws, int firstRow, int keyColumn, int valueColumn,
                          bool trimValue) {
    CodeDictionary out;
    const int last = ws.lastRowInColumn(keyColumn);
    // A key column that is empty or ends above firstRow gives an empty dictionary instead of a
    // negative reserve.
    if (last < firstRow) return out;
    out.reserve(static_cast<size_t>(last - firstRow + 1));
    for (int r = firstRow; r <= last; ++r) {
        std::string key = codeKey(ws.value(r, keyColumn));
        if (key.empty()) continue;
        Value v = ws.value(r, valueColumn);
        if (trimValue) v = Value::str(edt::trimmedText(v));
        out.insert_or_assign(std::move(key), std::move(v));
    }
    return out;
}

}  // namespace

CodeDictionary shelfDictionary(const sheet::Worksheet& shelfTable) {
    // Shelf table: row 1 is its title and row 2 its header, so data starts at row 3. The key is
    // column C and the trimmed shelf text comes from column B.
    return dictionary(shelfTable, 3, 3, 2, true);
}

CodeDictionary warehouseDictionary(const sheet::Worksheet& summary) {
    // Warehouse summary: data from row 2, key in column B, quantity from column F, kept with its
    // stored type.
    return dictionary(summary, 2, 2, 6, false);
}

void DifferenceReview::dropTitleRow() {
    sheet::deleteRows(m_ws, 1);
}

void DifferenceReview::insertShelfColumn() {
    sheet::insertColumns(m_ws, kShelfColumn);
    for (int c = 1; c <= kColumns; ++c) m_ws.setText(1, c, kHeaders[c - 1]);
}

int DifferenceReview::lastRow() const {
    return m_ws.lastRowInColumn(1);
}

int DifferenceReview::removeRowsWithoutDifference() {
    const int last = lastRow();
    // The flags are indexed by row - 1 and sized to the last row. Every row is marked first and
    // all are deleted in one call, so deleting a row never shifts the rows still to be tested. The
    // header row stays unmarked.
    std::vector<bool> drop(static_cast<size_t>(std::max(last, 0)), false);
    for (int r = kFirstDataRow; r <= last; ++r) {
        const std::optional<double> v = sheet::numericValue(m_ws.value(r, kDifferenceColumn));
        // Only a cell that numericValue reads as exactly 0 is dropped; one it gives no number for
        // stays.
        drop[r - 1] = v && *v == 0;
    }
    sheet::deleteMarkedRows(m_ws, drop);
    return lastRow();
}

void DifferenceReview::fillShelves(const CodeDictionary& shelves) {
    const int last = lastRow();
    for (int r = kFirstDataRow; r <= last; ++r) {
        const std::string key = codeKey(m_ws.value(r, kCodeColumn));
        // A row without an item code keeps its shelf cell empty, not "未找到".
        if (key.empty()) continue;
        const auto found = shelves.find(key);
        // The shelf text goes in as typed: a shelf named 12 becomes the number 12.
        sheet::enter(m_ws, r, kShelfColumn,
                     found == shelves.end() ? Value::str("未找到") : found->second);
    }
}

void DifferenceReview::fillWarehouse(const CodeDictionary& warehouse) {
    const int last = lastRow();
    for (int r = kFirstDataRow; r <= last; ++r) {
        const std::string key = codeKey(m_ws.value(r, kCodeColumn));
        if (key.empty()) continue;
        const auto found = warehouse.find(key);
        if (found != warehouse.end()) m_ws.setValue(r, kWarehouseColumn, found->second);
    }
}

bool DifferenceReview::sortByShelf() {
    const int last = lastRow();
    // With last at most 2 there is at most one data row, so the sort is skipped and false is
    // returned.
    if (last <= kFirstDataRow) return false;
    sheet::sortRange(m_ws, {kFirstDataRow, 1, last, kColumns}, {{kShelfColumn, true}}, false);
    return true;
}

void DifferenceReview::renumber() {
    const int last = lastRow();
    // Runs after the sort so that serials follow shelf order: row 2 gets 1 and row 5 gets 4.
    for (int r = kFirstDataRow; r <= last; ++r) m_ws.setNumber(r, 1, r - kFirstDataRow + 1);
}

int DifferenceReview::format(const std::string& title, const std::string& date) {
    // The new title row pushes the header to row 2 and the data to row 3, so last is measured only
    // after the insert.
    sheet::insertRows(m_ws, 1);
    m_ws.setText(1, 1, title);
    const int last = lastRow();

    edt::ReviewLayout layout;
    layout.columns = kColumns;
    layout.lastRow = last;
    layout.title = title;
    layout.fontFromRow = 3;  // the header keeps the report's font
    layout.fontSize = 10;
    layout.clearDataFills = true;
    layout.evenRows = edt::EvenRows::Cleared;
    layout.negativeColumn = kDifferenceColumn;
    layout.nonNegatives = edt::NonNegatives::Kept;
    // Eleven widths, one for each of columns A to K.
    layout.widths = {6, 12, 10, 15, 25, 10, 10, 10, 12, 15, 15};
    layout.footerDate = date;
    layout.printArea = true;
    edt::formatReviewSheet(m_ws, layout);
    // Quantities show as the report's numbers, whatever format the export gave them.
    if (last > 2) sheet::setNumberFormat(m_ws, {3, 6, last, kWarehouseColumn}, "General");
    return last;
}

std::vector<std::string> DifferenceReview::itemCodes() const {
    std::vector<std::string> codes;
    const int last = lastRow();
    // Reads from row 3 because the finished sheet has a title row, and takes each code as
    // valueText shows it, without the key rewriting.
    for (int r = 3; r <= last; ++r) {
        std::string code = edt::valueText(m_ws.value(r, kCodeColumn));
        if (!code.empty()) codes.push_back(std::move(code));
    }
    return codes;
}

std::string reviewTitle(const std::string& storeName, const std::string& minuteStamp) {
    return storeName + " " + minuteStamp + " 生成盘点差异（门店复查）打印表";
}

}  // namespace tandorel::xr
