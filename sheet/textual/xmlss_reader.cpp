/*
 * Reads an Excel 2003 XML spreadsheet into a Workbook by handing SAX-style events from
 * xlsx::parseXml to SpreadsheetHandler, which keeps its place by element depth. Named styles are
 * collected from Styles into a map, each built on its Parent or on Default, and are interned into
 * the model only when a column, row or cell first names one. For every Worksheet the handler
 * tracks the current row and column, buffers each Data's text and writes it when the Cell ends,
 * and collects merges that it adds when the Worksheet closes. A style named before its Style
 * element is read resolves to 0 and stays so, since the lookup is cached. readSpreadsheetXml
 * throws unless the root is Workbook and at least one sheet was created.
 */
#include "sheet/textual/xmlss_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <unordered_map>

#include "sheet/io.h"
#include "sheet/merge_ranges.h"
#include "sheet/numfmt/serial_date.h"
#include "sheet/textual/text_input.h"
#include "sheet/xlsx/xml_stream.h"

namespace tandorel::sheet::textual {

namespace {

namespace fs = std::filesystem;
using xlsx::attr;
using xlsx::parseXmlNumber;

// A 1-based index in [1, max]: "3" gives 3, while "0", "2.5", a number above max or a null pointer
// give nullopt.
std::optional<long> parseIndex(const char* s, long max) {
    if (!s) return std::nullopt;
    auto v = parseXmlNumber(s);
    if (!v || *v < 1 || *v > static_cast<double>(max) || *v != std::floor(*v)) return std::nullopt;
    return static_cast<long>(*v);
}

// A repeat count such as Span or MergeAcross. A missing, unreadable or negative value counts as 0
// and a fraction is truncated ("2.7" gives 2). The cap at twice kMaxRows keeps row-plus-count sums
// far from overflow before the callers clamp them.
long parseCount(const char* s) {
    auto v = s ? parseXmlNumber(s) : std::nullopt;
    if (!v || *v < 0) return 0;
    return static_cast<long>(std::min(*v, 2.0 * kMaxRows));
}

// Any other spelling, such as "yes", and a missing attribute read as false.
bool isTrue(const char* s) {
    return s && (std::string_view(s) == "1" || std::string_view(s) == "true" ||
                 std::string_view(s) == "True" || std::string_view(s) == "TRUE");
}

// Only "#RRGGBB" with exactly six hex digits is accepted, for example "#FF0000" gives 0xFF0000.
// The end-pointer check refuses "#12G456", where parsing stops early.
std::optional<Rgb> color(const char* s) {
    if (!s || s[0] != '#') return std::nullopt;
    std::string_view hex(s + 1);
    if (hex.size() != 6) return std::nullopt;
    Rgb v = 0;
    auto [ptr, ec] = std::from_chars(hex.data(), hex.data() + 6, v, 16);
    if (ec != std::errc() || ptr != hex.data() + 6) return std::nullopt;
    return v;
}

// "2024-05-03T08:30:00.000" as a serial (1900 system); nullopt when not such a date.
std::optional<double> dateTimeSerial(std::string_view s) {
    // Each field must be exactly the given count of characters and parse completely, so
    // "2024-5-03" fails at the month.
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    double sec = 0;
    auto num = [&](size_t pos, size_t len, int& out) {
        if (pos + len > s.size()) return false;
        auto [p, ec] = std::from_chars(s.data() + pos, s.data() + pos + len, out);
        return ec == std::errc() && p == s.data() + pos + len;
    };
    if (!num(0, 4, y) || s.size() < 10 || s[4] != '-' || !num(5, 2, mo) || s[7] != '-' ||
        !num(8, 2, d))
        return std::nullopt;
    if (s.size() > 10) {
        if (s[10] != 'T' || !num(11, 2, h) || s.size() < 16 || s[13] != ':' || !num(14, 2, mi))
            return std::nullopt;
        if (s.size() > 16) {
            if (s[16] != ':') return std::nullopt;
            // Seconds may carry a fraction ("00.000"), so they are read as a number and not with
            // num.
            auto v = parseXmlNumber(s.substr(17));
            if (!v) return std::nullopt;
            sec = *v;
        }
    }
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1899 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > kDays[mo - 1] || h > 23 ||
        mi > 59 || sec < 0 || sec >= 60)
        return std::nullopt;
    // 1899-12-31 is Excel's day 0, the anchor of pure times.
    double days = (y == 1899 && mo == 12 && d == 31)
                      ? 0
                      : static_cast<double>(numfmt::serialFromDate(y, mo, d, false));
    // A negative serial is refused, so no date-time lands before day 0.
    if (days < 0) return std::nullopt;
    // For "2024-05-03T08:30:00.000" the fraction is (8*3600 + 30*60 + 0) / 86400 = 0.354166…,
    // added to the serial of the date.
    return days + (h * 3600 + mi * 60 + sec) / 86400.0;
}

// Unknown or empty values fall back to General.
HAlign hAlign(std::string_view v) {
    if (v == "Left") return HAlign::Left;
    if (v == "Center") return HAlign::Center;
    if (v == "Right") return HAlign::Right;
    if (v == "Fill") return HAlign::Fill;
    if (v == "Justify") return HAlign::Justify;
    if (v == "CenterAcrossSelection") return HAlign::CenterAcross;
    if (v == "Distributed") return HAlign::Distributed;
    return HAlign::General;
}

// Absent matches, including "Automatic", give Bottom.
VAlign vAlign(std::string_view v) {
    if (v == "Top") return VAlign::Top;
    if (v == "Center") return VAlign::Center;
    if (v == "Justify") return VAlign::Justify;
    if (v == "Distributed") return VAlign::Distributed;
    return VAlign::Bottom;
}

// Dashed styles turn medium from weight 2. Any other named style, such as Continuous, is chosen by
// weight: 0 Hair, 1 Thin, 2 Medium, 3 or more Thick.
BorderStyle borderStyle(std::string_view line, int weight) {
    if (line == "None" || line.empty()) return BorderStyle::None;
    if (line == "Double") return BorderStyle::Double;
    if (line == "Dot") return BorderStyle::Dotted;
    if (line == "Dash") return weight >= 2 ? BorderStyle::MediumDashed : BorderStyle::Dashed;
    if (line == "DashDot") return weight >= 2 ? BorderStyle::MediumDashDot : BorderStyle::DashDot;
    if (line == "DashDotDot")
        return weight >= 2 ? BorderStyle::MediumDashDotDot : BorderStyle::DashDotDot;
    if (line == "SlantDashDot") return BorderStyle::SlantDashDot;
    if (weight == 0) return BorderStyle::Hair;
    if (weight == 2) return BorderStyle::Medium;
    if (weight >= 3) return BorderStyle::Thick;
    return BorderStyle::Thin;
}

// Points to Excel's character units for the Normal font's 7-pixel digit (5 pixels of
// padding), as Excel converts a width it reads.
double widthInCharacters(double points) {
    // For 48 points: 64 pixels, (64 - 5) / 7 = 8.428…, rounded to 8.43 characters. A width
    // narrower than the padding gives 0.
    double pixels = points * 96.0 / 72.0;
    double chars = (pixels - 5) / 7;
    if (chars < 0) chars = 0;
    return std::round(chars * 100) / 100;
}

// Receives start, text and end events for one document and writes into m_book as they arrive, so
// all its state is positional and reset per sheet and per cell.
class SpreadsheetHandler : public xlsx::XmlHandler {
public:
    SpreadsheetHandler(Workbook& book, const fs::path& file) : m_book(book), m_file(file) {}

