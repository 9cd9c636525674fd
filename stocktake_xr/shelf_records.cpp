#include "stocktake_xr/shelf_records.h"

#include "sheet/values.h"
#include "stocktake_edt/cell_text.h"

namespace tandorel::xr {

using sheet::CellType;
using sheet::Value;

namespace {

// The 1-based export column, or an empty value where the export is narrower.
const Value& column(const std::vector<Value>& row, size_t col) {
    static const Value empty;
    return col <= row.size() ? row[col - 1] : empty;
}

// Counts are numeric when Basic's IsNumeric says so, by the value the text stands for.
double countOf(const Value& v) {
    return sheet::numericValue(v).value_or(0);
}

constexpr size_t kCodeColumn = 3;
constexpr size_t kCountColumn = 8;
constexpr size_t kCountPosition = 7;

}  // namespace

std::string shelfNameFromFile(std::string_view fileName) {
    std::string rest(fileName);
    edt::removeAll(rest, ".xls");
    edt::removeAll(rest, "库存盘点");

    // A shelf letter is an ASCII capital; the last one in the name wins.
    for (size_t i = rest.size(); i > 0; --i) {
        const char c = rest[i - 1];
        if (c >= 'A' && c <= 'Z') return std::string(1, c) + "货架";
    }
    for (const char* keyword : {"仓库", "货架", "区域", "位置", "库位"}) {
        const size_t at = rest.find(keyword);
        if (at != std::string::npos) return rest.substr(at);
    }
    const size_t first = rest.find_first_not_of("0123456789");
    if (first != std::string::npos) return rest.substr(first);
    return "未知货架";
}

void mergeCountSheet(edt::ShelfDictionary& items, const std::vector<std::vector<Value>>& block,
                     const std::string& shelfName) {
    for (const auto& row : block) {
        // A block narrower than three columns has no item code at all.
        const std::string key =
            row.size() >= kCodeColumn ? edt::shelfItemKey(column(row, kCodeColumn)) : std::string();
        if (key.empty()) continue;

        const Value& count = column(row, kCountColumn);
        if (edt::ShelfRecord* known = items.find(key)) {
            edt::appendShelfName(known->cells[1], shelfName);
            if (sheet::isNumeric(count)) {
                Value& sum = known->cells[kCountPosition - 1];
                sum = Value::num(countOf(sum) + countOf(count));
            }
            continue;
        }

        edt::ShelfRecord rec;
        rec.cells[0] = column(row, 1);
        rec.cells[1] = Value::str(shelfName);
        rec.cells[2] = Value::str(key);
        // The code of a numeric key is entered as text, as an apostrophe entry would be.
        rec.codeMarkedAsText = sheet::isNumeric(key);
        rec.cells[3] = column(row, 4);
        rec.cells[4] = column(row, 6);
        rec.cells[5] = column(row, 7);
        rec.cells[6] = Value::num(countOf(count));
        rec.cells[7] = column(row, 10);
        items.add(key, std::move(rec));
    }
}

const edt::ShelfLayout& shelfLayout() {
    static const edt::ShelfLayout layout = {{"序号", 5, "General"},  {"货架位置", 15, "General"},
                                            {"货号", 12, "@"},       {"品名", 20, "General"},
                                            {"规格", 15, "General"}, {"单位", 6, "General"},
                                            {"盘点数量", 10, "0"},   {"备注", 15, "General"}};
    return layout;
}

}  // namespace tandorel::xr
