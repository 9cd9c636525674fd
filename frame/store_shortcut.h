#pragma once
// 创建桌面快捷方式 of the stocktaking and count-sheet windows: a desktop shortcut to the
// store folder that step 1 recorded, with the box that tells the user how it went.

#include <filesystem>
#include <functional>
#include <string>

#include "frame/step_context.h"

namespace tandorel::frame {

// Creates the shortcut (named after the recorded folder name, replacing one of the same
// name) and shows the success or the failure box; `beforeBox`, when given, hears how it
// went first (nullptr for success, else the failure's description), for a log line that
// precedes the box. A failure never ends the calling step.
void createStoreShortcut(StepContext& ctx, const std::filesystem::path& folder,
                         const std::function<void(const std::string* failure)>& beforeBox = {});

}  // namespace tandorel::frame
