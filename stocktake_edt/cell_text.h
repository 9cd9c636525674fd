#pragma once
// How the steps of this window read a cell as text.

#include <string>
#include <string_view>

#include "sheet/model.h"

namespace tandorel::edt {

// Removes leading and trailing blanks (spaces only; tabs and other white space stay).
std::string trimBlanks(std::string_view s);

// Removes every occurrence of `what`, left to right.
void removeAll(std::string& s, std::string_view what);

// The value as text: text as it is, a number in its shortest plain form, TRUE/FALSE,
// an error's text; "" for an empty cell.
std::string valueText(const sheet::Value& v);
// The cell's value as text, trimmed.
std::string trimmedText(const sheet::Value& v);

}  // namespace tandorel::edt
