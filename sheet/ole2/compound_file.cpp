/*
 * Reads and writes OLE2 compound files. The constructor checks the header, collects the FAT's
 * sector ids from the header and the DIFAT chain, then loads the FAT, the directory entries and,
 * when the mini stream is non-empty, the mini FAT. It marks the sectors holding those structures
 * in m_reserved. The two root lookups walk only the root entry's child tree. readStream follows a
 * FAT or mini FAT chain and either returns a view into the input or copies into caller storage.
 * writeCompoundFile lays out a 512-byte-sector file with the streams first, then the directory,
 * FAT and DIFAT, and no mini stream.
 */
#include "sheet/ole2/compound_file.h"

#include <algorithm>
#include <cstring>

namespace tandorel::sheet::ole2 {

namespace {

constexpr uint32_t kDifSect = 0xFFFFFFFC;
constexpr uint32_t kFatSect = 0xFFFFFFFD;
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFreeSect = 0xFFFFFFFF;
constexpr uint32_t kNoStream = 0xFFFFFFFF;
constexpr std::string_view kMagic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

// Little-endian reads with no bounds check, so the caller must keep at + 1 (or at + 3) inside b.
uint16_t rd16(std::string_view b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) |
                                 (static_cast<uint8_t>(b[at + 1]) << 8));
}
uint32_t rd32(std::string_view b, size_t at) {
    return static_cast<uint32_t>(rd16(b, at)) | (static_cast<uint32_t>(rd16(b, at + 2)) << 16);
}

// Only ASCII letters are folded; every other code unit compares exactly.
char16_t asciiUpper(char16_t c) {
    return c >= u'a' && c <= u'z' ? c - u'a' + u'A' : c;
}

bool sameNameIgnoringCase(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (asciiUpper(a[i]) != asciiUpper(b[i])) return false;
    return true;
}

}  // namespace

