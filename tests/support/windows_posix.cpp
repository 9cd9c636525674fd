/*
 * Gives the Windows test build popen, pclose and system over runCommand; a mutex-guarded map keyed
 * by popen's FILE* carries each exit code to pclose.
 */
#ifdef _WIN32

#include "support/windows_posix.h"

#include <windows.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "support/python.h"

namespace {

std::mutex g_mutex;
std::map<std::FILE*, int> g_exitCodes;

}  // namespace

// The command runs to its end first; its output is then read from a temporary file
// that goes away when it is closed.
std::FILE* tandorel_host_popen(const char* command, const char* mode) {
    // Only read modes work; anything else, like a failed open, returns nullptr.
    if (mode[0] != 'r') return nullptr;
    const tandorel::test::PyResult r = tandorel::test::runCommand(command);
    static std::atomic<unsigned> counter{0};
    // Process id plus counter keeps names distinct across parallel processes and threads.
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("tandorel-popen-" + std::to_string(GetCurrentProcessId()) +
                                        "-" + std::to_string(counter++));
    // Binary w+ writes the output and lets it be read back byte for byte after rewind.
    std::FILE* f = _wfopen(file.c_str(), L"w+bD");
    if (!f) return nullptr;
    std::fwrite(r.out.data(), 1, r.out.size(), f);
    std::rewind(f);
    std::lock_guard lock(g_mutex);
    g_exitCodes[f] = r.exitCode;
    return f;
}

int tandorel_host_pclose(std::FILE* stream) {
    int code = -1;
    {
        std::lock_guard lock(g_mutex);
        // An unknown stream gives -1 but is still closed.
        auto it = g_exitCodes.find(stream);
        if (it != g_exitCodes.end()) {
            code = it->second;
            g_exitCodes.erase(it);
        }
    }
    std::fclose(stream);
    return code;
}

int tandorel_host_system(const char* command) {
    return tandorel::test::runCommand(command).exitCode;
}

#endif  // _WIN32
