/*
 * Builds the message that names a saved PDF and the Yes/No box that follows it. Only Yes asks the
 * shell to open the file, and a PortError from the shell becomes a warning naming the path.
 */
#include "frame/print_outcome.h"

#include "frame/fs_util.h"

namespace tandorel::frame {

std::string savedPdfText(const std::filesystem::path& pdf) {
    return "已保存为PDF文件：" + displayPath(pdf);
}

void offerSavedPdf(Dialogs& dialogs, Shell& shell, const std::filesystem::path& pdf,
                   const std::string& title) {
    if (dialogs.ask(savedPdfText(pdf) + "\r\n\r\n是否打开该PDF文件？", title) != BoxAnswer::Yes)
        return;
    try {
        shell.openFile(pdf);
    } catch (const PortError& e) {
        dialogs.warning("无法打开PDF文件：" + displayPath(pdf) + "\r\n" + e.what(), title);
    }
}

}  // namespace tandorel::frame
