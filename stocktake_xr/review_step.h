#pragma once
// Step 4 of the 星锐 window (`盘点报表盘点差异处理`): 星锐's 盘点差异 report turned into the
// printable review sheet 处理结果/1、店铺初盘-复查打印表.xls and the recount item-code list
// 处理结果/2、复盘单导入做单货号.txt, with the offer to print the sheet.

#include "frame/step_context.h"

namespace tandorel::xr {

void reviewDifferences(frame::BufferedStepContext& ctx);

}  // namespace tandorel::xr
