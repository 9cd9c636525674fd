#pragma once
// Shared by the .xls tests: value dumps from xlrd, Apache POI and our reader in one
// normalised form, and a runner for the small Java checks.

#include <filesystem>
#include <string>
#include <vector>

#include "sheet/model.h"
#include "support/python.h"

namespace tandorel::test::xls {

// One line per value cell, "sheet row col type value" (0-based), sorted. Numbers as hex
// floats (exact), text as UTF-8 hex; empty and blank cells are left out.
std::vector<std::string> valuesOf(const sheet::Workbook& book);
std::vector<std::string> normaliseDump(const std::string& dumpOutput);

// xlrd's view of a file. `options` may hold "--whole-sst" (take every string of a shared
// string table whose declared count is wrong) and an encoding override such as "cp1252".
PyResult xlrdDump(const std::filesystem::path& file, const std::vector<std::string>& options = {});

// Apache POI through the Java single-file launcher. poiMissingReason() is empty when java
// and the POI jars are there, and otherwise says what is missing.
std::string poiMissingReason();
PyResult runPoi(const std::string& javaFile, const std::vector<std::string>& args);

}  // namespace tandorel::test::xls

// The bootstrap installs java and POI: without them the test fails rather than skips.
#define TANDOREL_REQUIRE_POI()                                                          \
    do {                                                                                \
        std::string why = ::tandorel::test::xls::poiMissingReason();                    \
        if (!why.empty()) GTEST_FAIL() << why << " (scripts/bootstrap.sh installs it)"; \
    } while (0)
