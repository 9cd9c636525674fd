#include "frame/step_context.h"

#include <cstdlib>

#include "frame/fs_util.h"

namespace tandorel::frame {

namespace fs = std::filesystem;

fs::path defaultDriveD() {
#ifdef _WIN32
    // The stores' real drive: nothing in the environment moves it.
    return fs::path(L"D:\\");
#else
    if (const char* env = std::getenv("TANDOREL_DRIVE_D"); env && *env) return pathFromUtf8(env);
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : ".") / "TandorelD";
#endif
}

}  // namespace tandorel::frame