CompoundFile::CompoundFile(std::string_view bytes) : m_bytes(bytes) {
    // The 512-byte header must be present before any field is read.
    if (bytes.size() < 512 || bytes.substr(0, 8) != kMagic)
        throw Ole2Error("复合文档的文件头不完整（文件已损坏或被截断）");
    // The sector shift at offset 30 allows only 512-byte (9) or 4096-byte (12) sectors.
    uint16_t shift = rd16(bytes, 30);
    if (shift != 9 && shift != 12) throw Ole2Error("复合文档的扇区大小无效");
    m_sectorSize = 1u << shift;
    // The mini sector shift at offset 32 must be 6.
    if (rd16(bytes, 32) != 6) throw Ole2Error("复合文档的小扇区大小无效");
    // With 4096-byte sectors, the header sector takes the whole first 4096 bytes.
    if (bytes.size() < m_sectorSize) throw Ole2Error("文件被截断");

    const uint32_t total = sectorCount();
    const uint32_t perSector = m_sectorSize / 4;
    const uint32_t numFat = rd32(bytes, 44);
    // Each FAT sector is itself a sector of the file, so more FAT sectors than the file holds
    // cannot be valid.
    if (numFat == 0 || numFat > total) throw Ole2Error("复合文档的分配表大小无效");

    // The FAT's own sectors: 109 in the header, the rest along the DIFAT chain.
    std::vector<uint32_t> fatSectors;
    fatSectors.reserve(numFat);
    // The header holds up to 109 FAT sector ids from offset 76, and the first free or end marker
    // ends the list.
    for (uint32_t i = 0; i < 109 && fatSectors.size() < numFat; ++i) {
        uint32_t id = rd32(bytes, 76 + 4 * i);
        if (id == kFreeSect || id == kEndOfChain) break;
        fatSectors.push_back(id);
    }
    std::vector<uint32_t> difatIds;
    uint32_t difat = rd32(bytes, 68);
    uint32_t difatSeen = 0;
    while (fatSectors.size() < numFat && difat != kEndOfChain && difat != kFreeSect) {
        // difatSeen caps the walk: more links than the file has sectors can only mean a loop.
        if (difat >= total || ++difatSeen > total) throw Ole2Error("复合文档的扩展分配表链损坏");
        difatIds.push_back(difat);
        std::string_view s = sector(difat);
        if (s.size() < m_sectorSize) throw Ole2Error("文件被截断");
        // Each DIFAT sector's last four bytes link to the next one, so only perSector - 1 slots
        // hold ids, 127 for 512-byte sectors. Markers here are skipped rather than ending the
        // list.
        for (uint32_t i = 0; i + 1 < perSector && fatSectors.size() < numFat; ++i) {
            uint32_t id = rd32(s, 4 * i);
            if (id == kFreeSect || id == kEndOfChain) continue;
            fatSectors.push_back(id);
        }
        difat = rd32(s, m_sectorSize - 4);
    }
    if (fatSectors.empty()) throw Ole2Error("复合文档没有分配表");
    // The reserved marks let readStream reject a stream chain that runs into the FAT, DIFAT,
    // directory or mini FAT.
    m_reserved.assign(total, false);
    for (uint32_t id : difatIds) m_reserved[id] = true;
    m_fat.reserve(static_cast<size_t>(fatSectors.size()) * perSector);
    for (uint32_t id : fatSectors) {
        if (id >= total) throw Ole2Error("复合文档的分配表扇区号超出文件范围");
        std::string_view s = sector(id);
        if (s.size() < m_sectorSize) throw Ole2Error("文件被截断");
        for (uint32_t i = 0; i < perSector; ++i) m_fat.push_back(rd32(s, 4 * i));
        m_reserved[id] = true;
    }

    // Directory.
    std::vector<uint32_t> dirChain = chain(rd32(bytes, 48), m_fat, m_fat.size());
    if (dirChain.empty()) throw Ole2Error("复合文档没有目录");
    for (uint32_t id : dirChain) {
        // The chain only checks ids against the FAT's length, which can exceed the file's sector
        // count, so the index into m_reserved is guarded.
        if (id < total) m_reserved[id] = true;
        std::string_view s = sector(id);
        // Directory entries are 128 bytes each: 4 per 512-byte sector, 32 per 4096-byte sector.
        for (size_t off = 0; off + 128 <= s.size(); off += 128) {
            std::string_view e = s.substr(off, 128);
            DirEntry d;
            uint16_t nameBytes = rd16(e, 64);
            // The length at offset 64 counts bytes, terminator included, and is capped at the
            // 64-byte name field, so at most 32 UTF-16 units are read.
            if (nameBytes > 64) nameBytes = 64;
            for (size_t i = 0; i + 1 < nameBytes; i += 2) {
                char16_t ch = rd16(e, i);
                if (ch == 0) break;
                d.name.push_back(ch);
            }
            d.type = static_cast<uint8_t>(e[66]);
            d.left = rd32(e, 68);
            d.right = rd32(e, 72);
            d.child = rd32(e, 76);
            d.start = rd32(e, 116);
            // Version-3 files leave the high half undefined; some writers put garbage there.
            d.size = m_sectorSize == 512
                         ? rd32(e, 120)
                         : (static_cast<uint64_t>(rd32(e, 124)) << 32) | rd32(e, 120);
            m_entries.push_back(std::move(d));
        }
    }
    // Entry 0 must be the root, type 5; stream entries are type 2.
    if (m_entries.empty() || m_entries[0].type != 5) throw Ole2Error("复合文档的根目录项损坏");

    // The mini FAT is small; load it now so that readStream stays const and simple. An
    // empty mini stream (the root entry's size) has no use for one, whatever the header
    // says: some report tools declare a mini FAT they never fill, and its sectors then
    // hold other streams. A broken mini FAT only matters to a stream that lives in the
    // mini stream, so its fault is kept for that stream instead of refusing the file.
    uint32_t miniFatStart = rd32(bytes, 60);
    // The root entry's size is the size of the mini stream.
    if (m_entries[0].size > 0 && miniFatStart != kEndOfChain && miniFatStart != kFreeSect) {
        try {
            std::vector<uint32_t> miniFat;
            std::vector<uint32_t> ids = chain(miniFatStart, m_fat, m_fat.size());
            for (uint32_t id : ids) {
                std::string_view s = sector(id);
                if (s.size() < m_sectorSize) throw Ole2Error("文件被截断");
                for (uint32_t i = 0; i < perSector; ++i) miniFat.push_back(rd32(s, 4 * i));
            }
            // Sectors are marked only after the whole mini FAT has loaded, so a failed load leaves
            // none reserved.
            for (uint32_t id : ids)
                if (id < total) m_reserved[id] = true;
            m_miniFat = std::move(miniFat);
        } catch (const Ole2Error& e) {
            m_miniFatError = e.what();
        }
    }
}

