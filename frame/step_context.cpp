#include "frame/step_context.h"

#include <cstdlib>

#include "frame/fs_util.h"

namespace tandorel::frame {

namespace fs = std::filesystem;

fs::path defaultDriveD() {
    if (const char* env = std::getenv("TANDOREL_DRIVE_D"); env && *env) return pathFromUtf8(env);
#ifdef _WIN32
    return fs::path(L"D:\\");
#else
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : ".") / "TandorelD";
#endif
}

Session::Session(Dialogs& dialogs, Clock& clock, Shell& shell, Printer& printer, fs::path driveD)
    : m_dialogs(dialogs),
      m_clock(clock),
      m_shell(shell),
      m_printer(printer),
      m_driveD(std::move(driveD)) {}

}  // namespace tandorel::frame
