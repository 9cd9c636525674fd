#pragma once
// The 星锐 difference review: the 盘点差异 report exported from 星锐 edited into the sheet
// the store rechecks its shelves with. Each stage is one edit of the report's first sheet,
// in the order the step runs them, and returns what the step's log reports.
//
// Report columns (after its title row): A 序号, B 类别, C 货号, D 品名, E 系统库存,
// F 盘点数量, G 差异数量. A new column B takes the shelf, so the code moves to D and the
// difference to H; I to K are new.

#include <string>
#include <unordered_map>
#include <vector>

#include "sheet/model.h"

namespace tandorel::xr {

// Item code -> value, keyed the way the review matches codes: trimmed text, a numeric
// text rewritten as a whole number (a code stored as the number 123 and one typed as
// "0123" both become "123"); letter case counts. A later row replaces an earlier one.
using CodeDictionary = std::unordered_map<std::string, sheet::Value>;

// Shelf texts (column B, trimmed) by item code (column C) of the shelf table, from row 3
// to the last filled cell of column C.
CodeDictionary shelfDictionary(const sheet::Worksheet& shelfTable);
// Pre-count quantities (column F, as stored) by item code (column B) of the warehouse
// summary, from row 2 to the last filled cell of column B.
CodeDictionary warehouseDictionary(const sheet::Worksheet& summary);

class DifferenceReview {
public:
    explicit DifferenceReview(sheet::Worksheet& report) : m_ws(report) {}

    // Drops the report's title row.
    void dropTitleRow();
    // Inserts the empty 货架位置 column at B and writes the eleven headers.
    void insertShelfColumn();
    // The last filled row of column A.
    int lastRow() const;
    // Removes every data row whose 差异数量 is a number equal to 0 (empty or text stays);
    // returns the last row left.
    int removeRowsWithoutDifference();
    // 货架位置 of each row with an item code: its shelf, or "未找到".
    void fillShelves(const CodeDictionary& shelves);
    // 预盘仓库 of each row whose item code the summary holds.
    void fillWarehouse(const CodeDictionary& warehouse);
    // Sorts the data rows by 货架位置 (equal shelves keep their order) when there are
    // at least two.
    bool sortByShelf();
    // Serial numbers 1..n in column A.
    void renumber();
    // Title row above the header, then colours, fonts, widths, borders, row heights and
    // the page; `date` is yyyy-mm-dd. Returns the last row of the finished sheet.
    int format(const std::string& title, const std::string& date);
    // The item codes of the finished sheet's data rows, top to bottom, empty ones left out.
    std::vector<std::string> itemCodes() const;

private:
    sheet::Worksheet& m_ws;
};

// "松林店 2024-05-03 14:07 生成盘点差异（门店复查）打印表"
std::string reviewTitle(const std::string& storeName, const std::string& minuteStamp);

}  // namespace tandorel::xr
