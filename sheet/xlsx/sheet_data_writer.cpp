#include "sheet/xlsx/sheet_data_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "sheet/text_util.h"
#include "sheet/values.h"

namespace tandorel::sheet::xlsx {

namespace {

// Excel's default row height: a row written at any other height says so.
constexpr double kStandardRowHeight = 15;
constexpr size_t kMaxTextLength = 32767;  // characters in one cell

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// "_xHHHH_" at s[i]: a reader takes it for an escaped character.
bool looksEscaped(std::string_view s, size_t i) {
    return i + 7 <= s.size() && s[i] == '_' && s[i + 1] == 'x' && isHex(s[i + 2]) &&
           isHex(s[i + 3]) && isHex(s[i + 4]) && isHex(s[i + 5]) && s[i + 6] == '_';
}

void appendEscapedUnit(std::string& out, unsigned unit) {
    static const char digits[] = "0123456789ABCDEF";
    out += "_x";
    for (int shift = 12; shift >= 0; shift -= 4) out.push_back(digits[(unit >> shift) & 0xF]);
    out.push_back('_');
}

void appendInt(std::string& out, long long v) {
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr);
}

void appendCellRef(std::string& out, int row, int col) {
    char letters[4];
    int n = 0;
    for (int c = col; c > 0; c = (c - 1) / 26) letters[n++] = static_cast<char>('A' + (c - 1) % 26);
    while (n > 0) out.push_back(letters[--n]);
    appendInt(out, row);
}

bool isXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

class Writer {
public:
    Writer(const Worksheet& sheet, const XfOf& xfOf, ColumnExtent columns)
        : m_sheet(sheet), m_xfOf(xfOf) {
        if (columns) {
            m_colMin = columns->first;
            m_colMax = columns->second;
        }
        for (const ColumnSpan& span : sheet.columnSpans())
            if (span.info.style != 0) {
                if (static_cast<size_t>(span.last) >= m_columnStyle.size())
                    m_columnStyle.resize(static_cast<size_t>(span.last) + 1, 0);
                std::fill(m_columnStyle.begin() + span.first, m_columnStyle.begin() + span.last + 1,
                          span.info.style);
            }
    }

    SheetData write() {
        // Rows that carry a height, a hidden flag or a style of their own; the others are
        // written only for their cells.
        std::vector<int> infoRows;
        for (const auto& [r, info] : m_sheet.rowInfos())
            if (info.height || info.hidden || info.hasStyle) infoRows.push_back(r);
        std::sort(infoRows.begin(), infoRows.end());

        const auto& rows = m_sheet.rawRows();
        m_out.reserve(estimateSize(rows));
        m_out += "<sheetData>";
        const size_t emptySize = m_out.size();
        size_t nextInfo = 0;
        const int lastRow =
            std::max(static_cast<int>(rows.size()), infoRows.empty() ? 0 : infoRows.back());
        for (int r = 1; r <= lastRow; ++r) {
            const bool hasInfo = nextInfo < infoRows.size() && infoRows[nextInfo] == r;
            if (hasInfo) ++nextInfo;
            const std::vector<Cell>* cells =
                static_cast<size_t>(r) <= rows.size() ? &rows[static_cast<size_t>(r) - 1] : nullptr;
            if (!hasInfo && (!cells || cells->empty())) continue;
            writeRow(r, hasInfo, cells);
        }
        SheetData result;
        if (m_out.size() == emptySize) {
            result.xml = "<sheetData/>";
        } else {
            m_out += "</sheetData>";
            result.xml = std::move(m_out);
        }
        result.dimension = dimension();
        return result;
    }

private:
    // Enough for a row of ten short cells, so that a large sheet grows its buffer rarely.
    static size_t estimateSize(const std::vector<std::vector<Cell>>& rows) {
        size_t cells = 0;
        for (const auto& row : rows) cells += row.size();
        return 64 + rows.size() * 48 + cells * 56;
    }

    std::optional<int> xf(uint32_t style) {
        if (style >= m_xf.size()) m_xf.resize(style + 1);
        auto& slot = m_xf[style];
        if (!slot) slot = m_xfOf(style);
        return *slot;
    }

