#pragma once
// What a cell shows: the text Excel's Range.Text gives for one cell.
//
// Numbers go through the cell's number format. The column width matters, as on
// screen: General shows up to 11 characters in a column of standard width (8.43) or
// wider, and fewer in a narrower one (fewer decimals first, then scientific form);
// any other format that does not fit shows '#' across the cell. Excel measures in
// pixels of its font; we count digits as one unit of width, thin punctuation as half
// and East-Asian wide characters as two, and allow one unit of slack, so a text is
// only replaced by '#' when it plainly does not fit.
// Text shows as typed (through the format's text section if it has one), booleans as
// TRUE/FALSE, errors as their text, empty cells as "".

#include <string>
#include <string_view>

#include "sheet/model.h"

namespace tandorel::sheet {

constexpr double kStandardColumnWidth = 8.43;

// The displayed text of a cell; a merged range's top-left cell spans its columns.
std::string displayText(const Worksheet& ws, int row, int col);

// The same for a value shown in a column `columnWidth` characters wide.
std::string displayText(const Value& value, std::string_view formatCode, double columnWidth,
                        bool date1904 = false);

// What a value shows in a column wide enough for any text: never '#' and never a form
// the width forces. Where Excel would show General (the General format, a text format
// over a number, a General section) the number keeps up to 15 significant digits in
// plain form instead of General's 11 characters, so a 13-digit barcode shows its digits;
// every other format shows as it does ("1,234.00", "12%", a date).
std::string formattedText(const Value& value, std::string_view formatCode, bool date1904 = false);
std::string formattedText(const Worksheet& ws, int row, int col);

// An item code or barcode as the cell holds it: a text as stored (a format's text section
// adds nothing to it), a number as its digits whatever its number format shows ("@",
// "0.00", a narrow column); only under a date format is the date as shown all the cell
// says.
std::string codeText(const Worksheet& ws, int row, int col);

// Width in characters available to the cell's text (column width, or the sum over a
// merged range that starts at the cell).
double displayWidth(const Worksheet& ws, int row, int col);

}  // namespace tandorel::sheet
