#pragma once
// How the archive window reads cells and codes as text.

#include <string>
#include <string_view>

#include "sheet/model.h"

namespace tandorel::archive {

// Leading and trailing blanks (spaces) removed; tabs and other white space stay.
std::string trimBlanks(std::string_view s);

// A cell's value as text: text as stored, a number in full (6901234567892, 12.5), a
// boolean as TRUE/FALSE, an error as its text; "" for an empty cell. Item codes that an
// export stored as numbers thus keep every digit.
std::string cellText(const sheet::Value& v);
// cellText, trimmed.
std::string trimmedCellText(const sheet::Value& v);

// Every blank, non-breaking space, tab, CR and LF removed (codes and supplier names
// copied out of other programs carry them inside).
std::string cleanedText(std::string_view s);
// Only the ASCII digits of the text, in their order.
std::string digitText(std::string_view s);

}  // namespace tandorel::archive
