#pragma once
// What a file that is neither .xls nor .xlsx actually holds, in words for the user: the
// back-office "Excel exports" are often web pages, XML or text under an .xls name.

#include <string>
#include <string_view>

namespace tandorel::sheet {

// The reason to show for content that is not a workbook (Chinese), naming what it is.
std::string describeNonWorkbook(std::string_view firstBytes);

}  // namespace tandorel::sheet
