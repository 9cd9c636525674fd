#include <optional>

#include "sheet/numfmt/number_format.h"
#include "sheet/text_util.h"

namespace tandorel::sheet {

namespace {

struct Builtin {
    int id;
    std::string_view code;
    bool portable;  // shown the same by Excel in every language
};

// The one table of built-in formats, for both readers and both writers. Ids whose code
// depends on Excel's language carry the forms a Chinese (zh-CN) Excel shows, because that
// is what our users see: a date under id 14 reads 2024/5/3 there, not 5/3/2024. Where the
// codes come from is in docs/builtin-number-formats.md.
constexpr Builtin kBuiltins[] = {
    {0, "General", true},
    {1, "0", true},
    {2, "0.00", true},
    {3, "#,##0", true},
    {4, "#,##0.00", true},
    {5, "\"¥\"#,##0;\"¥\"\\-#,##0", false},
    {6, "\"¥\"#,##0;[Red]\"¥\"\\-#,##0", false},
    {7, "\"¥\"#,##0.00;\"¥\"\\-#,##0.00", false},
    {8, "\"¥\"#,##0.00;[Red]\"¥\"\\-#,##0.00", false},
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
    {41, "_ * #,##0_ ;_ * \\-#,##0_ ;_ * \"-\"_ ;_ @_ ", false},
    {42, "_ \"¥\"* #,##0_ ;_ \"¥\"* \\-#,##0_ ;_ \"¥\"* \"-\"_ ;_ @_ ", false},
    {43, "_ * #,##0.00_ ;_ * \\-#,##0.00_ ;_ * \"-\"?\?_ ;_ @_ ", false},
    {44, "_ \"¥\"* #,##0.00_ ;_ \"¥\"* \\-#,##0.00_ ;_ \"¥\"* \"-\"?\?_ ;_ @_ ", false},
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

std::string_view builtinFormat(int id) {
    for (const auto& b : kBuiltins)
        if (b.id == id) return b.code;
    return {};
}

std::optional<int> builtinFormatId(std::string_view code) {
    if (equalsIgnoreCase(code, "General")) return 0;
    // The first id wins where the zh-CN block repeats a code (28/29, 27/36/50...).
    for (const auto& b : kBuiltins)
        if (b.code == code) return b.id;
    return std::nullopt;
}

std::optional<int> portableBuiltinFormatId(std::string_view code) {
    for (const auto& b : kBuiltins)
        if (b.portable && b.code == code) return b.id;
    return std::nullopt;
}

}  // namespace tandorel::sheet
