/*
 * Step 1 of the 星锐 window. createStocktakeFolder fills a FolderStep with this window's start line,
 * sub-folders and guidance box, then hands it to createReplaceableFolder, which does the shared
 * work. That routine asks for the store and names the folder from the selector's kind, the store
 * name and the current time, under drive D. It replaces an existing folder only after a Yes,
 * builds the tree and records it in ctx.store, which is what later steps' requireStoreFolder
 * checks. Any exception ends in an error box and a red status, and the log file is saved only when
 * the whole step succeeds.
 */
#include "stocktake_xr/folder_step.h"

#include <optional>
#include <string>
#include <system_error>

#include "frame/fs_util.h"
#include "frame/resume.h"
#include "stocktake_edt/folder_step.h"
#include "stocktake_xr/xr_common.h"

namespace tandorel::xr {

namespace fs = std::filesystem;
using edt::boxLines;
using edt::displayRelative;
using frame::BoxAnswer;

void createStocktakeFolder(frame::BufferedStepContext& ctx) {
    FolderStep step;
    step.startLine = "开始执行第一步：生成盘点文件夹";
    step.subFolders.assign(std::begin(kStoreSubFolders), std::end(kStoreSubFolders));
    step.guidance = [](const fs::path& folder, const std::string& shown) {
        return boxLines({"文件夹已成功创建在D盘！", "", "路径: " + shown, "", "【操作指引】",
                         "1. 打开思迅-星锐后台", "2. 进入：营运 → 库管 → 盘点业务 → 预盘单",
                         "3. 将所有预盘单导出到：",
                         edt::displayFolder(edt::under(folder, edt::kPreCountFolder)), "",
                         "导出完成后点击\"预盘单合并处理\"按钮"});
    };
    createReplaceableFolder(ctx, step);
}

void createReplaceableFolder(frame::BufferedStepContext& ctx, const FolderStep& step) {
    // The log file of this step starts here: lines from before step 1 never reach it.
    ctx.log.clear();
    ctx.log.write(step.startLine);
    try {
        const std::optional<std::string> storeName = ctx.selector.takeStoreName(ctx.dialogs);
        // No name means the selection was cancelled: the step returns with no status change and no
        // saved log.
        if (!storeName) return;

        const std::string folderName =
            frame::storeFolderName(ctx.selector.kind(), *storeName, ctx.clock.now());
        const fs::path folder = ctx.driveD / frame::pathFromUtf8(folderName);
        const std::string shown = frame::displayPath(folder);
        ctx.log.write("生成文件夹路径：" + shown);

        std::error_code ec;
        // The error_code overloads do not throw, so a failing check counts as false. A missing
        // drive D stops the step before anything is created.
        if (!fs::is_directory(ctx.driveD, ec)) {
            ctx.log.write("错误：D盘不存在");
            ctx.dialogs.error("D盘不存在，请检查！", "错误");
            return;
        }
        if (fs::exists(folder, ec)) {
            ctx.log.write("警告：文件夹已存在，询问是否覆盖");
            // Any answer other than Yes keeps the existing folder untouched.
            if (ctx.dialogs.ask("文件夹已存在，是否覆盖？", "确认覆盖") != BoxAnswer::Yes) {
                ctx.log.write("用户取消覆盖操作");
                return;
            }
            ctx.log.write("删除已存在的文件夹");
            // The whole old tree, with any exports already placed in it, is deleted before the new
            // one is made.
            frame::removeTree(folder);
        }

        ctx.log.write("开始创建文件夹结构...");
        frame::createFolder(folder);
        for (const char* sub : step.subFolders) {
            frame::createFolder(edt::under(folder, sub));
            ctx.log.write("创建子文件夹：" + displayRelative(sub));
        }

        // ctx.store is updated only after every folder exists, so a failure during creation leaves
        // the previous record in place.
        ctx.store.folderName = folderName;
        ctx.store.storeName = *storeName;
        ctx.store.folderPath = folder;
        ctx.setStatus("成功生成文件夹: " + shown, frame::kGreen);

        ctx.log.write("询问是否创建桌面快捷方式");
        if (ctx.dialogs.ask("文件夹创建成功！是否在桌面创建快捷方式？", "创建快捷方式") ==
            BoxAnswer::Yes) {
            ctx.log.write("用户选择创建桌面快捷方式");
            edt::createFolderShortcut(ctx, folder, {});
        } else {
            ctx.log.write("用户取消创建桌面快捷方式");
        }

        ctx.log.write("文件夹创建完成，显示操作指引");
        ctx.dialogs.info(step.guidance(folder, shown), "创建成功");
        ctx.log.write("第一步完成，保存日志文件");
        // This is the only place the log file is saved; the early returns and the catch block
        // leave it unsaved.
        ctx.log.saveFile();
    } catch (...) {
        const std::string reason = edt::describeCurrentFailure().description;
        ctx.log.write("错误：" + reason);
        // Only the description reaches the user, and the D-drive write-permission hint is shown
        // whatever the failure was.
        ctx.dialogs.error(boxLines({"发生错误: " + reason, "请检查D盘写入权限。"}), "错误");
        ctx.setStatus("创建文件夹失败", frame::kRed);
    }
}

}  // namespace tandorel::xr
