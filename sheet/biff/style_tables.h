#pragma once
// Fixed tables of the BIFF formats: built-in number formats and the default colour palette.

#include <array>
#include <cstdint>
#include <string_view>

#include "sheet/model.h"

namespace tandorel::sheet::biff {

// Code of a built-in format id as a Chinese (zh-CN) Excel shows it; "" for an id without
// a built-in meaning.
std::string_view builtinFormat(int id);
// The id to write for a code that means the same in every Excel locale, else -1 (the code
// is then written as a custom format).
int portableBuiltinFormatId(std::string_view code);

// Colour indexes 8-63 of a workbook without a PALETTE record.
extern const std::array<Rgb, 56> kDefaultPalette;
// icv -> RGB through `palette` (56 entries for icv 8-63); icv 0-7 are fixed; anything else
// (system colours, "automatic") is kAutoColor.
Rgb colourFromIcv(unsigned icv, const std::array<Rgb, 56>& palette);

}  // namespace tandorel::sheet::biff
