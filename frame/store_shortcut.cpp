/*
 * Builds a desktop shortcut to a store folder, named after the recorded folder name, and reports
 * the outcome in a dialog box. Any failure becomes an error box instead of an exception.
 */
#include "frame/store_shortcut.h"

#include "frame/errors.h"
#include "frame/fs_util.h"
#include "frame/text_file.h"

namespace tandorel::frame {

void createStoreShortcut(StepContext& ctx, const std::filesystem::path& folder,
                         const std::function<void(const std::string* failure)>& beforeBox) {
    try {
        Shortcut link;
        // The name comes only from ctx.store.folderName, so calling this before step 1 has
        // recorded a name gives a file named just ".lnk".
        link.file = ctx.shell.desktopFolder() / pathFromUtf8(ctx.store.folderName + ".lnk");
        link.target = folder;
        link.workingDirectory = folder;
        link.description = ctx.store.folderName + " - 盘点文件夹";
        link.icon = "shell32.dll,4";
        link.windowStyle = 1;
        ctx.shell.createShortcut(link);
    } catch (const std::exception& e) {
        const std::string reason = describeError(e);
        if (beforeBox) beforeBox(&reason);
        ctx.dialogs.error(std::string("创建快捷方式失败：") + kCrLf + "错误: " + reason + kCrLf +
                              "请尝试以管理员身份运行程序。",
                          "错误");
        return;
    }
    if (beforeBox) beforeBox(nullptr);
    ctx.dialogs.info(std::string("快捷方式已成功创建到桌面！") + kCrLf + "点击即可直接打开文件夹。",
                     "成功");
}

}  // namespace tandorel::frame
