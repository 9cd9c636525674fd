#pragma once
// The value rules the steps share, as the Basic runtime and Excel apply them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/model.h"

namespace tandorel::sheet {

// Basic's IsNumeric on a text: optional blanks around, a sign, digits with thousands
// separators, a decimal point, an exponent. " 1,234.5 ", "1e3", "-.5" are numeric;
// "", ".", "12a", "1e" are not.
bool isNumeric(std::string_view text);
// For a cell value: numbers yes, text by the rule above. Empty cells, booleans and
// errors are not numeric here (Basic says yes to Empty and to booleans, which would
// turn an empty item code into "0").
bool isNumeric(const Value& value);
// The number a numeric text stands for (thousands separators dropped); nullopt when
// the text is not numeric.
std::optional<double> parseNumeric(std::string_view text);
// A value's number when it is numeric, else nullopt.
std::optional<double> numericValue(const Value& value);

// Basic's Val: the number at the start of a text, read with '.' as the decimal mark;
// blanks (spaces, tabs, line feeds) are skipped anywhere in it, as Val does. The
// &H/&O radix prefixes Val also knows are not read (item codes never use them).
// "12.5kg" -> 12.5, "  -3x" -> -3, "abc" -> 0, "1e2x" -> 100, "1 2" -> 12.
double leadingNumber(std::string_view text);

// A number formatted with "0": whole, rounded half away from zero, no exponent.
// 6901234567890 -> "6901234567890", 2.5 -> "3", -2.5 -> "-3".
std::string formatWhole(double value);

// The shortest text that reads back as the same double, plain for ordinary magnitudes
// (12 -> "12", 12.5 -> "12.5", -3 -> "-3", 0.1 + 0.2 -> "0.30000000000000004") and in
// exponent form below 1e-6 or from 1e21 up ("1e-7", "1e+21"), as JavaScript writes numbers. Log
// lines use it: it never hides a difference between two numbers.
std::string plainNumber(double value);
// A value as text the way the steps read codes and names: text as stored, a number by
// plainNumber (every digit of a long code kept), TRUE/FALSE, an error's text; "" when
// empty.
std::string valueAsText(const Value& v);

// ---- ordinary entry ---------------------------------------------------------

// What a typed text becomes in a cell of the given number format, as if typed into
// Excel: a plain number (sign, digits, thousands separators in groups of three, decimal
// point, exponent, blanks around, a trailing %) becomes a number, kept to 15
// significant digits as Excel keeps them; TRUE/FALSE in any case become booleans;
// error texts such as #N/A become errors; "" leaves the cell empty; everything else,
// including date-like text such as 1/2 or 2024-05-03, stays text. A cell formatted
// "@" keeps everything as text. A leading apostrophe makes the rest text (the
// apostrophe itself is not part of the value).
Value parseEntry(std::string_view typed, std::string_view cellNumberFormat);

// Enters `typed` into a cell: the value per parseEntry; an apostrophe entry sets the
// style's quote prefix and any other entry clears it. As in Excel, a number typed with
// thousands separators, a percent sign or an exponent into a General cell gives the
// cell the matching format (#,##0 / #,##0.00, 0% / 0.00%, 0.00E+00).
void enter(Worksheet& ws, int row, int col, std::string_view typed);
// Enters a value: text goes through the typed-entry rules above, other values are set
// as they are.
void enter(Worksheet& ws, int row, int col, const Value& value);
// Enters a block of values with its top-left cell at (topRow, leftCol).
void enterBlock(Worksheet& ws, int topRow, int leftCol,
                const std::vector<std::vector<Value>>& block);

}  // namespace tandorel::sheet