    bool sawWorkbook() const { return m_sawWorkbook; }

    void start(std::string_view name, const char** atts) override {
        // Every element, skipped ones included, raises the depth, and end lowers it, so
        // m_skipDepth and m_dataDepth can match the element that set them.
        ++m_depth;
        if (m_depth == 1) {
            // Only the root is tested; under any other root nothing below is read and
            // readSpreadsheetXml then throws.
            m_sawWorkbook = name == "Workbook";
            return;
        }
        if (!m_sawWorkbook) return;
        if (m_skipDepth) return;
        // m_inData stays set until Data's own end, so child elements are ignored while text()
        // keeps gathering their characters.
        if (m_inData) return;  // rich text runs inside Data: their text still counts
        if (name == "Style" && m_inStyles) {
            startStyle(atts);
        } else if (name == "Styles") {
            m_inStyles = true;
        } else if (m_style) {
            styleElement(name, atts);
        } else if (name == "Worksheet") {
            // A worksheet inside another is no part of it; Excel refuses such a file.
            if (m_ws)
                m_skipDepth = m_depth;
            else
                startSheet(atts);
        } else if (!m_ws) {
            // Rows, cells and tables outside a worksheet are ignored.
            return;
        } else if (name == "Table") {
            if (auto w = parseXmlNumber(attrOr(atts, "DefaultColumnWidth")))
                m_ws->defaultColumnWidth = widthInCharacters(*w);
            // A height outside (0, 410) points leaves the sheet's default unchanged.
            if (auto h = parseXmlNumber(attrOr(atts, "DefaultRowHeight")))
                if (*h > 0 && *h < 410) m_ws->defaultRowHeight = *h;
        } else if (name == "Column") {
            column(atts);
        } else if (name == "Row") {
            startRow(atts);
        } else if (name == "Cell" && m_row) {
            startCell(atts);
        } else if (name == "Data" && m_cellOpen) {
            m_inData = true;
            m_dataDepth = m_depth;
            m_text.clear();
            const char* type = attr(atts, "Type");
            // A Data element without a Type attribute is read as a string.
            m_type = type ? type : "String";
        } else if (name == "Comment" || name == "PhoneticText" || name == "WorksheetOptions") {
            m_skipDepth = m_depth;
        }
    }

