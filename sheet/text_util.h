#pragma once
// Small UTF-8 helpers shared by the engine.

#include <cstddef>
#include <string>
#include <string_view>

namespace tandorel::sheet {

size_t utf8Length(std::string_view s);  // code points
// ASCII-and-beyond case-insensitive equality, as Excel compares sheet names.
bool equalsIgnoreCase(std::string_view a, std::string_view b);
// Upper-cases the whole text (full Unicode simple case mapping).
std::string toUpper(std::string_view s);

}  // namespace tandorel::sheet
