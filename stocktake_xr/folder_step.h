#pragma once
// Step 1 of the 星锐 window (`生成盘点文件夹`): the store folder on drive D with its
// sub-folders, replacing one of the same name only when the user agrees. The count-sheet
// window's step 1 runs the same way with its own folder tree and closing box.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "frame/step_context.h"

namespace tandorel::xr {

void createStocktakeFolder(frame::BufferedStepContext& ctx);

// What the windows' step 1 differ in.
struct FolderStep {
    const char* startLine;
    std::vector<const char*> subFolders;  // created in this order, e.g. "系统导出/预盘单"
    // The lines of the closing "创建成功" box, for the new folder and its path as shown.
    std::function<std::string(const std::filesystem::path& folder, const std::string& shown)>
        guidance;
};

// Today's folder of the selected store, named as the window names it: logged, replaced
// only when the user says yes, recorded, offered as a desktop shortcut, then the closing
// box and the log file.
void createReplaceableFolder(frame::BufferedStepContext& ctx, const FolderStep& step);

}  // namespace tandorel::xr
