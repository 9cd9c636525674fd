#pragma once
// How the steps of this window read cells as text and numbers, and how a value is
// entered into a cell the way typing it would enter it.

#include <optional>
#include <string>
#include <string_view>

#include "sheet/model.h"

namespace tandorel::edt {

// Removes leading and trailing blanks (spaces only; tabs and other white space stay).
std::string trimBlanks(std::string_view s);

// The value as text: text as it is, a number in its plain form (up to 15 significant
// digits), TRUE/FALSE, an error's text; "" for an empty cell.
std::string valueText(const sheet::Value& v);
// The cell's value as text, trimmed.
std::string trimmedText(const sheet::Value& v);

// A text that reads as a number: blanks around it, a sign, digits with thousands
// separators, a decimal point and an exponent.
bool isNumeric(std::string_view text);
std::optional<double> parseNumeric(std::string_view text);

// The number with the format "0": rounded half away from zero, no exponent.
std::string formatWhole(double v);

// The value as typing it would leave it in a General cell: text that reads as a number
// becomes that number; everything else stays as it is.
sheet::Value ordinaryEntry(const sheet::Value& v);

}  // namespace tandorel::edt
