#pragma once
// Test files written by a generator script under tests/sheet/ into a fresh folder.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/python.h"

namespace tandorel::test {

// Runs tests/sheet/<script> with the folder as its argument; fails the test when it fails.
inline std::unique_ptr<TempDir> generatedFiles(const std::string& script) {
    auto dir = std::make_unique<TempDir>();
    auto r = runPython(
        "import runpy, sys\n"
        "sys.argv = [sys.argv[1], sys.argv[2]]\n"
        "runpy.run_path(sys.argv[0], run_name='__main__')\n",
        {std::string(TANDOREL_SOURCE_DIR) + "/tests/sheet/" + script, dir->path().string()});
    EXPECT_EQ(r.exitCode, 0) << r.out;
    return dir;
}

}  // namespace tandorel::test
