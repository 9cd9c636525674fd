/*
 * Reshapes a difference sheet into the self-check print sheet. Columns are inserted and headed,
 * and the data rows are read as a Block. They are sorted by difference, rid of rows with no
 * difference now or before, and given previous differences and shelves from CodeMaps before being
 * written back. The zero-based Block indices fit the layout with review columns inserted at J and
 * then a shelf column at B. replaceStockByAmount cuts that to the final eleven columns, and
 * insertTitle must come before format, which takes row 2 as the header.
 */
#include "stocktake_edt/self_check_sheet.h"

#include <algorithm>
#include <array>
#include <utility>

#include "sheet/ops.h"
#include "sheet/values.h"
#include "stocktake_edt/cell_text.h"
#include "stocktake_edt/review_sheet.h"
#include "stocktake_edt/shelf_table.h"

namespace tandorel::edt {

using sheet::Value;

namespace {

constexpr int kShelf = 1;       // B 货架号
constexpr int kCode = 3;        // D 货号
constexpr int kDifference = 7;  // H 盈亏数量
constexpr int kPrevious = 10;   // K 上次盈亏数量

constexpr std::array<const char*, 10> kWorkingHeader = {
    "行号",     "货架号",   "类别名称", "货号",           "品名",
    "系统库存", "盘点数量", "盈亏数量", "盈亏金额(进价)", "差异原因"};
constexpr std::array<const char*, kBlockColumns> kFinalHeader = {
    "行号",     "货架号",   "类别名称",     "货号",     "品名",        "盈亏金额(进价)",
    "盘点数量", "盈亏数量", "上次盈亏数量", "复查数量", "店铺提供原因"};

// 1 shortage, 2 surplus, 3 anything else.
int differenceClass(const Value& v, double& number) {
    // `number` is written only for classes 1 and 2: -3 gives 1 and 5 gives 2. Zero, empty cells
    // and cells without a number give 3 and leave it untouched.
    const std::optional<double> n = sheet::numericValue(v);
    if (!n || *n == 0) return 3;
    number = *n;
    return *n < 0 ? 1 : 2;
}

bool zeroValued(const Value& v) {
    // An empty cell counts as zero; any other cell counts only when it reads as the number 0.
    if (v.empty()) return true;
    const std::optional<double> n = sheet::numericValue(v);
    return n && *n == 0;
}

}  // namespace

std::string selfCheckTitle(const std::string& storeName, const std::string& minuteStamp) {
    return storeName + " " + minuteStamp + " 盘点结束店铺自查提供打印表";
}

CodeMap readCodeMap(const sheet::Worksheet& ws, int firstRow, int lastRow, int keyColumn,
                    int valueColumn) {
    CodeMap map;
    for (int r = firstRow; r <= lastRow; ++r) {
        std::string key = trimmedText(ws.value(r, keyColumn));
        if (!key.empty()) map.assign(key, ws.value(r, valueColumn));
    }
    return map;
}

int compareDifferences(const Value& a, const Value& b) {
    double x = 0, y = 0;
    const int ca = differenceClass(a, x);
    const int cb = differenceClass(b, y);
    // Shortages come first, most negative first, then surpluses in ascending order, then
    // everything else as equals: -5, -2, 3, 8, then zeros and text in any order.
    if (ca != cb) return ca - cb;
    if (ca == 3) return 0;
    return x < y ? -1 : (x > y ? 1 : 0);
}

void sortByDifference(Block& rows) {
    // Indices 1..m as the sheet's rows count them, so that the middle row is the one
    // the stores' sheets have always been split at.
    auto at = [&](int i) -> std::vector<Value>& { return rows[static_cast<size_t>(i - 1)]; };
    std::vector<std::pair<int, int>> pending;
    // Fewer than two rows leave nothing to sort.
    if (rows.size() > 1) pending.emplace_back(1, static_cast<int>(rows.size()));
    // Ranges wait on a list instead of the call stack: 60,000 equal values must not
    // overflow it. The ranges are disjoint, so the order they are done in changes nothing.
    while (!pending.empty()) {
        const auto [low, high] = pending.back();
        pending.pop_back();
        int i = low, j = high;
        // The pivot is copied, since the swaps below move the row it came from.
        const Value pivot = at((low + high) / 2)[kDifference];
        // Hoare-style partition: i and j stop at rows on the wrong side of the pivot and swap
        // them, and the bounds checks keep both inside low..high. Equal values are swapped too, so
        // rows with equal differences do not keep their order.
        while (i <= j) {
            while (i < high && compareDifferences(at(i)[kDifference], pivot) < 0) ++i;
            while (j > low && compareDifferences(at(j)[kDifference], pivot) > 0) --j;
            if (i <= j) {
                std::swap(at(i), at(j));
                ++i;
                --j;
            }
        }
        // After the loop j < i, so the ranges low..j and i..high never overlap.
        if (low < j) pending.emplace_back(low, j);
        if (i < high) pending.emplace_back(i, high);
    }
}

size_t dropZeroRows(Block& rows) {
    const size_t before = rows.size();
    std::erase_if(rows, [](const std::vector<Value>& row) {
        // A row is dropped only when both its current and its previous difference are empty or
        // zero.
        return zeroValued(row[kDifference]) && zeroValued(row[kPrevious]);
    });
    return before - rows.size();
}

std::vector<Value> previousDifferences(const std::vector<Value>& codes, const CodeMap& previous,
                                       size_t& matched) {
    std::vector<Value> out;
    out.reserve(codes.size());
    matched = 0;
    for (const Value& cell : codes) {
        const std::string code = trimmedText(cell);
        // Empty codes and codes missing from the map get a previous difference of 0 and are not
        // counted in `matched`.
        const Value* v = code.empty() ? nullptr : previous.find(code);
        matched += v != nullptr;
        out.push_back(v ? *v : Value::num(0));
    }
    return out;
}

std::vector<Value> shelvesFor(const std::vector<Value>& codes, const CodeMap& shelves) {
    std::vector<Value> out;
    out.reserve(codes.size());
    for (const Value& cell : codes) {
        const std::string code = trimmedText(cell);
        const Value* shelf = code.empty() ? nullptr : shelves.find(code);
        // The shelf table keys a numeric code by its number: 0049000000443 as 49000000443.
        if (!code.empty() && !shelf) shelf = shelves.find(shelfItemKey(Value::str(code)));
        if (code.empty())
            out.push_back(Value::str("货号为空"));
        else
            out.push_back(shelf ? *shelf : Value::str("未找到"));
    }
    return out;
}

void SelfCheckSheet::clearFormats() {
    sheet::clearDecorations(m_ws);
}

void SelfCheckSheet::insertReviewColumns() {
    sheet::insertColumns(m_ws, 10, 3);
    m_ws.setText(1, 10, "上次盈亏数量");
    m_ws.setText(1, 11, "复查数量");
    m_ws.setText(1, 12, "店铺提供原因");
}

void SelfCheckSheet::insertShelfColumn() {
    sheet::insertColumns(m_ws, 2);
    for (size_t c = 0; c < kWorkingHeader.size(); ++c)
        m_ws.setText(1, static_cast<int>(c) + 1, kWorkingHeader[c]);
}

Block SelfCheckSheet::readBlock() const {
    const int last = lastDataRow();
    if (last < 2) return {};
    return m_ws.read({2, 1, last, kBlockColumns});
}

std::vector<Value> SelfCheckSheet::readColumn(int column) const {
    std::vector<Value> out;
    const int last = lastDataRow();
    for (int r = 2; r <= last; ++r) out.push_back(m_ws.value(r, column));
    return out;
}

void SelfCheckSheet::writeColumn(int column, const std::vector<Value>& values) {
    for (size_t i = 0; i < values.size(); ++i)
        m_ws.setValue(static_cast<int>(i) + 2, column, values[i]);
}

void SelfCheckSheet::writeBlock(const Block& rows, int oldLastRow, bool clearFirst) {
    // Clearing the old rows first removes what would otherwise stay below a shorter block, such as
    // one left by dropZeroRows.
    if (clearFirst && oldLastRow >= 2)
        sheet::clearContents(m_ws, {2, 1, oldLastRow, kBlockColumns});
    m_ws.write(2, 1, rows);
}

void SelfCheckSheet::replaceStockByAmount() {
    const int last = lastDataRow();
    for (int r = 1; r <= last; ++r) m_ws.setValue(r, 6, m_ws.value(r, 9));
    sheet::deleteColumns(m_ws, 9, 2);
    for (size_t c = 0; c < kFinalHeader.size(); ++c)
        m_ws.setText(1, static_cast<int>(c) + 1, kFinalHeader[c]);
}

bool SelfCheckSheet::renumber() {
    const int last = lastDataRow();
    for (int r = 2; r <= last; ++r) m_ws.setNumber(r, 1, r - 1);
    // False when only the header is left.
    return last >= 2;
}

void SelfCheckSheet::insertTitle(const std::string& title) {
    sheet::insertRows(m_ws, 1);
    m_ws.setText(1, 1, title);
}

void SelfCheckSheet::format(const std::string& date) {
    // Read after insertTitle, so n includes the title row. The floor of 2 still formats the title
    // and header of an empty table.
    const int n = std::max(lastDataRow(), 2);
    ReviewLayout l;
    l.columns = kBlockColumns;
    l.lastRow = n;
    l.titleFontSize = 18;
    l.titleFill = std::nullopt;
    l.titleHeight = std::nullopt;
    l.headerFill = 0xFF9900;
    l.fontFromRow = 2;
    l.bordersFromRow = 2;
    l.evenRows = EvenRows::Kept;
    l.negativeColumn = 8;  // H 盈亏数量
    l.nonNegatives = NonNegatives::Kept;
    l.widths = {5, 10, 12.3, 14.5, 20, 11, 7, 7, 7, 10, 20};
    l.footerDate = date;
    l.printArea = true;
    // Applied only when there are data rows (3..n): F gets two decimals for the amount, and G..J
    // the General format.
    if (n > 2) {
        sheet::setNumberFormat(m_ws, {3, 6, n, 6}, "0.00");
        sheet::setNumberFormat(m_ws, {3, 7, n, 10}, "General");
    }
    formatReviewSheet(m_ws, l);
}

}  // namespace tandorel::edt
