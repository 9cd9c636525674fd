#include "sheet/replace_file.h"

#include <cerrno>
#include <cstdio>
#include <random>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "sheet/error_text.h"
#include "sheet/io.h"

namespace tandorel::sheet {

namespace fs = std::filesystem;

namespace {

// A name beside the target, so that the final rename stays on one file system.
fs::path tempBeside(const fs::path& file) {
    std::random_device rd;
    fs::path name = fs::path(".~" + std::to_string(rd()));
    name += file.filename();
    name += ".tmp";
    return file.parent_path() / name;
}

std::FILE* openFile(const fs::path& file, bool create) {
#ifdef _WIN32
    return _wfopen(file.c_str(), create ? L"wbx" : L"r+b");
#else
    return std::fopen(file.c_str(), create ? "wbx" : "r+b");
#endif
}

// Everything written so far reaches the disk before the rename makes it the output.
bool flushToDisk(std::FILE* f) {
    if (std::fflush(f) != 0) return false;
#ifdef _WIN32
    return _commit(_fileno(f)) == 0;
#else
    return fsync(fileno(f)) == 0;
#endif
}

// The open file is closed on every path; the first failure's reason is kept.
class OpenFile {
public:
    OpenFile(const fs::path& path, const fs::path& shownAs, bool create)
        : m_shownAs(shownAs), m_file(openFile(path, create)) {
        if (!m_file) fail("无法写入文件");
    }
    ~OpenFile() {
        if (m_file) std::fclose(m_file);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    void write(std::string_view bytes) {
        if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size())
            fail("写入文件时出错");
    }
    void close() {
        if (!flushToDisk(m_file)) fail("写入文件时出错");
        std::FILE* f = m_file;
        m_file = nullptr;
        if (std::fclose(f) != 0) fail("写入文件时出错");
    }

private:
    [[noreturn]] void fail(const std::string& what) {
        const SystemFailure why = lastSystemFailure();
        throw FileError(m_shownAs, what + "：" + why.text, why.code);
    }

    fs::path m_shownAs;
    std::FILE* m_file;
};

void removeQuietly(const fs::path& file) {
    std::error_code ignore;
    fs::remove(file, ignore);
}

}  // namespace

SystemFailure lastSystemFailure() {
#ifdef _WIN32
    // The C runtime keeps the system's own code of its last failed call.
    if (_doserrno != 0) {
        const int code = static_cast<int>(_doserrno);
        return {code, errorText({code, std::system_category()})};
    }
    const int code = errno;
    return {code, errorText({code, std::generic_category()})};
#else
    const int code = errno;
    return {code, std::generic_category().message(code)};
#endif
}

SystemFailure systemFailure(const std::error_code& ec) {
    return {ec.value(), errorText(ec)};
}

void replaceFile(const fs::path& file, const std::function<void(const fs::path&)>& write) {
    const fs::path temp = tempBeside(file);
    // Created here, not by the writer, so that a folder refusing new files is reported
    // with the system's reason whatever library writes the contents.
    errno = 0;
    OpenFile(temp, file, true).close();
    try {
        write(temp);
        OpenFile(temp, file, false).close();
        std::error_code ec;
        fs::rename(temp, file, ec);
        if (ec) {
            // Windows refuses to rename over a file that another program holds open.
            throw FileError(file,
                            "无法替换文件（文件可能正被其他程序打开）：" + systemFailure(ec).text,
                            ec.value());
        }
    } catch (const FileError& e) {
        removeQuietly(temp);
        // The writer only saw the temporary name; the user knows the file by its own.
        if (e.file() == temp || e.file().empty()) throw FileError(file, e.reason(), e.systemCode());
        throw;
    } catch (...) {
        removeQuietly(temp);
        throw;
    }
}

void replaceFileContents(const fs::path& file, std::string_view bytes) {
    replaceFile(file, [&](const fs::path& temp) {
        OpenFile out(temp, file, false);
        out.write(bytes);
        out.close();
    });
}

std::optional<SystemFailure> probeWriteFailure(const fs::path& file) {
    errno = 0;
    std::FILE* f = openFile(file, false);
    if (!f) return lastSystemFailure();
    const std::string zeros(256 * 1024, '\0');
    std::optional<SystemFailure> why;
    if (std::fseek(f, 0, SEEK_END) != 0 ||
        std::fwrite(zeros.data(), 1, zeros.size(), f) != zeros.size() || !flushToDisk(f))
        why = lastSystemFailure();
    if (std::fclose(f) != 0 && !why) why = lastSystemFailure();
    return why;
}

}  // namespace tandorel::sheet
