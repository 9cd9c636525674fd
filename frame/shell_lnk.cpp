/*
 * Builds the bytes of a Windows .lnk shortcut to a local folder and writes them to disk.
 * Little-endian helpers put the fixed header together, and linkInfo adds the volume and path block
 * with the target both in GB18030 and in UTF-16. Counted UTF-16 strings follow for the comment,
 * the working folder and the icon file, each only when its flag bit is set. utf16 converts text
 * here, without any library. writeShellLink hands the finished bytes to
 * sheet::replaceFileContents.
 */
#include "frame/shell_lnk.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <system_error>

#include "frame/fs_util.h"
#include "frame/text_file.h"
#include "sheet/io.h"
#include "sheet/replace_file.h"

namespace tandorel::frame {

namespace fs = std::filesystem;

namespace {

// LinkFlags
constexpr uint32_t kHasLinkInfo = 0x02;
constexpr uint32_t kHasName = 0x04;
constexpr uint32_t kHasWorkingDir = 0x10;
constexpr uint32_t kHasIconLocation = 0x40;
constexpr uint32_t kIsUnicode = 0x80;

constexpr uint32_t kFileAttributeDirectory = 0x10;
constexpr uint32_t kDriveFixed = 3;
constexpr uint32_t kVolumeIdAndLocalBasePath = 0x01;
constexpr uint32_t kLinkInfoHeaderSize = 0x24;  // with the Unicode path offsets
constexpr uint32_t kShowNormal = 1;

// Low byte first: 0x1234 is written as 34 12.
void put16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}
void put32(std::string& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}
// This overwrites a field that is already written; it is used when a size is only known after the
// data that follows it.
void set32(std::string& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// UTF-8 to UTF-16 without a library, so that this file builds on Windows alone; a
// malformed sequence becomes U+FFFD, as the shell would show it.
std::u16string utf16(const std::string& utf8) {
    std::u16string out;
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* end = p + utf8.size();
    while (p < end) {
        char32_t cp = 0xFFFD;
        int extra = 0;
        char32_t min = 0;
        // For "中" (E4 B8 AD), the lead byte gives 0x4, and the two continuation bytes then give
        // 0x138 and 0x4E2D.
        if (*p < 0x80) {
            cp = *p;
        } else if ((*p & 0xE0) == 0xC0) {
            cp = *p & 0x1F, extra = 1, min = 0x80;
        } else if ((*p & 0xF0) == 0xE0) {
            cp = *p & 0x0F, extra = 2, min = 0x800;
        } else if ((*p & 0xF8) == 0xF0) {
            cp = *p & 0x07, extra = 3, min = 0x10000;
        }
        ++p;
        bool ok = true;
        for (int i = 0; i < extra; ++i, ++p) {
            // On a bad continuation byte the loop stops without consuming it, so that byte is read
            // again as the next lead.
            if (p >= end || (*p & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (*p & 0x3F);
        }
        // Overlong forms (C0 80 gives 0 but needs at least 0x80), surrogates and values above
        // 0x10FFFF all become U+FFFD; a stray continuation byte used as a lead keeps its initial
        // U+FFFD.
        if (!ok || (extra && (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))))
            cp = 0xFFFD;
        // For U+1F600, 0xF600 remains after the subtraction, which becomes the pair D83D DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

void putUtf16(std::string& out, const std::u16string& s) {
    for (char16_t c : s) put16(out, c);
}

// StringData entries: a count of UTF-16 units, then the units, no terminator.
void putCountedString(std::string& out, const std::string& utf8) {
    std::u16string s = utf16(utf8);
    // The count field is 16 bits wide, so longer text is refused instead of being cut short.
    if (s.size() > 0xFFFF) throw PortError("快捷方式文本过长");
    put16(out, static_cast<uint32_t>(s.size()));
    putUtf16(out, s);
}

std::string windowsPath(const fs::path& p) {
    std::string s = pathToUtf8(p);
    for (char& c : s)
        if (c == '/') c = '\\';
    return s;
}

std::string linkInfo(const std::string& targetUtf8) {
    std::string volumeId;
    put32(volumeId, 0);  // size, set below
    put32(volumeId, kDriveFixed);
    put32(volumeId, 0);     // serial number: unknown
    put32(volumeId, 0x10);  // the label follows the four fields
    volumeId += '\0';       // empty label
    // Four 32-bit fields plus the empty label make 17 bytes, which are patched into the first
    // field.
    set32(volumeId, 0, static_cast<uint32_t>(volumeId.size()));

    // The ANSI path is in the code page of Chinese Windows; the Unicode one is what
    // current Windows reads.
    const std::string ansiPath = toGb18030(targetUtf8) + '\0';
    const std::string ansiSuffix(1, '\0');
    std::string unicodePath;
    putUtf16(unicodePath, utf16(targetUtf8));
    put16(unicodePath, 0);
    std::string unicodeSuffix;
    put16(unicodeSuffix, 0);

    // For "D:\a", the offsets are: volume 36, ANSI path 53 (5 bytes), ANSI suffix 58, Unicode path
    // 59 (10 bytes), Unicode suffix 69, total 71.
    const uint32_t volumeAt = kLinkInfoHeaderSize;
    const uint32_t ansiPathAt = volumeAt + static_cast<uint32_t>(volumeId.size());
    const uint32_t ansiSuffixAt = ansiPathAt + static_cast<uint32_t>(ansiPath.size());
    const uint32_t unicodePathAt = ansiSuffixAt + static_cast<uint32_t>(ansiSuffix.size());
    const uint32_t unicodeSuffixAt = unicodePathAt + static_cast<uint32_t>(unicodePath.size());
    const uint32_t total = unicodeSuffixAt + static_cast<uint32_t>(unicodeSuffix.size());

    std::string out;
    // The nine 32-bit fields written here make the 36 bytes that kLinkInfoHeaderSize declares.
    put32(out, total);
    put32(out, kLinkInfoHeaderSize);
    put32(out, kVolumeIdAndLocalBasePath);
    put32(out, volumeAt);
    put32(out, ansiPathAt);
    put32(out, 0);  // no network location
    put32(out, ansiSuffixAt);
    put32(out, unicodePathAt);
    put32(out, unicodeSuffixAt);
    out += volumeId + ansiPath + ansiSuffix + unicodePath + unicodeSuffix;
    return out;
}

}  // namespace

std::string shellLinkBytes(const Shortcut& s) {
    std::string iconFile;
    int iconIndex = 0;
    if (!s.icon.empty()) {
        iconFile = s.icon;
        // "shell32.dll,3" gives the file shell32.dll and index 3; without a comma the whole text
        // is the file and the index is 0.
        const size_t comma = s.icon.rfind(',');
        if (comma != std::string::npos) {
            iconFile = s.icon.substr(0, comma);
            iconIndex = std::atoi(s.icon.c_str() + comma + 1);
        }
    }
    const std::string workingDir = windowsPath(s.workingDirectory);

    // Each optional bit is set only when its string is non-empty, so the strings written below
    // match the flags.
    uint32_t flags = kHasLinkInfo | kIsUnicode;
    if (!s.description.empty()) flags |= kHasName;
    if (!workingDir.empty()) flags |= kHasWorkingDir;
    if (!iconFile.empty()) flags |= kHasIconLocation;

    std::string out;
    // The fixed header is 4 + 16 + 4 + 4 + 24 + 4 + 4 + 4 + 12 = 76 bytes (0x4C), counting this
    // field itself.
    put32(out, 0x4C);
    static const unsigned char kLinkClsid[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
    out.append(reinterpret_cast<const char*>(kLinkClsid), sizeof kLinkClsid);
    put32(out, flags);
    // The target is marked as a directory because these shortcuts point to store folders.
    put32(out, kFileAttributeDirectory);
    out.append(24, '\0');  // creation, access and write times: unknown
    put32(out, 0);         // file size
    put32(out, static_cast<uint32_t>(iconIndex));
    // A style of zero or less falls back to a normal window.
    put32(out, s.windowStyle > 0 ? static_cast<uint32_t>(s.windowStyle) : kShowNormal);
    out.append(2 + 2 + 4 + 4, '\0');  // hot key, reserved

    out += linkInfo(windowsPath(s.target));
    if (flags & kHasName) putCountedString(out, s.description);
    if (flags & kHasWorkingDir) putCountedString(out, workingDir);
    if (flags & kHasIconLocation) putCountedString(out, iconFile);
    // An empty 32-bit block ends the file.
    put32(out, 0);  // terminal block
    return out;
}

void writeShellLink(const Shortcut& s) {
    try {
        // Callers only ever see PortError; the FileError message is kept.
        sheet::replaceFileContents(s.file, shellLinkBytes(s));
    } catch (const sheet::FileError& e) {
        throw PortError(e.what());
    }
}

}  // namespace tandorel::frame
