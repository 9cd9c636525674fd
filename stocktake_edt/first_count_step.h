#pragma once
// Step 4 of the E店通 window (`盘点报表盘点差异处理`): the first-count difference report
// becomes the printable review sheet 处理结果/1、店铺初盘-复查打印表.xls and the item-code
// list 处理结果/2、复盘单导入做单货号.txt the recount sheet is made from; the sheet is then
// printed or opened for the user.

#include "frame/step_context.h"

namespace tandorel::edt {

inline constexpr const char* kFirstCountReport = "系统导出/盘点报表-盘点差异.xls";
inline constexpr const char* kFirstCountSheet = "处理结果/1、店铺初盘-复查打印表.xls";
inline constexpr const char* kRecountCodeList = "处理结果/2、复盘单导入做单货号.txt";

void reviewFirstCount(frame::EdtStepContext& ctx);

}  // namespace tandorel::edt
