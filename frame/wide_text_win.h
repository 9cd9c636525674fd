#pragma once
// UTF-8 to the UTF-16 the Windows API takes, for the Windows files of the frame only.

#include <windows.h>

#include <string>

namespace tandorel::frame {

inline std::wstring wideFromUtf8(const std::string& utf8) {
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0)
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
    return w;
}

}  // namespace tandorel::frame
