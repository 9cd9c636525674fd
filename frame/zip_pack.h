#pragma once
// Packing a results folder into one ZIP archive, in-process.
//
// Every file of the folder and of its sub-folders goes in, under its path relative to
// the folder with '/' separators, stored as UTF-8 and flagged so, so that Chinese names
// survive on every unzip tool. The archive is written under a temporary name next to
// the final one and renamed only when complete: an interrupted or failed write never
// leaves a half archive under the final name, and an earlier archive there stays
// untouched until the new one replaces it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tandorel::frame {

struct SkippedFile {
    std::filesystem::path file;
    std::string reason;  // the platform's description
};

struct PackResult {
    int filesPacked = 0;
    std::uintmax_t bytesPacked = 0;  // uncompressed
    // Files that could not be read; the archive holds the rest.
    std::vector<SkippedFile> skipped;
};

// Every regular file below `folder` (sub-folders included), in the folder-listing order
// of each level, files before sub-folders.
std::vector<std::filesystem::path> filesBelow(const std::filesystem::path& folder);

// Writes `archive` from the content of `folder`. `progress` (may be empty) is called with
// the fraction written so far and may return false to abandon the write. Throws
// sheet::FileError naming the archive and the reason when no complete archive could be
// written; nothing is then left under the archive's name that was not there before.
PackResult packFolder(const std::filesystem::path& folder, const std::filesystem::path& archive,
                      const std::function<bool(double)>& progress = {});

}  // namespace tandorel::frame
