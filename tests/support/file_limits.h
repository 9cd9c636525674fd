#pragma once
// A disk that fills up, for tests of failed saves: while a FileSizeLimit lives, no file
// of this process may grow beyond the given size. Writes past it fail with EFBIG as
// writes to a full disk fail with ENOSPC, through the same calls, also for root.

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <csignal>
#include <cstddef>

namespace tandorel::test {

class FileSizeLimit {
public:
    explicit FileSizeLimit(size_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
#ifndef _WIN32
    rlimit m_saved{};
#endif
    void (*m_savedHandler)(int) = SIG_DFL;
};

// While one lives, replacing a read-only file fails as it does on Windows, where a rename
// over a read-only file is refused; other platforms would replace it anyway.
class WindowsReplaceRules {
public:
    WindowsReplaceRules();
    ~WindowsReplaceRules();
    WindowsReplaceRules(const WindowsReplaceRules&) = delete;
    WindowsReplaceRules& operator=(const WindowsReplaceRules&) = delete;
};

}  // namespace tandorel::test
