// The shell on Windows: explorer, the default programs and .lnk shortcuts written by
// our own Shell Link writer. Built only there; make test compiles it with mingw-w64.

#ifdef _WIN32

#include <fstream>
#include <string>
#include <vector>

#include "frame/fs_util.h"
#include "frame/shell_lnk.h"
#include "frame/shell_real.h"

// windows.h first: the shell headers build on its types.
#include <windows.h>
// clang-format off
#include <shellapi.h>
#include <shlobj.h>
// clang-format on

namespace tandorel::frame {

namespace fs = std::filesystem;

namespace {

std::wstring wide(const std::string& utf8) {
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
    return w;
}

std::string lastError() {
    DWORD code = GetLastError();
    wchar_t* msg = nullptr;
    FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&msg), 0, nullptr);
    std::string out = msg ? pathToUtf8(fs::path(msg)) : std::to_string(code);
    if (msg) LocalFree(msg);
    return out;
}

// Starts explorer.exe with one argument line; `wait` waits for it to return.
void explorer(const std::wstring& args, bool wait) {
    std::wstring cmd = L"explorer.exe " + args;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi))
        throw PortError(lastError());
    if (wait) WaitForSingleObject(pi.hProcess, INFINITE);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

void shellOpen(const std::wstring& what) {
    auto rc = reinterpret_cast<INT_PTR>(
        ShellExecuteW(nullptr, L"open", what.c_str(), nullptr, nullptr, SW_SHOWNORMAL));
    if (rc <= 32) throw PortError(lastError());
}

}  // namespace

fs::path RealShell::desktopFolder() {
    PWSTR path = nullptr;
    if (FAILED(SHGetKnownFolderPath(FOLDERID_Desktop, 0, nullptr, &path))) {
        CoTaskMemFree(path);
        throw PortError("desktop folder not found");
    }
    fs::path out(path);
    CoTaskMemFree(path);
    return out;
}

fs::path RealShell::shortcutFile(const Shortcut& s) {
    return s.file;
}

fs::path RealShell::createShortcut(const Shortcut& s) {
    // Our own Shell Link writer: no COM objects and no script host needed.
    writeShellLink(s);
    return s.file;
}

void RealShell::openFolder(const fs::path& folder, bool wait) {
    explorer(L"\"" + folder.wstring() + L"\"", wait);
}

void RealShell::selectFile(const fs::path& file) {
    explorer(L"/select,\"" + file.wstring() + L"\"", false);
}

void RealShell::openUrl(const std::string& url) {
    shellOpen(wide(url));
}

void RealShell::openFile(const fs::path& file) {
    shellOpen(file.wstring());
}

}  // namespace tandorel::frame

#endif  // _WIN32
