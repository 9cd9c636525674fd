#pragma once
// How the steps of this window read a cell as text: the value as text (a number in its
// plain form), with the blanks around it removed.

#include <string>
#include <string_view>

#include "sheet/model.h"

namespace tandorel::edt {

// Removes leading and trailing blanks (spaces only; tabs and other white space stay).
std::string trimBlanks(std::string_view s);

// The cell's value as text, trimmed.
std::string trimmedText(const sheet::Value& v);

}  // namespace tandorel::edt
