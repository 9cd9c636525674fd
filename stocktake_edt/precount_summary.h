#pragma once
// The warehouse summary: every pre-count export of the store merged into one list and
// summed by item code. Steps 4 and 5 read the workbook this builds.

#include <array>
#include <memory>
#include <vector>

#include "sheet/model.h"

namespace tandorel::edt {

inline constexpr int kPrecountColumns = 9;  // 行号 货号 品名 规格 单位 初盘 复盘 财务抽盘 差异

using PrecountRow = std::array<sheet::Value, kPrecountColumns>;

// The merge sheet: the rows of every export one after the other, as step 2 copies them.
class PrecountMerge {
public:
    // Copies the data rows of an export's first sheet (row 2 to the last filled cell of
    // column A; all-blank rows left out; the item code as trimmed text). Returns that last
    // row (1 when the sheet holds only its header).
    int appendExport(const sheet::Worksheet& sheet);

    // Rows copied so far (the merge sheet without its header).
    const std::vector<PrecountRow>& rows() const { return m_rows; }

private:
    std::vector<PrecountRow> m_rows;
};

// Last row of the merge sheet by its column A (header included): rows after the last
// filled 行号 are not summarised.
int mergeSheetLastRow(const std::vector<PrecountRow>& rows);

// One row per distinct trimmed item code in order of first appearance: the first row's
// values, with the four quantities summed over every row of the code. A quantity that
// is not a number counts as 0 once another row adds to it.
// Only the first `count` rows are read.
std::vector<PrecountRow> summarisePrecount(const std::vector<PrecountRow>& rows, size_t count);

// The 预盘单仓库总和 workbook: sheet "汇总结果", header, running numbers, text item codes.
std::unique_ptr<sheet::Workbook> buildPrecountSummary(const std::vector<PrecountRow>& items);

}  // namespace tandorel::edt
