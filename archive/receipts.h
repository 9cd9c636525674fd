#pragma once
// The purchase receipt lines of E店通's stock movement export, as a small two-column
// list that the pre-count folder picks up with the other exports.
//
//   deleteColumns(ws, 2);                       // the export's column B goes first
//   ReceiptFilter f = filterReceipts(ws);       // AutoFilter "*(PI)采购收货单*" on F
//   int found = countReceipts(f, lastRow);
//   copyVisibleRows(ws, f, out);                // header and visible rows, values only
//   keepFirstTwoColumns(out); formatReceiptList(out, lastCodeRow);

#include <vector>

#include "sheet/model.h"

namespace tandorel::archive {

inline constexpr const char* kReceiptCriterion = "*(PI)采购收货单*";

struct ReceiptFilter {
    sheet::Range used;         // the sheet's used range: the filtered range
    std::vector<int> visible;  // data rows the filter leaves visible, in order
};

// Filters the used range's sixth column with kReceiptCriterion. An empty sheet has no
// used range and no visible rows.
ReceiptFilter filterReceipts(const sheet::Worksheet& ws);
// Visible rows from 2 to `lastRow`.
int countReceipts(const ReceiptFilter& filter, int lastRow);
// The used range's first row and the visible rows, pasted as values from A1 of `dst`.
void copyVisibleRows(const sheet::Worksheet& src, const ReceiptFilter& filter,
                     sheet::Worksheet& dst);
// Deletes every used column from C on; false when there was none.
bool keepFirstTwoColumns(sheet::Worksheet& ws);
// Widths, the header's fill and the borders over A1:B(lastRow).
void formatReceiptList(sheet::Worksheet& ws, int lastRow);

}  // namespace tandorel::archive