uint32_t CompoundFile::sectorCount() const {
    // A last sector cut short by the writer still counts; reads check its length.
    uint64_t n = (m_bytes.size() - m_sectorSize + m_sectorSize - 1) / m_sectorSize;
    return static_cast<uint32_t>(std::min<uint64_t>(n, 0xFFFFFFF0u));
}

std::string_view CompoundFile::sector(uint32_t id) const {
    // Sector 0 starts right after the header sector. The last sector may come back shorter than
    // m_sectorSize.
    uint64_t off = (static_cast<uint64_t>(id) + 1) * m_sectorSize;
    if (off >= m_bytes.size()) throw Ole2Error("扇区号超出文件范围（文件被截断？）");
    return m_bytes.substr(off, m_sectorSize);
}

std::vector<uint32_t> CompoundFile::chain(uint32_t start, const std::vector<uint32_t>& table,
                                          uint64_t maxLength) const {
    // Stops after maxLength sectors: a stream's chain may run on past its size. Chains
    // without a known length pass the table size, and a longer chain can only be a loop.
    std::vector<uint32_t> out;
    uint32_t id = start;
    // With a limit below the table size, stopping early is just the end of the needed part, so the
    // loop error applies only when the limit is the table size.
    while (id != kEndOfChain && out.size() < maxLength) {
        if (id >= table.size()) throw Ole2Error("复合文档的扇区链指向无效的扇区");
        out.push_back(id);
        id = table[id];
    }
    if (id != kEndOfChain && maxLength >= table.size()) throw Ole2Error("复合文档的扇区链出现循环");
    return out;
}

std::vector<std::u16string> CompoundFile::rootStreamNames() const {
    std::vector<std::u16string> names;
    std::vector<bool> seen(m_entries.size());
    std::vector<uint32_t> stack;
    // Only the root's child tree is walked; children of storages are never pushed. Pushing right
    // before left visits each node, then its left subtree, then its right.
    if (m_entries[0].child != kNoStream) stack.push_back(m_entries[0].child);
    while (!stack.empty()) {
        uint32_t i = stack.back();
        stack.pop_back();
        if (i >= m_entries.size() || seen[i]) continue;  // broken or looping tree links
        seen[i] = true;
        const DirEntry& e = m_entries[i];
        if (e.type == 2) names.push_back(e.name);
        if (e.right != kNoStream) stack.push_back(e.right);
        if (e.left != kNoStream) stack.push_back(e.left);
    }
    return names;
}

int CompoundFile::findRootStream(std::u16string_view name) const {
    std::vector<bool> seen(m_entries.size());
    std::vector<uint32_t> stack;
    if (m_entries[0].child != kNoStream) stack.push_back(m_entries[0].child);
    while (!stack.empty()) {
        uint32_t i = stack.back();
        stack.pop_back();
        if (i >= m_entries.size() || seen[i]) continue;
        seen[i] = true;
        const DirEntry& e = m_entries[i];
        // Returns the first match in that order, comparing with ASCII case folding, or -1 when
        // none matches.
        if (e.type == 2 && sameNameIgnoringCase(e.name, name)) return static_cast<int>(i);
        if (e.right != kNoStream) stack.push_back(e.right);
        if (e.left != kNoStream) stack.push_back(e.left);
    }
    return -1;
}

