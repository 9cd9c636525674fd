/*
 * POSIX side of the program helpers. Arguments pass through unchanged, the executable is found
 * through the /proc/self/exe link, and helpers are started with posix_spawn and waited for.
 */
#ifndef _WIN32

#include "frame/program.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>

extern char** environ;

namespace tandorel::frame {

std::vector<std::string> utf8Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv, argv + argc);
}

std::filesystem::path programFile() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : self;
}

int runProgram(const std::filesystem::path& program, const std::vector<std::string>& args) {
    std::vector<std::string> all{program.string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> raw;
    for (auto& a : all) raw.push_back(a.data());
    raw.push_back(nullptr);
    pid_t pid = 0;
    // raw[0] is the program path itself and also serves as argv[0]. posix_spawn searches no PATH,
    // so the path must name the file.
    if (posix_spawn(&pid, raw[0], nullptr, nullptr, raw.data(), environ) != 0) return -1;
    int status = 0;
    // A wait interrupted by a signal is retried. Any other failure, or a child that did not exit
    // normally, yields -1.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace tandorel::frame

#endif  // !_WIN32
