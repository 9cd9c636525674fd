/*
 * Turns a stored column width into the width Excel shows by rounding through whole pixels and
 * removing the cell padding.
 */
#include "sheet/xlsx/column_width.h"

#include <cmath>

namespace tandorel::sheet::xlsx {

namespace {
constexpr double kPadding = 5;  // pixels of margin Excel adds to every column
}

double shownWidth(double stored) {
    if (!(stored > 0)) return 0;
    double px =
        std::trunc((256 * stored + std::trunc(128 / kMaxDigitWidth)) / 256 * kMaxDigitWidth);
    // Stored 9.140625 gives 64 px, and (64 - 5) / 7 rounds to 8.43.
    double chars = px < kMaxDigitWidth + kPadding ? px / (kMaxDigitWidth + kPadding)
                                                  : (px - kPadding) / kMaxDigitWidth;
    return std::round(chars * 100) / 100;
}

}  // namespace tandorel::sheet::xlsx
