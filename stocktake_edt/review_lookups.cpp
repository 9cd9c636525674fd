#include "stocktake_edt/review_lookups.h"

#include <algorithm>

#include "sheet/values.h"
#include "stocktake_edt/cell_text.h"
#include "stocktake_edt/shelf_table.h"

namespace tandorel::edt {

using sheet::Value;

namespace {

constexpr int kShelfColumn = 2;      // B 位置
constexpr int kShelfCodeColumn = 3;  // C 货号
constexpr int kShelfFirstRow = 3;
constexpr int kSummaryCodeColumn = 2;      // B 货号
constexpr int kSummaryQuantityColumn = 6;  // F 初盘数量
constexpr int kSummaryFirstRow = 2;

std::string withoutBlanks(std::string code) {
    code.erase(std::remove(code.begin(), code.end(), ' '), code.end());
    return code;
}

}  // namespace

ShelfLookup::ShelfLookup(const sheet::Worksheet& shelfSheet, int lastRow)
    : m_sheet(&shelfSheet),
      // A table without items leaves only row 3's blank key, which never matches.
      m_codes(shelfSheet, {kShelfFirstRow, kShelfCodeColumn, std::max(lastRow, kShelfFirstRow),
                           kShelfCodeColumn}) {}

Value ShelfLookup::shelfFor(const std::string& code) const {
    if (auto row = m_codes.findRow(Value::str(code))) return m_sheet->value(*row, kShelfColumn);
    const std::string squeezed = withoutBlanks(code);
    if (squeezed != code) {
        if (auto row = m_codes.findRow(Value::str(squeezed)))
            return m_sheet->value(*row, kShelfColumn);
    }
    // The shelf table keys a numeric code by its number (0049000000443 as 49000000443);
    // the report keeps the leading zeros of a UPC code.
    const std::string stored = shelfItemKey(Value::str(squeezed));
    if (stored != squeezed && stored != code) {
        if (auto row = m_codes.findRow(Value::str(stored)))
            return m_sheet->value(*row, kShelfColumn);
    }
    return Value::str(kShelfNotFound);
}

WarehouseLookup::WarehouseLookup(const sheet::Worksheet& summarySheet, int lastRow)
    : m_table(summarySheet, {kSummaryFirstRow, kSummaryCodeColumn,
                             std::max(lastRow, kSummaryFirstRow), kSummaryQuantityColumn}) {}

std::optional<Value> WarehouseLookup::quantityFor(const std::string& code) const {
    std::optional<Value> v =
        m_table.lookup(Value::str(code), kSummaryQuantityColumn - kSummaryCodeColumn + 1);
    if (!v || valueText(*v).empty()) return std::nullopt;
    return v;
}

void fillShelfColumn(sheet::Worksheet& ws, int firstRow, int lastRow, int codeColumn,
                     int shelfColumn, const ShelfLookup& shelves) {
    for (int r = firstRow; r <= lastRow; ++r) {
        const std::string code = trimmedText(ws.value(r, codeColumn));
        if (code.empty())
            ws.clearValue(r, shelfColumn);
        else
            // Entered as typed: a shelf named by digits becomes a number and sorts before
            // the named ones.
            sheet::enter(ws, r, shelfColumn, shelves.shelfFor(code));
    }
}

void fillQuantityColumn(sheet::Worksheet& ws, int firstRow, int lastRow, int codeColumn,
                        int quantityColumn, const WarehouseLookup& warehouse) {
    for (int r = firstRow; r <= lastRow; ++r) {
        const std::string code = trimmedText(ws.value(r, codeColumn));
        if (code.empty()) continue;
        if (auto quantity = warehouse.quantityFor(code))
            sheet::enter(ws, r, quantityColumn, *quantity);
    }
}

int lastRowOfColumns(const sheet::Worksheet& ws, int firstCol, int lastCol) {
    // One walk up from the bottom: the columns past a report's last one are empty and
    // would each be searched to the top.
    for (int r = ws.lastRow(); r > 0; --r) {
        for (const sheet::Cell& c : ws.rowCells(r)) {
            if (c.col > lastCol) break;
            if (c.col >= firstCol && c.type != sheet::CellType::Empty) return r;
        }
    }
    return 0;
}

std::string itemCodeListText(const std::vector<std::string>& codes) {
    std::string out;
    for (const std::string& code : codes) out += code + "\r\n";
    return out + "\r\n";
}

}  // namespace tandorel::edt