std::string_view CompoundFile::readStream(int entry, std::string& storage) const {
    // at() throws on a bad index, including -1 from findRootStream, because it becomes a huge
    // size_t.
    const DirEntry& e = m_entries.at(static_cast<size_t>(entry));
    if (e.size == 0) return {};
    // Checked before any sector arithmetic: a declared size near 2^64 wraps the counts.
    if (e.size > m_bytes.size()) throw Ole2Error("数据流的大小超出文件范围（文件已损坏）");
    if (e.size >= m_miniCutoff) {
        // Sectors needed, rounded up: 5000 bytes in 512-byte sectors gives 10.
        uint64_t need = (e.size + m_sectorSize - 1) / m_sectorSize;
        if (need > sectorCount()) throw Ole2Error("数据流的大小超出文件范围");
        // The whole chain, not just the sectors the size needs: a chain that runs on into
        // another stream's sectors is how the corrupt files show.
        std::vector<uint32_t> ids = chain(e.start, m_fat, m_fat.size());
        if (ids.size() < need) throw Ole2Error("数据流的扇区链不完整");
        // Marks the mini stream's sectors first, so a regular stream overlapping them fails. The
        // root is skipped when it is the stream being read.
        std::vector<bool> seen(m_reserved.size());
        const DirEntry& root = m_entries[0];
        if (root.size > 0 && &root != &e)
            for (uint32_t id : chain(root.start, m_fat, m_fat.size()))
                if (id < seen.size()) seen[id] = true;
        for (uint32_t id : ids) {
            // Rejects ids past the file's sectors, an id repeated within the chain, sectors of the
            // mini stream, and structure sectors.
            if (id >= seen.size() || seen[id] || m_reserved[id])
                throw Ole2Error("数据流的扇区链与其他数据重叠（文件已损坏）");
            seen[id] = true;
        }
        // Once the whole chain has passed the checks, only the sectors covering the size are read.
        ids.resize(need);
        bool contiguous = true;
        for (size_t i = 1; i < ids.size() && contiguous; ++i) contiguous = ids[i] == ids[i - 1] + 1;
        uint64_t first = (static_cast<uint64_t>(ids[0]) + 1) * m_sectorSize;
        // A contiguous run is returned as a view of the input without touching storage.
        if (contiguous && first + e.size <= m_bytes.size()) return m_bytes.substr(first, e.size);
        // Otherwise the bytes are copied, and the returned view points into storage, so the caller
        // must keep storage alive and unchanged.
        storage.clear();
        storage.reserve(e.size);
        for (uint32_t id : ids) {
            std::string_view s = sector(id);
            // The last sector gives only the remaining bytes: for 5000 bytes, 5000 - 9 * 512 =
            // 392.
            size_t want = std::min<uint64_t>(m_sectorSize, e.size - storage.size());
            if (s.size() < want) throw Ole2Error("文件被截断");
            storage.append(s.substr(0, want));
        }
        return storage;
    }

    // Small streams live in the mini stream, itself the root entry's stream.
    if (!m_miniFatError.empty()) throw Ole2Error(m_miniFatError);
    const DirEntry& root = m_entries[0];
    if (root.size > m_bytes.size()) throw Ole2Error("迷你数据流的大小超出文件范围（文件已损坏）");
    uint64_t miniNeed = (root.size + m_sectorSize - 1) / m_sectorSize;
    if (miniNeed > sectorCount()) throw Ole2Error("迷你数据流的大小超出文件范围");
    // Only the sectors covering the root's size are taken, so a mini stream chain that runs on is
    // no error here.
    std::vector<uint32_t> rootIds = chain(root.start, m_fat, miniNeed);
    if (rootIds.size() < miniNeed) throw Ole2Error("迷你数据流的扇区链不完整");
    uint64_t need = (e.size + m_miniSectorSize - 1) / m_miniSectorSize;
    if (e.size > root.size) throw Ole2Error("数据流的大小超出迷你数据流");
    std::vector<uint32_t> ids = chain(e.start, m_miniFat, need);
    if (ids.size() < need) throw Ole2Error("数据流的扇区链不完整");
    storage.clear();
    storage.reserve(e.size);
    // A mini sector id splits into an index into the mini stream's sectors and an offset within
    // that sector. With 512-byte sectors and 64-byte mini sectors, id 19 is sector 2 at offset
    // 192.
    const uint32_t perSector = m_sectorSize / m_miniSectorSize;
    for (uint64_t i = 0; i < need; ++i) {
        uint32_t mini = ids[i];
        uint32_t big = mini / perSector;
        if (big >= rootIds.size()) throw Ole2Error("迷你扇区号超出迷你数据流");
        std::string_view s = sector(rootIds[big]);
        size_t off = static_cast<size_t>(mini % perSector) * m_miniSectorSize;
        size_t want = std::min<uint64_t>(m_miniSectorSize, e.size - storage.size());
        if (s.size() < off + want) throw Ole2Error("文件被截断");
        storage.append(s.substr(off, want));
    }
    return storage;
}

// ---- writer ---------------------------------------------------------------

