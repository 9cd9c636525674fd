#pragma once
// The receipts button of the product archive window (`采购入库单处理`): the purchase
// receipt lines of `系统导出\库存查询-出入库明细.xls` into `系统导出\预盘单\预盘单入库单.xls`.

#include "frame/step_context.h"

namespace tandorel::archive {

void extractPurchaseReceipts(frame::ArchiveStepContext& ctx);

}  // namespace tandorel::archive
