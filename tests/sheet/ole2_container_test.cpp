// The compound-file container: what we write is read by python's olefile, and damaged
// containers are refused with a reason instead of crashing, looping or over-allocating.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "sheet/ole2/compound_file.h"
#include "support/python.h"

namespace {

namespace fs = std::filesystem;
using namespace tandorel;
using sheet::ole2::CompoundFile;
using sheet::ole2::Ole2Error;

// Builds n repeatable bytes from the index and seed. (i * 31) & 0xFF alone repeats every 256
// bytes, so every 512-byte sector would be identical; the i / 512 term makes each sector differ,
// so a sector read from the wrong place changes the hash. Example, seed 1: byte 0 is 7 and byte
// 512 is 8.
std::string pattern(size_t n, int seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 31 + seed * 7 + i / 512) & 0xFF);
    return s;
}

// Copies a 32-bit value in host byte order through memcpy, so unaligned offsets work; there is no
// bounds check, so at + 4 must lie inside b.
void put32(std::string& b, size_t at, uint32_t v) {
    std::memcpy(b.data() + at, &v, 4);
}
uint32_t get32(const std::string& b, size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

// Small streams at the 4096-byte minimum, and one large enough (8 MB) that the FAT needs
// more than the header's 109 DIFAT entries.
TEST(Ole2Container, OlefileReadsWhatWeWrite) {
    TANDOREL_REQUIRE_PY("olefile");
    // 8 MB in 512-byte sectors is 16384 sectors, which needs 128 FAT sectors of 128 entries each.
    // That is more than the header's 109 slots, so DIFAT sectors must be written; the script
    // checks this with num_difat_sectors. 5000 is not a multiple of the sector size.
    const std::string small = pattern(4096, 1), odd = pattern(5000, 2), big = pattern(8u << 20, 3);
    std::string file =
        sheet::ole2::writeCompoundFile({{u"Workbook", small}, {u"Other", odd}, {u"Big", big}});
    test::TempDir dir;
    std::ofstream(dir / "c.cfb", std::ios::binary) << file;
    auto r = test::runPython(R"PY(
import sys, olefile, hashlib
o = olefile.OleFileIO(sys.argv[1])
print(sorted('/'.join(e) for e in o.listdir()))
for name in ('Workbook', 'Other', 'Big'):
    data = o.openstream(name).read()
    print(name, len(data), hashlib.sha1(data).hexdigest()[:12])
print('difat', o.num_difat_sectors > 0)
)PY",
                             {(dir / "c.cfb").string()});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    // A Python copy of pattern() gives the expected length and hash lines, so both sides hash the
    // same way; it must stay in step with pattern() above.
    auto py = test::runPython(R"PY(
import sys, hashlib
def pattern(n, seed):
    return bytes(((i * 31 + seed * 7 + i // 512) & 0xFF) for i in range(n))
for name, n, seed in (('Workbook', 4096, 1), ('Other', 5000, 2), ('Big', 8 << 20, 3)):
    print(name, n, hashlib.sha1(pattern(n, seed)).hexdigest()[:12])
)PY");
    ASSERT_EQ(py.exitCode, 0) << py.out;
    // The expected text joins the listing, the reference lines and the DIFAT flag in the order the
    // first script prints them.
    EXPECT_EQ(r.out, "['Big', 'Other', 'Workbook']\n" + py.out + "difat True\n");
}

TEST(Ole2Container, ReadsBackStreamsByNameIgnoringCase) {
    const std::string data = pattern(70000, 4);
    std::string file = sheet::ole2::writeCompoundFile({{u"Book", data}});
    CompoundFile cf(file);
    // "BOOK" must find the stream written as "Book", and the absent "Workbook" must give a
    // negative index.
    int entry = cf.findRootStream(u"BOOK");
    ASSERT_GE(entry, 0);
    std::string storage;
    EXPECT_EQ(cf.readStream(entry, storage), data);
    EXPECT_LT(cf.findRootStream(u"Workbook"), 0);
}

TEST(Ole2Container, DamagedContainersAreRefused) {
    const std::string good = sheet::ole2::writeCompoundFile({{u"Workbook", pattern(20000, 5)}});
    // Layout of `good`: 40 stream sectors (0-39), directory (40), FAT (41).
    const size_t fatAt = 512 * (1 + get32(good, 76));
    struct Case {
        const char* what;
        void (*damage)(std::string&, size_t fatAt);
    };
    const Case cases[] = {
        {"cut inside the header", [](std::string& b, size_t) { b.resize(300); }},
        {"wrong magic", [](std::string& b, size_t) { b[0] = 'X'; }},
        {"sector shift 20", [](std::string& b, size_t) { b[30] = 20; }},
        {"FAT sector count beyond the file", [](std::string& b, size_t) { put32(b, 44, 100000); }},
        {"FAT sector outside the file", [](std::string& b, size_t) { put32(b, 76, 99999); }},
        {"stream chain loops", [](std::string& b, size_t fat) { put32(b, fat + 4 * 10, 3); }},
        {"stream chain ends early",
         [](std::string& b, size_t fat) { put32(b, fat + 4 * 5, 0xFFFFFFFE); }},
        {"stream runs into the FAT",
         [](std::string& b, size_t fat) { put32(b, fat + 4 * 39, 41); }},
        {"directory chain points outside", [](std::string& b, size_t) { put32(b, 48, 777777); }},
        {"stream size beyond the file",
         [](std::string& b, size_t) { put32(b, 512 * 41 + 128 + 120, 0x7FFFFFF0); }},
        {"DIFAT chain loops",
         [](std::string& b, size_t) {
             // Declares two FAT sectors but frees the second header slot, so the reader must
             // follow the DIFAT chain that starts at sector 0; offset 508 of that sector is its
             // next-DIFAT pointer.
             put32(b, 44, 2);
             put32(b, 76 + 4, 0xFFFFFFFF);
             put32(b, 68, 0);         // DIFAT sector 0 is a stream sector whose last entry...
             put32(b, 512 + 508, 0);  // ...points back to itself
         }},
        {"file cut in the middle", [](std::string& b, size_t) { b.resize(512 * 20); }},
    };
    // Each case damages a fresh copy. The constructor, the lookup or the read must throw Ole2Error
    // with a non-empty message; finishing quietly fails the case, and any other exception escapes
    // and fails the test.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = good;
        c.damage(bytes, fatAt);
        try {
            CompoundFile cf(bytes);
            int entry = cf.findRootStream(u"Workbook");
            std::string storage;
            if (entry >= 0) cf.readStream(entry, storage);
            ADD_FAILURE() << "read without complaint";
        } catch (const Ole2Error& e) {
            EXPECT_GT(std::strlen(e.what()), 0u);
        }
    }
}

}  // namespace
