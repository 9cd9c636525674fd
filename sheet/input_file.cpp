#include "sheet/input_file.h"

#include <fstream>
#include <system_error>

#include "sheet/error_text.h"
#include "sheet/io.h"

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#define TANDOREL_HAVE_MMAN 1
#endif

namespace tandorel::sheet {

namespace fs = std::filesystem;

InputFile::InputFile(const fs::path& file, size_t maxBytes) {
    std::error_code ec;
    uintmax_t size = fs::file_size(file, ec);
    if (ec) throw FileError(file, "无法读取文件：" + errorText(ec), ec.value());
    if (size > maxBytes) throw FileError(file, "文件过大");
    m_size = static_cast<size_t>(size);
#ifdef TANDOREL_HAVE_MMAN
    if (m_size > 0) {
        int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) throw FileError(file, "无法打开文件", errno);
        // Anonymous memory filled by read(), not a mapping of the file itself: a file that
        // another program shortens while we read it (or a removed USB stick) must end in a
        // clear error, where a file mapping would kill the process with SIGBUS.
        void* p =
            ::mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) {
            ::close(fd);
            throw FileError(file, "内存不足，无法读取文件");
        }
        m_data = static_cast<char*>(p);
        m_mapped = m_size;
        size_t done = 0;
        while (done < m_size) {
            const ssize_t n = ::read(fd, m_data + done, m_size - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        ::close(fd);
        if (done != m_size) {
            ::munmap(m_data, m_mapped);
            m_data = nullptr;
            m_mapped = 0;
            throw FileError(file, "读取文件时出错（文件在读取时被改动）");
        }
    }
    return;
#else
    std::ifstream in(file, std::ios::binary);
    if (!in) throw FileError(file, "无法打开文件");
    m_fallback.assign(m_size, '\0');
    in.read(m_fallback.data(), static_cast<std::streamsize>(m_size));
    if (static_cast<uintmax_t>(in.gcount()) != size) throw FileError(file, "读取文件时出错");
    m_data = m_fallback.data();
#endif
}

InputFile::~InputFile() {
#ifdef TANDOREL_HAVE_MMAN
    if (m_mapped) ::munmap(m_data, m_mapped);
#endif
}

void InputFile::release(std::string_view part) noexcept {
#ifdef TANDOREL_HAVE_MMAN
    if (!m_mapped || part.data() < m_data || part.data() + part.size() > m_data + m_size) return;
    const auto page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    auto from = reinterpret_cast<uintptr_t>(part.data());
    auto to = from + part.size();
    from = (from + page - 1) / page * page;  // only pages wholly inside the part
    to = to / page * page;
    // The bytes read back as zeros afterwards; nothing reads them again.
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
#else
    (void)part;
#endif
}

}  // namespace tandorel::sheet
