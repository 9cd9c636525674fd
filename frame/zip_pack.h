#pragma once
// Packing a results folder into one ZIP archive, in-process, and the plain copy that
// stands in for the archive when none can be written.
//
// Every result file of the folder and of its sub-folders goes in, under its path relative
// to the folder with '/' separators, stored as UTF-8 and flagged so, so that Chinese names
// survive on every unzip tool. Only regular files count: a symbolic link is never
// followed (it may point anywhere on the machine), and the leftovers that interrupted
// saves and open spreadsheet programs leave beside the results stay out. The archive is
// written under a short temporary name next to the final one and renamed only when
// complete: an interrupted or failed write never leaves a half archive under the final
// name, and an earlier archive there stays untouched until the new one replaces it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tandorel::frame {

struct SkippedFile {
    std::filesystem::path file;
    std::string reason;  // the platform's description
    // The file is readable but its name cannot be stored in an archive (it is not valid
    // text); a plain copy keeps it.
    bool unusableName = false;
};

struct PackResult {
    int filesPacked = 0;
    std::uintmax_t bytesPacked = 0;  // uncompressed
    // Files that could not be read or named; the archive holds the rest.
    std::vector<SkippedFile> skipped;
};

// A file that belongs to no result: the temporary of an interrupted save (ours, or a
// library's made from one), the lock file LibreOffice and the owner file Excel keep
// beside a workbook that is open.
bool isLeftover(std::string_view fileName);

// Every result file below `folder` (sub-folders included), in the folder-listing order
// of each level, files before sub-folders. Our own temporaries that ended processes left
// behind are removed on the way.
std::vector<std::filesystem::path> filesBelow(const std::filesystem::path& folder);

// Writes `archive` from the content of `folder`. `progress` (may be empty) is called with
// the fraction written so far and may return false to abandon the write. Throws
// sheet::FileError naming the archive and the reason when no complete archive could be
// written; nothing is then left under the archive's name that was not there before.
PackResult packFolder(const std::filesystem::path& folder, const std::filesystem::path& archive,
                      const std::function<bool(double)>& progress = {});

// Copies the result files of `from` and its sub-folders into `to` (created as needed),
// replacing files of the same name, each through a temporary so that no cut-off copy
// ever sits under a result's name. A file that cannot be read is left out and listed in
// `skipped`; any other failure (a full disk) throws sheet::FileError.
void copyResults(const std::filesystem::path& from, const std::filesystem::path& to,
                 std::vector<SkippedFile>& skipped);

}  // namespace tandorel::frame