namespace {

// Little-endian writes into an already-sized string; at must be in range.
void put16(std::string& out, size_t at, uint16_t v) {
    out[at] = static_cast<char>(v & 0xFF);
    out[at + 1] = static_cast<char>(v >> 8);
}
void put32(std::string& out, size_t at, uint32_t v) {
    put16(out, at, static_cast<uint16_t>(v & 0xFFFF));
    put16(out, at + 2, static_cast<uint16_t>(v >> 16));
}

// Directory siblings are ordered by name length, then by upper-cased name.
bool dirLess(const std::u16string& a, const std::u16string& b) {
    // Length decides first, so "Zz" sorts before "Abc".
    if (a.size() != b.size()) return a.size() < b.size();
    for (size_t i = 0; i < a.size(); ++i) {
        char16_t x = asciiUpper(a[i]), y = asciiUpper(b[i]);
        if (x != y) return x < y;
    }
    return false;
}

// Balanced tree over sorted[lo, hi); returns the directory index of its root.
uint32_t buildTree(const std::vector<uint32_t>& sorted, size_t lo, size_t hi,
                   std::vector<std::pair<uint32_t, uint32_t>>& links) {
    if (lo >= hi) return kNoStream;
    size_t mid = lo + (hi - lo) / 2;
    uint32_t node = sorted[mid];
    links[node].first = buildTree(sorted, lo, mid, links);
    links[node].second = buildTree(sorted, mid + 1, hi, links);
    return node;
}

void writeDirEntry(std::string& out, size_t at, std::u16string_view name, uint8_t type,
                   uint32_t left, uint32_t right, uint32_t child, uint32_t start, uint32_t size) {
    for (size_t i = 0; i < name.size(); ++i) put16(out, at + 2 * i, name[i]);
    // Byte length including the terminator: "Root Entry" has 10 units and gives 22. The terminator
    // itself is already zero in the zero-filled output.
    put16(out, at + 64, static_cast<uint16_t>(name.empty() ? 0 : (name.size() + 1) * 2));
    out[at + 66] = static_cast<char>(type);
    out[at + 67] = 1;  // black
    put32(out, at + 68, left);
    put32(out, at + 72, right);
    put32(out, at + 76, child);
    put32(out, at + 116, start);
    put32(out, at + 120, size);
}

}  // namespace

