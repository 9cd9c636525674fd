// The shell on Linux and other freedesktop systems. Windows: shell_real_win.cpp.

#ifndef _WIN32

#include "frame/shell_real.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "frame/fs_util.h"
#include "frame/shell_lnk.h"
#include "sheet/io.h"
#include "sheet/replace_file.h"

extern char** environ;

namespace tandorel::frame {

namespace fs = std::filesystem;

namespace {

struct Child {
    pid_t pid = -1;
};

// Starts `argv[0]` found on PATH with the given arguments; no shell is involved.
// Output goes to /dev/null unless `outFd` is given.
Child spawn(const std::vector<std::string>& argv, int outFd = -1) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (outFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Child c;
    int rc = posix_spawnp(&c.pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw PortError(argv[0] + ": " + std::strerror(rc));
    return c;
}

int waitFor(Child c) {
    int status = 0;
    while (waitpid(c.pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The child's exit code if it ends within `limit`; nothing while it is still running.
std::optional<int> exitWithin(Child c, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(c.pid, &status, WNOHANG);
        if (done == c.pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (done < 0 && errno != EINTR) return -1;
        if (std::chrono::steady_clock::now() >= until) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Lets the child run on its own; a thread reaps it so that it leaves no zombie.
void release(Child c) {
    std::thread([c] { waitFor(c); }).detach();
}

// Runs a program and returns its standard output; nullopt when it cannot run or fails.
std::optional<std::string> capture(const std::vector<std::string>& argv) {
    int fds[2];
    if (pipe(fds) != 0) return std::nullopt;
    Child c;
    try {
        c = spawn(argv, fds[1]);
    } catch (const PortError&) {
        close(fds[0]);
        close(fds[1]);
        return std::nullopt;
    }
    close(fds[1]);
    std::string out;
    char buf[512];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    if (waitFor(c) != 0) return std::nullopt;
    return out;
}

std::string fileUri(const fs::path& p) {
    static const char* hex = "0123456789ABCDEF";
    std::string path = pathToUtf8(fs::absolute(p)), out = "file://";
    for (unsigned char ch : path) {
        bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                     (ch >= '0' && ch <= '9') || std::strchr("/-_.~", ch);
        if (plain) {
            out += static_cast<char>(ch);
        } else {
            out += '%';
            out += hex[ch >> 4];
            out += hex[ch & 15];
        }
    }
    return out;
}

// Values in a .desktop file: backslash, line breaks and tabs are escaped.
std::string desktopValue(std::string_view s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Why xdg-open could not open something, by its exit code, for the user's message.
std::string openFailure(int rc) {
    switch (rc) {
        case 2:
            return "要打开的文件或文件夹不存在";
        case 3:
            return "系统中没有设置用来打开它的程序";
        case 4:
            return "用来打开它的程序未能打开";
        case -1:
            return "打开程序意外中止";
        default:
            return "打开失败（xdg-open 返回 " + std::to_string(rc) + "）";
    }
}

// How long an opening that does not wait is watched for an early failure. xdg-open either
// hands the address over and returns, fails within moments (no program for it), or runs
// the program in the foreground, which is then left running.
constexpr std::chrono::milliseconds kEarlyFailure{1500};

void xdgOpen(const std::string& what, bool wait) {
    Child c;
    try {
        c = spawn({"xdg-open", what});
    } catch (const PortError&) {
        throw PortError("系统中没有用来打开文件夹和网址的程序（找不到 xdg-open）", ENOENT);
    }
    std::optional<int> rc;
    if (wait) {
        rc = waitFor(c);
    } else {
        rc = exitWithin(c, kEarlyFailure);
        if (!rc) {
            release(c);
            return;
        }
    }
    if (*rc != 0) throw PortError(openFailure(*rc));
}

// The value of XDG_DESKTOP_DIR in the user-dirs file: "$HOME/…" or an absolute path, in
// double quotes; empty when the file does not name one.
fs::path desktopFromUserDirs(const fs::path& home) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const fs::path dirs =
        (config && *config ? fs::path(config) : home / ".config") / "user-dirs.dirs";
    std::ifstream in(dirs);
    for (std::string line; std::getline(in, line);) {
        const std::string key = "XDG_DESKTOP_DIR=";
        const size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line.compare(at, key.size(), key) != 0) continue;
        std::string value = line.substr(at + key.size());
        while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') return {};
        value = value.substr(1, value.size() - 2);
        std::string unescaped;
        for (size_t i = 0; i < value.size(); ++i) {
            if (value[i] == '\\' && i + 1 < value.size()) ++i;
            unescaped += value[i];
        }
        if (unescaped.starts_with("$HOME")) {
            const std::string rest = unescaped.substr(5);
            if (rest.empty() || rest == "/") return home;
            if (rest.front() != '/') return {};
            return home / pathFromUtf8(rest.substr(1));
        }
        if (unescaped.starts_with("/")) return pathFromUtf8(unescaped);
        return {};
    }
    return {};
}

}  // namespace

fs::path RealShell::desktopFolder() {
    const char* home = std::getenv("HOME");
    if (!home || !*home) throw PortError("找不到用户的主文件夹（未设置 HOME）");
    fs::path desktop;
    if (auto out = capture({"xdg-user-dir", "DESKTOP"})) {
        while (!out->empty() && (out->back() == '\n' || out->back() == '\r')) out->pop_back();
        if (!out->empty()) desktop = pathFromUtf8(*out);
    }
    if (desktop.empty()) desktop = desktopFromUserDirs(home);
    if (desktop.empty()) desktop = fs::path(home) / "Desktop";
    // A fresh account may have no desktop folder yet; the first shortcut makes it.
    std::error_code ec;
    if (!fs::is_directory(desktop, ec)) {
        fs::create_directories(desktop, ec);
        if (ec)
            throw PortError("无法创建桌面文件夹 " + pathToUtf8(desktop) + "：" + ec.message(),
                            ec.value());
    }
    return desktop;
}

fs::path RealShell::shortcutFile(const Shortcut& s) {
    fs::path file = s.file;
    if (file.extension() == ".lnk") file.replace_extension();
    return file.parent_path() / pathFromUtf8(pathToUtf8(file.filename()) + ".desktop");
}

fs::path RealShell::createShortcut(const Shortcut& s) {
    const fs::path file = shortcutFile(s);
    const std::string name = pathToUtf8(file.stem());
    std::string text = "[Desktop Entry]\nType=Link\nName=" + desktopValue(name) +
                       "\nComment=" + desktopValue(s.description) + "\nURL=" + fileUri(s.target) +
                       "\nIcon=folder\n";
    try {
        sheet::replaceFileContents(file, text);
    } catch (const sheet::FileError& e) {
        throw PortError(e.what(), e.systemCode());
    }
    // File managers launch desktop entries only when they are marked executable.
    std::error_code ec;
    fs::permissions(file, fs::perms::owner_exec, fs::perm_options::add, ec);
    return file;
}

void RealShell::openFolder(const fs::path& folder, bool wait) {
    if (!fs::is_directory(folder)) throw PortError(pathToUtf8(folder) + ": 文件夹不存在");
    xdgOpen(pathToUtf8(folder), wait);
}

void RealShell::selectFile(const fs::path& file) {
    // The freedesktop file-manager interface shows a file selected; without a session
    // bus or a file manager that offers it, the containing folder is the next best.
    try {
        Child c = spawn({"dbus-send", "--session", "--print-reply",
                         "--dest=org.freedesktop.FileManager1", "--type=method_call",
                         "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1.ShowItems",
                         "array:string:" + fileUri(file), "string:"});
        if (waitFor(c) == 0) return;
    } catch (const PortError&) {
    }
    xdgOpen(pathToUtf8(file.parent_path()), false);
}

void RealShell::openUrl(const std::string& url) {
    xdgOpen(url, false);
}

void RealShell::openFile(const fs::path& file) {
    xdgOpen(pathToUtf8(file), false);
}

}  // namespace tandorel::frame

#endif  // !_WIN32
