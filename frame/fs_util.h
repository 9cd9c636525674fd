#pragma once
// File-system helpers the steps share. Folder listings come back in one fixed
// order on every platform, the order Windows lists an NTFS folder in (names
// compared code unit by code unit after upper-casing), so that results never
// depend on the file system's enumeration order.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tandorel::frame {

// UTF-8 <-> path, independent of the process locale.
std::filesystem::path pathFromUtf8(std::string_view utf8);
std::string pathToUtf8(const std::filesystem::path& path);

// A relative path written with "/" (e.g. "系统导出/预盘单") joined onto `base`.
std::filesystem::path pathBelow(const std::filesystem::path& base, std::string_view relative);

// The path as the user's platform writes it (backslashes on Windows), UTF-8.
std::string displayPath(const std::filesystem::path& path);
// The separator of displayPath ("\\" on Windows, "/" elsewhere).
const char* nativeSeparator();

// <0, 0, >0 as NTFS orders two names: UTF-16 code units after simple upper-casing.
int compareNames(std::string_view a, std::string_view b);

// Windows wildcard match of a file name (`*`, `?`; letter case ignored).
bool wildcardMatch(std::string_view name, std::string_view pattern);

enum class EntryKind { Files, Folders };
// Entries of `folder` whose names match `pattern`, in NTFS order. Hidden entries are
// listed too (Windows lists them). Throws sheet::FileError when the folder cannot be read.
std::vector<std::filesystem::path> listFolder(const std::filesystem::path& folder, EntryKind kind,
                                              std::string_view pattern = "*");

// Creates one folder level (the parent must exist). Returns false when it already
// existed. Throws sheet::FileError with the platform's reason.
bool createFolder(const std::filesystem::path& folder);
// Copies a file, replacing the target. Throws sheet::FileError.
void copyFile(const std::filesystem::path& from, const std::filesystem::path& to);
// Removes a folder with everything in it, read-only entries included. Throws sheet::FileError.
void removeTree(const std::filesystem::path& folder);

}  // namespace tandorel::frame
