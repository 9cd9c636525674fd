#pragma once
// Replacing an output file safely. Every output the program writes (workbooks, text
// files, logs rewritten whole) goes through here, so that a failed save (a full disk, a
// read-only folder, a sheet too large for its format) never costs the user the result an
// earlier run saved: the new file is written beside the old one under a temporary name,
// flushed to disk and only then renamed over it.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace tandorel::sheet {

// A failed system call as the platform describes it: errno on POSIX, GetLastError on
// Windows, and the platform's own text for it (in the user's language where it has one).
struct SystemFailure {
    int code = 0;
    std::string text;
};
SystemFailure lastSystemFailure();
SystemFailure systemFailure(const std::error_code& ec);

// Replaces `file` by what `write` puts into the temporary file it is given (the file
// exists, empty, when `write` is called). Throws FileError naming `file` with the
// system's reason and code; the temporary file is removed and `file` left as it was.
void replaceFile(const std::filesystem::path& file,
                 const std::function<void(const std::filesystem::path& temp)>& write);
// Windows refuses to rename over a read-only file, where POSIX systems replace it. With
// `refuse` on, replaceFile refuses as Windows does on every platform (it always does on
// Windows): steps that replace an earlier output the user may have made read-only can
// then be seen to make it writable first.
void refuseReplacingReadOnly(bool refuse);

// The same for contents already in memory.
void replaceFileContents(const std::filesystem::path& file, std::string_view bytes);

// Replaces `file` by a copy of `source`. A failure to read `source` names it.
void replaceFileWithCopy(const std::filesystem::path& file, const std::filesystem::path& source);

// Whether a file of this name is a temporary that a save writes beside its target and
// renames or removes when done: one found otherwise is the leftover of an interrupted
// save, never a result.
bool isSaveTemporary(std::string_view name);
// Removes from `folder` the temporaries that saves of processes no longer running left
// behind; those of running processes (a second window, a concurrent run) stay.
void removeStaleTemporaries(const std::filesystem::path& folder);

// Why writing to `file` fails right now, found by writing to its end (the file is
// scratch): for a library that writes a file without reporting failed writes, such as a
// full disk. Nothing when such a write succeeds.
std::optional<SystemFailure> probeWriteFailure(const std::filesystem::path& file);

}  // namespace tandorel::sheet
