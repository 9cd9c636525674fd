#pragma once
// The "Excel exports" that are text under an .xls name, told apart by their content: web
// pages with tables, Excel 2003 XML spreadsheets, delimited text. The only way in is
// sheet/io's openWorkbook; this decides which reader takes the bytes and in which charset.

#include <filesystem>
#include <memory>
#include <string_view>

#include "sheet/model.h"

namespace tandorel::sheet::textual {

// The workbook the text holds, or nullptr when it is none of the forms above (other
// XML, a page without a table, prose, binary data): the caller then says what it is.
// Throws FileError for a form it knows that is broken.
std::unique_ptr<Workbook> readTextWorkbook(std::string_view bytes,
                                           const std::filesystem::path& file);

}  // namespace tandorel::sheet::textual
