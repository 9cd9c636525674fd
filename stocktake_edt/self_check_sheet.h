#pragma once
// The end-of-count self-check sheet: E店通's difference handling sheet turned into the list
// the store explains its remaining differences on. Every item that differs now or differed
// at the previous count, shortages first, with its shelf and last time's difference.
//
// Export columns A..I: 行号, 类别名称, 货号, 品名, 系统库存, 盘点数量, 盈亏数量,
// 盈亏金额(进价), 差异原因. While the sheet is worked on (after `insertWorkingColumns`)
// the block A..K holds: 行号, 货架号, 类别名称, 货号, 品名, 系统库存, 盘点数量, 盈亏数量,
// 盈亏金额(进价), 差异原因, 上次盈亏数量.

#include <string>
#include <vector>

#include "sheet/lookup.h"
#include "sheet/model.h"

namespace tandorel::edt {

using Block = std::vector<std::vector<sheet::Value>>;

inline constexpr int kBlockColumns = 11;  // A..K

// Item code -> value, later rows replacing earlier ones; keys are the trimmed cell text.
using CodeMap = sheet::OrderedDict<sheet::Value>;
// Rows firstRow..lastRow of `ws`: key from `keyColumn`, value from `valueColumn`.
CodeMap readCodeMap(const sheet::Worksheet& ws, int firstRow, int lastRow, int keyColumn,
                    int valueColumn);

// <0, 0, >0: how two 盈亏数量 values order. Shortages (numbers below 0) come first,
// then surpluses (above 0), then everything else (zero, empty, text), which ties.
int compareDifferences(const sheet::Value& a, const sheet::Value& b);

// Sorts the block's rows by 盈亏数量 (column H) with the quicksort the stores' sheets have
// always come out of: the middle row's value as the pivot, exchanges from both ends.
// Rows with equal values end in the order that leaves them, which the stores know.
void sortByDifference(Block& rows);

// Keeps, in order, the rows in which 盈亏数量 (H) or 上次盈亏数量 (K) is not zero; an
// empty cell counts as zero, text does not. Returns the number of rows dropped.
size_t dropZeroRows(Block& rows);

// 上次盈亏数量 for each item code from the previous count (0 for an item it did not
// have); `matched` counts the codes found there.
std::vector<sheet::Value> previousDifferences(const std::vector<sheet::Value>& codes,
                                              const CodeMap& previous, size_t& matched);
// 货架号 for each item code: the shelf (a numeric code not there as written is looked for
// as the shelf table keys it, 0123 as 123), "未找到", or "货号为空" for a row without a code.
std::vector<sheet::Value> shelvesFor(const std::vector<sheet::Value>& codes,
                                     const CodeMap& shelves);

class SelfCheckSheet {
public:
    explicit SelfCheckSheet(sheet::Worksheet& ws) : m_ws(ws) {}

    // Takes off the export's borders, fills, colours and font emphasis.
    void clearFormats();
    // Three columns after the export's nine (上次盈亏数量, 复查数量, 店铺提供原因).
    void insertReviewColumns();
    // 货架号 in B and the working header row.
    void insertShelfColumn();

    // The last row with an item code (column D).
    int lastDataRow() const { return m_ws.lastRowInColumn(4); }
    Block readBlock() const;
    // One column (1-based) of the block's rows, and back.
    std::vector<sheet::Value> readColumn(int column) const;
    void writeColumn(int column, const std::vector<sheet::Value>& values);
    // Writes the rows from row 2 on; with `clearFirst`, the block's `oldLastRow` rows
    // are emptied first.
    void writeBlock(const Block& rows, int oldLastRow, bool clearFirst);

    // The difference amount takes the book stock's place; 盈亏金额 and 差异原因 go and the
    // final header row is written.
    void replaceStockByAmount();
    // Serial numbers 1..n; returns whether there were rows.
    bool renumber();
    void insertTitle(const std::string& title);
    // Fonts, colours, borders, widths, number formats, row heights and page setup;
    // `date` is yyyy-mm-dd.
    void format(const std::string& date);

private:
    sheet::Worksheet& m_ws;
};

std::string selfCheckTitle(const std::string& storeName, const std::string& minuteStamp);

}  // namespace tandorel::edt
