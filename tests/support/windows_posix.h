#pragma once
// Included first into every test source of the Windows build (under Wine). The tests run
// the independent checkers and the command-line tool as POSIX shell commands; here those
// commands go to the Linux-side helper (support/python.h, runCommand) that the Wine
// launcher starts, so the same test code runs on both platforms.

#ifdef _WIN32

#include <cstdio>
#include <cstdlib>

std::FILE* tandorel_host_popen(const char* command, const char* mode);
int tandorel_host_pclose(std::FILE* stream);
int tandorel_host_system(const char* command);
namespace std {
using ::tandorel_host_system;
}

#undef popen
#undef pclose
#define popen(command, mode) tandorel_host_popen(command, mode)
#define pclose(stream) tandorel_host_pclose(stream)
// std::system(...) and system(...) alike.
#define system(command) tandorel_host_system(command)

// A status from pclose is the command's exit code itself.
#define WIFEXITED(status) ((status) >= 0)
#define WEXITSTATUS(status) (status)

// Nobody is root on Windows: the tests' user switching does not apply.
inline unsigned geteuid() {
    return 1000;
}

#endif  // _WIN32
