#include "support/file_limits.h"

#include <stdexcept>

#include "sheet/replace_file.h"

namespace tandorel::test {

#ifdef _WIN32
// Windows has no per-process limit on file sizes: the tests that need one are left out
// of the Windows run by name, and this says why if one is run anyway.
FileSizeLimit::FileSizeLimit(size_t) {
    throw std::runtime_error("Windows has no per-process file size limit");
}

FileSizeLimit::~FileSizeLimit() = default;
#else

FileSizeLimit::FileSizeLimit(size_t bytes) {
    if (getrlimit(RLIMIT_FSIZE, &m_saved) != 0) throw std::runtime_error("getrlimit failed");
    // The signal would end the process; ignored, the write fails with EFBIG instead.
    m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = m_saved;
    limited.rlim_cur = bytes;
    if (setrlimit(RLIMIT_FSIZE, &limited) != 0) throw std::runtime_error("setrlimit failed");
}

FileSizeLimit::~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_saved);
    std::signal(SIGXFSZ, m_savedHandler);
}

#endif

WindowsReplaceRules::WindowsReplaceRules() {
    sheet::refuseReplacingReadOnly(true);
}

WindowsReplaceRules::~WindowsReplaceRules() {
    sheet::refuseReplacingReadOnly(false);
}

}  // namespace tandorel::test
