#pragma once
// Fixed tables of the BIFF formats: the default colour palette. (Built-in number formats
// are shared with .xlsx: sheet/numfmt/number_format.h.)

#include <array>
#include <cstdint>
#include <string_view>

#include "sheet/model.h"

namespace tandorel::sheet::biff {

// Colour indexes 8-63 of a workbook without a PALETTE record.
extern const std::array<Rgb, 56> kDefaultPalette;
// icv -> RGB through `palette` (56 entries for icv 8-63); icv 0-7 are fixed; anything else
// (system colours, "automatic") is kAutoColor.
Rgb colourFromIcv(unsigned icv, const std::array<Rgb, 56>& palette);

}  // namespace tandorel::sheet::biff
