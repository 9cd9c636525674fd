/*
 * Turns an error code into the Windows message-table text for it, as UTF-8. errorText passes
 * system-category values straight through as Windows codes. It maps generic-category C error
 * numbers to a matching Windows code through systemCodeFor. It then asks FormatMessageW for that
 * code's text, which systemMessage trims and utf8 converts. When no code is found, or the system
 * has no text for it, the C++ library's message is returned instead.
 */
#ifdef _WIN32

#include <windows.h>

#include <cerrno>
#include <string>

#include "sheet/error_text.h"

namespace tandorel::sheet {

namespace {

// The C++ library reports many file failures with C error numbers; the user sees the
// message Windows has for the matching system code.
DWORD systemCodeFor(int err) {
    // A C error number with no case here gives 0, which errorText reads as "no system code".
    switch (err) {
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
        case EISDIR:
            return ERROR_ACCESS_DENIED;
        case EEXIST:
            return ERROR_ALREADY_EXISTS;
        case ENOSPC:
            return ERROR_DISK_FULL;
        case EBUSY:
            return ERROR_SHARING_VIOLATION;
        case ENOTEMPTY:
            return ERROR_DIR_NOT_EMPTY;
        case EROFS:
            return ERROR_WRITE_PROTECT;
        case EINVAL:
            return ERROR_INVALID_PARAMETER;
        case ENAMETOOLONG:
            return ERROR_FILENAME_EXCED_RANGE;
        case EMFILE:
            return ERROR_TOO_MANY_OPEN_FILES;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        case EXDEV:
            return ERROR_NOT_SAME_DEVICE;
        case EIO:
            return ERROR_IO_DEVICE;
        default:
            return 0;
    }
}

std::string utf8(const wchar_t* text, int length) {
    // The first call, with no buffer, only reports the byte count needed; a count of 0 (failure or
    // empty input) leaves the result empty.
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), n, nullptr, nullptr);
    return out;
}

std::string systemMessage(DWORD code) {
    wchar_t* msg = nullptr;
    // Language 0 lets the system pick its own language; the system allocates the buffer, which
    // must be released with LocalFree whether or not text was produced.
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&msg), 0, nullptr);
    std::wstring text = n && msg ? std::wstring(msg, n) : std::wstring();
    if (msg) LocalFree(msg);
    // The table's texts end with a line break (and often a full stop before it).
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' '))
        text.pop_back();
    return utf8(text.data(), static_cast<int>(text.size()));
}

}  // namespace

std::string errorText(const std::error_code& ec) {
    DWORD code = 0;
    if (ec.category() == std::system_category())
        code = static_cast<DWORD>(ec.value());
    else if (ec.category() == std::generic_category())
        code = systemCodeFor(ec.value());
    // A zero code, from an unmapped C error number or a zero error value, skips the lookup; an
    // empty lookup result also falls back to ec.message().
    std::string text = code ? systemMessage(code) : std::string();
    return text.empty() ? ec.message() : text;
}

}  // namespace tandorel::sheet

#endif  // _WIN32
