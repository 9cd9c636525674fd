#pragma once
// The system's own description of a failed call, as UTF-8 text. On Windows it comes from
// the system's message table in the system's language (Chinese on a Chinese PC): the C++
// library's English texts or code-page bytes would not fit a UTF-8 message box.

#include <string>
#include <system_error>

namespace tandorel::sheet {

std::string errorText(const std::error_code& ec);

}  // namespace tandorel::sheet
