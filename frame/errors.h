#pragma once
// The description of a failure as the user sees it after "错误：" and the like.

#include <exception>
#include <string>

namespace tandorel::frame {

// For a sheet::FileError its reason (the file is usually named by the caller's text);
// otherwise what().
std::string describeError(const std::exception& e);

}  // namespace tandorel::frame
