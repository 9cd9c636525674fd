#pragma once
// Step 1 of the 星锐 window (`生成盘点文件夹`): the store folder on drive D with its
// sub-folders, replacing one of the same name only when the user agrees.

#include "frame/step_context.h"

namespace tandorel::xr {

void createStocktakeFolder(frame::BufferedStepContext& ctx);

}  // namespace tandorel::xr
