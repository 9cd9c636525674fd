/*
 * Text helpers for cells and codes: cellText passes the value to the sheet library's text form,
 * trimBlanks removes only spaces, cleanedText removes all blanks including UTF-8 non-breaking
 * spaces, and digitText keeps only the ASCII digits.
 */
#include "archive/archive_text.h"

#include "sheet/values.h"

namespace tandorel::archive {

std::string trimBlanks(std::string_view s) {
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    const size_t e = s.find_last_not_of(' ');
    // e is never below b here, so "  ab " gives b 2, e 3 and the result "ab"; input of only spaces
    // already returned "" above.
    return std::string(s.substr(b, e - b + 1));
}

std::string cellText(const sheet::Value& v) {
    return sheet::valueAsText(v);
}

std::string trimmedCellText(const sheet::Value& v) {
    return trimBlanks(cellText(v));
}

std::string cleanedText(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        // U+00A0 in UTF-8.
        if (static_cast<unsigned char>(c) == 0xC2 && i + 1 < s.size() &&
            static_cast<unsigned char>(s[i + 1]) == 0xA0) {
            // The A0 byte is skipped along with its C2 lead byte; a C2 at the very end, or one
            // followed by any other byte, is kept.
            ++i;
            continue;
        }
        out += c;
    }
    return out;
}

std::string digitText(std::string_view s) {
    std::string out;
    for (char c : s)
        if (c >= '0' && c <= '9') out += c;
    return out;
}

}  // namespace tandorel::archive
