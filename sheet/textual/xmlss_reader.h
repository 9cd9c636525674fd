#pragma once
// Excel 2003 XML spreadsheets (SpreadsheetML), which exporters save as ".xls": worksheets,
// typed cell data, merges, column widths, row heights and the cell styles Excel keeps in
// its model (fonts, fills, alignment, number formats).

#include <filesystem>
#include <memory>
#include <string_view>

#include "sheet/model.h"

namespace tandorel::sheet::textual {

// `utf8` is the document already converted to UTF-8 (its declaration may still name the
// original encoding). Throws FileError for malformed XML, a DTD, a workbook without
// worksheets or cells beyond a sheet's limits.
std::unique_ptr<Workbook> readSpreadsheetXml(std::string_view utf8,
                                             const std::filesystem::path& file);

// The encoding an XML declaration names; empty when none.
std::string declaredXmlEncoding(std::string_view bytes);

}  // namespace tandorel::sheet::textual
