/*
 * Step 1 builds the archive folder: the store name is taken from the selector, archiveFolder
 * derives the folder for that store and the current date, and the step refuses if that folder
 * already exists. It then makes each kTree folder in order, sets up the log file, adds a desktop
 * shortcut and shows the main paths. This step does not go through runArchiveStep.
 */
#include "archive/folder_step.h"

#include <system_error>

#include "archive/archive_step.h"
#include "frame/fs_util.h"

namespace tandorel::archive {

namespace fs = std::filesystem;

namespace {

// One folder of the tree and the line that reports it; some lines name no path.
struct TreeEntry {
    const char* relative;  // nullptr: the archive folder itself
    const char* logText;
    bool withPath;
};

// Order matters: create_directory makes one level only, so the root must come before the folders
// inside it.
constexpr TreeEntry kTree[] = {
    {nullptr, "创建主文件夹：", true},
    {kExportFolder, "创建系统导出文件夹：", true},
    {kPreCountFolder, "创建预盘单文件夹：", true},
    {kWholesaleFolder, "创建批发销售单文件夹", false},
    {kResultFolder, "创建处理结果文件夹：", true},
    {kPreCountCodesFolder, "创建预盘单货号文件夹：", true},
    {kWholesaleCodesFolder, "创建批发销售单货号文件夹", false},
};

void reportFolderFailure(frame::ArchiveStepContext& ctx, const std::error_code& ec) {
    const FolderFailure failure = classifyFolderFailure(ec);
    // The number from classifyFolderFailure picks the message: 75 and 76 get fixed texts, and any
    // other number shows its description along with the number.
    if (failure.number == 75) {
        ctx.log.write("错误：文件夹已存在或路径无效");
        ctx.dialogs.warning("文件夹已存在或路径无效！", "错误");
    } else if (failure.number == 76) {
        ctx.log.write("错误：路径未找到");
        ctx.dialogs.warning("路径未找到，请检查D盘是否存在！", "错误");
    } else {
        ctx.log.write("错误：创建文件夹时发生错误 - " + failure.description);
        ctx.dialogs.error("创建文件夹时发生错误：" + failure.description + " (错误号：" +
                              std::to_string(failure.number) + ")",
                          "错误");
    }
}

// The archive variant of the desktop shortcut: no icon, no window style, no boxes.
void createShortcut(frame::ArchiveStepContext& ctx, const ArchiveFolder& folder) {
    try {
        frame::Shortcut link;
        link.file = ctx.shell.desktopFolder() / frame::pathFromUtf8(folder.name + ".lnk");
        link.target = folder.root;
        link.workingDirectory = folder.root;
        link.description = "门店商品档案数据处理文件夹";
        const fs::path written = ctx.shell.createShortcut(link);
        ctx.log.write("桌面快捷方式创建成功：" + frame::displayPath(written));
    } catch (...) {
        // A shortcut failure is only logged as a warning, and the step goes on to finish.
        ctx.log.write("警告：创建桌面快捷方式失败 - " + currentErrorText());
    }
}

}  // namespace

void createArchiveFolder(frame::ArchiveStepContext& ctx) {
    // The time is read once, so the logged date and the folder name use the same moment.
    const frame::LocalTime today = ctx.clock.now();
    // The log is cleared before anything else, so this step's lines begin a fresh log.
    ctx.log.clear();
    ctx.log.write("开始执行第一步：创建文件夹结构...");
    ctx.log.write("当前日期：" + frame::formatDate(today));

    std::optional<std::string> store = ctx.selector.takeStoreName(ctx.dialogs);
    // When no store is chosen the step ends without a message and creates nothing.
    if (!store) return;
    const ArchiveFolder folder = archiveFolder(ctx.driveD, std::move(*store), today);
    ctx.log.write("主文件夹名称：" + folder.name);

    std::error_code ec;
    // An error from is_directory counts as no folder, and creation goes ahead.
    if (fs::is_directory(folder.root, ec)) {
        refuse(ctx, "错误：主文件夹已存在", "主文件夹已存在！");
        return;
    }

    for (const TreeEntry& entry : kTree) {
        const fs::path path = entry.relative ? folder.path(entry.relative) : folder.root;
        ec.clear();
        const bool created = fs::create_directory(path, ec);
        // A folder already there without an error is fine; anything else ends the step
        // with the folders made so far left in place.
        if (ec || (!created && !fs::is_directory(path, ec))) {
            // A path taken by something other than a folder raises no error code of its own, so
            // file_exists is set for the report.
            if (!ec) ec = std::make_error_code(std::errc::file_exists);
            reportFolderFailure(ctx, ec);
            return;
        }
        ctx.log.write(std::string(entry.logText) +
                      (entry.withPath ? frame::displayPath(path) : std::string()));
    }

    // The log file is set up only after the whole tree has been made.
    ctx.log.initFile(folder.logFile());
    createShortcut(ctx, folder);
    ctx.log.write("桌面快捷方式创建完成");
    ctx.log.write("文件夹结构创建完成");
    ctx.dialogs.info(boxText({"文件夹结构创建成功！", "主路径：" + frame::displayPath(folder.root),
                              "系统导出：" + frame::displayPath(folder.path(kExportFolder)),
                              "处理结果：" + frame::displayPath(folder.path(kResultFolder))}),
                     "成功");
    // The log is saved after the success box, so the file holds every line written above.
    ctx.log.saveFile(folder.logFile());
}

}  // namespace tandorel::archive
