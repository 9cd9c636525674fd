// The shell on Windows: Explorer, the default programs and .lnk shortcuts written by our
// own Shell Link writer. Built only there.

#ifdef _WIN32

#include <string>
#include <system_error>

#include "frame/fs_util.h"
#include "frame/shell_lnk.h"
#include "frame/shell_real.h"
#include "frame/wide_text_win.h"
#include "sheet/error_text.h"

// windows.h first: the shell headers build on its types.
#include <windows.h>
// clang-format off
#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
// clang-format on

namespace tandorel::frame {

namespace fs = std::filesystem;

namespace {

std::string systemText(DWORD code) {
    return sheet::errorText(std::error_code(static_cast<int>(code), std::system_category()));
}

// The shell's objects want COM on the calling thread, which may be the steps' worker.
class ComScope {
public:
    ComScope()
        : m_ok(SUCCEEDED(
              CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
    ~ComScope() {
        if (m_ok) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    bool m_ok;
};

// Explorer from the Windows folder itself: a bare "explorer.exe" would be looked for in
// the current folder first.
fs::path explorerProgram() {
    std::wstring dir(MAX_PATH, L'\0');
    const UINT n = GetWindowsDirectoryW(dir.data(), static_cast<UINT>(dir.size()));
    if (n == 0 || n >= dir.size()) throw PortError(systemText(GetLastError()));
    dir.resize(n);
    return fs::path(dir) / L"explorer.exe";
}

void explorer(const std::wstring& args, bool wait) {
    const fs::path program = explorerProgram();
    std::wstring cmd = L"\"" + program.wstring() + L"\" " + args;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(program.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &si, &pi))
        throw PortError(systemText(GetLastError()));
    if (wait) WaitForSingleObject(pi.hProcess, INFINITE);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
}

// Explorer shows some other folder for one that is gone: say so instead.
void requireFolder(const fs::path& folder) {
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) throw PortError(systemText(GetLastError()));
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) throw PortError(systemText(ERROR_DIRECTORY));
}

void shellOpen(const std::wstring& what) {
    ComScope com;
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = what.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info)) throw PortError(systemText(GetLastError()));
}

}  // namespace

fs::path RealShell::desktopFolder() {
    PWSTR path = nullptr;
    // A profile without its Desktop folder gets it back, as Explorer would make it.
    const HRESULT hr = SHGetKnownFolderPath(FOLDERID_Desktop, KF_FLAG_CREATE, nullptr, &path);
    if (FAILED(hr)) {
        CoTaskMemFree(path);
        throw PortError(systemText(static_cast<DWORD>(HRESULT_CODE(hr))));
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
    requireFolder(folder);
    explorer(L"\"" + folder.wstring() + L"\"", wait);
}

void RealShell::selectFile(const fs::path& file) {
    if (GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES)
        throw PortError(systemText(GetLastError()));
    explorer(L"/select,\"" + file.wstring() + L"\"", false);
}

void RealShell::openUrl(const std::string& url) {
    // ShellExecute runs programs and opens files as readily as addresses: only web
    // addresses go to the browser.
    std::string scheme = url.substr(0, url.find(':'));
    for (char& c : scheme) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    if (url.find(':') == std::string::npos || (scheme != "http" && scheme != "https"))
        throw PortError("不是网页地址：" + url);
    shellOpen(wideFromUtf8(url));
}

void RealShell::openFile(const fs::path& file) {
    shellOpen(file.wstring());
}

}  // namespace tandorel::frame

#endif  // _WIN32
