/*
 * Holds fixed lookup tables of the BIFF formats and the functions that query them. A 56-entry
 * default colour palette serves colourFromIcv. A list of built-in number format codes by id serves
 * builtinFormat, which turns an id into its code, and portableBuiltinFormatId, which goes the
 * other way but matches only entries flagged portable. Both number-format lookups scan the list
 * linearly.
 */
#include "sheet/biff/style_tables.h"

#include <unordered_map>

namespace tandorel::sheet::biff {

// When used as a workbook palette, entries are indexed by icv minus 8; colourFromIcv also reads
// the first eight entries directly for icv 0-7.
const std::array<Rgb, 56> kDefaultPalette = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
};

Rgb colourFromIcv(unsigned icv, const std::array<Rgb, 56>& palette) {
    // Example: icv 3 reads kDefaultPalette[3] whatever `palette` holds, icv 10 reads palette[2],
    // and icv 64 or above gives kAutoColor.
    if (icv < 8) return kDefaultPalette[icv];  // 0-7 are the first eight, fixed
    if (icv < 64) return palette[icv - 8];
    return kAutoColor;
}

namespace {

struct Builtin {
    int id;
    std::string_view code;
    bool portable;  // shown the same in every locale
};

// Ids 23-26 have no entry, so builtinFormat returns an empty view for them. Some locale-specific
// codes repeat under different ids, but every repeat is flagged non-portable, so the reverse
// lookup never has to choose between them.
constexpr Builtin kBuiltins[] = {
    {0, "General", true},
    {1, "0", true},
    {2, "0.00", true},
    {3, "#,##0", true},
    {4, "#,##0.00", true},
    {5, "\"$\"#,##0_);\\(\"$\"#,##0\\)", false},
    {6, "\"$\"#,##0_);[Red]\\(\"$\"#,##0\\)", false},
    {7, "\"$\"#,##0.00_);\\(\"$\"#,##0.00\\)", false},
    {8, "\"$\"#,##0.00_);[Red]\\(\"$\"#,##0.00\\)", false},
    {9, "0%", true},
    {10, "0.00%", true},
    {11, "0.00E+00", true},
    {12, "# ?/?", true},
    {13, "# ?\?/?\?", true},
    {14, "yyyy/m/d", false},
    {15, "d-mmm-yy", true},
    {16, "d-mmm", true},
    {17, "mmm-yy", true},
    {18, "h:mm AM/PM", true},
    {19, "h:mm:ss AM/PM", true},
    {20, "h:mm", true},
    {21, "h:mm:ss", true},
    {22, "yyyy/m/d h:mm", false},
    {27, "yyyy\"年\"m\"月\"", false},
    {28, "m\"月\"d\"日\"", false},
    {29, "m\"月\"d\"日\"", false},
    {30, "m-d-yy", false},
    {31, "yyyy\"年\"m\"月\"d\"日\"", false},
    {32, "h\"时\"mm\"分\"", false},
    {33, "h\"时\"mm\"分\"ss\"秒\"", false},
    {34, "上午/下午h\"时\"mm\"分\"", false},
    {35, "上午/下午h\"时\"mm\"分\"ss\"秒\"", false},
    {36, "yyyy\"年\"m\"月\"", false},
    {37, "#,##0 ;(#,##0)", true},
    {38, "#,##0 ;[Red](#,##0)", true},
    {39, "#,##0.00;(#,##0.00)", true},
    {40, "#,##0.00;[Red](#,##0.00)", true},
    {41, "_(* #,##0_);_(* \\(#,##0\\);_(* \"-\"_);_(@_)", false},
    {42, "_(\"$\"* #,##0_);_(\"$\"* \\(#,##0\\);_(\"$\"* \"-\"_);_(@_)", false},
    {43, "_(* #,##0.00_);_(* \\(#,##0.00\\);_(* \"-\"?\?_);_(@_)", false},
    {44, "_(\"$\"* #,##0.00_);_(\"$\"* \\(#,##0.00\\);_(\"$\"* \"-\"?\?_);_(@_)", false},
    {45, "mm:ss", true},
    {46, "[h]:mm:ss", true},
    {47, "mmss.0", true},
    {48, "##0.0E+0", true},
    {49, "@", true},
    {50, "yyyy\"年\"m\"月\"", false},
    {51, "m\"月\"d\"日\"", false},
    {52, "yyyy\"年\"m\"月\"", false},
    {53, "m\"月\"d\"日\"", false},
    {54, "m\"月\"d\"日\"", false},
    {55, "上午/下午h\"时\"mm\"分\"", false},
    {56, "上午/下午h\"时\"mm\"分\"ss\"秒\"", false},
    {57, "yyyy\"年\"m\"月\"", false},
    {58, "m\"月\"d\"日\"", false},
};

}  // namespace

// Returns an empty view for any id not in the list, such as 23 or a negative id.
std::string_view builtinFormat(int id) {
    for (const auto& b : kBuiltins)
        if (b.id == id) return b.code;
    return {};
}

// Matches by exact text among portable entries only: "0.00%" gives 10, while "yyyy/m/d" gives -1
// because id 14 is not portable.
int portableBuiltinFormatId(std::string_view code) {
    for (const auto& b : kBuiltins)
        if (b.portable && b.code == code) return b.id;
    return -1;
}

}  // namespace tandorel::sheet::biff