std::string writeCompoundFile(const std::vector<StreamData>& streams) {
    constexpr uint32_t kSector = 512, kPer = kSector / 4;
    uint32_t streamSectors = 0;
    for (const auto& s : streams) {
        // Streams below 4096 bytes are refused because the header's cutoff is 4096 and no mini
        // stream is written. Names of at most 31 units plus the terminator fit the 64-byte field.
        if (s.data.size() < 4096 || s.data.size() > 0x7FFFFFFFu || s.name.empty() ||
            s.name.size() > 31)
            throw std::logic_error("compound file stream out of bounds");
        streamSectors += static_cast<uint32_t>((s.data.size() + kSector - 1) / kSector);
    }
    // Four entries per sector, plus one for the root: 5 streams need (6 + 3) / 4 = 2 sectors.
    const uint32_t dirSectors = static_cast<uint32_t>((streams.size() + 1 + 3) / 4);
    uint32_t fat = 1, difat = 0;
    // The FAT must also cover its own sectors and the DIFAT's, so the sizes are recomputed until
    // stable. With 200 stream sectors and 1 directory sector, the first pass gives 2 FAT sectors
    // and the second confirms 2.
    for (;;) {
        uint32_t all = streamSectors + dirSectors + fat + difat;
        uint32_t needFat = (all + kPer - 1) / kPer;
        // Beyond the header's 109 slots, each DIFAT sector holds 127 FAT ids, so the count is
        // rounded up over 127.
        uint32_t needDifat = needFat > 109 ? (needFat - 109 + kPer - 2) / (kPer - 1) : 0;
        if (needFat == fat && needDifat == difat) break;
        fat = needFat;
        difat = needDifat;
    }
    const uint32_t total = streamSectors + dirSectors + fat + difat;
    const uint32_t dirStart = streamSectors, fatStart = dirStart + dirSectors,
                   difatStart = fatStart + fat;

    // One extra sector holds the header. The zero fill leaves padding and unused fields at zero.
    std::string out(static_cast<size_t>(total + 1) * kSector, '\0');
    auto at = [](uint32_t sectorId) { return static_cast<size_t>(sectorId + 1) * kSector; };

    // FAT.
    std::vector<uint32_t> table(static_cast<size_t>(fat) * kPer, kFreeSect);
    std::vector<uint32_t> starts;
    uint32_t next = 0;
    for (const auto& s : streams) {
        uint32_t n = static_cast<uint32_t>((s.data.size() + kSector - 1) / kSector);
        starts.push_back(next);
        // Only the data bytes are copied; the rest of a stream's last sector stays zero.
        std::memcpy(out.data() + at(next), s.data.data(), s.data.size());
        // Each stream's sectors are consecutive, and each links to the next until the end marker.
        for (uint32_t i = 0; i < n; ++i) table[next + i] = i + 1 < n ? next + i + 1 : kEndOfChain;
        next += n;
    }
    for (uint32_t i = 0; i < dirSectors; ++i)
        table[dirStart + i] = i + 1 < dirSectors ? dirStart + i + 1 : kEndOfChain;
    for (uint32_t i = 0; i < fat; ++i) table[fatStart + i] = kFatSect;
    for (uint32_t i = 0; i < difat; ++i) table[difatStart + i] = kDifSect;
    for (size_t i = 0; i < table.size(); ++i)
        put32(out, at(fatStart) + 4 * i, table[i]);  // FAT sectors are consecutive

    // DIFAT sectors beyond the header's 109 entries.
    for (uint32_t d = 0; d < difat; ++d) {
        size_t base = at(difatStart + d);
        for (uint32_t i = 0; i < kPer - 1; ++i) {
            // DIFAT sector d lists FAT sectors 109 + 127 * d onward; slots past the last FAT
            // sector are marked free.
            uint32_t k = 109 + d * (kPer - 1) + i;
            put32(out, base + 4 * i, k < fat ? fatStart + k : kFreeSect);
        }
        // The last slot links to the next DIFAT sector, or ends the chain.
        put32(out, base + kSector - 4, d + 1 < difat ? difatStart + d + 1 : kEndOfChain);
    }

    // Directory: root, then the streams, then unused entries.
    std::vector<uint32_t> sorted;
    // Stream i takes directory index i + 1, because index 0 is the root.
    for (uint32_t i = 0; i < streams.size(); ++i) sorted.push_back(i + 1);
    std::sort(sorted.begin(), sorted.end(), [&](uint32_t a, uint32_t b) {
        return dirLess(streams[a - 1].name, streams[b - 1].name);
    });
    std::vector<std::pair<uint32_t, uint32_t>> links(streams.size() + 1, {kNoStream, kNoStream});
    uint32_t rootChild = buildTree(sorted, 0, sorted.size(), links);
    size_t dir = at(dirStart);
    // The root's end-of-chain start and zero size declare an empty mini stream.
    writeDirEntry(out, dir, u"Root Entry", 5, kNoStream, kNoStream, rootChild, kEndOfChain, 0);
    for (uint32_t i = 0; i < streams.size(); ++i)
        writeDirEntry(out, dir + 128 * (i + 1), streams[i].name, 2, links[i + 1].first,
                      links[i + 1].second, kNoStream, starts[i],
                      static_cast<uint32_t>(streams[i].data.size()));
    // Unused entries in the last directory sector get no-stream links; their name, type and other
    // fields stay zero.
    for (uint32_t i = static_cast<uint32_t>(streams.size()) + 1; i < dirSectors * 4; ++i) {
        put32(out, dir + 128 * i + 68, kNoStream);
        put32(out, dir + 128 * i + 72, kNoStream);
        put32(out, dir + 128 * i + 76, kNoStream);
    }

    // Header.
    out.replace(0, 8, kMagic);
    put16(out, 24, 0x003E);
    put16(out, 26, 0x0003);
    put16(out, 28, 0xFFFE);
    // Sector shift 9 and mini shift 6 are the values the reader checks at offsets 30 and 32.
    put16(out, 30, 9);
    put16(out, 32, 6);
    put32(out, 44, fat);
    put32(out, 48, dirStart);
    // The cutoff of 4096 at offset 56 matches the size check above, so every written stream goes
    // through the FAT.
    put32(out, 56, 4096);
    // No mini FAT is written: its start is end-of-chain and its sector count is 0.
    put32(out, 60, kEndOfChain);
    put32(out, 64, 0);
    put32(out, 68, difat ? difatStart : kEndOfChain);
    put32(out, 72, difat);
    // The header lists the first 109 FAT sectors and marks the remaining slots free.
    for (uint32_t i = 0; i < 109; ++i) put32(out, 76 + 4 * i, i < fat ? fatStart + i : kFreeSect);
    return out;
}

}  // namespace tandorel::sheet::ole2
