#include "archive/shelf_assignment.h"

#include "archive/archive_text.h"
#include "sheet/ops.h"
#include "sheet/values.h"

namespace tandorel::archive {

namespace {

void removeAll(std::string& s, std::string_view what) {
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at))
        s.erase(at, what.size());
}

size_t findEither(std::string_view s, std::string_view wide, std::string_view narrow) {
    const size_t at = s.find(wide);
    return at != std::string_view::npos ? at : s.find(narrow);
}

// Byte length of the bracket found at `at` (a full-width bracket is three bytes).
size_t bracketLength(std::string_view s, size_t at) {
    return s[at] == '(' || s[at] == ')' ? 1 : 3;
}

}  // namespace

std::string shelfNameOf(std::string_view fileName) {
    const size_t open = findEither(fileName, "（", "(");
    const size_t close = findEither(fileName, "）", ")");
    if (open != std::string_view::npos && close != std::string_view::npos && open < close) {
        const size_t from = open + bracketLength(fileName, open);
        return std::string(fileName.substr(from, close - from));
    }
    std::string name(fileName.substr(0, fileName.find(".xls")));
    removeAll(name, "预盘单");
    removeAll(name, "批发销售单");
    return name;
}

void ShelfAssignment::addSheet(const sheet::Worksheet& ws, const std::string& shelf) {
    constexpr int kCode = 2, kName = 3;
    // The last filled row of column B is the export's total line.
    const int lastRead = ws.lastRowInColumn(kCode) - 1;
    for (int r = 2; r <= lastRead; ++r) {
        std::string code = trimmedCellText(ws.value(r, kCode));
        if (code.empty() || code == "货号" || code == "合计") continue;
        if (ShelfItem* known = m_items.find(code)) {
            // A substring test, so an empty shelf name always counts as present.
            if (known->shelves.find(shelf) == std::string::npos) known->shelves += "/" + shelf;
            continue;
        }
        std::string name = trimmedCellText(ws.value(r, kName));
        if (name.empty()) name = "未知商品";
        m_items.tryInsert(code, ShelfItem{shelf, std::move(name)});
    }
}

void writeShelfAssignment(sheet::Worksheet& ws, const ShelfAssignment& table) {
    ws.setText(1, 1, "货架号");
    ws.setText(1, 2, "货号");
    ws.setText(1, 3, "商品名称");
    int r = 2;
    for (const auto& entry : table.items()) {
        // Shelf and name columns are General: a shelf named 01 is entered as the number 1.
        sheet::enter(ws, r, 1, entry.value.shelves);
        ws.setText(r, 2, entry.key);
        sheet::enter(ws, r, 3, entry.value.name);
        ++r;
    }
    // After the rows: the format reaches every written cell as well as the column.
    sheet::setColumnNumberFormat(ws, 2, 2, "@");
    sheet::autoFitColumns(ws, 1, 3);
}

}  // namespace tandorel::archive
