#pragma once
// Read-only access to the parts of an OOXML package held in memory. Every read is
// guarded against zip bombs: an entry may not inflate beyond an absolute size nor
// beyond a fixed multiple of the archive bytes it was inflated from, and the archive may
// not hold more than a fixed number of entries or inflate to more than a fixed total.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

struct zip;
struct zip_file;

namespace tandorel::sheet::xlsx {

struct ZipLimits {
    uint64_t maxEntries = 10000;
    uint64_t maxEntryBytes = 1ull << 30;  // one part, inflated
    uint64_t maxTotalBytes = 4ull << 30;  // all parts read, inflated
    // Inflated bytes per compressed byte beyond which an entry counts as a bomb; real
    // worksheets stay far below it, and the first MiB of any entry is let through.
    uint64_t maxRatio = 200;
    uint64_t ratioGraceBytes = 1ull << 20;
};

class ZipReader;

// One part being inflated; read() returns 0 at its end.
class ZipEntryStream {
public:
    ~ZipEntryStream();
    ZipEntryStream(const ZipEntryStream&) = delete;
    ZipEntryStream& operator=(const ZipEntryStream&) = delete;
    size_t read(char* buffer, size_t size);
    const std::string& partName() const { return m_name; }

private:
    friend class ZipReader;
    ZipEntryStream(ZipReader& owner, zip_file* file, std::string name, uint64_t sourceMark);
    ZipReader& m_owner;
    zip_file* m_file;
    std::string m_name;
    uint64_t m_sourceMark;      // the archive bytes taken from the source before this read
    uint64_t m_compressed = 0;  // archive bytes taken for this part so far
    uint64_t m_read = 0;
};

class ZipReader {
public:
    // `bytes` must outlive the reader. Throws FileError naming `file`.
    ZipReader(std::string_view bytes, const std::filesystem::path& file, ZipLimits limits = {});
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // Part names are matched ignoring ASCII case, with "\" read as "/" and without a
    // leading "/", since some writers store them that way.
    bool has(std::string_view partName) const;
    // nullptr when there is no such part; throws FileError when it cannot be opened.
    std::unique_ptr<ZipEntryStream> open(std::string_view partName);
    // The whole part (for small parts such as relationships); nullopt when missing.
    std::optional<std::string> readAll(std::string_view partName);

    const std::filesystem::path& file() const { return m_file; }
    static std::string normalize(std::string_view partName);

private:
    friend class ZipEntryStream;
    [[noreturn]] void fail(const std::string& reason) const;

    // The archive as libzip reads it, counting the bytes it takes: a part's compressed
    // size in the directory is the writer's claim, the bytes inflated from are a fact.
    struct CountingSource {
        std::string_view bytes;
        uint64_t pos = 0;
        uint64_t taken = 0;
        int error = 0;
    };
    static int64_t sourceCallback(void* state, void* data, uint64_t len, int command);

    CountingSource m_source;
    zip* m_zip = nullptr;
    std::filesystem::path m_file;
    ZipLimits m_limits;
    uint64_t m_totalRead = 0;
    std::unordered_map<std::string, uint64_t> m_index;
};

}  // namespace tandorel::sheet::xlsx
