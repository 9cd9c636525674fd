#pragma once
// Web pages that back-office systems save as ".xls": their tables, read the way Excel
// opens such a page. Every table lands on one sheet named after the file, one below the
// other in page order; text outside tables takes a row of its own in column A, as in
// Excel. Cells spanning rows or columns are placed as a browser lays the table out and
// merged (except where Excel's own pages mark a span "mso-ignore"). A cell's text is what
// a browser shows: blanks collapsed, <br> a line break within the cell. Values follow the
// typed-entry rules, under the cell's "mso-number-format" when the page gives one ("@"
// keeps item codes as text); Excel's x:str and x:num attributes give the stored value.

#include <filesystem>
#include <memory>
#include <string_view>

#include "sheet/model.h"

namespace tandorel::sheet::textual {

// `utf8` is the page already converted to UTF-8. Returns nullptr for a page without a
// table (an error or login page is no export). Throws FileError for a table larger than
// a sheet.
std::unique_ptr<Workbook> readHtmlTables(std::string_view utf8, const std::filesystem::path& file);

// The charset a page declares in a <meta> tag (or an XML declaration) in its first bytes;
// empty when none.
std::string declaredHtmlCharset(std::string_view bytes);

}  // namespace tandorel::sheet::textual
