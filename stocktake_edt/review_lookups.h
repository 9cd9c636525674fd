#pragma once
// The two look-ups the first-count review and the recount sheet make for every item:
// its shelf in the electronic shelf table and its quantity in the warehouse summary.
// Both match the way the worksheet's exact-match look-up does (letter case ignored, a
// text code never matches a numeric cell), against the sheets as they stand.

#include <optional>
#include <string>
#include <vector>

#include "sheet/lookup.h"
#include "sheet/model.h"

namespace tandorel::edt {

// Shown in 货架号 for an item the shelf table does not hold.
inline constexpr const char* kShelfNotFound = "未找到";

// Item codes in column C, shelves in column B, from row 3 to `lastRow` (none when
// `lastRow` is below 3). The sheet must outlive the look-up.
class ShelfLookup {
public:
    ShelfLookup(const sheet::Worksheet& shelfSheet, int lastRow);
    // The shelf of a trimmed, non-empty item code. A code typed with blanks inside is
    // tried again without them, since the tables hold codes without, and a numeric code
    // then as the table keys it (0049000000443 as 49000000443); "未找到" when none is
    // there.
    sheet::Value shelfFor(const std::string& code) const;

private:
    const sheet::Worksheet* m_sheet;
    sheet::VLookupTable m_codes;
};

// Item codes in column B, pre-count quantities (初盘数量) in column F, from row 2 to
// `lastRow`. The sheet must outlive the look-up.
class WarehouseLookup {
public:
    WarehouseLookup(const sheet::Worksheet& summarySheet, int lastRow);
    // The quantity of a trimmed item code, or nothing when the summary lacks the code
    // or its quantity cell is empty. No second try without blanks: the summary's codes
    // are the exports' own.
    std::optional<sheet::Value> quantityFor(const std::string& code) const;

private:
    sheet::VLookupTable m_table;
};

// Rows firstRow..lastRow of `ws`: each row's shelf, looked up by the trimmed item code
// in `codeColumn`, is entered into `shelfColumn`; rows without a code get none.
void fillShelfColumn(sheet::Worksheet& ws, int firstRow, int lastRow, int codeColumn,
                     int shelfColumn, const ShelfLookup& shelves);
// The same for the warehouse quantity; rows the summary lacks stay empty.
void fillQuantityColumn(sheet::Worksheet& ws, int firstRow, int lastRow, int codeColumn,
                        int quantityColumn, const WarehouseLookup& warehouse);

// The last row of the sheet that holds a value in any column from `firstCol` to
// `lastCol`: where a report's data (and its totals under them) end.
int lastRowOfColumns(const sheet::Worksheet& ws, int firstCol, int lastCol);

// The item-code list the recount sheet is made from in E店通: every code followed by
// CR LF, and one more CR LF at the end.
std::string itemCodeListText(const std::vector<std::string>& codes);

}  // namespace tandorel::edt
