/*
 * Derives each press's archive folder from the store name and a single clock reading, and wraps
 * every step body in a shared frame. The frame clears the log, writes the start and date lines,
 * takes the store, checks that the folder exists, runs the body, and saves the log when the body
 * returns Ran. The refusal helpers log, warn and return Refused, so a body can return their result
 * directly. The other functions turn print outcomes, errors, times and message lines into the text
 * the user reads.
 */
#include "archive/archive_step.h"

#include "frame/errors.h"
#include "frame/fs_util.h"
#include "frame/print_outcome.h"
#include "frame/run_log.h"
#include "frame/text_file.h"
#include "sheet/error_text.h"

namespace tandorel::archive {

namespace fs = std::filesystem;

std::string archiveFolderName(std::string_view storeName, const frame::LocalTime& today) {
    std::string name(storeName);
    name += " " + frame::formatDate(today) + " 门店商品档案数据处理";
    return name;
}

fs::path ArchiveFolder::path(std::string_view relative) const {
    return frame::pathBelow(root, relative);
}

fs::path ArchiveFolder::logFile() const {
    return path(kResultFolder) / frame::pathFromUtf8(frame::ArchiveRunLog::kFileName);
}

ArchiveFolder archiveFolder(const fs::path& driveD, std::string storeName,
                            const frame::LocalTime& today) {
    ArchiveFolder f;
    f.name = archiveFolderName(storeName, today);
    // The name is converted from UTF-8, so its Chinese characters reach the file system as
    // written.
    f.root = driveD / frame::pathFromUtf8(f.name);
    f.pressed = today;
    f.storeName = std::move(storeName);
    return f;
}

void runArchiveStep(frame::ArchiveStepContext& ctx, std::string_view startLine,
                    const StepBody& body) {
    // One reading of the clock: the date logged is the date whose folder is used.
    const frame::LocalTime today = ctx.clock.now();
    ctx.log.clear();
    ctx.log.write(startLine);
    ctx.log.write("当前日期：" + frame::formatDate(today));

    std::optional<std::string> store = ctx.selector.takeStoreName(ctx.dialogs);
    // With no store given the step stops here, before any folder check, and the log file is left
    // as it was.
    if (!store) return;
    const ArchiveFolder folder = archiveFolder(ctx.driveD, std::move(*store), today);

    std::error_code ec;
    // ec keeps the check from throwing; any error while checking counts as a missing folder.
    if (!fs::is_directory(folder.root, ec)) {
        refuse(ctx, "错误：主文件夹不存在，请先执行第一步",
               "主文件夹不存在，请先执行第一步生成文件夹！");
        return;
    }

    // Starts as Ran so that a body that throws still has its log saved, error line included.
    StepEnd end = StepEnd::Ran;
    try {
        end = body(ctx, folder);
    } catch (...) {
        const std::string reason = currentErrorText();
        ctx.log.write("错误：" + reason);
        ctx.dialogs.error(reason, "错误");
    }
    // Refused skips the save so the file stays as it was; LogSaved skips it because the body has
    // already appended its block.
    if (end == StepEnd::Ran) ctx.log.saveFile(folder.logFile());
}

StepEnd refuse(frame::ArchiveStepContext& ctx, std::string_view logText,
               const std::string& boxText) {
    ctx.log.write(logText);
    ctx.dialogs.warning(boxText, "提示");
    return StepEnd::Refused;
}

bool requireFolder(frame::ArchiveStepContext& ctx, const fs::path& folder, std::string_view logText,
                   const std::string& boxText) {
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return true;
    refuse(ctx, logText, boxText);
    return false;
}

bool requireFile(frame::ArchiveStepContext& ctx, const fs::path& file, std::string_view logText,
                 const std::string& boxText) {
    std::error_code ec;
    // A folder with the file's name is refused the same way as a missing file.
    if (fs::is_regular_file(file, ec)) return true;
    refuse(ctx, logText, boxText);
    return false;
}

void printTableFile(frame::ArchiveStepContext& ctx, const fs::path& workbook) {
    frame::PrintOutcome outcome;
    try {
        outcome = ctx.printer.printWorkbook(workbook);
    } catch (...) {
        const std::string reason = currentErrorText();
        ctx.log.write("错误：打印时出错 - " + reason);
        ctx.dialogs.warning("打印时出错：" + reason, "打印错误");
        // A print failure only warns and returns; the calling step carries on.
        return;
    }
    switch (outcome.kind) {
        case frame::PrintOutcome::Kind::Printed:
            ctx.log.write("打印任务已发送");
            ctx.dialogs.info("打印任务已发送到打印机！", "打印");
            break;
        case frame::PrintOutcome::Kind::SavedAsPdf:
            ctx.log.write(frame::savedPdfText(outcome.pdf));
            frame::offerSavedPdf(ctx.dialogs, ctx.shell, outcome.pdf, "打印");
            break;
        case frame::PrintOutcome::Kind::Skipped:
            // A cancelled print is logged with no box.
            ctx.log.write("未打印：用户取消了打印");
            break;
    }
}

void offerPrinting(frame::ArchiveStepContext& ctx, const std::string& text,
                   const fs::path& workbook) {
    const frame::BoxAnswer answer = ctx.dialogs.message(
        {frame::BoxIcon::Information, frame::BoxButtons::YesNo, text, "打印确认"});
    if (answer == frame::BoxAnswer::Yes) printTableFile(ctx, workbook);
}

std::string currentErrorText() {
    try {
        // Rethrows the exception being handled so it can be matched by type; with none active, the
        // throw calls std::terminate.
        throw;
    } catch (const std::exception& e) {
        return frame::describeError(e);
    } catch (...) {
        return "未知错误";
    }
}

FolderFailure classifyFolderFailure(const std::error_code& ec) {
    // Compared as portable conditions, so that Windows' own codes (path not found, access
    // denied, invalid name) land in the same cases as the POSIX ones.
    using std::errc;
    for (errc missing : {errc::no_such_file_or_directory, errc::not_a_directory})
        if (ec == missing) return {76, "Path not found"};
    for (errc refused : {errc::file_exists, errc::permission_denied, errc::operation_not_permitted,
                         errc::read_only_file_system, errc::invalid_argument, errc::is_a_directory,
                         errc::filename_too_long, errc::illegal_byte_sequence})
        if (ec == refused) return {75, "Path/File access error"};
    // Anything else keeps the platform's own number and description, such as a full disk.
    return {ec.value(), sheet::errorText(ec)};
}

std::string minuteStamp(const frame::LocalTime& t) {
    // Pads to two digits: 7 becomes "07", while 12 stays "12".
    auto twoDigits = [](int v) { return (v < 10 ? "0" : "") + std::to_string(v); };
    return frame::formatDate(t) + " " + twoDigits(t.hour) + ":" + twoDigits(t.minute);
}

std::string boxText(std::initializer_list<std::string_view> lines) {
    std::string out;
    bool first = true;
    for (std::string_view line : lines) {
        // The separator goes only between lines, so an empty list gives an empty string.
        if (!first) out += frame::kCrLf;
        out += line;
        first = false;
    }
    return out;
}

}  // namespace tandorel::archive
