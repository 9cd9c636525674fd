#pragma once
// What the text-based "Excel exports" share: web pages, SpreadsheetML and delimited
// text arrive in whatever encoding the exporter used, under an .xls name. These helpers
// turn their bytes into UTF-8 and their cell texts into values the way Excel opens them.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "sheet/model.h"

namespace tandorel::sheet::textual {

enum class Bom { None, Utf8, Utf16le, Utf16be };
Bom detectBom(std::string_view bytes);
size_t bomSize(Bom bom);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isUtf8(std::string_view s);

// Bytes in the named charset as UTF-8, or nullopt when ICU knows no such charset or, when
// `strict`, when the bytes are not valid in it. GB2312 and GBK are read as GB18030: Windows
// writes GBK under either name, and GB18030 covers both. Without `strict`, undecodable
// bytes become U+FFFD.
std::optional<std::string> toUtf8(std::string_view bytes, std::string_view charset,
                                  bool strict = false);

// The charset a file without a declaration is in: its BOM, else UTF-8 when the bytes are
// valid UTF-8, else GB18030 (the ANSI code page of a Chinese Windows, which is what an
// exporter without a declaration writes). Bytes valid in neither are read in the one that
// fails at no more than one character in twenty (a stray byte), else in the system's
// one-byte code page; toUtf8 then shows what does not decode as U+FFFD.
std::string guessCharset(std::string_view bytes);

// Excel keeps 32,767 characters in a cell; a text file's or a page's "cell" beyond a few
// times that is no export's, and is cut rather than held.
inline constexpr size_t kMaxCellBytes = 1u << 20;

// The format code for a format name that SpreadsheetML and Excel's web pages use in place
// of a code ("Short Date", "Fixed", ...), in the forms a Chinese Excel shows; any other
// text is returned unchanged.
std::string formatFromName(std::string_view nameOrCode);

// Excel names the one sheet of a web page or text file after the file, without extension.
std::string sheetNameFromFile(const std::filesystem::path& file);
// `wanted` made a valid sheet name distinct from the workbook's sheets: characters a sheet
// name cannot hold become "_", the name is cut to 31 characters, "Sheet<n>" when nothing
// usable is left, " (2)", " (3)", ... for a name already taken.
std::string usableSheetName(const Workbook& book, std::string_view wanted);
// The same for a reader adding many sheets: `nextSuffix` remembers, per name, the number
// the search for a free " (n)" starts at, so that a thousand sheets of one name cost a
// thousand look-ups rather than half a million.
std::string usableSheetName(const Workbook& book, std::string_view wanted,
                            std::unordered_map<std::string, int>& nextSuffix);

// Puts a cell text read from a web page or delimited text into the sheet as Excel opens
// it: by the typed-entry rules (numbers, TRUE/FALSE, error texts; "@" cells keep text),
// except that a leading apostrophe is part of the text, as it is in a file that was not
// typed. Empty text leaves the cell empty.
void placeText(Worksheet& ws, int row, int col, std::string_view text);

}  // namespace tandorel::sheet::textual
