#include "sheet/text_util.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

namespace tandorel::sheet {

size_t utf8Length(std::string_view s) {
    size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

namespace {

// No case mapping, folding included, changes these: ideographs, radicals, kana and CJK
// punctuation, and the full-width forms other than letters.
bool isCaseless(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xFF01 && c <= 0xFF20) ||
           (c >= 0xFF3B && c <= 0xFF40) || (c >= 0xFF5B && c <= 0xFFEF);
}

}  // namespace

std::optional<std::string> mapCaseWithoutTables(std::string_view s, bool upper) {
    std::string out(s);
    for (size_t i = 0; i < out.size();) {
        const auto b = static_cast<unsigned char>(out[i]);
        if (b < 0x80) {
            if (upper && b >= 'a' && b <= 'z') out[i] = static_cast<char>(b - 32);
            if (!upper && b >= 'A' && b <= 'Z') out[i] = static_cast<char>(b + 32);
            ++i;
            continue;
        }
        // Every caseless character above takes three bytes.
        if ((b & 0xF0) != 0xE0 || i + 2 >= out.size()) return std::nullopt;
        const auto b1 = static_cast<unsigned char>(out[i + 1]);
        const auto b2 = static_cast<unsigned char>(out[i + 2]);
        if ((b1 & 0xC0) != 0x80 || (b2 & 0xC0) != 0x80) return std::nullopt;
        const char32_t c = ((b & 0x0F) << 12) | ((b1 & 0x3F) << 6) | (b2 & 0x3F);
        if (!isCaseless(c)) return std::nullopt;
        i += 3;
    }
    return out;
}

std::u16string toUtf16(std::string_view utf8) {
    // A UTF-8 sequence never gives more UTF-16 units than it has bytes.
    std::u16string out(utf8.size(), u'\0');
    int32_t len = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &len, utf8.data(),
                         static_cast<int32_t>(utf8.size()), 0xFFFD, nullptr, &status);
    out.resize(U_FAILURE(status) ? 0 : static_cast<size_t>(len));
    return out;
}

std::string toUtf8(std::u16string_view utf16) {
    std::string out(utf16.size() * 3, '\0');
    int32_t len = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data(), static_cast<int32_t>(out.size()), &len, utf16.data(),
                       static_cast<int32_t>(utf16.size()), 0xFFFD, nullptr, &status);
    out.resize(U_FAILURE(status) ? 0 : static_cast<size_t>(len));
    return out;
}

std::string mapCase(std::string_view utf8, CaseMapping mapping) {
    if (auto simple = mapCaseWithoutTables(utf8, mapping == CaseMapping::Upper))
        return std::move(*simple);
    const std::u16string wide = toUtf16(utf8);
    const auto n = static_cast<int32_t>(wide.size());
    auto map = [&](std::u16string& out, UErrorCode& status) {
        const auto room = static_cast<int32_t>(out.size());
        return mapping == CaseMapping::Upper
                   ? u_strToUpper(out.data(), room, wide.data(), n, nullptr, &status)
                   : u_strFoldCase(out.data(), room, wide.data(), n, U_FOLD_CASE_DEFAULT, &status);
    };
    // Mapping can lengthen a text (ß -> SS); a first try too short tells the length.
    std::u16string out(wide.size(), u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t len = map(out, status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.resize(static_cast<size_t>(len));
        status = U_ZERO_ERROR;
        len = map(out, status);
    }
    if (U_FAILURE(status)) return std::string(utf8);
    out.resize(static_cast<size_t>(len));
    return toUtf8(out);
}

std::string toUpper(std::string_view s) {
    return mapCase(s, CaseMapping::Upper);
}

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() == b.size()) {
        bool ascii = true, same = true;
        for (size_t i = 0; i < a.size(); ++i) {
            unsigned char x = a[i], y = b[i];
            if (x >= 0x80 || y >= 0x80) {
                ascii = false;
                break;
            }
            if (x >= 'a' && x <= 'z') x -= 32;
            if (y >= 'a' && y <= 'z') y -= 32;
            if (x != y) same = false;
        }
        if (ascii) return same;
    }
    // Upper-casing never shortens a text (ß becomes SS), so an ASCII text cannot equal a
    // text of more characters: "TRUE" is not a product name, whatever its case.
    auto asciiOnly = [](std::string_view s) {
        for (unsigned char c : s)
            if (c >= 0x80) return false;
        return true;
    };
    if ((asciiOnly(a) && utf8Length(b) > a.size()) || (asciiOnly(b) && utf8Length(a) > b.size()))
        return false;
    return toUpper(a) == toUpper(b);
}

}  // namespace tandorel::sheet
