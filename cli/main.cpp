// tandorel-cli: runs the tool windows' steps and the spreadsheet engine headless.
#include <cstdio>
#include <cstring>

#include "cli/sheet_commands.h"
#include "cli/window_command.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: tandorel-cli <edt|xr|countsheet|archive> <button>... [options]\n"
                     "       tandorel-cli sheet dump|stat|convert|pdf ...\n");
        return 2;
    }
    if (std::strcmp(argv[1], "sheet") == 0)
        return tandorel::cli::runSheetCommand(argc - 1, argv + 1);
    return tandorel::cli::runWindowCommand(argc - 1, argv + 1);
}
