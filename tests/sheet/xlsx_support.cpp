/*
 * Builds two listings of a workbook's cell values that can be compared line for line, one from
 * openpyxl in a Python child process and one from the engine's model, and builds .xlsx packages
 * from name-to-content maps. openpyxlDump and openpyxlEval each pass a script and the file path to
 * runPython and return its output. When Python exits nonzero they throw std::runtime_error
 * carrying that output. engineDump writes the same lines that kDumpScript prints (reference, tab,
 * type letter, tab, value), so a test can compare the two strings directly; writePackage stages
 * parts in a temporary folder for kZipScript to zip, and minimalParts supplies the parts of a
 * one-sheet workbook to start from.
 */
#include "sheet/xlsx_support.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "sheet/xlsx/dump.h"
#include "support/python.h"

namespace tandorel::test {

namespace fs = std::filesystem;

namespace {

// Cached values as openpyxl reads them, numbers kept as numbers (its date conversion
// is switched off) and Excel's _xHHHH_ escapes decoded, which openpyxl leaves as typed.
// openpyxl 3.0 cannot open three kinds of valid package; it is handed an equivalent
// one: part names with backslashes, Strict namespaces, and markup-compatibility blocks
// (their fallback kept). It also refuses a named cell style without the name the
// schema asks for.
constexpr const char* kDumpScript = R"PY(
import io, re, sys, zipfile
import openpyxl
import openpyxl.styles.stylesheet as stylesheet
from openpyxl.utils.datetime import to_excel
stylesheet.is_date_format = lambda code: False
stylesheet.is_timedelta_format = lambda code: False

ESCAPED = re.compile(r'_x([0-9A-Fa-f]{4})_')
STRICT = [('http://purl.oclc.org/ooxml/spreadsheetml/main',
           'http://schemas.openxmlformats.org/spreadsheetml/2006/main'),
          ('http://purl.oclc.org/ooxml/officeDocument/relationships',
           'http://schemas.openxmlformats.org/officeDocument/2006/relationships')]
ALTERNATE = re.compile(r'<mc:AlternateContent[^>]*>.*?<mc:Fallback>(.*?)</mc:Fallback>\s*</mc:AlternateContent>', re.S)
UNNAMED_STYLE = re.compile(r'(<(?:\w+:)?cellStyle )(?![^>]*\bname=)')

def number(v):
    s = repr(float(v))
    return s[:-2] if s.endswith('.0') else s

def text(s):
    s = ESCAPED.sub(lambda m: chr(int(m.group(1), 16)), s)
    return s.replace('\\', '\\\\').replace('\t', '\\t').replace('\n', '\\n').replace('\r', '\\r')

packed = io.BytesIO()
with zipfile.ZipFile(sys.argv[1]) as src, zipfile.ZipFile(packed, 'w') as dst:
    for info in src.infolist():
        data = src.read(info)
        if info.filename.endswith(('.xml', '.rels')):
            xml = data.decode('utf-8')
            for strict, transitional in STRICT:
                xml = xml.replace(strict, transitional)
            xml = UNNAMED_STYLE.sub(r'\1name="unnamed" ', ALTERNATE.sub(r'\1', xml))
            data = xml.encode('utf-8')
        dst.writestr(info.filename.replace('\\', '/'), data)

wb = openpyxl.load_workbook(packed, data_only=True)
formulas = None
out = []
for index, ws in enumerate(wb.worksheets):
    for (r, c), cell in sorted(ws._cells.items()):
        v = cell.value
        if v is None:
            continue
        if v == '':
            # Empty text cached by a formula: left out (see engineDump).
            if formulas is None:
                formulas = openpyxl.load_workbook(packed, data_only=False)
            f = formulas.worksheets[index].cell(r, c).value
            if isinstance(f, str) and f.startswith('='):
                continue
        ref = ws.title + '!' + cell.coordinate
        if cell.data_type == 'e':
            out.append(ref + '\te\t' + str(v))
        elif isinstance(v, bool):
            out.append(ref + '\tb\t' + ('TRUE' if v else 'FALSE'))
        elif isinstance(v, (int, float)):
            out.append(ref + '\tn\t' + number(v))
        elif isinstance(v, str):
            out.append(ref + '\ts\t' + text(v))
        else:
            out.append(ref + '\tn\t' + number(to_excel(v)))
sys.stdout.write(''.join(line + '\n' for line in out))
)PY";

// Line i of the names file written by writePackage names the part whose bytes are in file i of the
// same folder; the trailing newline leaves an empty last entry, which the `if name` check skips,
// and every part is stored deflated.
constexpr const char* kZipScript = R"PY(
import sys, zipfile
folder, out = sys.argv[1], sys.argv[2]
names = open(folder + '/names', encoding='utf-8').read().split('\n')
with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:
    for i, name in enumerate(names):
        if name:
            z.writestr(name, open('%s/%d' % (folder, i), 'rb').read())
)PY";

}  // namespace

// Python warnings are switched off ahead of the script so that openpyxl's complaints about a
// package stay out of the returned text, which tests compare with EXPECT_EQ.
std::string openpyxlDump(const fs::path& file) {
    PyResult r =
        runPython(std::string("import warnings\nwarnings.simplefilter('ignore')\n") + kDumpScript,
                  {file.string()});
    // A nonzero exit, such as a traceback from openpyxl refusing the file, becomes an exception
    // naming the file with Python's output as the reason.
    if (r.exitCode != 0)
        throw std::runtime_error("openpyxl failed on " + file.string() + ":\n" + r.out);
    return r.out;
}

