#pragma once
// Excel number formats: the text a cell shows for its value and its format code.
//
//   formatValue(Value::num(1234.5), "#,##0.00")          -> "1,234.50"
//   formatValue(Value::num(45415), "yyyy\"年\"m\"月\"d\"日\"") -> "2024年5月3日"
//   formatValue(Value::num(123456789012), "General")     -> "1.23457E+11"
//
// Codes are parsed once and kept in a cache keyed by the code (one thread only).
// Colour, locale and [DBNum] codes are accepted and have no effect on the text;
// a `_x` space renders as one blank and a `*x` fill as nothing, since the text
// stands for itself and not for a painted cell.

#include <optional>
#include <string>
#include <string_view>

#include "sheet/model.h"

namespace tandorel::sheet {

struct NumberFormatOptions {
    bool date1904 = false;
    // Characters General may use, the minus sign not counted. 11 is what Excel shows
    // in a column of standard width or wider; narrower columns pass fewer.
    int generalMaxChars = 11;
    // Excel's TEXT() shows a negative elapsed time ([h]:mm) with a minus sign; a cell
    // shows '#' across instead.
    bool negativeTimes = true;
};

// The text of any value under a format code: numbers through the code's sections,
// text through its text section (or unchanged), booleans TRUE/FALSE, errors their
// text, an empty value "". A number a date format cannot show (negative, or past
// 9999-12-31) comes out as "#######", Excel's sign for it.
std::string formatValue(const Value& value, std::string_view formatCode, bool date1904 = false);

// The same for a number, with nullopt where Excel would fill the cell with '#'.
std::optional<std::string> formatNumber(double value, std::string_view formatCode,
                                        const NumberFormatOptions& options = {});

// General: at most maxChars characters (sign not counted), fewer decimals first, then
// scientific notation with as many mantissa digits as fit; '#' x maxChars when even
// that does not fit.
std::string formatGeneral(double value, int maxChars = 11);

// Format code of a built-in format id, as an .xls FORMAT-less XF or an .xlsx numFmtId
// without a numFmt element means it; empty for an id that has no built-in code. Ids whose
// code depends on Excel's language (5-8, 14, 22, 27-36, 41-44, 50-58) give the forms a
// Chinese (zh-CN) Excel shows.
std::string_view builtinFormat(int id);
// The built-in id whose code is exactly `code` (General matched case-insensitively),
// for writers that prefer an id over a custom format record.
std::optional<int> builtinFormatId(std::string_view code);
// Like builtinFormatId, but only for ids that every Excel language shows alike: a file
// written with such an id looks the same wherever it is opened.
std::optional<int> portableBuiltinFormatId(std::string_view code);

// True when numbers under this code show as a date or time (elapsed formats included).
bool isDateFormat(std::string_view formatCode);
// True for the text format "@": what is typed into such a cell stays text.
bool isTextFormat(std::string_view formatCode);
// True when numbers under this code show through General alone ("General", "@",
// "[Red]General"), whose width follows the column rather than the code.
bool isGeneralFormat(std::string_view formatCode);

}  // namespace tandorel::sheet
