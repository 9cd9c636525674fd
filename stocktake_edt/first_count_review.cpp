#include "stocktake_edt/first_count_review.h"

#include <algorithm>

#include "sheet/ops.h"
#include "sheet/order.h"
#include "sheet/values.h"
#include "stocktake_edt/cell_text.h"

namespace tandorel::edt {

using sheet::Range;

namespace {

constexpr int kShelfColumn = 2;  // B 货架号
constexpr int kCodeColumn = 4;   // D 货号, once the report's D is gone
constexpr int kTitleRow = 1;
constexpr int kHeaderRow = 2;
constexpr int kFirstDataRow = 3;
// The quantity columns from H on decide where the data ends: the totals rows under the
// data carry sums there, while a row's text columns may be empty.
constexpr int kFirstQuantityColumn = 8;  // H
constexpr int kLastQuantityColumn = 17;  // Q
constexpr int kFirstGeneralColumn = 7;   // G
constexpr int kLastGeneralColumn = 10;   // J 预盘仓库

}  // namespace

std::string firstCountTitle(const std::string& storeName, const std::string& minuteStamp) {
    return storeName + " " + minuteStamp + " 生成盘点表（初盘）复查表";
}

int FirstCountReview::lastDataRow() const {
    return lastRowOfColumns(m_ws, kFirstQuantityColumn, kLastQuantityColumn);
}

int FirstCountReview::clearShelfColumn() {
    m_ws.setText(1, kShelfColumn, "货架号");
    const int m = m_ws.lastRowInColumn(1);
    if (m > 1) sheet::clearContents(m_ws, {2, kShelfColumn, m, kShelfColumn});
    return m;
}

void FirstCountReview::dropUnusedColumns() {
    sheet::deleteColumns(m_ws, 4);   // D
    sheet::deleteColumns(m_ws, 10);  // K, now in J
    sheet::deleteColumns(m_ws, 10);  // L, now in J
}

int FirstCountReview::fillShelves(const ShelfLookup& shelves) {
    const int m = m_ws.lastRowInColumn(1);
    fillShelfColumn(m_ws, 2, m, kCodeColumn, kShelfColumn, shelves);
    return m;
}

int FirstCountReview::appendReviewColumns() {
    const int c = m_ws.lastColInRow(1);
    m_ws.setText(1, c + 1, "预盘仓库");
    m_ws.setText(1, c + 2, "复盘卖场数量");
    m_ws.setText(1, c + 3, "备注");
    const int m = m_ws.lastRowInColumn(1);
    if (m > 1) sheet::clearContents(m_ws, {2, c + 1, m, c + 3});
    m_ws.setColumnWidth(c + 1, 12);
    m_ws.setColumnWidth(c + 2, 15);
    m_ws.setColumnWidth(c + 3, 10);
    m_quantityColumn = c + 1;
    return c + 3;
}

void FirstCountReview::fillWarehouse(const WarehouseLookup& warehouse) {
    fillQuantityColumn(m_ws, 2, m_ws.lastRowInColumn(1), kCodeColumn, m_quantityColumn, warehouse);
}

std::pair<int, int> FirstCountReview::extent() const {
    return {lastDataRow(), m_ws.lastColInRow(1)};
}

void FirstCountReview::frameTable() {
    const auto [m, c] = extent();
    if (m > 0 && c > 0)
        sheet::setBorders(m_ws, {1, 1, m, c}, {sheet::BorderStyle::Thin, sheet::kAutoColor},
                          sheet::kAllBorders);
    if (m > 1)
        sheet::setNumberFormat(m_ws, {2, kFirstGeneralColumn, m, kLastGeneralColumn}, "General");
}

int FirstCountReview::removeTotalsRows() {
    int m = lastDataRow();
    if (m > 2) {
        sheet::deleteRows(m_ws, m);
        m = lastDataRow();
        if (m > 1) sheet::deleteRows(m_ws, m);
    }
    return lastDataRow();
}

void FirstCountReview::sortByShelf() {
    const auto [m, c] = extent();
    if (m > 2)
        sheet::sortRange(m_ws, {2, 1, m, std::max(c, kShelfColumn)}, {{kShelfColumn, true}}, false);
}

void FirstCountReview::insertTitle(const std::string& title) {
    sheet::insertRows(m_ws, kTitleRow);
    m_ws.setText(kTitleRow, 1, title);
}

int FirstCountReview::renumber() {
    const int m = lastDataRow();
    for (int r = kFirstDataRow; r <= m; ++r) m_ws.setNumber(r, 1, r - 2);
    return std::max(m - 2, 0);
}

ReviewLayout FirstCountReview::layout(int lastRow, const std::string& date) {
    ReviewLayout l;
    l.columns = 12;
    // A report wider than twelve columns keeps its extra columns unbanded.
    l.bandColumns = 12;
    l.lastRow = lastRow;
    l.widths = {5, 10, 12.3, 15, 22, 5, 8, 8, 8, 8, 12, 22};
    l.negativeColumn = 9;  // I, the report's difference
    l.nonNegatives = NonNegatives::Cleared;
    l.evenRows = EvenRows::Cleared;
    l.fontFromRow = kHeaderRow;
    // Drawn by frameTable before the title row came in; the title row took them over.
    l.bordersFromRow = 0;
    l.footerDate = date;
    return l;
}

void FirstCountReview::format(const std::string& date) {
    ReviewLayout l = layout(std::max(lastDataRow(), kHeaderRow), date);
    l.columns = std::max(m_ws.lastColInRow(kHeaderRow), 1);
    formatReviewSheet(m_ws, l);
}

std::vector<std::string> FirstCountReview::itemCodes() const {
    std::vector<std::string> codes;
    const int m = lastDataRow();
    for (int r = kFirstDataRow; r <= m; ++r) {
        std::string code = valueText(m_ws.value(r, kCodeColumn));
        if (!trimBlanks(code).empty()) codes.push_back(std::move(code));
    }
    return codes;
}

}  // namespace tandorel::edt
