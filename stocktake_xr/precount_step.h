#pragma once
// Step 2 of the 星锐 window (`预盘单合并处理`): the same warehouse summary as the E店通
// step 2, from the pre-count sheets exported from 星锐, with this window's messages.

#include "frame/step_context.h"

namespace tandorel::xr {

void mergePreCountSheets(frame::BufferedStepContext& ctx);

}  // namespace tandorel::xr