    void end(std::string_view name) override {
        if (m_skipDepth) {
            // Only the end of the element that opened the skip clears it; ends of its children
            // just lower the depth.
            if (m_skipDepth == m_depth) m_skipDepth = 0;
            --m_depth;
            return;
        }
        // Ends of rich-text children inside Data come at deeper levels and do not close it.
        if (m_inData && m_depth == m_dataDepth) {
            m_inData = false;
            m_haveData = true;
        } else if (!m_inData) {
            if (name == "Style" && m_style) {
                // A later Style with the same ID replaces the earlier one.
                m_styles[m_styleName] = *m_style;
                m_style.reset();
            } else if (name == "Styles") {
                m_inStyles = false;
            } else if (name == "Cell" && m_cellOpen) {
                endCell();
            } else if (name == "Worksheet" && m_ws) {
                addMergesKeepingFirst(*m_ws, std::move(m_merges));
                m_merges.clear();
                // With m_ws null, later Rows and Cells are ignored until the next Worksheet.
                m_ws = nullptr;
            }
        }
        --m_depth;
    }

    void text(std::string_view s) override {
        if (!m_inData || m_skipDepth) return;
        // The limit counts all the text of one Data, across every call for it.
        if (m_text.size() + s.size() > xlsx::kMaxTextBytes)
            throw FileError(m_file, "表格中的文字超过 16 MB，不是正常的表格");
        m_text.append(s);
    }

private:
    // Gives "" for a missing attribute, so the result can go straight to functions that take a
    // string.
    static const char* attrOr(const char** atts, std::string_view name) {
        const char* v = attr(atts, name);
        return v ? v : "";
    }

    // ---- styles
    void startStyle(const char** atts) {
        const char* id = attr(atts, "ID");
        m_styleName = id ? id : "";
        const char* parent = attr(atts, "Parent");
        // The base is the named Parent when it is already known, otherwise Default when present,
        // otherwise the model's style 0. A Parent that is not yet known falls to style 0, not to
        // Default.
        Style base = m_book.styles().get(0);
        if (parent) {
            if (auto it = m_styles.find(parent); it != m_styles.end()) base = it->second;
        } else if (auto it = m_styles.find("Default"); it != m_styles.end()) {
            base = it->second;
        }
        m_style = base;
    }

