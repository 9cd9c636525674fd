#pragma once
// Text files as the stores' Windows PCs expect them: the ANSI code page of Chinese
// Windows (we write GB18030, which equals GBK for every GBK character) with CR LF
// line ends. Inside the program all text is UTF-8.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tandorel::frame {

inline constexpr const char* kCrLf = "\r\n";

// UTF-8 -> GB18030 bytes and back. Invalid UTF-8 input becomes U+FFFD first.
std::string toGb18030(std::string_view utf8);
std::string fromGb18030(std::string_view bytes);

// Every line followed by CR LF.
std::string joinLines(const std::vector<std::string>& lines);

// `text` is UTF-8 and already carries its CR LF line ends; it is written encoded.
// Both throw sheet::FileError (file + the platform's reason and code) on failure.
// writeTextFile replaces an earlier file only once the new one is complete.
void writeTextFile(const std::filesystem::path& file, std::string_view text);
void appendTextFile(const std::filesystem::path& file,
                    std::string_view text);  // creates if missing

// Reads a GB18030/GBK file and returns UTF-8 (line ends unchanged). Throws sheet::FileError.
std::string readTextFile(const std::filesystem::path& file);

}  // namespace tandorel::frame
