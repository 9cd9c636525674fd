/*
 * Runs step 1. It asks for a store and names the folder "<store> <date> 盘点" on drive D. It checks
 * that D exists and takes a probe file, then creates the folder and its sub-folders. An existing
 * folder is either kept, with missing sub-folders added, or deleted and made again. On success the
 * store name, folder name and path go into the step context and the log's file is started; the
 * later steps read these. The shortcut helper has two overloads: one for any step context, with an
 * optional log callback, and one that logs to this window's run log.
 */
#include "stocktake_edt/folder_step.h"

#include <fstream>
#include <optional>
#include <string>
#include <system_error>

#include "frame/errors.h"
#include "frame/fs_util.h"
#include "stocktake_edt/step_common.h"

namespace tandorel::edt {

namespace fs = std::filesystem;
using frame::BoxAnswer;
using frame::LogLevel;

namespace {

constexpr const char* kProbeFileName = "test_permission.tmp";

// Whether drive D takes a new file: the probe is written, then removed again.
bool driveWritable(const fs::path& drive) {
    const fs::path probe = drive / kProbeFileName;
    {
        std::ofstream out(probe, std::ios::binary | std::ios::trunc);
        // A probe that cannot be opened for writing counts as no write access.
        if (!out) return false;
        out << "test\r\n";
        // close flushes the stream, so a write that fails only on flush, such as on a full disk,
        // still fails the check below.
        out.close();
        if (!out) return false;
    }
    std::error_code ignore;
    // A probe that cannot be removed is left behind without failing the check, since writing it
    // already showed the drive takes files.
    fs::remove(probe, ignore);
    return true;
}

// Yes on the "folder exists" question: keep every file, add what is missing.
void keepExistingFolder(frame::EdtStepContext& ctx, const fs::path& folder) {
    ctx.log.write(LogLevel::Info, "用户选择继续使用现有文件夹");
    ctx.log.write(LogLevel::Info, "检查并创建必要的子文件夹");
    // Each sub-folder is handled on its own. A failure is only logged, with no box, and the
    // remaining sub-folders are still tried.
    for (const char* sub : kStoreSubFolders) {
        const fs::path path = under(folder, sub);
        std::error_code ec;
        // An error from is_directory counts as missing, so creating the folder is tried.
        if (fs::is_directory(path, ec)) continue;
        try {
            frame::createFolder(path);
            ctx.log.write(LogLevel::Info, "创建缺失子文件夹: " + displayRelative(sub));
        } catch (const std::exception&) {
            ctx.log.write(LogLevel::Error, "创建子文件夹失败: " + displayRelative(sub));
        }
    }
}

void recordStore(frame::EdtStepContext& ctx, const fs::path& folder, const std::string& folderName,
                 const std::string& storeName) {
    ctx.store.folderName = folderName;
    ctx.store.storeName = storeName;
    ctx.store.folderPath = folder;
    ctx.log.initFile();
}

}  // namespace

void createFolderShortcut(frame::StepContext& ctx, const fs::path& folder, const OptionalLog& log) {
    logTo(log, LogLevel::Info, "开始创建文件夹快捷方式: " + frame::displayPath(folder));
    try {
        frame::Shortcut link;
        link.file = ctx.shell.desktopFolder() / frame::pathFromUtf8(ctx.store.folderName + ".lnk");
        link.target = folder;
        link.workingDirectory = folder;
        link.description = ctx.store.folderName + " - 盘点文件夹";
        link.icon = "shell32.dll,4";
        link.windowStyle = 1;
        ctx.shell.createShortcut(link);
        logTo(log, LogLevel::Success, "文件夹快捷方式创建成功");
        ctx.dialogs.info(boxLines({"快捷方式已成功创建到桌面！", "点击即可直接打开文件夹。"}),
                         "成功");
    } catch (...) {
        const FailureInfo failure = describeCurrentFailure();
        const std::string reason = failure.fullText();
        logTo(log, LogLevel::Error, "创建文件夹快捷方式失败: " + reason);
        std::string text = boxLines({"创建快捷方式失败：", "错误: " + reason});
        // Running as administrator helps only where the rights were missing.
        if (frame::isPermissionError(failure.number)) text += "\r\n请尝试以管理员身份运行程序。";
        ctx.dialogs.error(text, "错误");
    }
}

void createFolderShortcut(frame::EdtStepContext& ctx, const fs::path& folder) {
    // This overload sends the shortcut's log lines to the E店通 run log.
    createFolderShortcut(
        ctx, folder, [&ctx](LogLevel level, std::string_view text) { ctx.log.write(level, text); });
}

void createStocktakeFolder(frame::EdtStepContext& ctx) {
    ctx.log.write(LogLevel::Info, "开始执行第一步：生成盘点文件夹");
    try {
        const std::optional<std::string> storeName = ctx.selector.takeStoreName(ctx.dialogs);
        // nullopt means no store was taken, and the step ends with nothing changed.
        if (!storeName) return;

        // The name holds the store and the date, so a second run for the same store on the same
        // day finds the folder already there.
        const std::string folderName =
            *storeName + " " + frame::formatDate(ctx.clock.now()) + " 盘点";
        const fs::path folder = ctx.driveD / frame::pathFromUtf8(folderName);
        const std::string shown = frame::displayPath(folder);

        std::error_code ec;
        // Drive D is checked before the probe, so a missing drive gets its own message.
        if (!fs::is_directory(ctx.driveD, ec)) {
            ctx.log.write(LogLevel::Error, "D盘不存在");
            ctx.dialogs.error("D盘不存在，请检查！", "错误");
            return;
        }
        if (!driveWritable(ctx.driveD)) {
            ctx.log.write(LogLevel::Error, "D盘没有写入权限");
            ctx.dialogs.error(boxLines({"D盘没有写入权限！", "请检查：", "1. D盘是否可用",
                                        "2. 是否以管理员身份运行程序", "3. 磁盘空间是否充足"}),
                              "权限错误");
            return;
        }

        ctx.log.write(LogLevel::Info, "生成文件夹路径: " + shown);

        // exists, not is_directory, is used here, so a plain file with this name also leads to the
        // question.
        if (fs::exists(folder, ec)) {
            ctx.log.write(LogLevel::Warning, "文件夹已存在: " + shown);
            const BoxAnswer answer = ctx.dialogs.ask(
                boxLines({"文件夹已存在！", "", "是否继续使用现有文件夹？",
                          "是(Y)：使用现有文件夹，保留所有文件",
                          "否(N)：创建新文件夹（会覆盖现有文件夹）", "取消：退出操作"}),
                "文件夹已存在", frame::BoxButtons::YesNoCancel);
            // Yes records the existing folder as the store's, like a new one, but skips the
            // shortcut question.
            if (answer == BoxAnswer::Yes) {
                keepExistingFolder(ctx, folder);
                recordStore(ctx, folder, folderName, *storeName);
                ctx.setStatus("继续使用现有文件夹: " + shown, frame::kGreen);
                ctx.log.write(LogLevel::Success, "继续使用现有文件夹: " + shown);
                ctx.dialogs.info(boxLines({"继续使用现有文件夹！", "", "路径: " + shown, "",
                                           "所有现有文件已被保留。", "可以继续执行后续操作。"}),
                                 "继续使用文件夹");
                return;
            }
            // Cancel, or any answer other than Yes or No, ends the step with nothing changed.
            if (answer != BoxAnswer::No) {
                ctx.log.write(LogLevel::Info, "用户取消操作");
                return;
            }
            ctx.log.write(LogLevel::Info, "用户选择覆盖现有文件夹");
            try {
                // The whole tree goes before anything is made again. If the delete fails, nothing
                // is created and no store is recorded.
                frame::removeTree(folder);
            } catch (...) {
                ctx.log.write(LogLevel::Error,
                              "删除现有文件夹失败: " + describeCurrentFailure().fullText());
                ctx.dialogs.warning(boxLines({"无法删除现有文件夹，可能被其他程序占用。",
                                              "请关闭所有Excel文件后重试。"}),
                                    "删除失败");
                return;
            }
            ctx.log.write(LogLevel::Info, "已删除现有文件夹");
        }

        try {
            // This has its own catch, so a failure here gets a message about the main folder
            // instead of the general one below.
            frame::createFolder(folder);
        } catch (...) {
            const std::string reason = describeCurrentFailure().fullText();
            ctx.log.write(LogLevel::Error, "创建主文件夹失败: " + reason);
            ctx.dialogs.error(
                boxLines({"创建文件夹失败！", "错误信息: " + reason, "请尝试：",
                          "1. 以管理员身份运行程序", "2. 检查D盘权限", "3. 检查磁盘空间"}),
                "创建失败");
            return;
        }
        ctx.log.write(LogLevel::Info, "创建主文件夹: " + shown);
        // Each failed sub-folder gets its own warning box, but the step goes on and the store is
        // still recorded.
        for (const char* sub : kStoreSubFolders) {
            try {
                frame::createFolder(under(folder, sub));
                ctx.log.write(LogLevel::Info, "创建子文件夹: " + displayRelative(sub));
            } catch (const std::exception&) {
                ctx.log.write(LogLevel::Error, "创建子文件夹失败: " + displayRelative(sub));
                ctx.dialogs.warning("创建子文件夹失败: " + displayRelative(sub));
            }
        }

        // The store is recorded only once the main folder exists, so later steps never receive a
        // folder that was not created.
        recordStore(ctx, folder, folderName, *storeName);
        ctx.setStatus("成功生成文件夹: " + shown, frame::kGreen);

        if (ctx.dialogs.ask("文件夹创建成功！是否在桌面创建快捷方式？", "创建快捷方式") ==
            BoxAnswer::Yes) {
            ctx.log.write(LogLevel::Info, "用户选择创建桌面快捷方式");
            createFolderShortcut(ctx, folder);
        } else {
            ctx.log.write(LogLevel::Info, "用户取消创建桌面快捷方式");
        }

        ctx.log.write(LogLevel::Success, "文件夹创建完成: " + shown);
        ctx.dialogs.info(
            boxLines({"文件夹已成功创建在D盘！", "", "路径: " + shown, "", "【操作指引】",
                      "1. 打开思迅-E店通软件", "2. 进入：仓库 → 盘点业务 → 预盘单",
                      "3. 将所有预盘单导出到：", displayFolder(under(folder, kPreCountFolder)), "",
                      "导出完成后点击\"预盘单合并处理\"按钮"}),
            "创建成功");
    } catch (...) {
        // The outer catch handles failures outside the inner ones, such as from takeStoreName or a
        // dialog. Only this path sets the red failure status.
        const std::string reason = describeCurrentFailure().fullText();
        ctx.log.write(LogLevel::Error, "创建文件夹失败: " + reason);
        ctx.dialogs.error(boxLines({"发生错误: " + reason, "请检查D盘写入权限。"}), "错误");
        ctx.setStatus("创建文件夹失败", frame::kRed);
    }
}

}  // namespace tandorel::edt
