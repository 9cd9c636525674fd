#pragma once
// The look the archive window's printable tables share: the complete product table and
// the two store review sheets cut from it differ only in their last column, widths,
// orientation and bottom margins.

#include <string>
#include <vector>

#include "sheet/model.h"

namespace tandorel::archive {

struct ReviewLayout {
    std::vector<double> widths;  // one per column from A; their count is the last column
    sheet::Orientation orientation = sheet::Orientation::Portrait;
    double bottomMarginPoints = 0;
    double footerMarginPoints = 0;
};

// The header row 2 filled and bold, the widths, even data rows light blue (odd ones
// without fill), thin black borders, centred wrapped cells from row 2 to `lastRow`, and
// the print layout: A4 one page wide, row 2 repeated, footers with the reviewer, the page
// and `stamp` ("yyyy-mm-dd hh:mm"), print area A1 to the last column of `lastRow`.
void formatReviewTable(sheet::Worksheet& ws, const ReviewLayout& layout, int lastRow,
                       const std::string& stamp);

}  // namespace tandorel::archive
