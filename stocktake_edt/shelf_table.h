#pragma once
// The electronic shelf table: every stock-count export of the store keyed by item code,
// with the shelf (or shelves) each item stands on, laid out as one printable sheet that
// the later review steps look items up in.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/lookup.h"
#include "sheet/model.h"

namespace tandorel::edt {

// Columns the table carries from an export (the export may have more; they are ignored).
inline constexpr int kShelfColumns = 10;

// One column of a shelf table as printed: header, width and the number format the whole
// column carries ("General" for the engine's default).
struct ShelfColumn {
    const char* header;
    double width;
    const char* format;
};
// The columns of a shelf table, A first; the item code is always column C. The 星锐
// window prints fewer columns than the E店通 one, with the same title, bands and print
// layout.
using ShelfLayout = std::vector<ShelfColumn>;
const ShelfLayout& edtShelfLayout();

// 提取位置名称: the shelf name an export's file name carries, e.g. 存货盘点单（A01货架）.xls
// gives A01; "未知位置" when nothing is left.
std::string shelfNameFromFile(std::string_view fileName);

// One item of the table: positions 1..10 of the export row that first carried the item
// (index 0 is position 1), with position 2 replaced by the shelf text.
struct ShelfRecord {
    std::array<sheet::Value, kShelfColumns> cells;
    // Position 3 came from a numeric cell and was rewritten as its whole-number digits:
    // it is entered as text, as an apostrophe-marked entry would be.
    bool codeMarkedAsText = false;
};

// Items in order of first appearance, keyed by item code (exact, case-sensitive).
class ShelfDictionary {
public:
    // 整合盘点单数据: merges the data rows of one export (block[row][col], col 0 = column A)
    // read from the shelf `shelfName`.
    void mergeCountSheet(const std::vector<std::vector<sheet::Value>>& block,
                         const std::string& shelfName);

    // Adds a new item (the key must not be there yet).
    void add(const std::string& itemCode, ShelfRecord record);
    ShelfRecord* find(std::string_view itemCode) { return m_items.find(itemCode); }

    size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    const sheet::OrderedDict<ShelfRecord>& entries() const { return m_items; }
    const ShelfRecord* find(std::string_view itemCode) const { return m_items.find(itemCode); }

private:
    sheet::OrderedDict<ShelfRecord> m_items;
};

// Adds a further shelf to an item's shelf text ("A01" then "A01/A02"); a shelf name the
// text already holds anywhere, letter case ignored, adds nothing.
void appendShelfName(sheet::Value& shelves, const std::string& shelfName);

// The key an item-code cell gives: its text, trimmed, and a numeric text rewritten as a
// whole number (0123 -> 123, 6901234567892 stays as it is). A text of more than 15
// digits stays as it is: no number holds it, and two such codes must not become one.
// Empty for a blank cell.
std::string shelfItemKey(const sheet::Value& codeCell);

// 写入电子货架表: title row (merged over the layout's columns), header row and one row per item
// from row 3.
void writeShelfTable(sheet::Worksheet& ws, const ShelfDictionary& items, const std::string& title,
                     const ShelfLayout& layout = edtShelfLayout());

// 美化电子货架表: widths, number formats, fills, fonts, borders, fitted row heights and the
// print layout of a table with `itemCount` items; `date` (yyyy-mm-dd) goes into the footer.
void formatShelfTable(sheet::Worksheet& ws, int itemCount, const std::string& date,
                      const ShelfLayout& layout = edtShelfLayout());

}  // namespace tandorel::edt
