#pragma once
// Step 2 of the E店通 window (`预盘单合并处理`): every pre-count export of the store
// summed by item code into 处理结果/预盘单仓库总和/预盘单仓库总和.xls.

#include "frame/step_context.h"

namespace tandorel::edt {

void mergePreCountSheets(frame::EdtStepContext& ctx);

}  // namespace tandorel::edt