    void styleElement(std::string_view name, const char** atts) {
        Style& s = *m_style;
        if (name == "Font") {
            if (const char* f = attr(atts, "FontName")) s.font.name = f;
            if (auto size = parseXmlNumber(attrOr(atts, "Size")); size && *size > 0 && *size < 410)
                s.font.size = *size;
            if (const char* b = attr(atts, "Bold")) s.font.bold = isTrue(b);
            if (const char* i = attr(atts, "Italic")) s.font.italic = isTrue(i);
            if (const char* st = attr(atts, "StrikeThrough")) s.font.strike = isTrue(st);
            if (const char* u = attr(atts, "Underline")) {
                std::string_view v(u);
                s.font.underline = v == "Single"             ? Underline::Single
                                   : v == "Double"           ? Underline::Double
                                   : v == "SingleAccounting" ? Underline::SingleAccounting
                                   : v == "DoubleAccounting" ? Underline::DoubleAccounting
                                                             : Underline::None;
            }
            if (auto c = color(attr(atts, "Color"))) s.font.color = *c;
        } else if (name == "Interior") {
            auto c = color(attr(atts, "Color"));
            const char* pattern = attr(atts, "Pattern");
            // A colour with Solid or no pattern becomes a solid fill. Pattern "None" clears the
            // fill, and any other pattern leaves the inherited fill as it is.
            if (c && (!pattern || std::string_view(pattern) == "Solid"))
                s.fill = Fill::solidColor(*c);
            else if (pattern && std::string_view(pattern) == "None")
                s.fill = Fill{};
        } else if (name == "Alignment") {
            if (const char* h = attr(atts, "Horizontal")) s.hAlign = hAlign(h);
            if (const char* v = attr(atts, "Vertical")) s.vAlign = vAlign(v);
            if (const char* w = attr(atts, "WrapText")) s.wrap = isTrue(w);
            if (const char* k = attr(atts, "ShrinkToFit")) s.shrink = isTrue(k);
            if (auto ind = parseXmlNumber(attrOr(atts, "Indent")); ind && *ind >= 0 && *ind <= 15)
                s.indent = static_cast<uint8_t>(*ind);
        } else if (name == "NumberFormat") {
            const char* f = attr(atts, "Format");
            // A missing or empty Format gives General.
            s.numFmt = f && *f ? formatFromName(f) : "General";
        } else if (name == "Border") {
            const char* pos = attr(atts, "Position");
            if (!pos) return;
            auto weight = parseXmlNumber(attrOr(atts, "Weight"));
            // A missing Weight counts as 1 and a missing colour is automatic. A Position other
            // than the four sides, a diagonal for instance, is ignored.
            Border b{borderStyle(attrOr(atts, "LineStyle"), weight ? static_cast<int>(*weight) : 1),
                     color(attr(atts, "Color")).value_or(kAutoColor)};
            std::string_view p(pos);
            if (p == "Left") s.left = b;
            if (p == "Right") s.right = b;
            if (p == "Top") s.top = b;
            if (p == "Bottom") s.bottom = b;
        } else if (name == "Protection") {
            if (const char* l = attr(atts, "Protected")) s.locked = isTrue(l);
            if (const char* h = attr(atts, "HideFormula")) s.hidden = isTrue(h);
        }
    }

    // The model's id for a named style; 0 (the sheet's default) for none or an unknown one.
    uint32_t styleId(const char* name) {
        // The result is cached per name, misses included, so a name interns into the model at most
        // once.
        if (!name) return 0;
        if (auto it = m_ids.find(name); it != m_ids.end()) return it->second;
        uint32_t id = 0;
        if (auto it = m_styles.find(name); it != m_styles.end())
            id = m_book.styles().intern(it->second);
        m_ids.emplace(name, id);
        return id;
    }

    // ---- sheets, rows, cells
    void startSheet(const char** atts) {
        // The file's Default style becomes the workbook default only before the first sheet is
        // added.
        if (m_book.sheetCount() == 0) {
            // The workbook's default style is the "Default" style of the file.
            if (auto it = m_styles.find("Default"); it != m_styles.end())
                m_book.styles().setDefault(it->second);
        }
        if (m_book.sheetCount() >= static_cast<int>(kMaxSheets))
            throw FileError(
                m_file, "工作表数量异常（超过 " + std::to_string(kMaxSheets) + " 个），文件已损坏");
        const char* name = attr(atts, "Name");
        std::string wanted = name ? name : "";
        m_ws = &m_book.addSheet(usableSheetName(m_book, wanted, m_nextSuffix));
        // Resets the row, span and column positions that the previous sheet left behind.
        m_row = 0;
        m_rowSpanEnd = 0;
        m_nextColumn = 1;
    }

