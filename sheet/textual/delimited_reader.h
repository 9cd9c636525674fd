#pragma once
// Delimited text (CSV, tab-separated) that exporters save as ".xls". The separator is
// told from the first lines: tab, comma, semicolon or "|", whichever splits them into the
// same number of fields most often (the one giving more fields between equals). Fields may be
// quoted ("" is a quote inside them, and a quoted field may hold line breaks). Values follow
// Excel's typed-entry rules, quoted or not, as Excel opens such a file; a leading apostrophe stays
// part of the text.

#include <filesystem>
#include <memory>
#include <string_view>

#include "sheet/model.h"

namespace tandorel::sheet::textual {

// The separator of a table in `utf8`, or 0 when its first non-empty line holds none of
// them (then it is prose, not a table).
char detectDelimiter(std::string_view utf8);

// `utf8` is the text already converted to UTF-8. Returns nullptr when the text is not a
// table (see detectDelimiter). Throws FileError for more rows or columns than a sheet has.
std::unique_ptr<Workbook> readDelimitedText(std::string_view utf8,
                                            const std::filesystem::path& file);

}  // namespace tandorel::sheet::textual
