#pragma once
// The store's complete product table: every item of the shelf assignment table joined
// with the headquarters and store product exports, the big barcodes of the combination
// query and the English names of the translation export; and the bulk-barcode list
// taken from it.
//
//   BarcodeMap barcodes = readBarcodes(combinationSheet);      // warnings in order
//   ...
//   ProductTable table = joinProducts(shelfSheet, sources, onItem);
//   table.sortByShelf();
//   writeProductTable(ws, table, title, "2024-05-03 14:07");

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "archive/upload_common.h"
#include "sheet/model.h"

namespace tandorel::archive {

// A key -> value map where the first occurrence wins.
struct FirstWinsMap {
    std::unordered_map<std::string, std::string> values;
    int lastRow = 1;
    int valid = 0;                      // rows that entered the map
    int invalid = 0;                    // rows that did not (barcodes only)
    std::vector<std::string> warnings;  // log lines, in row order
    const std::string* find(const std::string& key) const {
        auto it = values.find(key);
        return it == values.end() ? nullptr : &it->second;
    }
};

// 组合商品查询: digits of column Q -> digits of column G, for keys of 4 digits or more
// with barcodes of 8 digits or more.
FirstWinsMap readBarcodes(const sheet::Worksheet& ws);
// 商品档案（翻译）: digits of column C -> trimmed column E, both non-empty.
FirstWinsMap readEnglishNames(const sheet::Worksheet& ws);

// Item code -> sheet row, for a sheet keyed by one column (rows 2 to that column's last
// row; empty keys and the header text 货号 skipped). A repeated key keeps its first row.
struct RowMap {
    std::unordered_map<std::string, int> rows;
    int lastRow = 1;
    std::vector<std::string> warnings;
    std::optional<int> find(const std::string& key) const {
        auto it = rows.find(key);
        if (it == rows.end()) return std::nullopt;
        return it->second;
    }
};
// `tableName` names the export in the warnings (商品信息（总部）, 门店商品档案).
RowMap readRowMap(const sheet::Worksheet& ws, int keyColumn, std::string_view tableName);

// The store export's columns by their header text in row 1 (columns 1 to 50), with
// 供应商名称 standing in for a missing 主供应商名称 and 英文名 for a missing 英文名称.
struct StoreColumns {
    std::unordered_map<std::string, int> columns;
    std::vector<std::string> warnings;  // repeated headers
    // The trimmed text of the field in `row`; "" when the export has no such column.
    std::string field(const sheet::Worksheet& ws, int row, const std::string& header) const;
};
StoreColumns readStoreColumns(const sheet::Worksheet& ws);

inline constexpr int kProductColumns = 18;  // A to R

// One row of the table, columns A to R (index 0 = A).
struct ProductRow {
    std::vector<sheet::Value> cells = std::vector<sheet::Value>(kProductColumns);
};

struct ProductSources {
    const sheet::Worksheet* headquarters;
    const RowMap* headquartersRows;
    const sheet::Worksheet* store;
    const RowMap* storeRows;
    const StoreColumns* storeColumns;
    const FirstWinsMap* barcodes;
    const FirstWinsMap* englishNames;
};

// The rows of the table in shelf-table order, numbered 1, 2, …; `log` gets every line
// the join reports (missing items, barcodes and names found), in order.
std::vector<ProductRow> joinProducts(const sheet::Worksheet& shelfTable,
                                     const ProductSources& sources,
                                     const std::function<void(const std::string&)>& log);

// A stable sort by 货架号 in Excel's ascending order (blanks last), then 序号 renumbered.
void sortByShelf(std::vector<ProductRow>& rows);

// Title, header and rows with the table's formats and print layout; `stamp` is the
// footer's "yyyy-mm-dd hh:mm".
void writeProductTable(sheet::Worksheet& ws, const std::vector<ProductRow>& rows,
                       const std::string& title, const std::string& stamp);

// The bulk-barcode list of a written table: 序号 and 货号 of every row whose 大条码 has
// more than seven characters. Returns the number of rows listed.
int writeBigBarcodeList(const sheet::Worksheet& table, sheet::Worksheet& ws);

}  // namespace tandorel::archive
