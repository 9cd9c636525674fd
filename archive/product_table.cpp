/*
 * Reads the source sheets into lookup maps, joins them into the rows of the complete product
 * table, sorts and numbers those rows, writes them with their layout, and then builds the
 * bulk-barcode list from the written sheet. readBarcodes and readEnglishNames build first-wins
 * maps keyed by item code, readRowMap maps item codes to the rows of the headquarters and store
 * exports, and readStoreColumns finds the store export's fields by their header text. joinProducts
 * receives all of these through ProductSources and emits one ProductRow for each shelf-table item
 * that both exports contain. sortByShelf renumbers 序号 after the join. writeBigBarcodeList expects
 * the layout that writeProductTable produces, with data starting at row 3.
 */
#include "archive/product_table.h"

#include <algorithm>
#include <array>

#include "archive/archive_text.h"
#include "archive/review_format.h"
#include "sheet/display.h"
#include "sheet/ops.h"
#include "sheet/order.h"
#include "sheet/text_util.h"
#include "sheet/values.h"

namespace tandorel::archive {

using sheet::Value;

namespace {

// Keys and barcodes in both lookup readers go through this same chain, so two sheets match on a
// code only when its shown text reduces to the same string in both.
std::string digitsOf(const sheet::Worksheet& ws, int row, int col) {
    return digitText(cleanedText(shownCode(ws, row, col)));
}

}  // namespace

FirstWinsMap readBarcodes(const sheet::Worksheet& ws) {
    constexpr int kKey = 17, kBarcode = 7;  // Q, G
    FirstWinsMap map;
    // The last row is taken from the key column, so rows below the key column's last filled row
    // are never read, even if column G still has values there.
    map.lastRow = lastRowOf(ws, kKey);
    for (int r = 2; r <= map.lastRow; ++r) {
        std::string key = digitsOf(ws, r, kKey);
        std::string barcode = digitsOf(ws, r, kBarcode);
        // Short entries count as invalid. For example, a 7-character barcode such as 1234567 is
        // skipped and adds 1 to invalid.
        if (key.size() < 4 || barcode.size() < 8) {
            ++map.invalid;
            continue;
        }
        // A repeated key also counts as invalid. The first barcode stays in the map, and the
        // warning names both barcodes.
        if (const std::string* kept = map.find(key)) {
            ++map.invalid;
            map.warnings.push_back("警告：货号 " + key + " 在组合商品查询表中重复，已存在大条码：" +
                                   *kept + "，新大条码：" + barcode);
            continue;
        }
        map.values.emplace(std::move(key), std::move(barcode));
        ++map.valid;
    }
    return map;
}

// Unlike the barcode reader, this one skips empty keys or names silently and does not count
// repeats, so invalid stays 0.
FirstWinsMap readEnglishNames(const sheet::Worksheet& ws) {
    constexpr int kKey = 3, kName = 5;  // C, E
    FirstWinsMap map;
    map.lastRow = lastRowOf(ws, kKey);
    for (int r = 2; r <= map.lastRow; ++r) {
        std::string key = digitsOf(ws, r, kKey);
        // The name is taken as shown text rather than through digitsOf, so letters and spaces are
        // kept.
        std::string name = shownText(ws, r, kName);
        if (key.empty() || name.empty()) continue;
        if (const std::string* kept = map.find(key)) {
            map.warnings.push_back("警告：货号 " + key + " 在翻译表中重复，已存在英文名称：" +
                                   *kept + "，新英文名称：" + name);
            continue;
        }
        map.values.emplace(std::move(key), std::move(name));
        ++map.valid;
    }
    return map;
}

// Keys are the shown codes with no digit reduction. joinProducts looks them up with shownCode on
// the shelf table, so both sides use the same form.
RowMap readRowMap(const sheet::Worksheet& ws, int keyColumn, std::string_view tableName) {
    RowMap map;
    map.lastRow = lastRowOf(ws, keyColumn);
    for (int r = 2; r <= map.lastRow; ++r) {
        std::string key = shownCode(ws, r, keyColumn);
        // A cell reading 货号 is a header line, not an item, so it never becomes a key.
        if (key.empty() || key == "货号") continue;
        // emplace leaves an existing entry untouched, so it->second is then the first row, and the
        // warning quotes that row.
        auto [it, added] = map.rows.emplace(key, r);
        // An export listing an item twice: the first row is the one used, and the user
        // learns of the other.
        if (!added)
            map.warnings.push_back("警告：货号 " + key + " 在" + std::string(tableName) +
                                   "表中重复，使用第 " + std::to_string(it->second) +
                                   " 行，忽略第 " + std::to_string(r) + " 行");
    }
    return map;
}

std::string StoreColumns::field(const sheet::Worksheet& ws, int row,
                                const std::string& header) const {
    auto it = columns.find(header);
    // A header missing from the export gives an empty string instead of reading some other column.
    return it == columns.end() ? std::string() : shownText(ws, row, it->second);
}

StoreColumns readStoreColumns(const sheet::Worksheet& ws) {
    static const std::array<const char*, 17> kHeaders = {
        "类别",     "品名", "规格",     "单位",   "品牌",         "产地",
        "大条码",   "售价", "进价",     "批发价", "主供应商名称", "供应商名称",
        "经营方式", "备注", "英文名称", "英文名", "保质期"};
    StoreColumns found;
    // Only row 1, columns 1 to 50, is scanned. Header texts not listed in kHeaders are ignored.
    for (int c = 1; c <= 50; ++c) {
        const std::string text = shownText(ws, 1, c);
        if (std::find(kHeaders.begin(), kHeaders.end(), text) == kHeaders.end()) continue;
        auto [it, added] = found.columns.emplace(text, c);
        if (!added)
            found.warnings.push_back("警告：门店商品档案表表头 " + text + " 重复，使用第 " +
                                     std::to_string(it->second) + " 列，忽略第 " +
                                     std::to_string(c) + " 列");
    }
    // The fallback column is added only when the wanted header is absent and the other header is
    // present. When both exist, the wanted header's own column is used.
    auto standIn = [&](const char* wanted, const char* other) {
        auto o = found.columns.find(other);
        if (!found.columns.count(wanted) && o != found.columns.end())
            found.columns.emplace(wanted, o->second);
    };
    standIn("主供应商名称", "供应商名称");
    standIn("英文名称", "英文名");
    return found;
}

// An item needs a row in both the headquarters export and the store export; otherwise it is logged
// and produces no row. A missing barcode or English name only logs a line and leaves the cell
// blank or filled from the store export.
std::vector<ProductRow> joinProducts(const sheet::Worksheet& shelfTable, const ProductSources& src,
                                     const std::function<void(const std::string&)>& log) {
    // Columns of the headquarters export that land in the table: D, G, K, J, I, L, T.
    constexpr std::array<std::pair<int, int>, 7> kFromHeadquarters = {
        {{3, 4}, {4, 7}, {5, 11}, {6, 10}, {7, 9}, {8, 12}, {16, 20}}};
    // Store fields K to O, entered as typed text into General cells.
    constexpr std::array<std::pair<int, const char*>, 5> kFromStore = {
        {{10, "售价"}, {11, "进价"}, {12, "批发价"}, {13, "主供应商名称"}, {14, "经营方式"}}};
    constexpr int kBarcode = 9, kEnglish = 15;  // J, P

    std::vector<ProductRow> rows;
    const int last = lastRowOf(shelfTable, 2);
    for (int r = 2; r <= last; ++r) {
        const std::string code = shownCode(shelfTable, r, 2);
        if (code.empty()) continue;
        const std::optional<int> hq = src.headquartersRows->find(code);
        if (!hq) {
            log("警告：货号 " + code + " 在商品信息（总部）表中未找到");
            continue;
        }
        const std::optional<int> store = src.storeRows->find(code);
        if (!store) {
            log("警告：货号 " + code + " 在门店商品档案表中未找到");
            continue;
        }
        ProductRow& row = rows.emplace_back();
        // 序号 comes from the vector size after emplace_back, so skipped items leave no gaps. For
        // example, if shelf rows 2, 3 and 4 have row 3 missing from an export, the rows get 序号 1
        // and 2.
        row.cells[0] = Value::num(static_cast<double>(rows.size()));
        // Column A of the shelf table becomes 货架号 with its stored value, so sortByShelf compares
        // the original types.
        row.cells[1] = shelfTable.value(r, 1);
        row.cells[2] = Value::str(code);

        if (const std::string* barcode = src.barcodes->find(code)) {
            // The barcode is stored as a string, and writeProductTable formats column J as text,
            // so leading zeros survive.
            row.cells[kBarcode] = Value::str(*barcode);
            log("从组合关系文件获取货号 " + code + " 的大条码：" + *barcode);
        } else {
            log("警告：货号 " + code + " 在组合关系文件中未找到大条码");
        }
        if (const std::string* english = src.englishNames->find(code)) {
            // The translation export takes priority. Otherwise the store export's 英文名称 field is
            // used, which may come from its 英文名 column through standIn.
            row.cells[kEnglish] = sheet::parseEntry(*english, "General");
            log("从翻译文件获取货号 " + code + " 的英文名称：" + *english);
        } else {
            row.cells[kEnglish] = sheet::parseEntry(
                src.storeColumns->field(*src.store, *store, "英文名称"), "General");
        }
        // Each pair is a (destination index, source column). For example, {3, 4} puts headquarters
        // column D into index 3, which is 品名.
        for (auto [col, from] : kFromHeadquarters)
            row.cells[col] = src.headquarters->value(*hq, from);
        for (auto [col, header] : kFromStore)
            row.cells[col] =
                sheet::parseEntry(src.storeColumns->field(*src.store, *store, header), "General");
    }
    return rows;
}

// The sort is stable, so rows with equal 货架号 keep their join order.
void sortByShelf(std::vector<ProductRow>& rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const ProductRow& a, const ProductRow& b) {
        return sheet::compareValues(a.cells[1], b.cells[1]) < 0;
    });
    // Renumbering after the sort makes 序号 follow the sorted order rather than the join order.
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i].cells[0] = Value::num(static_cast<double>(i + 1));
}