    void extend(int row, int col) {
        if (row < 1 || row > kMaxRows || col < 1 || col > kMaxCols)
            throw CellRefused(row, col, CellRefused::Why::OutOfRange);
        m_rowMin = std::min(m_rowMin, row);
        m_rowMax = std::max(m_rowMax, row);
        m_colMin = std::min(m_colMin, col);
        m_colMax = std::max(m_colMax, col);
    }

    // A row without cells counts from the first column counted so far.
    void extendByRow(int row) { extend(row, m_colMax == 0 ? 1 : m_colMin); }

    // Columns counted without rows span the first row.
    std::string dimension() const {
        if (m_colMax == 0) return "A1";
        const int first = m_rowMax == 0 ? 1 : m_rowMin;
        const int last = m_rowMax == 0 ? 1 : m_rowMax;
        std::string ref;
        appendCellRef(ref, first, m_colMin);
        if (first != last || m_colMin != m_colMax) {
            ref.push_back(':');
            appendCellRef(ref, last, m_colMax);
        }
        return ref;
    }

    // A row's own height, or the height a row of cells alone is written with: the sheet's
    // default until a row of another height has been set, Excel's standard height after
    // that. That is how libxlsxwriter's streaming mode wrote them; either height shows as
    // the sheet's default in Excel.
    void writeRowStart(int r, bool hasInfo, bool hasCells, std::optional<int> rowXf) {
        const double sheetDefault = m_sheet.defaultRowHeight.value_or(kStandardRowHeight);
        double height;
        bool hidden = false;
        // A fitted height is Excel's own AutoFit result, which it stores without the mark
        // of a height set by hand: Excel then keeps fitting the row as its text changes.
        bool fitted = false;
        if (hasInfo) {
            const RowInfo& info = m_sheet.rowInfo(r);
            height = info.height.value_or(sheetDefault);
            hidden = info.hidden;
            fitted = info.height && !info.customHeight;
            // A height of zero hides the row at the default height.
            if (height == 0) {
                height = sheetDefault;
                hidden = true;
            }
            if (height != sheetDefault) m_rowHeightSet = true;
        } else {
            height = m_rowHeightSet ? kStandardRowHeight : sheetDefault;
        }
        if (hasInfo) extendByRow(r);
        m_out += "<row r=\"";
        appendInt(m_out, r);
        m_out.push_back('"');
        if (rowXf) {
            if (*rowXf) {
                m_out += " s=\"";
                appendInt(m_out, *rowXf);
                m_out.push_back('"');
            }
            m_out += " customFormat=\"1\"";
        }
        if (height != kStandardRowHeight) {
            m_out += " ht=\"";
            appendNumber(m_out, height);
            m_out.push_back('"');
        }
        if (hidden) m_out += " hidden=\"1\"";
        if (height != kStandardRowHeight && !fitted) m_out += " customHeight=\"1\"";
        m_out += hasCells ? ">" : "/>";
    }

    // Whether libxlsxwriter would have stored the cell: empty cells and empty texts only
    // where they carry a format.
    bool written(const Cell& c, std::optional<int> cellXf) const {
        switch (c.type) {
            case CellType::Empty:
                return cellXf.has_value();
            case CellType::Text:
                return cellXf.has_value() || !m_sheet.workbook().strings().get(c.text).empty();
            default:
                return true;
        }
    }

    void writeRow(int r, bool hasInfo, const std::vector<Cell>* cells) {
        const RowInfo* info = hasInfo ? &m_sheet.rowInfo(r) : nullptr;
        const std::optional<int> rowXf =
            info && info->hasStyle ? xf(info->style) : std::optional<int>();
        // Decided first: the row element is empty when none of its cells is written.
        bool anyCell = false;
        if (cells)
            for (const Cell& c : *cells)
                if (written(c, xf(c.style))) {
                    anyCell = true;
                    break;
                }
        if (!hasInfo && !anyCell) return;
        writeRowStart(r, hasInfo, anyCell, rowXf);
        if (!anyCell) return;
        for (const Cell& c : *cells) writeCell(r, c, rowXf);
        m_out += "</row>";
    }