    void column(const char** atts) {
        // Without a usable Index the range continues after the previous Column. For example, Index
        // 2 with Span 3 covers columns 2 to 5, and the next Column without an Index starts at 6.
        long first = parseIndex(attr(atts, "Index"), kMaxCols).value_or(m_nextColumn);
        if (first > kMaxCols) return;  // after a range that reached the sheet's end
        long last = std::min<long>(first + parseCount(attr(atts, "Span")), kMaxCols);
        m_nextColumn = last + 1;
        auto width = parseXmlNumber(attrOr(atts, "Width"));
        const char* style = attr(atts, "StyleID");
        ColumnInfo info;
        // A negative width is ignored and the column keeps its default width.
        if (width && *width >= 0) info.width = widthInCharacters(*width);
        info.hidden = isTrue(attr(atts, "Hidden"));
        if (style) info.style = styleId(style);
        m_ws->setColumns(static_cast<int>(first), static_cast<int>(last), info);
    }

    void startRow(const char** atts) {
        const char* index = attr(atts, "Index");
        // Without an Index the row follows the last row the previous Row covered. An invalid Index
        // gives 0 and hits the throw below.
        long row = index ? parseIndex(index, kMaxRows + 1L).value_or(0) : m_rowSpanEnd + 1L;
        if (row < 1 || row > kMaxRows)
            throw FileError(m_file, "工作表 " + m_ws->name() + " 的行号超出 Excel 的上限（" +
                                        std::to_string(kMaxRows) + " 行）");
        m_row = static_cast<int>(row);
        m_col = 0;
        auto height = parseXmlNumber(attrOr(atts, "Height"));
        bool hidden = isTrue(attr(atts, "Hidden"));
        // A row gets an info entry here only when it has a usable height or is hidden. The height
        // counts as custom unless AutoFitHeight is true.
        if ((height && *height >= 0 && *height < 410) || hidden) {
            RowInfo& info = m_ws->mutableRowInfo(m_row);
            if (height && *height >= 0 && *height < 410) {
                info.height = *height;
                info.customHeight = !isTrue(attr(atts, "AutoFitHeight"));
            }
            info.hidden = hidden;
        }
        if (const char* style = attr(atts, "StyleID")) {
            RowInfo& info = m_ws->mutableRowInfo(m_row);
            info.style = styleId(style);
            info.hasStyle = true;
        }
        // A Row with Span stands for that many rows alike; the next row follows them.
        long span = parseCount(attr(atts, "Span"));
        // For example, Index 5 with Span 2 sets m_rowSpanEnd to 7, so the next Row without an
        // Index is row 8.
        m_rowSpanEnd = static_cast<int>(std::min<long>(m_row + span, kMaxRows));
    }

    void startCell(const char** atts) {
        const char* index = attr(atts, "Index");
        // Without an Index the cell follows m_col, which endCell leaves on the last column of the
        // previous cell's merge.
        long col = index ? parseIndex(index, kMaxCols + 1L).value_or(0) : m_col + 1;
        if (col < 1 || col > kMaxCols)
            throw FileError(m_file, "工作表 " + m_ws->name() + " 第 " + std::to_string(m_row) +
                                        " 行的列号超出 Excel 的上限（" + std::to_string(kMaxCols) +
                                        " 列）");
        m_col = static_cast<int>(col);
        m_cellOpen = true;
        m_haveData = false;
        // The style name is copied, because it is looked up only when the cell ends.
        m_cellStyle = attr(atts, "StyleID") ? std::optional<std::string>(attr(atts, "StyleID"))
                                            : std::nullopt;
        m_formula = attr(atts, "Formula") != nullptr;
        long across = parseCount(attr(atts, "MergeAcross"));
        long down = parseCount(attr(atts, "MergeDown"));
        m_mergeLastCol = static_cast<int>(std::min<long>(m_col + across, kMaxCols));
        // MergeAcross 2 at column 3 gives a merge ending at column 5, clamped to the sheet's edge.
        m_mergeLastRow = static_cast<int>(std::min<long>(m_row + down, kMaxRows));
    }

    void endCell() {
        m_cellOpen = false;
        // The cell is dropped when no sheet or row is open.
        if (!m_ws || m_row < 1) return;
        const int row = m_row, col = m_col;
        uint32_t style = m_cellStyle ? styleId(m_cellStyle->c_str()) : 0;
        if (style != 0) m_ws->setStyleId(row, col, style);
        if (m_haveData) setData(row, col);
        // A Formula attribute marks only a cell that got a value. A formula cell without Data
        // stays empty and unflagged.
        if (m_formula && m_ws->type(row, col) != CellType::Empty)
            m_ws->setFormulaFlag(row, col, true);
        // A merge is recorded only when it covers more than the cell itself.
        if (m_mergeLastCol > col || m_mergeLastRow > row)
            m_merges.push_back({row, col, m_mergeLastRow, m_mergeLastCol});
        // The next cell without an index follows the merged area.
        m_col = m_mergeLastCol;
    }