namespace {

constexpr std::array<const char*, kProductColumns> kProductHeaders = {
    "序号",   "货架号", "货号", "品名",   "类别",         "规格",     "单位",     "品牌",   "产地",
    "大条码", "售价",   "进价", "批发价", "主供应商名称", "经营方式", "英文名称", "保质期", "备注"};

// There is one width per column, A to R, in the same order as kProductHeaders.
const ReviewLayout kProductLayout = {
    {5, 10, 15, 24, 12, 10, 5, 8, 8, 10, 6, 6, 6, 24, 8, 24, 10, 15},
    sheet::Orientation::Landscape,
    14.17,
    5.67};

constexpr sheet::Rgb kHeaderFill = 0xFFC000;

}  // namespace

// Row 1 holds the title merged across all 18 columns, row 2 holds the headers, and the data starts
// at row 3. Empty values are skipped, so those cells stay blank.
void writeProductTable(sheet::Worksheet& ws, const std::vector<ProductRow>& rows,
                       const std::string& title, const std::string& stamp) {
    ws.setText(1, 1, title);
    sheet::mergeCells(ws, {1, 1, 1, kProductColumns});
    sheet::setAlignment(ws, {1, 1, 1, kProductColumns}, sheet::HAlign::Center);
    sheet::setFont(ws, {1, 1, 1, 1}, {.size = 14, .bold = true});
    for (int c = 1; c <= kProductColumns; ++c) ws.setText(2, c, kProductHeaders[c - 1]);

    int r = 3;
    for (const ProductRow& row : rows) {
        for (int c = 1; c <= kProductColumns; ++c) {
            const Value& v = row.cells[c - 1];
            if (!v.empty()) ws.setValue(r, c, v);
        }
        ++r;
    }
    // Codes and barcodes stay text, whatever their digits look like.
    sheet::setColumnNumberFormat(ws, 3, 3, "@");
    sheet::setColumnNumberFormat(ws, 10, 10, "@");
    // The last row is the data count plus the two rows above it. For example, 100 products end at
    // row 102.
    formatReviewTable(ws, kProductLayout, static_cast<int>(rows.size()) + 2, stamp);
}

