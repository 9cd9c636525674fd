#pragma once
// The description of a failure as the user sees it after "错误：" and the like.

#include <exception>
#include <string>

namespace tandorel::frame {

// For a sheet::FileError its reason (the file is usually named by the caller's text);
// otherwise what().
std::string describeError(const std::exception& e);

// True when the system's error number `code` (errno, or GetLastError on Windows) says
// that the user lacks the right to do what was refused.
bool isPermissionError(int code);

}  // namespace tandorel::frame