    void writeCell(int r, const Cell& c, std::optional<int> rowXf) {
        const std::optional<int> cellXf = xf(c.style);
        if (!written(c, cellXf)) return;
        extend(r, c.col);
        // A cell without a format of its own shows its row's, else its column's.
        int style = 0;
        if (cellXf) {
            style = *cellXf;
        } else if (rowXf) {
            style = *rowXf;
        } else if (c.col < static_cast<int>(m_columnStyle.size()) && m_columnStyle[c.col]) {
            style = xf(m_columnStyle[c.col]).value_or(0);
        }

        m_out += "<c r=\"";
        appendCellRef(m_out, r, c.col);
        m_out.push_back('"');
        if (c.type == CellType::Empty) {
            // A blank cell keeps only its own format.
            if (*cellXf) {
                m_out += " s=\"";
                appendInt(m_out, *cellXf);
                m_out.push_back('"');
            }
            m_out += "/>";
            return;
        }
        if (style) {
            m_out += " s=\"";
            appendInt(m_out, style);
            m_out.push_back('"');
        }
        switch (c.type) {
            case CellType::Number:
                if (std::isfinite(c.number)) {
                    m_out += "><v>";
                    appendNumber(m_out, c.number);
                    m_out += "</v></c>";
                } else {
                    writeError(ErrorCode::Num);
                }
                break;
            case CellType::Text:
                writeText(r, c);
                break;
            case CellType::Boolean:
                m_out += c.boolean ? " t=\"b\"><v>1</v></c>" : " t=\"b\"><v>0</v></c>";
                break;
            case CellType::Error:
                writeError(c.error);
                break;
            case CellType::Empty:
                break;
        }
    }

    void writeText(int r, const Cell& c) {
        const std::string_view text = m_sheet.workbook().strings().get(c.text);
        if (text.empty()) {
            m_out += "/>";  // an empty text with a format is a blank cell
            return;
        }
        if (text.size() > kMaxTextLength && utf8Length(text) > kMaxTextLength)
            throw CellRefused(r, c.col, CellRefused::Why::TextTooLong);
        // Leading or trailing blanks survive only where the element says so. Control
        // characters are escaped, so the written text starts and ends as this one does.
        if (isXmlSpace(text.front()) || isXmlSpace(text.back()))
            m_out += " t=\"inlineStr\"><is><t xml:space=\"preserve\">";
        else
            m_out += " t=\"inlineStr\"><is><t>";
        appendCellText(m_out, text);
        m_out += "</t></is></c>";
    }

    // An error value: the model keeps no formula, so the error literal stands as the
    // formula and as its cached text, which Excel evaluates to the error itself.
    void writeError(ErrorCode e) {
        const std::string_view text = errorText(e);
        m_out += " t=\"str\"><f>";
        appendCellText(m_out, text);
        m_out += "</f><v>";
        appendCellText(m_out, text);
        m_out += "</v></c>";
    }

    const Worksheet& m_sheet;
    const XfOf& m_xfOf;
    std::vector<std::optional<std::optional<int>>> m_xf;  // style id -> asked yet, answer
    std::vector<uint32_t> m_columnStyle;                  // column -> style id, 0 for none
    std::string m_out;
    bool m_rowHeightSet = false;
    int m_rowMin = std::numeric_limits<int>::max();
    int m_rowMax = 0;
    int m_colMin = std::numeric_limits<int>::max();
    int m_colMax = 0;
};

}  // namespace

void appendNumber(std::string& out, double value) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 16);
    for (char* p = buf; p != res.ptr; ++p)
        if (*p == 'e') *p = 'E';
    out.append(buf, res.ptr);
}

void appendCellText(std::string& out, std::string_view text) {
    size_t plain = 0;  // start of the run not yet copied
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        const auto u = static_cast<unsigned char>(ch);
        const bool control = u < 0x20 && ch != '\t' && ch != '\n';
        if (!control && ch != '&' && ch != '<' && ch != '>' && ch != '_') continue;
        // The underscore of a literal "_x0041_" is escaped; any other stays as it is.
        if (ch == '_' && !looksEscaped(text, i)) continue;
        out.append(text.data() + plain, i - plain);
        plain = i + 1;
        if (control || ch == '_')
            appendEscapedUnit(out, u);
        else
            out += ch == '&' ? "&amp;" : ch == '<' ? "&lt;" : "&gt;";
    }
    out.append(text.data() + plain, text.size() - plain);
}

SheetData writeSheetData(const Worksheet& sheet, const XfOf& xfOf, ColumnExtent columns) {
    return Writer(sheet, xfOf, columns).write();
}

}  // namespace tandorel::sheet::xlsx
