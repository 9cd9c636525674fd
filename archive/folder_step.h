#pragma once
// Step 1 of the product archive window (`生成处理数据文件夹`): the archive folder of the
// store and day with its tree, the log file and a desktop shortcut made without asking.

#include "frame/step_context.h"

namespace tandorel::archive {

void createArchiveFolder(frame::ArchiveStepContext& ctx);

}  // namespace tandorel::archive
