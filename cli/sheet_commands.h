#pragma once
// `tandorel-cli sheet dump|stat|convert ...`

namespace tandorel::cli {
// argv[0] is "sheet"; returns the process exit code.
int runSheetCommand(int argc, char** argv);
}  // namespace tandorel::cli
