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

}  // namespace tandorel::frame
