/*
 * Turns an exception into the text a user sees, and tells whether a system error number means the
 * user's permission was refused.
 */
#include "frame/errors.h"

#include <system_error>

#include "sheet/io.h"

namespace tandorel::frame {

std::string describeError(const std::exception& e) {
    if (auto* f = dynamic_cast<const sheet::FileError*>(&e)) return f->reason();
    return e.what();
}

bool isPermissionError(int code) {
    if (code == 0) return false;
#ifdef _WIN32
    // ERROR_ACCESS_DENIED, ERROR_PRIVILEGE_NOT_HELD
    if (code == 5 || code == 1314) return true;
#endif
    // default_error_condition maps the native number onto the portable std::errc conditions, so
    // one comparison serves errno and Windows codes alike.
    const std::error_condition c = std::system_category().default_error_condition(code);
    return c == std::errc::permission_denied || c == std::errc::operation_not_permitted;
}

}  // namespace tandorel::frame
