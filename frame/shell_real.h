#pragma once
// The platform's shell: the desktop folder, desktop shortcuts, the file manager, the
// browser and default applications. Programs are started as child processes with an
// argument vector, never through a command string, so no path or address can change
// what runs.

#include "frame/ports.h"

namespace tandorel::frame {

class RealShell : public Shell {
public:
    // Linux: `xdg-user-dir DESKTOP`, else ~/Desktop. Windows: the shell's Desktop folder.
    std::filesystem::path desktopFolder() override;
    // Windows: the .lnk file itself, written by our Shell Link writer. Linux: a .desktop link named
    // after the shortcut file (its .lnk replaced) that opens the target folder, with the
    // description as comment.
    std::filesystem::path createShortcut(const Shortcut& s) override;
    // The file createShortcut writes for `s`: `s.file` itself on Windows, the .desktop
    // entry beside it elsewhere.
    static std::filesystem::path shortcutFile(const Shortcut& s);
    void openFolder(const std::filesystem::path& folder, bool wait) override;
    // Linux: asks the file manager to show the file selected; without one that answers,
    // opens the containing folder.
    void selectFile(const std::filesystem::path& file) override;
    void openUrl(const std::string& url) override;
    void openFile(const std::filesystem::path& file) override;
};

}  // namespace tandorel::frame
