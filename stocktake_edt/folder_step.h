#pragma once
// Step 1 of the E店通 window (`生成盘点文件夹`): the store folder on drive D with its
// sub-folders, the run-log file, the desktop shortcut and the export guidance.

#include <filesystem>

#include "frame/step_context.h"
#include "stocktake_edt/step_common.h"

namespace tandorel::edt {

void createStocktakeFolder(frame::EdtStepContext& ctx);

// 创建桌面快捷方式: a desktop shortcut to the recorded store folder; a failure is
// reported and never ends the calling step.
void createFolderShortcut(frame::EdtStepContext& ctx, const std::filesystem::path& folder);
// The same for any stocktaking window; the 星锐 windows show the boxes without logging.
void createFolderShortcut(frame::StepContext& ctx, const std::filesystem::path& folder,
                          const OptionalLog& log);

}  // namespace tandorel::edt
