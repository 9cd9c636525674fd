#pragma once
// The page setup the stocktaking review sheets share: A4 portrait, one page wide, title
// rows 1-2 repeated, narrow margins, centred, footers with the reviewer, page and date.

#include <string>

#include "sheet/model.h"

namespace tandorel::test {

// The centre footer of those sheets ("第 1 页共 3 页"), with its font codes as stored.
inline constexpr const char* kReviewPageFooter =
    R"(&"宋体,常规"第&"Arial,常规" &P &"宋体,常规"页共&"Arial,常规"&N&"宋体,常规"页)";

void setReviewPageSetup(sheet::PageSetup& ps, const std::string& date);

}  // namespace tandorel::test