    void setData(int row, int col) {
        const std::string& t = m_text;
        if (m_type == "Number") {
            if (auto v = parseXmlNumber(t)) {
                // Writes a negative zero as 0.
                m_ws->setNumber(row, col, *v == 0 ? 0 : *v);
                return;
            }
        } else if (m_type == "DateTime") {
            // The serial is stored as a plain number; no date format is set here.
            if (auto v = dateTimeSerial(t)) {
                m_ws->setNumber(row, col, *v);
                return;
            }
        } else if (m_type == "Boolean") {
            std::string_view b = t;
            if (b == "1" || b == "0") {
                m_ws->setBool(row, col, b == "1");
                return;
            }
            // Any other number counts too, nonzero as TRUE, so "2" gives TRUE.
            if (auto v = parseXmlNumber(b)) {
                m_ws->setBool(row, col, *v != 0);
                return;
            }
        } else if (m_type == "Error") {
            if (auto e = errorFromText(t)) {
                m_ws->setError(row, col, *e);
                return;
            }
        }
        // Strings, and data that does not read as its declared type, keep their text.
        if (!t.empty()) m_ws->setText(row, col, t);
    }

    // The fields hold parse state for the whole document (depth, skipping), for the Styles
    // section, for the current sheet, row and cell, and for the current Data element.
    Workbook& m_book;
    const fs::path& m_file;
    int m_depth = 0;
    // 0 means nothing is being skipped, since real depths start at 1.
    int m_skipDepth = 0;
    bool m_sawWorkbook = false;

    bool m_inStyles = false;
    std::optional<Style> m_style;
    std::string m_styleName;
    // Styles as the file defines them, by ID; m_ids maps the ones already interned to model ids.
    std::unordered_map<std::string, Style> m_styles;
    std::unordered_map<std::string, uint32_t> m_ids;

    Worksheet* m_ws = nullptr;
    std::unordered_map<std::string, int> m_nextSuffix;
    long m_nextColumn = 1;
    // m_rowSpanEnd is the last row the previous Row covered, Span included.
    int m_row = 0, m_col = 0, m_rowSpanEnd = 0;
    bool m_cellOpen = false;
    std::optional<std::string> m_cellStyle;
    bool m_formula = false;
    int m_mergeLastCol = 0, m_mergeLastRow = 0;
    std::vector<Range> m_merges;  // the sheet's, resolved when it ends

    bool m_inData = false;
    int m_dataDepth = 0;
    bool m_haveData = false;
    std::string m_type;
    std::string m_text;
};

}  // namespace

// Looks only at the first 512 bytes and needs "<?xml" at the very start, so bytes before it give
// an empty result. For <?xml version="1.0" encoding="windows-1252"?> the result is "windows-1252",
// taken between whichever quote opens the value and the same quote closing it.
std::string declaredXmlEncoding(std::string_view bytes) {
    std::string_view head = bytes.substr(0, 512);
    if (!head.starts_with("<?xml")) return {};
    size_t close = head.find("?>");
    size_t e = head.find("encoding");
    if (e == std::string_view::npos || e > close) return {};
    size_t q = head.find_first_of("\"'", e);
    if (q == std::string_view::npos || q > close) return {};
    size_t q2 = head.find(head[q], q + 1);
    if (q2 == std::string_view::npos || q2 > close) return {};
    return std::string(head.substr(q + 1, q2 - q - 1));
}

std::unique_ptr<Workbook> readSpreadsheetXml(std::string_view utf8, const fs::path& file) {
    auto book = std::make_unique<Workbook>();
    SpreadsheetHandler handler(*book, file);
    xlsx::parseXml(utf8, "SpreadsheetML", handler, file);
    // Also thrown when the root is not Workbook, since the handler reads nothing then.
    if (!handler.sawWorkbook() || book->sheetCount() == 0)
        throw FileError(file, "Excel 2003 XML 表格中没有工作表");
    return book;
}

}  // namespace tandorel::sheet::textual
