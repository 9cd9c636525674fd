/*
 * Puts workbook values from our model and from xlrd into one sorted line form so tests can compare
 * them exactly, and runs the external checkers through the shell. valuesOf walks our model.
 * xlrdDump writes the embedded xlrd script into a temporary directory and runs it, and
 * normaliseDump turns that output into the same lines valuesOf makes. runPoi runs a Java source
 * file with the POI jars that poiMissingReason looks for. Every external program goes through
 * runCommand, with its arguments quoted by shellQuote and stderr joined to stdout.
 */
#include "sheet/xls_support.h"

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace tandorel::test::xls {

namespace fs = std::filesystem;

namespace {

// _whole_table finds the largest string count that unpacks: it doubles the count while unpacking
// succeeds, then bisects the gap. With 5 complete strings it tries 1, 2, 4 and 8, then 6 and 5,
// and returns 5. xlrd cell types 2 and 3 print as hex floats; empty and blank cells print nothing.
const char* const kXlrdDump = R"PY(
import sys, xlrd
import xlrd.book as B
_orig = B.unpack_SST_table
def _whole_table(datatab, nstrings):
    # The declared count can be wrong either way: take every complete string in the table.
    def ok(n):
        try:
            _orig(datatab, n)
            return True
        except Exception:
            return False
    lo, hi = 0, 1
    while ok(hi):
        lo, hi = hi, hi * 2
    while hi - lo > 1:
        mid = (lo + hi) // 2
        lo, hi = (mid, hi) if ok(mid) else (lo, mid)
    return _orig(datatab, lo)
args = sys.argv[2:]
if '--whole-sst' in args:
    B.unpack_SST_table = _whole_table
    args.remove('--whole-sst')
enc = args[0] if args else None
b = xlrd.open_workbook(sys.argv[1], logfile=open('/dev/null', 'w'), encoding_override=enc)
for s in range(b.nsheets):
    sh = b.sheet_by_index(s)
    for r in range(sh.nrows):
        for c in range(sh.ncols):
            t = sh.cell_type(r, c); v = sh.cell_value(r, c)
            if t in (2, 3): print("%d\t%d\t%d\tn\t%s" % (s, r, c, float(v).hex()))
            elif t == 1: print("%d\t%d\t%d\ts\t%s" % (s, r, c, v.encode('utf-8').hex()))
            elif t == 4: print("%d\t%d\t%d\tb\t%d" % (s, r, c, v))
            elif t == 5: print("%d\t%d\t%d\te\t%d" % (s, r, c, v))
)PY";

// Each byte becomes two lowercase hex digits, the same spelling as Python's bytes.hex(), so text
// lines compare as plain strings.
std::string hexOf(std::string_view s) {
    std::string out;
    char b[4];
    for (unsigned char c : s) {
        std::snprintf(b, sizeof b, "%02x", c);
        out += b;
    }
    return out;
}

// C's %a can spell a value differently from Python's float.hex, so both sides are printed through
// this function.
std::string hexFloat(double v) {
    char b[64];
    std::snprintf(b, sizeof b, "%a", v);
    return b;
}

// The argument is wrapped in single quotes, and each embedded quote becomes '\'' (close, escaped
// quote, reopen), so it's turns into 'it'\''s'.
std::string shellQuote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs a shell command; its output is stdout and stderr together.
PyResult runCommand(const std::string& cmd) {
    PyResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 65536> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    int status = pclose(p);
    // A child ended by a signal has no exit code and is reported as -1.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace

std::vector<std::string> valuesOf(const sheet::Workbook& book) {
    std::vector<std::string> out;
    for (int s = 0; s < book.sheetCount(); ++s) {
        book.sheet(s).forEachCell([&](int row, const sheet::Cell& c) {
            // Our rows and columns start at 1 and xlrd's at 0, hence the minus one.
            std::string p = std::to_string(s) + "\t" + std::to_string(row - 1) + "\t" +
                            std::to_string(c.col - 1) + "\t";
            switch (c.type) {
                case sheet::CellType::Number:
                    out.push_back(p + "n\t" + hexFloat(c.number));
                    break;
                case sheet::CellType::Text:
                    out.push_back(p + "s\t" + hexOf(book.strings().get(c.text)));
                    break;
                case sheet::CellType::Boolean:
                    out.push_back(p + "b\t" + (c.boolean ? "1" : "0"));
                    break;
                case sheet::CellType::Error:
                    out.push_back(p + "e\t" + std::to_string(static_cast<int>(c.error)));
                    break;
                case sheet::CellType::Empty:
                    break;
            }
        });
    }
    // Sorting removes any dependence on the order in which cells are visited.
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> normaliseDump(const std::string& dump) {
    std::vector<std::string> out;
    std::istringstream in(dump);
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::istringstream ls(line);
        std::string part;
        while (std::getline(ls, part, '\t')) f.push_back(part);
        if (f.size() == 4) f.emplace_back();  // empty text: nothing after the last tab
        if (f.size() != 5 || f[0] == "S") continue;
        // The number is parsed again and printed with hexFloat, so both dumps spell each value the
        // same way.
        if (f[3] == "n") f[4] = hexFloat(std::strtod(f[4].c_str(), nullptr));
        out.push_back(f[0] + "\t" + f[1] + "\t" + f[2] + "\t" + f[3] + "\t" + f[4]);
    }
    std::sort(out.begin(), out.end());
    return out;
}

PyResult xlrdDump(const fs::path& file, const std::vector<std::string>& options) {
    // -O: xlrd asserts on details (such as an SST count) that do not change the values.
    TempDir dir;
    fs::path script = dir / "dump.py";
    FILE* f = std::fopen(script.c_str(), "wb");
    std::fputs(kXlrdDump, f);
    std::fclose(f);
    std::string cmd = std::string(kPython) + " -O " + shellQuote(script.string()) + " " +
                      shellQuote(file.string());
    for (const auto& o : options) cmd += " " + shellQuote(o);
    cmd += " 2>&1";
    return runCommand(cmd);
}

namespace {

const char* const kPoiJars[] = {"poi.jar", "commons-collections4.jar", "commons-math3.jar",
                                "commons-codec.jar"};

}  // namespace

std::string poiMissingReason() {
    // Returns the first thing missing: java, judged by its exit status, and then each jar in turn.
    if (std::system("java -version >/dev/null 2>&1") != 0) return "java is not installed";
    for (const char* jar : kPoiJars)
        if (!fs::exists(fs::path("/usr/share/java") / jar))
            return std::string("/usr/share/java/") + jar + " is missing (libapache-poi-java)";
    return {};
}

PyResult runPoi(const std::string& javaFile, const std::vector<std::string>& args) {
    std::string cp;
    for (const char* jar : kPoiJars)
        cp += (cp.empty() ? "" : ":") + std::string("/usr/share/java/") + jar;
    std::string src = std::string(TANDOREL_SOURCE_DIR) + "/tests/sheet/java/" + javaFile;
    std::string cmd = "java -cp " + shellQuote(cp) + " " + shellQuote(src);
    for (const auto& a : args) cmd += " " + shellQuote(a);
    cmd += " 2>&1";
    return runCommand(cmd);
}

}  // namespace tandorel::test::xls
