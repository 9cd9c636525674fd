// tandorel-cli: runs the tool windows' steps and the spreadsheet engine headless.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/sheet_commands.h"
#include "cli/window_command.h"
#include "frame/help_text.h"
#include "frame/program.h"

int main(int argc, char** argv) {
    std::vector<std::string> args = tandorel::frame::utf8Arguments(argc, argv);
    std::vector<char*> utf8Argv;
    for (std::string& a : args) utf8Argv.push_back(a.data());
    utf8Argv.push_back(nullptr);
    argc = static_cast<int>(args.size());
    argv = utf8Argv.data();
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: tandorel-cli <edt|xr|countsheet|archive> <button>... [options]\n"
                     "       tandorel-cli sheet dump|stat|convert|pdf ...\n"
                     "       tandorel-cli help\n");
        return 2;
    }
    if (std::strcmp(argv[1], "help") == 0) {
        // The manual as the help window shows it, UTF-8 with its CR LF line ends.
        const std::string manual = tandorel::frame::manualText();
        std::fwrite(manual.data(), 1, manual.size(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (std::strcmp(argv[1], "sheet") == 0)
        return tandorel::cli::runSheetCommand(argc - 1, argv + 1);
    return tandorel::cli::runWindowCommand(argc - 1, argv + 1);
}
