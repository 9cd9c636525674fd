/*
 * Tests RealShell on non-Windows systems against the real file system and environment: shortcuts
 * written as .desktop link files, the desktop folder resolved through HOME, XDG_CONFIG_HOME and
 * the user-dirs file and created when missing, and opening of folders, files and addresses through
 * whatever xdg-open PATH holds. ScopedEnv and writeScript point these lookups at a temporary home
 * and a fake xdg-open, so the results do not depend on the machine. Failures must arrive as
 * PortError with a message in the user's language.
 */
#include "frame/shell_real.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>

#include "frame/fs_util.h"
#include "support/python.h"

namespace tandorel::frame {
namespace {

namespace fs = std::filesystem;

#ifndef _WIN32
TEST(RealShell, ShortcutIsADesktopLinkToTheFolder) {
    test::TempDir dir;
    fs::path folder = dir / "松林店 2024-05-03 盘点";
    fs::create_directory(folder);
    Shortcut s;
    // The requested .lnk name is written as a .desktop file beside it, and shortcutFile must
    // predict that same path.
    s.file = dir / "松林店 2024-05-03 盘点.lnk";
    s.target = folder;
    s.workingDirectory = folder;
    s.description = "松林店 2024-05-03 盘点 - 盘点文件夹";
    RealShell shell;
    shell.createShortcut(s);
    fs::path link = dir / "松林店 2024-05-03 盘点.desktop";
    ASSERT_TRUE(fs::exists(link));
    EXPECT_EQ(RealShell::shortcutFile(s), link) << "what the runner reports is what was written";
    std::ifstream in(link);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Type=Link\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Name=松林店 2024-05-03 盘点\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Comment=松林店 2024-05-03 盘点 - 盘点文件夹\n"), std::string::npos);
    // The address is percent-encoded UTF-8 of the absolute folder path.
    std::string uri = "URL=file://" + pathToUtf8(dir.path()) +
                      "/%E6%9D%BE%E6%9E%97%E5%BA%97%202024-05-03%20%E7%9B%98%E7%82%B9\n";
    EXPECT_NE(text.find(uri), std::string::npos) << text;
    // The link file must be executable by its owner.
    EXPECT_TRUE((fs::status(link).permissions() & fs::perms::owner_exec) != fs::perms::none);

    s.description = "第二次";
    // Writing again under the same name replaces the file; the entry count of two shows that no
    // temporary file was left behind.
    shell.createShortcut(s);
    std::ifstream again(link);
    std::string second((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>());
    EXPECT_NE(second.find("Comment=第二次\n"), std::string::npos) << "an existing one is replaced";
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2)
        << "the folder and one link, no temporary left";
}

// Sets an environment variable for the scope of a test and restores it after.
class ScopedEnv {
public:
    // Keeps the previous value, if there was one, so the destructor can tell an unset variable
    // from an empty one.
    ScopedEnv(const char* name, const std::string& value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        setenv(name, value.c_str(), 1);
    }
    // Puts back the saved value, or removes the variable when it was unset before.
    ~ScopedEnv() {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }
    // A copy would restore the variable a second time, so copying is disabled.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Points at the caller's string, which must outlive this object; a string literal does.
    const char* m_name;
    std::optional<std::string> m_old;
};

// Writes a shell script with a shebang and gives the owner read, write and execute, so it can
// stand in for a program on PATH.
void writeScript(const fs::path& file, const std::string& body) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(file, fs::perms::owner_all);
}

// The desktop of a fresh account: named by the user-dirs file (in the user's language),
// or ~/Desktop without one; made when it does not exist yet. With and without the
// xdg-user-dir program on the path.
TEST(RealShell, DesktopFolderOfAFreshAccountIsMade) {
    test::TempDir dir;
    const fs::path home = dir / "home", config = dir / "config";
    ScopedEnv homeVar("HOME", pathToUtf8(home));
    ScopedEnv configVar("XDG_CONFIG_HOME", pathToUtf8(config));
    fs::create_directories(home);
    RealShell shell;
    const std::string systemPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // The first pass keeps the system PATH, so an installed xdg-user-dir may be used; the second
    // names a folder that was never created, so no such program is found.
    for (const std::string& path : {systemPath, pathToUtf8(dir / "empty")}) {
        SCOPED_TRACE(path);
        ScopedEnv pathVar("PATH", path);
        // Removing the config folder and the desktop on each pass makes both passes start from a
        // fresh account.
        fs::remove_all(config);
        fs::remove_all(home / "Desktop");
        EXPECT_EQ(shell.desktopFolder(), home / "Desktop");
        EXPECT_TRUE(fs::is_directory(home / "Desktop"));

        fs::create_directories(config);
        // The file names several folders relative to $HOME; only the desktop entry must be taken.
        std::ofstream(config / "user-dirs.dirs")
            << "# written by xdg-user-dirs-update\nXDG_DOWNLOAD_DIR=\"$HOME/下载\"\n"
               "XDG_DESKTOP_DIR=\"$HOME/桌面\"\n";
        const fs::path chinese = home / pathFromUtf8("桌面");
        fs::remove_all(chinese);
        EXPECT_EQ(shell.desktopFolder(), chinese);
        EXPECT_TRUE(fs::is_directory(chinese));
        Shortcut s;
        s.file = chinese / "店.lnk";
        s.target = home;
        // createShortcut returns the .desktop path it actually wrote, not the requested .lnk name.
        EXPECT_EQ(shell.createShortcut(s), chinese / "店.desktop");
        EXPECT_TRUE(fs::is_regular_file(chinese / "店.desktop"));
    }

    // A desktop that cannot be made is reported with the system's number.
    ScopedEnv pathVar("PATH", pathToUtf8(dir / "empty"));
    std::ofstream(config / "user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/file/桌面\"\n";
    // "file" is a regular file, so no folder can be made under it, and the system's error code
    // must reach PortError.
    std::ofstream(home / "file") << "not a folder";
    try {
        shell.desktopFolder();
        ADD_FAILURE() << "no error";
    } catch (const PortError& e) {
        EXPECT_NE(e.systemCode(), 0);
        EXPECT_NE(std::string(e.what()).find("无法创建桌面文件夹"), std::string::npos) << e.what();
    }
}

// Without a program that opens folders or addresses, every opening fails with a reason
// in the user's language, also when the caller does not wait for it.
TEST(RealShell, OpeningWithoutAHandlerFailsInWords) {
    test::TempDir dir;
    const fs::path bin = dir / "bin";
    ScopedEnv pathVar("PATH", pathToUtf8(bin));
    RealShell shell;
    const fs::path file = dir / "a.zip";
    std::ofstream(file) << "zip";

    fs::create_directories(bin);
    // Each call is tried three times: with no xdg-open, with one that exits 3 and with one that
    // exits 0; folder opening must fail in the same words whether or not the caller waits.
    for (const auto& [name, call] : std::vector<std::pair<std::string, std::function<void()>>>{
             {"openFolder wait", [&] { shell.openFolder(dir.path(), true); }},
             {"openFolder", [&] { shell.openFolder(dir.path(), false); }},
             {"openUrl", [&] { shell.openUrl("https://example.com/Account/Login"); }},
             {"selectFile", [&] { shell.selectFile(file); }}}) {
        SCOPED_TRACE(name);
        // Removing the script at the start of each pass undoes the successful script left by the
        // previous pass.
        fs::remove(bin / "xdg-open");
        try {
            call();
            ADD_FAILURE() << "no error without xdg-open";
        } catch (const PortError& e) {
            EXPECT_STREQ(e.what(), "系统中没有用来打开文件夹和网址的程序（找不到 xdg-open）");
        }
        writeScript(bin / "xdg-open", "exit 3");
        try {
            call();
            ADD_FAILURE() << "no error for exit code 3";
        } catch (const PortError& e) {
            EXPECT_STREQ(e.what(), "系统中没有设置用来打开它的程序");
        }
        writeScript(bin / "xdg-open", "exit 0");
        EXPECT_NO_THROW(call());
    }
}

TEST(RealShell, ShortcutIntoAMissingFolderFails) {
    test::TempDir dir;
    Shortcut s;
    // Only the shortcut's folder is missing; its target exists, so the failure comes from writing
    // the link file.
    s.file = dir / "missing" / "a.lnk";
    s.target = dir.path();
    RealShell shell;
    EXPECT_THROW(shell.createShortcut(s), PortError);
    EXPECT_THROW(shell.openFolder(dir / "missing", false), PortError);
}
#endif

}  // namespace
}  // namespace tandorel::frame