// Reads a sheet written by writeProductTable: data from row 3, the last row taken from column A,
// 大条码 from column J, and 序号 and 货号 from columns A and C. A barcode of 8 or more characters lists
// its row.
int writeBigBarcodeList(const sheet::Worksheet& table, sheet::Worksheet& ws) {
    ws.setText(1, 1, "行号");
    ws.setText(1, 2, "货号");
    int m = 0;
    const int last = lastRowOf(table, 1);
    for (int r = 3; r <= last; ++r) {
        if (sheet::utf8Length(shownCode(table, r, 10)) <= 7) continue;
        ++m;
        ws.setText(m + 1, 1, shownCode(table, r, 1));
        ws.setText(m + 1, 2, shownCode(table, r, 3));
    }
    sheet::setColumnNumberFormat(ws, 1, 2, "@");
    const sheet::Range header{1, 1, 1, 2};
    sheet::setFill(ws, header, sheet::Fill::solidColor(kHeaderFill));
    sheet::setFont(ws, header, {.bold = true});
    sheet::setAlignment(ws, header, sheet::HAlign::Center);
    ws.setColumnWidth(1, 10);
    ws.setColumnWidth(2, 15);
    // Borders and centring are applied only when at least one row was listed. Otherwise only the
    // header is dressed.
    if (m > 0) {
        sheet::setBorders(ws, {1, 1, m + 1, 2}, {sheet::BorderStyle::Thin, 0x000000},
                          sheet::kAllBorders);
        sheet::setAlignment(ws, {2, 1, m + 1, 2}, sheet::HAlign::Center, sheet::VAlign::Center);
    }
    return m;
}

}  // namespace tandorel::archive
