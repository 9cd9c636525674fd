#pragma once
// The archive window's shelf assignment table: every item code of the store with the
// shelves it stands on. The store exports one sheet per shelf and names the file after
// it, so the shelf comes from the file name.

#include <string>
#include <string_view>

#include "sheet/lookup.h"
#include "sheet/model.h"

namespace tandorel::archive {

// The shelf a file name carries: the text between the first opening and the first
// closing bracket (full-width brackets looked for first, and either kind pairs with
// either), else the name before ".xls" without 预盘单 and 批发销售单.
//   预盘单（A01）.xls -> A01, 预盘单(B2).xls -> B2, 预盘单冷柜.xls -> 冷柜
std::string shelfNameOf(std::string_view fileName);

struct ShelfItem {
    std::string shelves;  // shelf names joined by "/" in the order first found
    std::string name;     // product name of the first occurrence, or 未知商品
};

class ShelfAssignment {
public:
    // Reads the rows of one export's sheet (column B code, column C name; the last
    // filled row of column B is never read) as standing on `shelf`.
    void addSheet(const sheet::Worksheet& ws, const std::string& shelf);

    size_t size() const { return m_items.size(); }
    const sheet::OrderedDict<ShelfItem>& items() const { return m_items; }

private:
    sheet::OrderedDict<ShelfItem> m_items;
};

// Header 货架号 / 货号 / 商品名称 in row 1, one row per item from row 2, codes kept as text,
// columns fitted to their contents.
void writeShelfAssignment(sheet::Worksheet& ws, const ShelfAssignment& table);

}  // namespace tandorel::archive
