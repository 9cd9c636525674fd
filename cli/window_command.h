#pragma once
// `tandorel-cli <edt|xr|countsheet|archive> <button…> [options]`: runs a tool window's
// steps headless, printing what the window would show.

namespace tandorel::cli {
// argv[0] is the window; returns the process exit code.
int runWindowCommand(int argc, char** argv);
}  // namespace tandorel::cli