// Sheets are visited by index and cells through forEachCell; each listed cell gives one line, e.g.
// the number 42 at row 1, column 1 of Sheet1 gives "Sheet1!A1", tab, "n", tab, "42".
std::string engineDump(const sheet::Workbook& book) {
    std::ostringstream out;
    for (int i = 0; i < book.sheetCount(); ++i) {
        const sheet::Worksheet& ws = book.sheet(i);
        ws.forEachCell([&](int row, const sheet::Cell& c) {
            if (c.type == sheet::CellType::Empty) return;
            // c.text is an index into the book's string table, so the text is looked up before
            // testing it; only a formula cell with empty text is left out, while empty text
            // without the formula flag is still listed, matching the dump script, which skips ''
            // only when the cell holds a formula.
            if (c.type == sheet::CellType::Text && (c.flags & sheet::kCellFormula) &&
                book.strings().get(c.text).empty())
                return;
            // The line is built from the sheet's Value rather than the stored cell, so the type
            // letter follows v.type and text arrives as the string itself, not a table index.
            sheet::Value v = ws.value(row, c.col);
            out << ws.name() << '!' << sheet::cellName(row, c.col) << '\t';
            switch (v.type) {
                case sheet::CellType::Number:
                    // The Python side prints repr(float) without a trailing ".0", e.g. 42.0 as
                    // "42" and 1.234567890123457e+17 unchanged; dumpNumber must give the same text
                    // for the listings to match.
                    out << "n\t" << sheet::dumpNumber(v.number);
                    break;
                case sheet::CellType::Text:
                    // kDumpScript decodes _xHHHH_ escapes, then writes backslash, tab, newline and
                    // CR as two-character escapes, so "商品\n名称" stays on one line as 商品\\n名称.
                    out << "s\t" << sheet::dumpEscape(v.text);
                    break;
                case sheet::CellType::Boolean:
                    out << "b\t" << (v.boolean ? "TRUE" : "FALSE");
                    break;
                case sheet::CellType::Error:
                    out << "e\t" << sheet::errorText(v.error);
                    break;
                // An Empty value leaves the line holding only the reference and a tab.
                case sheet::CellType::Empty:
                    break;
            }
            out << '\n';
        });
    }
    return out.str();
}

// Parts are visited in the map's key order, and the i-th name in the names file pairs with the
// content file named i; an empty map gives an empty names file and an empty archive.
void writePackage(const fs::path& file, const std::map<std::string, std::string>& parts) {
    TempDir dir;
    std::ofstream names(dir / "names", std::ios::binary);
    int i = 0;
    for (const auto& [name, content] : parts) {
        names << name << '\n';
        // Binary mode writes the content bytes unchanged, e.g. CRLF stays CRLF; the temporary
        // stream closes at the end of this statement, so each file is complete before Python reads
        // it.
        std::ofstream(dir / std::to_string(i++), std::ios::binary) << content;
    }
    // Closing flushes the names list before Python opens it.
    names.close();
    PyResult r = runPython(kZipScript, {dir.path().string(), file.string()});
    if (r.exitCode != 0) throw std::runtime_error("zipping failed:\n" + r.out);
}

// The five parts are the content types, the package relationship to xl/workbook.xml, a workbook
// with the single sheet "Sheet1" under rId1, its relationship to worksheets/sheet1.xml, and the
// worksheet itself; sheetBody is pasted unescaped inside the worksheet element, so it must be
// markup.
std::map<std::string, std::string> minimalParts(const std::string& sheetBody) {
    // rel is both the r: namespace in workbook.xml and the base of relationship Type values such
    // as rel + "/worksheet"; pkg is the namespace of the .rels parts.
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const std::string pkg = "http://schemas.openxmlformats.org/package/2006/relationships";
    const std::string main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    return {
        {"[Content_Types].xml",
         R"(<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
         R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
         R"(<Default Extension="xml" ContentType="application/xml"/>)"
         R"(<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
         R"(<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
         R"(</Types>)"},
        {"_rels/.rels", "<?xml version=\"1.0\"?><Relationships xmlns=\"" + pkg +
                            "\"><Relationship Id=\"rId1\" Type=\"" + rel +
                            "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml", "<?xml version=\"1.0\"?><workbook xmlns=\"" + main + "\" xmlns:r=\"" +
                                rel +
                                "\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/>"
                                "</sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<?xml version=\"1.0\"?><Relationships xmlns=\"" + pkg +
             "\"><Relationship Id=\"rId1\" Type=\"" + rel +
             "/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml",
         "<?xml version=\"1.0\"?><worksheet xmlns=\"" + main + "\">" + sheetBody + "</worksheet>"},
    };
}

// body is appended unindented after the load, so it runs at module level with `wb` and `path` in
// scope; dataOnly picks cached results (True) or formula text (False), e.g. a cell written as an
// error reads as "=#N/A" with False.
std::string openpyxlEval(const fs::path& file, const std::string& body, bool dataOnly) {
    std::string script =
        "import sys, warnings\nwarnings.simplefilter('ignore')\nimport openpyxl\n"
        "path = sys.argv[1]\nwb = openpyxl.load_workbook(path, data_only=" +
        std::string(dataOnly ? "True" : "False") + ")\n" + body + "\n";
    PyResult r = runPython(script, {file.string()});
    if (r.exitCode != 0)
        throw std::runtime_error("openpyxl failed on " + file.string() + ":\n" + r.out);
    return r.out;
}

}  // namespace tandorel::test
