#pragma once
// Step 6 of the product archive window (`生成完整商品表格`): the complete product table
// `处理结果\<store>所有在售商品档案资料.xlsx`, the bulk-barcode list
// `系统导出\预盘单\预盘单大条码.xls` and the offer to print the table.

#include "frame/step_context.h"

namespace tandorel::archive {

void buildCompleteProductTable(frame::ArchiveStepContext& ctx);

}  // namespace tandorel::archive
