#pragma once
// styles.xml (with the theme's colour scheme) into the workbook's style pool.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sheet/model.h"

namespace tandorel::sheet::xlsx {

class ZipReader;

// Theme colour slots as cells refer to them: 0 lt1, 1 dk1, 2 lt2, 3 dk2, 4-9 accent1-6,
// 10 hlink, 11 folHlink (the first two pairs are swapped against the file's order).
using ThemeColors = std::array<Rgb, 12>;
ThemeColors defaultThemeColors();
ThemeColors readThemeColors(ZipReader& zip, const std::string& themePart);

// The border style's name in SpreadsheetML ("thin", "mediumDashed", ...).
std::string_view borderStyleName(BorderStyle b);

// Excel's tint: lightens (tint > 0) or darkens (tint < 0) in HLS space.
Rgb applyTint(Rgb color, double tint);

// Interns every cellXfs entry and returns the pool ids by xf index. The first entry
// becomes the pool's default style. A missing part gives an empty table.
std::vector<uint32_t> readStyles(ZipReader& zip, const std::string& stylesPart,
                                 const ThemeColors& theme, Workbook& book);

}  // namespace tandorel::sheet::xlsx
