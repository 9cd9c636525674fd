#pragma once
// The merge and the summary of step 2 as both stocktaking windows run them: the listed
// pre-count exports merged in order, summed by item code and saved as the warehouse
// summary, every refusal and failure shown in its box.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "frame/ports.h"
#include "frame/run_log.h"

namespace tandorel::edt {

// Hears the progress lines of the E店通 window; the 星锐 window logs none of them.
using PrecountLog = std::function<void(const std::string& text, frame::LogLevel level)>;

// The exports to merge: the .xls files of the folder in its listing order, without a
// summary that was saved there.
std::vector<std::filesystem::path> precountExports(const std::filesystem::path& folder);

// Returns the number of item codes written to `target`, or nothing when no summary came
// out (no file opened, no data, or a failure, each after its box). `source` is the
// export folder as the messages show it. `failure`, when given, receives the failure's
// text (with the file and the system's code) when the merge or the save failed, so the
// caller can end in its failure path rather than report completion. `fileDone`, when
// given, hears how many of the files have been merged.
std::optional<size_t> mergeAndSummarisePrecount(
    frame::Dialogs& dialogs, const std::vector<std::filesystem::path>& files,
    const std::string& source, const std::filesystem::path& target,
    const PrecountLog& progress = {}, std::optional<std::string>* failure = nullptr,
    const std::function<void(size_t done)>& fileDone = {});

}  // namespace tandorel::edt
