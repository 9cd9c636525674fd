#include "sheet/replace_file.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

#include "sheet/error_text.h"
#include "sheet/io.h"

namespace tandorel::sheet {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTempPrefix = ".~td";
constexpr std::string_view kTempSuffix = ".tmp";

unsigned long currentProcess() {
#ifdef _WIN32
    return GetCurrentProcessId();
#else
    return static_cast<unsigned long>(getpid());
#endif
}

// Whether the process may still be writing its temporaries. A process we may not look at
// is alive; a reused number only keeps a leftover a while longer.
bool processAlive(unsigned long pid) {
#ifdef _WIN32
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (!h) return GetLastError() != ERROR_INVALID_PARAMETER;
    DWORD code = 0;
    const bool alive = !GetExitCodeProcess(h, &code) || code == STILL_ACTIVE;
    CloseHandle(h);
    return alive;
#else
    return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
#endif
}

bool allDigits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The process number in one of our temporary names (".~td<pid>-<n>.tmp", or a library's
// own temporary made from one by adding ".XXXXXX"); nothing for any other name.
std::optional<unsigned long> temporaryOwner(std::string_view name) {
    if (!name.starts_with(kTempPrefix)) return std::nullopt;
    name.remove_prefix(kTempPrefix.size());
    const size_t dash = name.find('-');
    const size_t end = name.find(kTempSuffix);
    if (dash == std::string_view::npos || end == std::string_view::npos || end < dash)
        return std::nullopt;
    const std::string_view pid = name.substr(0, dash);
    const std::string_view counter = name.substr(dash + 1, end - dash - 1);
    const std::string_view rest = name.substr(end + kTempSuffix.size());
    if (!allDigits(pid) || pid.size() > 9 || !allDigits(counter)) return std::nullopt;
    if (!rest.empty() && !(rest.size() == 7 && rest[0] == '.')) return std::nullopt;
    unsigned long owner = 0;
    for (char c : pid) owner = owner * 10 + static_cast<unsigned long>(c - '0');
    return owner;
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
    // An existing file, opened for writing.
    OpenFile(const fs::path& path, const fs::path& shownAs)
        : m_shownAs(shownAs), m_file(openFile(path, false)) {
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

std::atomic<bool> g_refuseReadOnly{false};

bool isReadOnly(const fs::path& file) {
    std::error_code ec;
    const fs::file_status st = fs::status(file, ec);
    return !ec && fs::is_regular_file(st) &&
           (st.permissions() & fs::perms::owner_write) == fs::perms::none;
}

void removeQuietly(const fs::path& file) {
    std::error_code ignore;
    fs::remove(file, ignore);
}

[[noreturn]] void failToCreate(const fs::path& file) {
    const SystemFailure why = lastSystemFailure();
    throw FileError(file, "无法写入文件：" + why.text, why.code);
}

// A new, empty file beside `file`, so that the final rename stays on one file system. Its
// name is short and never the target's: the target's own name may already be as long as
// the file system allows, and libraries that write through a temporary of their own add
// to it again.
fs::path createTempBeside(const fs::path& file) {
    static std::atomic<unsigned long> counter{0};
    const std::string owner = std::string(kTempPrefix) + std::to_string(currentProcess()) + "-";
    for (int attempt = 1;; ++attempt) {
        const fs::path temp = file.parent_path() / fs::path(owner + std::to_string(++counter) +
                                                            std::string(kTempSuffix));
        errno = 0;
        if (std::FILE* f = openFile(temp, true)) {
            if (std::fclose(f) == 0) return temp;
            removeQuietly(temp);
            failToCreate(file);
        }
        // A leftover of an ended process that had our number: the next name will do.
        if (errno != EEXIST || attempt == 1000) failToCreate(file);
    }
}

}  // namespace

bool isSaveTemporary(std::string_view name) {
    if (temporaryOwner(name)) return true;
    // Earlier versions named them ".~<random digits><target name>.tmp".
    return name.size() > 2 + kTempSuffix.size() && name.starts_with(".~") && name[2] >= '0' &&
           name[2] <= '9' && name.ends_with(kTempSuffix);
}

void removeStaleTemporaries(const fs::path& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::u8string name = it->path().filename().u8string();
        const std::optional<unsigned long> owner = temporaryOwner(
            std::string_view(reinterpret_cast<const char*>(name.data()), name.size()));
        if (owner && *owner != currentProcess() && !processAlive(*owner)) removeQuietly(it->path());
    }
}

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
    removeStaleTemporaries(file.parent_path());
    // Created here, not by the writer, so that a folder refusing new files is reported
    // with the system's reason whatever library writes the contents.
    const fs::path temp = createTempBeside(file);
    try {
        write(temp);
        OpenFile(temp, file).close();
        std::error_code ec;
        if (g_refuseReadOnly && isReadOnly(file))
            ec = std::make_error_code(std::errc::permission_denied);
        else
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

void refuseReplacingReadOnly(bool refuse) {
    g_refuseReadOnly = refuse;
}

void replaceFileContents(const fs::path& file, std::string_view bytes) {
    replaceFile(file, [&](const fs::path& temp) {
        OpenFile out(temp, file);
        out.write(bytes);
        out.close();
    });
}

void replaceFileWithCopy(const fs::path& file, const fs::path& source) {
    replaceFile(file, [&](const fs::path& temp) {
        errno = 0;
        std::ifstream in(source, std::ios::binary);
        if (!in) {
            const SystemFailure why = lastSystemFailure();
            throw FileError(source, "无法读取文件：" + why.text, why.code);
        }
        OpenFile out(temp, file);
        std::string chunk(1 << 20, '\0');
        while (in) {
            in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
            out.write(std::string_view(chunk.data(), static_cast<size_t>(in.gcount())));
        }
        if (in.bad()) {
            const SystemFailure why = lastSystemFailure();
            throw FileError(source, "读取文件时出错：" + why.text, why.code);
        }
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
