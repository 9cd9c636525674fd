#pragma once
// File permissions do not bind root, and test machines often run the suite as root: a
// "read-only" set-up proves nothing there. These run such a case as an ordinary user.

#include <filesystem>
#include <functional>
#include <string>

namespace tandorel::test {

// Runs `body` in a child process. When the suite runs as root, `workDir` is handed to the
// user nobody and the child drops to that user before `body` runs; otherwise the child
// keeps the current user. Returns what `body` returned (empty when the case passed), the
// text of an exception it threw, or how the child ended abnormally. `body` must not use
// gtest assertions: they would be recorded in the child and lost.
std::string runAsOrdinaryUser(const std::filesystem::path& workDir,
                              const std::function<std::string()>& body);

}  // namespace tandorel::test
