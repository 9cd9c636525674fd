/*
 * Packs the store's results folder so it can be sent. packResults first checks that step 1 made
 * the store folder, then asks for a save folder. packFolderWithFallback tries writeArchive and,
 * when that fails, backupResults copies the results into a time-stamped folder under drive D for
 * the user to zip by hand. A list of skipped files is filled by reference during the pack or the
 * copy and then shown in the completion box, which also gives the result's size and offers to
 * select it in the file manager. Every step logs through an OptionalLog, which packStocktakeFiles
 * binds to the E店通 window's levelled log.
 */
#include "stocktake_edt/pack_step.h"

#include <cstdio>
#include <optional>
#include <system_error>
#include <vector>

#include "frame/fs_util.h"
#include "frame/zip_pack.h"
#include "sheet/display.h"
#include "stocktake_edt/step_common.h"

namespace tandorel::edt {

namespace fs = std::filesystem;
using frame::BoxAnswer;
using frame::LogLevel;

namespace {

constexpr const char* kPackFolderName = "盘点数据打包";
constexpr const char* kBackupFolderName = "盘点备份";

// Fixed-width YYYYMMDD_HHMMSS; the 32-byte buffer holds the 15 characters with room to spare.
std::string compactStamp(const frame::LocalTime& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d_%02d%02d%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return buf;
}

// On Windows both slash kinds count, so a typed "D:\x\" or "D:/x/" gets no second separator; an
// empty string answers false, but askArchivePath has already refused an empty answer.
bool endsWithSeparator(std::string_view s) {
    if (s.empty()) return false;
    const char last = s.back();
#ifdef _WIN32
    return last == '\\' || last == '/';
#else
    return last == '/';
#endif
}

// 询问保存位置: the archive's full path, or nothing when the user gives none.
std::optional<fs::path> askArchivePath(frame::StepContext& ctx, const OptionalLog& log) {
    // The default is 盘点数据打包 under drive D, offered both in the example line and as the box's
    // prefilled answer.
    const std::string defaultFolder =
        displayFolder(ctx.driveD / frame::pathFromUtf8(kPackFolderName));
#ifdef _WIN32
    const std::string example = "（例如：" + defaultFolder + " 或 C:\\Users\\用户名\\Desktop\\）";
#else
    const std::string example = "（例如：" + defaultFolder + " 或 ~/Desktop/）";
#endif
    std::optional<std::string> answer =
        ctx.dialogs.input({boxLines({"请输入保存路径：", example}), "保存位置", defaultFolder});
    // Cancel (no value) and an empty answer both end quietly: packResults returns without any box.
    if (!answer || answer->empty()) {
        logTo(log, LogLevel::Info, "用户取消选择保存位置");
        return std::nullopt;
    }
    std::string folderText = *answer;
    if (!endsWithSeparator(folderText)) folderText += frame::nativeSeparator();
    const fs::path folder = frame::pathFromUtf8(folderText);
    std::error_code ignore;
    fs::create_directories(folder, ignore);  // a failure shows when the archive is written
    // The archive is named after the store folder, so a store folder "A店" gives "<folder>A店.zip".
    const fs::path archive = folder / frame::pathFromUtf8(ctx.store.folderName + ".zip");
    logTo(log, LogLevel::Info, "选择保存位置: " + frame::displayPath(archive));
    return archive;
}

// The completion box's list of the files left out, under `heading`; empty when none.
std::string skippedLines(const std::vector<frame::SkippedFile>& skipped, bool unusableNames,
                         const char* heading) {
    // Filters on unusableName, so one call lists read failures and another lists unusable names;
    // the heading and its blank line are added only when at least one entry matched, so an empty
    // list adds nothing to the box.
    std::string out;
    for (const frame::SkippedFile& s : skipped)
        if (s.unusableName == unusableNames)
            out += "\r\n" + frame::displayPath(s.file) + " - " + s.reason;
    return out.empty() ? out : "\r\n\r\n" + std::string(heading) + out;
}

// One warning per skipped file, its prefix chosen by unusableName.
void logSkipped(const OptionalLog& log, const std::vector<frame::SkippedFile>& skipped) {
    for (const frame::SkippedFile& s : skipped)
        logTo(log, LogLevel::Warning,
              std::string(s.unusableName ? "文件名无效，未打包: " : "无法读取文件，未打包: ") +
                  frame::displayPath(s.file) + " - " + s.reason);
}

// The archive written directly. Fails (false) when the results folder holds no file or
// the archive cannot be written completely.
bool writeArchive(const OptionalLog& log, const fs::path& results, const fs::path& archive,
                  std::vector<frame::SkippedFile>& skipped) {
    try {
        std::error_code ec;
        // A missing results folder, or one in which filesBelow finds nothing, returns false
        // without logging; that sends packFolderWithFallback on to the backup path.
        if (!fs::is_directory(results, ec) || frame::filesBelow(results).empty()) return false;
        logTo(log, LogLevel::Info, "创建标准ZIP文件成功");
        frame::PackResult packed = frame::packFolder(results, archive);
        skipped = std::move(packed.skipped);
        logSkipped(log, skipped);
        // Success is judged only by the archive existing as a regular file afterwards; skipped
        // files do not make the pack fail, and an exception from packFolder lands in the catch.
        const bool ok = fs::is_regular_file(archive, ec);
        logTo(log, LogLevel::Info, std::string("VBA压缩完成: ") + (ok ? "True" : "False"));
        return ok;
    } catch (...) {
        logTo(log, LogLevel::Error, "VBA压缩失败: " + describeCurrentFailure().description);
        return false;
    }
}

// The backup copy the user zips by hand; the backup folder, or nothing.
std::optional<fs::path> backupResults(frame::StepContext& ctx, const OptionalLog& log,
                                      const fs::path& results,
                                      std::vector<frame::SkippedFile>& skipped) {
    const fs::path root = ctx.driveD / frame::pathFromUtf8(kBackupFolderName);
    // The store folder name plus the stamp gives each run a fresh folder, e.g.
    // 盘点备份/A店_YYYYMMDD_HHMMSS, which is why the catch may remove it.
    const fs::path backup =
        root / frame::pathFromUtf8(ctx.store.folderName + "_" + compactStamp(ctx.clock.now()));
    const std::string shown = displayFolder(backup);
    bool created = false;
    try {
        frame::createFolder(root);
        // created holds createFolder's result for the backup folder, and only when it is true does
        // the catch below remove the tree.
        created = frame::createFolder(backup);
        std::error_code ec;
        if (!fs::is_directory(results, ec)) {
            logTo(log, LogLevel::Error, "处理结果文件夹不存在");
            return std::nullopt;
        }
        // copyResults adds to skipped the files it could not copy; they are logged here and listed
        // later in the completion box.
        frame::copyResults(results, backup, skipped);
        logSkipped(log, skipped);
        logTo(log, LogLevel::Info, "创建备份文件夹成功: " + shown);
    } catch (...) {
        logTo(log, LogLevel::Error, "创建备份文件夹失败: " + describeCurrentFailure().description);
        // A backup that lacks files must not pass for one: the user would zip it and
        // send it. The folder is this run's own (its name carries the time).
        if (created) {
            try {
                frame::removeTree(backup);
            } catch (...) {
            }
        }
        return std::nullopt;
    }

    // Yes opens the folder and returns it, No returns it without opening it, and any other answer
    // returns nothing, so packResults reports a failure although the backup stays on disk.
    const BoxAnswer answer = ctx.dialogs.message(
        {frame::BoxIcon::Information, frame::BoxButtons::YesNoCancel,
         boxLines({"自动压缩功能不可用，但已创建备份文件夹。", "", "备份位置：" + shown, "",
                   "请选择操作：", "? 是(Y)：打开备份文件夹，请手动压缩",
                   "? 否(N)：仅使用备份文件夹", "? 取消：放弃操作"}),
         "手动压缩"});
    if (answer == BoxAnswer::Yes) {
        try {
            ctx.shell.openFolder(backup, false);
        } catch (...) {
            // Showing the folder is a convenience; the backup is made either way.
        }
        logTo(log, LogLevel::Info, "用户选择手动压缩，打开备份文件夹");
        return backup;
    }
    if (answer == BoxAnswer::No) {
        logTo(log, LogLevel::Info, "用户选择使用备份文件夹");
        return backup;
    }
    logTo(log, LogLevel::Info, "用户取消操作");
    return std::nullopt;
}

// 打包结果文件夹: the archive, else the backup folder, else nothing.
std::optional<fs::path> packFolderWithFallback(frame::StepContext& ctx, const OptionalLog& log,
                                               const fs::path& archive,
                                               std::vector<frame::SkippedFile>& skipped) {
    try {
        // results is the store's 处理结果 folder; both the archive and the backup are taken from it.
        const fs::path results = under(ctx.store.folderPath, kResultFolder);
        if (writeArchive(log, results, archive, skipped)) return archive;
        // writeArchive may have filled skipped before it failed; clearing it keeps the archive's
        // misses out of the backup's list.
        skipped.clear();
        return backupResults(ctx, log, results, skipped);
    } catch (...) {
        logTo(log, LogLevel::Error, "增强打包方法失败: " + describeCurrentFailure().description);
        return std::nullopt;
    }
}

}  // namespace

// Whole bytes below 1024; below 1 MiB the value is divided by 1024, otherwise by 1048576, so 1536
// gives "1.5 KB", 5242880 gives "5.0 MB", and 2 GiB stays in MB as "2048.0 MB".
std::string sizeText(std::uintmax_t bytes) {
    if (bytes < 1024) return std::to_string(bytes) + " B";
    // The file's size with one decimal, rounded as a number format rounds it.
    const bool kilo = bytes < 1024u * 1024u;
    const double value = static_cast<double>(bytes) / (kilo ? 1024.0 : 1024.0 * 1024.0);
    return sheet::displayText(sheet::Value::num(value), "0.0", 255) + (kilo ? " KB" : " MB");
}

std::string fileSizeText(const fs::path& path) {
    std::error_code ec;
    // A file whose size cannot be read shows as "0 B" rather than failing the report.
    if (fs::is_directory(path, ec)) return "文件夹";
    const std::uintmax_t size = fs::file_size(path, ec);
    return sizeText(ec ? 0 : size);
}

void packResults(frame::StepContext& ctx, const OptionalLog& log) {
    logTo(log, LogLevel::Info, "开始执行第七步：打包盘点文件功能");
    try {
        std::error_code ec;
        // An empty folderPath and a path that is not a directory both mean step 1 has not run; the
        // step stops before asking anything.
        if (ctx.store.folderPath.empty() || !fs::is_directory(ctx.store.folderPath, ec)) {
            logTo(log, LogLevel::Error, "未创建主文件夹，请先执行第一步");
            ctx.dialogs.warning("请先执行第一步生成盘点文件夹！");
            return;
        }
        const std::optional<fs::path> archive = askArchivePath(ctx, log);
        if (!archive) return;

        std::vector<frame::SkippedFile> skipped;
        const std::optional<fs::path> result = packFolderWithFallback(ctx, log, *archive, skipped);
        if (!result) {
            logTo(log, LogLevel::Error, "打包失败");
            ctx.dialogs.warning("打包失败，请尝试手动复制文件。", "提示");
            return;
        }
        // The result is a folder when the backup was used and a file when the archive was written;
        // each is shown in its own form.
        const std::string shown =
            fs::is_directory(*result, ec) ? displayFolder(*result) : frame::displayPath(*result);
        logTo(log, LogLevel::Success, "打包完成: " + shown);
        std::string text = boxLines(
            {"打包完成！", "", "文件已保存到：" + shown, "文件大小：" + fileSizeText(*result)});
        // Read failures are listed first and unusable names second, each under its own heading
        // only when present.
        text += skippedLines(skipped, false, "以下文件无法读取，未能打包：");
        text += skippedLines(skipped, true, "以下文件的名称无法存入压缩文件，未能打包：");
        ctx.dialogs.info(text, "成功");
        ctx.setStatus("打包完成：" + shown, frame::kGreen);
        if (ctx.dialogs.ask("是否打开所在文件夹，发送文件到盘点群？", "打开文件夹") ==
            BoxAnswer::Yes) {
            // The result is written; a file manager that cannot show it is no failure of
            // the packing.
            try {
                ctx.shell.selectFile(*result);
                logTo(log, LogLevel::Info, "用户选择打开文件夹");
            } catch (...) {
                logTo(log, LogLevel::Warning,
                      "打开文件夹失败: " + describeCurrentFailure().description);
            }
        }
    } catch (...) {
        // Any exception that escapes the steps above, including one from the boxes, ends here with
        // an error box and a red status.
        const std::string reason = describeCurrentFailure().description;
        logTo(log, LogLevel::Error, "打包盘点文件失败: " + reason);
        ctx.dialogs.error("错误：" + reason, "错误");
        ctx.setStatus("打包失败", frame::kRed);
    }
}

void packStocktakeFiles(frame::EdtStepContext& ctx) {
    // The lambda captures ctx by reference and lives only for the packResults call.
    packResults(ctx, [&ctx](LogLevel level, std::string_view text) { ctx.log.write(level, text); });
}

}  // namespace tandorel::edt
