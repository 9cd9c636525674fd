#pragma once
// Step 5 of the product archive window (`生成电子货架表`): the shelf assignment table
// `处理结果\电子货架表.xlsx` from the pre-count and wholesale sales exports.

#include "frame/step_context.h"

namespace tandorel::archive {

void buildShelfAssignment(frame::ArchiveStepContext& ctx);

}  // namespace tandorel::archive
