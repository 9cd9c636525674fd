/*
 * Reopens the store folder that the first step created today, for each kind of window.
 * storeFolderName builds the name from the store, formatDate of today and a part chosen by window
 * kind, and the name is joined under ctx.driveD. Each resume function takes the store name through
 * the selector, which shows its own refusal boxes, and checks that the folder exists, warning and
 * returning false when it does not. Then it sets up its window's log: the E店通 window points at the
 * folder's log file, the buffered windows clear and reload theirs, and the archive window only
 * writes a line.
 */
#include "frame/resume.h"

#include <functional>
#include <system_error>

#include "frame/fs_util.h"
#include "frame/text_file.h"

namespace tandorel::frame {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTitle = "继续今天的盘点";
constexpr const char* kResultsFolder = "处理结果";

// Today's folder of the store named by the selector, taken as a step takes it (logged,
// refused with the selector's own boxes); nullopt after a refusal.
std::optional<fs::path> takeTodaysFolder(StepContext& ctx) {
    const std::optional<std::string> store = ctx.selector.takeStoreName(ctx.dialogs);
    if (!store) return std::nullopt;
    // Builds the same path as todaysStoreFolder, but the name comes through takeStoreName, which
    // may refuse with boxes.
    return ctx.driveD / pathFromUtf8(storeFolderName(ctx.selector.kind(), *store, ctx.clock.now()));
}

bool folderExists(const fs::path& folder) {
    std::error_code ec;
    // Any error, such as a missing or unreadable path, counts as absent.
    return fs::is_directory(folder, ec);
}

void showMissing(StepContext& ctx, const std::string& shown) {
    ctx.dialogs.warning(std::string("今天的文件夹不存在！") + kCrLf + "路径: " + shown + kCrLf +
                            "请先执行第一步生成文件夹。",
                        kTitle);
}

// Copies the folder, its last path component and the selector's current store name into ctx.store.
void record(StepContext& ctx, const fs::path& folder) {
    ctx.store.folderPath = folder;
    ctx.store.folderName = pathToUtf8(folder.filename());
    ctx.store.storeName = *ctx.selector.currentStoreName();
}

}  // namespace

std::string storeFolderName(WindowKind kind, std::string_view storeName, const LocalTime& day) {
    const std::string store(storeName);
    const std::string date = formatDate(day);
    switch (kind) {
        case WindowKind::Edt:
        case WindowKind::Xr:
            // For example, store 松林店 gives "松林店 <date> 盘点", with a blank on each side of the date.
            return store + " " + date + " 盘点";
        case WindowKind::CountSheet:
            return store + date + "星锐库存盘点单处理上传E店通";
        case WindowKind::Archive:
            return store + " " + date + " 门店商品档案数据处理";
    }
    // Reached only for a value outside the enumerators, in which case the bare store name is
    // returned.
    return store;
}

// Unlike takeTodaysFolder, this shows no boxes: with no current store name it returns nullopt.
std::optional<fs::path> todaysStoreFolder(const StepContext& ctx) {
    const std::optional<std::string> store = ctx.selector.currentStoreName();
    if (!store) return std::nullopt;
    return ctx.driveD / pathFromUtf8(storeFolderName(ctx.selector.kind(), *store, ctx.clock.now()));
}

bool resumeEdt(EdtStepContext& ctx) {
    ctx.log.write(LogLevel::Info, "开始继续今天的盘点");
    const std::optional<fs::path> folder = takeTodaysFolder(ctx);
    if (!folder) return false;
    const std::string shown = displayPath(*folder);
    if (!folderExists(*folder)) {
        ctx.log.write(LogLevel::Error, "今天的文件夹不存在: " + shown);
        showMissing(ctx, shown);
        return false;
    }
    record(ctx, *folder);
    // The log goes on in the folder's own file: lines are appended to what the earlier
    // run wrote, never replacing it.
    ctx.store.logFilePath =
        *folder / pathFromUtf8(kResultsFolder) / pathFromUtf8(EdtRunLog::kFileName);
    ctx.setStatus("继续今天的盘点: " + shown, kGreen);
    ctx.log.write(LogLevel::Success, "继续使用今天的文件夹: " + shown);
    return true;
}

// The plain-line windows start afresh, as their step 1 does; nullopt after a refusal.
static std::optional<fs::path> takeExistingFolder(
    StepContext& ctx, const std::function<void()>& clear,
    const std::function<void(std::string_view)>& log) {
    // Clearing comes first, so even the refusal messages land in an emptied log.
    clear();
    log("开始继续今天的盘点");
    const std::optional<fs::path> folder = takeTodaysFolder(ctx);
    if (!folder) return std::nullopt;
    const std::string shown = displayPath(*folder);
    if (!folderExists(*folder)) {
        log("错误：今天的文件夹不存在：" + shown);
        showMissing(ctx, shown);
        return std::nullopt;
    }
    return folder;
}

bool resumeBuffered(BufferedStepContext& ctx) {
    const auto folder = takeExistingFolder(
        ctx, [&] { ctx.log.clear(); }, [&](std::string_view text) { ctx.log.write(text); });
    if (!folder) return false;
    record(ctx, *folder);
    // This runs after record, so ctx.store already names today's folder when the log is reloaded.
    ctx.log.restoreFromFile();
    const std::string shown = displayPath(*folder);
    ctx.setStatus("继续今天的盘点: " + shown, kGreen);
    ctx.log.write("继续使用今天的文件夹：" + shown);
    return true;
}

bool resumeArchive(ArchiveStepContext& ctx) {
    const auto folder = takeExistingFolder(
        ctx, [&] { ctx.log.clear(); }, [&](std::string_view text) { ctx.log.write(text); });
    if (!folder) return false;
    ctx.log.write("继续使用今天的文件夹：" + displayPath(*folder));
    return true;
}

}  // namespace tandorel::frame
