#pragma once
// Step 3 of the 星锐 window (`生成电子货架表`): the stock-count exports of every shelf
// keyed by item code, their counts summed, into the printable 处理结果/电子货架表.xlsx.

#include "frame/step_context.h"

namespace tandorel::xr {

void buildShelfTable(frame::BufferedStepContext& ctx);

}  // namespace tandorel::xr
