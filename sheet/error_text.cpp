/*
 * Outside Windows, errorText returns the C++ library's own message unchanged.
 */
#ifndef _WIN32

#include "sheet/error_text.h"

namespace tandorel::sheet {

std::string errorText(const std::error_code& ec) {
    return ec.message();
}

}  // namespace tandorel::sheet

#endif  // !_WIN32
