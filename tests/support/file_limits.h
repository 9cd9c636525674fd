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

}  // namespace tandorel::test
