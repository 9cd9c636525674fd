#pragma once
// Small UTF-8 helpers shared by the engine.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tandorel::sheet {

size_t utf8Length(std::string_view s);  // code points
// ASCII-and-beyond case-insensitive equality, as Excel compares sheet names.
bool equalsIgnoreCase(std::string_view a, std::string_view b);
// Upper-cases the whole text (full Unicode case mapping).
std::string toUpper(std::string_view s);

enum class CaseMapping { Upper, Fold };
// Full Unicode upper-casing or case folding; ICU is needed only for texts holding letters
// beyond ASCII.
std::string mapCase(std::string_view utf8, CaseMapping mapping);

// The case mapping of a text made of ASCII and characters without case (Han, kana, CJK
// punctuation, full-width signs), done without Unicode tables: ASCII letters upper- or
// lower-cased, the rest copied. nullopt for any other text, which needs ICU's mapping.
std::optional<std::string> mapCaseWithoutTables(std::string_view utf8, bool upper);

// UTF-8 <-> UTF-16 as ICU converts them: a malformed sequence becomes U+FFFD.
std::u16string toUtf16(std::string_view utf8);
std::string toUtf8(std::u16string_view utf16);

}  // namespace tandorel::sheet
