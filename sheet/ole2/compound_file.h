#pragma once
// The OLE2 compound-file container (.xls files of Excel 97 and later, and BIFF5 "Book"
// files). The reader treats every number in the file as hostile: each sector chain is
// bounded by the file size and checked for loops, and sizes are checked before anything is
// allocated for them.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tandorel::sheet::ole2 {

// A container that cannot be read; the message is the user-facing reason (Chinese).
class Ole2Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct DirEntry {
    std::u16string name;
    uint8_t type = 0;  // 1 storage, 2 stream, 5 root
    uint32_t left = 0xFFFFFFFF, right = 0xFFFFFFFF, child = 0xFFFFFFFF;
    uint32_t start = 0;
    uint64_t size = 0;
};

class CompoundFile {
public:
    // Parses header, FAT, mini FAT and directory. `bytes` must outlive this object.
    explicit CompoundFile(std::string_view bytes);

    // Names of the streams directly under the root storage, in directory order.
    std::vector<std::u16string> rootStreamNames() const;
    // The stream named `name` directly under the root (case-insensitive, ASCII), or -1.
    int findRootStream(std::u16string_view name) const;
    // The whole stream. When its sectors follow each other in the file the view points into
    // `bytes` and `storage` stays untouched; otherwise the stream is gathered into `storage`.
    std::string_view readStream(int entry, std::string& storage) const;

    const std::vector<DirEntry>& entries() const { return m_entries; }

private:
    uint32_t sectorCount() const;
    std::string_view sector(uint32_t id) const;
    std::vector<uint32_t> chain(uint32_t start, const std::vector<uint32_t>& table,
                                uint64_t maxLength) const;

    std::string_view m_bytes;
    uint32_t m_sectorSize = 512;
    uint32_t m_miniSectorSize = 64;
    uint32_t m_miniCutoff = 4096;
    std::vector<uint32_t> m_fat;
    std::vector<uint32_t> m_miniFat;
    std::string m_miniFatError;  // why the mini FAT could not be read, for the streams in it
    std::vector<DirEntry> m_entries;
    // Sectors that hold the container's own structures (FAT, DIFAT, directory, mini FAT,
    // mini stream); a stream that runs through one of them is corrupt.
    std::vector<bool> m_reserved;
};

// One stream for the writer: name (at most 31 UTF-16 units) and contents.
struct StreamData {
    std::u16string name;
    std::string_view data;
};

// Writes a version-3 compound file (512-byte sectors) holding `streams` under the root.
// Every stream must be at least 4096 bytes long so that it lives in ordinary sectors: the
// mini stream is never written. The output depends only on the input (no time stamps).
std::string writeCompoundFile(const std::vector<StreamData>& streams);

}  // namespace tandorel::sheet::ole2
