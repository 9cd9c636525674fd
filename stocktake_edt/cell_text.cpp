/*
 * Text helpers the window's steps use on cells: trimming spaces only, removing every occurrence of
 * a substring, and a value's text, which comes from the sheet library's valueAsText.
 */
#include "stocktake_edt/cell_text.h"

#include "sheet/values.h"

namespace tandorel::edt {

using sheet::Value;

std::string trimBlanks(std::string_view s) {
    size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(' ');
    return std::string(s.substr(b, e - b + 1));
}

void removeAll(std::string& s, std::string_view what) {
    // The search goes on from `at` rather than from the start, so text joined by an erase is not
    // matched again: removing "ab" from "aabb" leaves "ab".
    for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at))
        s.erase(at, what.size());
}

std::string valueText(const Value& v) {
    return sheet::valueAsText(v);
}

std::string trimmedText(const Value& v) {
    return trimBlanks(valueText(v));
}

}  // namespace tandorel::edt
