#pragma once
// The running program: its arguments as UTF-8, its own file, and running a helper program
// beside it. Windows hands a program its arguments in the system's code page, which
// cannot hold every store or folder name; the wide command line can.

#include <filesystem>
#include <string>
#include <vector>

namespace tandorel::frame {

// The command line, argv[0] first, as UTF-8. On Windows also makes the console show the
// UTF-8 text the program prints, and standard output and error write bytes unchanged.
std::vector<std::string> utf8Arguments(int argc, char** argv);

// The executable file of this process; empty when the system does not say.
std::filesystem::path programFile();

// Runs `program` with `args` (UTF-8, passed as separate arguments, never through a
// shell) and waits for it. Returns its exit code, or -1 when it could not be started.
int runProgram(const std::filesystem::path& program, const std::vector<std::string>& args);

}  // namespace tandorel::frame
