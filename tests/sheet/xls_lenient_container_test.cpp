// Compound files whose mini-stream fields disagree with the rest, while the workbook stream
// itself is sound: xlrd and olefile read them whole, and so must we.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "sheet/io.h"
#include "support/python.h"

namespace tandorel::sheet {
namespace {

using test::TempDir;

// Writes a balance sheet with xlwt (its workbook stream lies in the main FAT and the root
// entry declares an empty mini stream), then the same file with the header's mini FAT
// start and count edited as the report tools that make such files leave them. For each,
// olefile must find the same workbook stream, and xlrd's values are printed.
constexpr const char* kMakeAndReadWithXlrd = R"(
import hashlib, struct, sys, olefile, xlrd, xlwt
folder = sys.argv[1]
wb = xlwt.Workbook(encoding='utf-8')
ws = wb.add_sheet('资产负债表')
for r in range(300):
    ws.write(r, 0, '项目%d' % r)
    ws.write(r, 1, r * 1.5 - 7)
sound = folder + '/sound.xls'
wb.save(sound)
good = hashlib.sha1(olefile.OleFileIO(sound).openstream('Workbook').read()).hexdigest()
assert olefile.OleFileIO(sound).root.size == 0
data = bytearray(open(sound, 'rb').read())
variants = {
    # a mini FAT "stored" in a sector that holds part of the workbook stream
    'over-workbook': 2,
    # a mini FAT start far outside the file
    'outside-file': 0x00FFFFF0,
}
for name, start in variants.items():
    edited = bytearray(data)
    struct.pack_into('<II', edited, 60, start, 1)
    path = '%s/%s.xls' % (folder, name)
    open(path, 'wb').write(edited)
    o = olefile.OleFileIO(path)
    assert hashlib.sha1(o.openstream('Workbook').read()).hexdigest() == good, name
    sh = xlrd.open_workbook(path, logfile=open('/dev/null', 'w')).sheet_by_index(0)
    print('#', name, sh.name)
    for r in range(sh.nrows):
        for c in range(sh.ncols):
            v = sh.cell_value(r, c)
            print(r + 1, c + 1, v if isinstance(v, str) else '%.17g' % v)
)";

std::string dump(const Workbook& book) {
    const Worksheet& ws = book.sheet(0);
    std::string out = ws.name() + "\n";
    ws.forEachCell([&](int row, const Cell& c) {
        char buf[64];
        out += std::to_string(row) + " " + std::to_string(c.col) + " ";
        if (c.type == CellType::Text) {
            out += book.strings().get(c.text);
        } else {
            std::snprintf(buf, sizeof buf, "%.17g", c.number);
            out += buf;
        }
        out += "\n";
    });
    return out;
}

TEST(XlsLenientContainer, MiniStreamFieldsThatDisagreeAreReadAsXlrdReadsThem) {
    TANDOREL_REQUIRE_PY("xlwt");
    TANDOREL_REQUIRE_PY("xlrd");
    TANDOREL_REQUIRE_PY("olefile");
    TempDir dir;
    auto r = test::runPython(kMakeAndReadWithXlrd, {dir.path().string()});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    for (const char* name : {"over-workbook", "outside-file"}) {
        const std::string marker = std::string("# ") + name + " ";
        const size_t at = r.out.find(marker);
        ASSERT_NE(at, std::string::npos) << r.out;
        const size_t end = r.out.find("\n# ", at + 1);
        const std::string xlrd = r.out.substr(at + marker.size(), end - at - marker.size());
        std::unique_ptr<Workbook> book;
        ASSERT_NO_THROW(book = openWorkbook(dir / (std::string(name) + ".xls"))) << name;
        EXPECT_EQ(dump(*book), end == std::string::npos ? xlrd : xlrd + "\n") << name;
    }
}

}  // namespace
}  // namespace tandorel::sheet
