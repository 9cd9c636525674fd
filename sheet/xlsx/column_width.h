#pragma once
// Column widths: files store a width that includes Excel's cell padding; the model and
// libxlsxwriter use the width Excel shows ("8.43"). Both are counted in the maximum
// digit width of the Normal font, 7 pixels for Calibri 11 and Arial 10 at 96 dpi.

namespace tandorel::sheet::xlsx {

constexpr double kMaxDigitWidth = 7;

// The width Excel shows for a stored col@width, to two decimals as Excel reports it.
double shownWidth(double storedWidth);

}  // namespace tandorel::sheet::xlsx
