#include "cli/sheet_commands.h"

#include <cstdio>

namespace tandorel::cli {
int runSheetCommand(int, char**) {
    std::fprintf(stderr, "usage: tandorel-cli sheet dump|stat|convert FILE...\n");
    return 2;
}
}  // namespace tandorel::cli
