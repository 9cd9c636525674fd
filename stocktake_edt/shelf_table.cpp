/*
 * Builds the shelf table from count sheets. `shelfItemKey` normalises a code cell, so the number
 * 123 and the texts " 0123" and "123" all meet on one key. `ShelfDictionary` keeps one record of
 * up to ten cells per key, filled from the first row seen, and later rows only append their shelf
 * name to cell B. `writeShelfTable` lays out the title, header and one numbered row per record.
 * `formatShelfTable` must come after it, since it reads the title's style and the entered cells.
 * It sets widths and formats, makes every code a text cell, assigns banded styles by id and uses
 * the review sheets' page setup.
 */
#include "stocktake_edt/shelf_table.h"

#include <optional>

#include "sheet/ops.h"
#include "sheet/text_util.h"
#include "sheet/values.h"
#include "stocktake_edt/cell_text.h"
#include "stocktake_edt/review_sheet.h"

namespace tandorel::edt {

using sheet::CellType;
using sheet::Value;

namespace {

bool containsIgnoringCase(std::string_view haystack, std::string_view needle) {
    // The exact match answers most repeats without case-mapping both texts.
    if (haystack.find(needle) != std::string_view::npos) return true;
    return sheet::toUpper(haystack).find(sheet::toUpper(needle)) != std::string::npos;
}

// Title in row 1, headers in row 2, items from row 3; the item code sits in column C.
constexpr int kTitleRow = 1;
constexpr int kHeaderRow = 2;
constexpr int kFirstDataRow = 3;
constexpr int kCodeColumn = 3;

constexpr sheet::Rgb kTitleFill = 0xCCCCCC;
constexpr sheet::Rgb kHeaderFill = 0xFFA500;
constexpr sheet::Rgb kOddRowFill = 0xADD8E6;
constexpr sheet::Rgb kEvenRowFill = 0xFFFFFF;

void setThinBorders(sheet::Style& s) {
    sheet::Border thin{sheet::BorderStyle::Thin, sheet::kAutoColor};
    s.left = s.right = s.top = s.bottom = thin;
}

// Digits only, more of them than a number holds exactly (15 significant digits): as a
// number 690123456789012345 would become 690123456789012000, as would 690123456789012399.
bool digitsBeyondANumber(const std::string& text) {
    if (text.find_first_not_of("0123456789") != std::string::npos) return false;
    // Leading zeros do not count toward the fifteen, so "000" followed by 15 digits still fits a
    // number.
    const size_t firstSignificant = text.find_first_not_of('0');
    return firstSignificant != std::string::npos && text.size() - firstSignificant > 15;
}

// A numeric text as a whole number's digits, unless no number holds it.
std::string wholeNumberCode(const std::string& numericText) {
    if (digitsBeyondANumber(numericText)) return numericText;
    // The dereference relies on the caller having checked `isNumeric`, as both callers here do.
    return sheet::formatWhole(*sheet::parseNumeric(numericText));
}

}  // namespace

// Each entry gives a header, a column width and a number format; "@" is the text format that keeps
// codes as typed.
const ShelfLayout& edtShelfLayout() {
    static const ShelfLayout layout = {{"序号", 5, "General"},  {"位置", 15, "General"},
                                       {"货号", 12, "@"},       {"品名", 20, "General"},
                                       {"规格", 15, "General"}, {"单位", 6, "General"},
                                       {"系统库存", 10, "0"},   {"初盘数量", 10, "0"},
                                       {"零售价", 10, "0.00"},  {"备注", 15, "General"}};
    return layout;
}

// Only names containing 存货盘点单 lose the full-width brackets and blanks. Every name loses ".xls" and
// "货架" wherever they occur, so "货架.xls" comes out empty and becomes "未知位置".
std::string shelfNameFromFile(std::string_view fileName) {
    std::string name(fileName);
    if (name.find("存货盘点单") != std::string::npos) {
        removeAll(name, "存货盘点单");
        removeAll(name, ".xls");
        removeAll(name, "（");
        removeAll(name, "）");
        name = trimBlanks(name);
    } else {
        removeAll(name, ".xls");
    }
    removeAll(name, "货架");
    return name.empty() ? "未知位置" : name;
}

// Examples: the number 123 gives "123", the text " 0123 " gives "123", and " A-12" gives "A-12". A
// blank code gives an empty key, which the merge skips.
std::string shelfItemKey(const Value& codeCell) {
    // A number's text is always numeric, so it goes straight to its whole-number form.
    if (codeCell.type == CellType::Number) return sheet::formatWhole(codeCell.number);
    std::string key = trimBlanks(valueText(codeCell));
    if (sheet::isNumeric(key)) return wholeNumberCode(key);
    return key;
}

void ShelfDictionary::mergeCountSheet(const std::vector<std::vector<Value>>& block,
                                      const std::string& shelfName) {
    for (const auto& row : block) {
        static const Value kNoCell;
        // A row too short to reach column C is read as having an empty code cell.
        const Value& codeCell = row.size() >= kCodeColumn ? row[kCodeColumn - 1] : kNoCell;
        std::string key = shelfItemKey(codeCell);
        if (key.empty()) continue;

        // One look-up for a new item and a known one alike; a new record is filled in place.
        auto [rec, added] = m_items.tryInsert(key, ShelfRecord{});
        // A known item keeps its first record; this sheet only adds its shelf name to B.
        if (!added) {
            appendShelfName(rec.cells[1], shelfName);
            continue;
        }
        // Cells past the tenth are dropped, and a shorter row leaves the remaining cells default.
        size_t width = std::min(row.size(), static_cast<size_t>(kShelfColumns));
        for (size_t c = 0; c < width; ++c) rec.cells[c] = row[c];
        // A numeric code is stored as its whole-number text and flagged, so `writeShelfTable`
        // enters it as text. Other text codes are stored as the sheet had them and are normalised
        // in `formatShelfTable`.
        if (codeCell.type == CellType::Number) {
            rec.cells[kCodeColumn - 1] = Value::str(sheet::formatWhole(codeCell.number));
            rec.codeMarkedAsText = true;
        } else if (digitsBeyondANumber(key)) {
            // Typed as it stands, the code would lose its tail to the number.
            rec.cells[kCodeColumn - 1] = Value::str(key);
            rec.codeMarkedAsText = true;
        }
        // B holds this sheet's shelf name, whatever the count sheet had in its second column.
        rec.cells[1] = Value::str(shelfName);
    }
}

void ShelfDictionary::add(const std::string& itemCode, ShelfRecord record) {
    m_items.tryInsert(itemCode, std::move(record));
}

// Recorded "A01" and shelf "B02" give "A01/B02". Shelf "a01" leaves it unchanged, because the
// match ignores case.
void appendShelfName(Value& shelves, const std::string& shelfName) {
    const std::string recorded = valueText(shelves);
    if (!containsIgnoringCase(recorded, shelfName))
        shelves = Value::str(recorded.empty() ? shelfName : recorded + "/" + shelfName);
}

void writeShelfTable(sheet::Worksheet& ws, const ShelfDictionary& items, const std::string& title,
                     const ShelfLayout& layout) {
    const int columns = static_cast<int>(layout.size());
    // The style goes on the first cell only; `formatShelfTable` later copies it to every column of
    // the title row.
    ws.merge({kTitleRow, 1, kTitleRow, columns});
    ws.setText(kTitleRow, 1, title);
    sheet::Style titleStyle;
    titleStyle.hAlign = sheet::HAlign::Center;
    titleStyle.font.bold = true;
    titleStyle.font.size = 16;
    titleStyle.fill = sheet::Fill::solidColor(kTitleFill);
    ws.setStyle(kTitleRow, 1, titleStyle);
    ws.setRowHeight(kTitleRow, 30);

    for (int c = 1; c <= columns; ++c) ws.setText(kHeaderRow, c, layout[c - 1].header);

    int r = kFirstDataRow;
    for (const auto& entry : items.entries()) {
        const ShelfRecord& rec = entry.value;
        // A is numbered from 1 by position; the record's own first cell is never written.
        ws.setNumber(r, 1, r - kFirstDataRow + 1);
        for (int c = 2; c <= columns; ++c) {
            const Value& v = rec.cells[c - 1];
            // An apostrophe entry: the digits stay text.
            if (c == kCodeColumn && rec.codeMarkedAsText)
                ws.setText(r, c, v.text);
            else
                sheet::enter(ws, r, c, v);
        }
        ++r;
    }
}

void formatShelfTable(sheet::Worksheet& ws, int itemCount, const std::string& date,
                      const ShelfLayout& layout) {
    // Expects exactly the rows `writeShelfTable` wrote, e.g. 500 items end on row 502.
    const int lastRow = itemCount + 2;
    const int columns = static_cast<int>(layout.size());
    auto& styles = ws.workbook().styles();
    auto columnFormat = [&](int col) { return std::string(layout[col - 1].format); };

    for (int c = 1; c <= columns; ++c) {
        ws.setColumnWidth(c, layout[c - 1].width);
        std::string fmt = columnFormat(c);
        if (fmt != "General") {
            sheet::Style colStyle;
            colStyle.numFmt = fmt;
            ws.mutableColumn(c).style = styles.intern(colStyle);
        }
    }

    // Every item code ends as a text cell, whatever the export or the entry made of it.
    for (int r = kFirstDataRow; r <= lastRow; ++r) {
        // For example, the number 6901234567890 gives "6901234567890" and the text "00123" gives
        // "123". A text of more than fifteen significant digits stays as written.
        const Value v = ws.value(r, kCodeColumn);
        if (v.type == CellType::Number) {
            ws.setText(r, kCodeColumn, sheet::formatWhole(v.number));
        } else if (v.type == CellType::Text && sheet::isNumeric(v.text)) {
            ws.setText(r, kCodeColumn, wholeNumberCode(v.text));
        }
    }

    // Styles are built per column and per row kind once, then handed out by id: a table of
    // thousands of rows needs only a few dozen distinct styles.
    sheet::Style title = ws.style(kTitleRow, 1);
    sheet::Style header;
    header.fill = sheet::Fill::solidColor(kHeaderFill);
    header.font.bold = true;
    header.font.color = 0x000000;
    header.hAlign = sheet::HAlign::Center;
    header.vAlign = sheet::VAlign::Center;
    sheet::Style data;
    data.hAlign = sheet::HAlign::Center;
    data.vAlign = sheet::VAlign::Center;
    data.wrap = true;
    data.font.name = "宋体";
    data.font.size = 10;

    // Each column gets four style ids, each carrying that column's number format and thin borders;
    // interning lets equal styles share one id.
    std::vector<uint32_t> titleIds(columns), headerIds(columns), oddIds(columns), evenIds(columns);
    for (int c = 1; c <= columns; ++c) {
        auto make = [&](sheet::Style s, std::optional<sheet::Rgb> fill) {
            s.numFmt = columnFormat(c);
            if (fill) s.fill = sheet::Fill::solidColor(*fill);
            setThinBorders(s);
            return styles.intern(s);
        };
        titleIds[c - 1] = make(title, std::nullopt);
        headerIds[c - 1] = make(header, std::nullopt);
        oddIds[c - 1] = make(data, kOddRowFill);
        evenIds[c - 1] = make(data, kEvenRowFill);
    }
    for (int c = 1; c <= columns; ++c) {
        ws.setStyleId(kTitleRow, c, titleIds[c - 1]);
        ws.setStyleId(kHeaderRow, c, headerIds[c - 1]);
    }
    for (int r = kFirstDataRow; r <= lastRow; ++r) {
        // Bands follow the sheet row, so row 3, the first item, is odd and light blue.
        const auto& band = r % 2 == 1 ? oddIds : evenIds;
        for (int c = 1; c <= columns; ++c) {
            uint32_t id = band[c - 1];
            // A format the entry gave a cell (1,234 -> #,##0) stays where no column
            // format replaces it.
            const uint32_t entered = ws.styleId(r, c);
            // Id 0 counts as no style of the cell's own. Only General columns let an entered
            // format such as #,##0 win over the band's.
            if (entered != 0 && columnFormat(c) == "General") {
                const std::string fmt = styles.get(entered).numFmt;
                if (fmt != "General") {
                    sheet::Style s = styles.get(id);
                    s.numFmt = fmt;
                    id = styles.intern(s);
                }
            }
            ws.setStyleId(r, c, id);
        }
    }

    // Fitted after the wrapping data style is set. Row 1 is excluded and keeps the height of 30
    // from `writeShelfTable`.
    sheet::autoFitRows(ws, kHeaderRow, lastRow);
    ws.showGridlines = false;

    // Printed like the review sheets, signed by whoever made the table.
    ReviewLayout page;
    page.columns = columns;
    page.lastRow = lastRow;
    page.footerSigner = "制表人:";
    page.footerDate = date;
    page.printArea = true;
    setReviewPageSetup(ws, page);
}

}  // namespace tandorel::edt
