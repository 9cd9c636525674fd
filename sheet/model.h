#pragma once
// The in-memory workbook: what every reader fills, every writer saves and every
// step edits. Rows and columns are 1-based, as users and Excel count them
// (A1 is row 1, column 1). Limits follow .xlsx (1,048,576 rows x 16,384 columns);
// the .xls writer refuses what does not fit BIFF8 (65,536 x 256).

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "sheet/string_pool.h"

namespace tandorel::sheet {

constexpr int kMaxRows = 1048576;
constexpr int kMaxCols = 16384;
// More sheets than any real workbook holds; readers refuse files that list more.
constexpr size_t kMaxSheets = 4096;

// 24-bit RGB; kAutoColor means "automatic" (the window text colour, no fill colour).
using Rgb = uint32_t;
constexpr Rgb kAutoColor = 0xFF000000u;

enum class CellType : uint8_t { Empty, Number, Text, Boolean, Error };

// Values are the BIFF error codes, so codecs can store them unchanged.
enum class ErrorCode : uint8_t {
    Null = 0x00,
    Div0 = 0x07,
    Value = 0x0F,
    Ref = 0x17,
    Name = 0x1D,
    Num = 0x24,
    NA = 0x2A,
    GettingData = 0x2B,
};
std::string_view errorText(ErrorCode e);                   // "#N/A", "#DIV/0!", ...
std::optional<ErrorCode> errorFromText(std::string_view);  // inverse of errorText

// A cell value detached from any workbook (bulk reads/writes, look-ups, sorting keys).
struct Value {
    CellType type = CellType::Empty;
    double number = 0;  // Number
    std::string text;   // Text (UTF-8)
    bool boolean = false;
    ErrorCode error = ErrorCode::NA;

    static Value num(double v) { return {CellType::Number, v, {}, false, ErrorCode::NA}; }
    static Value str(std::string v) {
        return {CellType::Text, 0, std::move(v), false, ErrorCode::NA};
    }
    static Value boolean_(bool v) { return {CellType::Boolean, 0, {}, v, ErrorCode::NA}; }
    static Value err(ErrorCode e) { return {CellType::Error, 0, {}, false, e}; }
    bool empty() const { return type == CellType::Empty; }
    bool operator==(const Value&) const = default;
};

// A rectangle of cells, 1-based and inclusive.
struct Range {
    int firstRow = 1, firstCol = 1, lastRow = 1, lastCol = 1;
    bool contains(int r, int c) const {
        return r >= firstRow && r <= lastRow && c >= firstCol && c <= lastCol;
    }
    int rows() const { return lastRow - firstRow + 1; }
    int cols() const { return lastCol - firstCol + 1; }
    bool operator==(const Range&) const = default;
};

// "A" for 1, "AA" for 27; and back. colFromName returns 0 for a bad name.
std::string colName(int col);
int colFromName(std::string_view name);
// "B3" <-> (3, 2); "A1:C5" <-> Range. Dollar signs are accepted and ignored.
std::string cellName(int row, int col);
std::optional<std::pair<int, int>> parseCell(std::string_view a1);
std::string rangeName(const Range& r);
std::optional<Range> parseRange(std::string_view a1);

// ---- styles ---------------------------------------------------------------

// Values are the BIFF8 border line styles.
enum class BorderStyle : uint8_t {
    None = 0,
    Thin,
    Medium,
    Dashed,
    Dotted,
    Thick,
    Double,
    Hair,
    MediumDashed,
    DashDot,
    MediumDashDot,
    DashDotDot,
    MediumDashDotDot,
    SlantDashDot
};
// Values are the BIFF8 alignment codes.
enum class HAlign : uint8_t { General = 0, Left, Center, Right, Fill, Justify, CenterAcross, Distributed };
enum class VAlign : uint8_t { Top = 0, Center, Bottom, Justify, Distributed };
enum class Underline : uint8_t { None, Single, Double, SingleAccounting, DoubleAccounting };

struct Font {
    std::string name = "宋体";
    double size = 11;  // points
    bool bold = false;
    bool italic = false;
    bool strike = false;
    Underline underline = Underline::None;
    Rgb color = kAutoColor;
    bool operator==(const Font&) const = default;
};

// pattern 0 = no fill, 1 = solid (colour in fg); other BIFF pattern numbers are kept as read.
struct Fill {
    uint8_t pattern = 0;
    Rgb fg = kAutoColor;
    Rgb bg = kAutoColor;
    bool solid() const { return pattern == 1; }
    static Fill solidColor(Rgb c) { return {1, c, kAutoColor}; }
    bool operator==(const Fill&) const = default;
};

struct Border {
    BorderStyle style = BorderStyle::None;
    Rgb color = kAutoColor;
    bool operator==(const Border&) const = default;
};

struct Style {
    Font font;
    Fill fill;
    Border left, right, top, bottom;
    HAlign hAlign = HAlign::General;
    VAlign vAlign = VAlign::Bottom;
    bool wrap = false;
    bool shrink = false;
    uint8_t indent = 0;
    int16_t rotation = 0;          // degrees as BIFF stores them (0-180, 255 = vertical)
    std::string numFmt = "General";  // the format code itself, never an id
    bool quotePrefix = false;        // the text was entered with a leading apostrophe
    bool locked = true;
    bool hidden = false;
    bool operator==(const Style&) const = default;
};

struct StyleHash {
    size_t operator()(const Style& s) const noexcept;
};

// De-duplicated styles of one workbook; id 0 is the workbook's default style.
class StylePool {
public:
    StylePool();
    uint32_t intern(const Style& s);
    const Style& get(uint32_t id) const { return m_styles.at(id); }
    size_t size() const { return m_styles.size(); }
    // Replace the default style (id 0), e.g. with the Normal style read from a file.
    void setDefault(const Style& s);

private:
    std::vector<Style> m_styles;
    std::unordered_map<Style, uint32_t, StyleHash> m_index;
};

// ---- page setup -----------------------------------------------------------

enum class Orientation : uint8_t { Portrait, Landscape };

struct PageSetup {
    Orientation orientation = Orientation::Portrait;
    int paperSize = 9;  // BIFF/OOXML paper code; 9 = A4
    int scale = 100;
    bool fitToPage = false;  // when set, fitWidth/fitHeight apply instead of scale
    int fitWidth = 1;        // 0 = as many pages as needed
    int fitHeight = 1;
    // Inches, Excel's defaults.
    double marginLeft = 0.7, marginRight = 0.7, marginTop = 0.75, marginBottom = 0.75;
    double marginHeader = 0.3, marginFooter = 0.3;
    bool centerHorizontally = false;
    bool centerVertically = false;
    bool printGridlines = false;
    // The composed strings as files store them ("&L...&C...&R..."), &-codes verbatim.
    std::string header;
    std::string footer;
    std::optional<Range> printArea;
    std::optional<std::pair<int, int>> printTitleRows;  // first, last row
    std::optional<std::pair<int, int>> printTitleCols;  // first, last column
    bool operator==(const PageSetup&) const = default;
};

// The three sections of a header/footer string and back.
struct HeaderFooterParts {
    std::string left, center, right;
};
HeaderFooterParts splitHeaderFooter(std::string_view composed);
std::string composeHeaderFooter(const HeaderFooterParts& parts);

// ---- cells ----------------------------------------------------------------

struct Cell {
    uint16_t col = 0;  // 1-based; 0 never stored
    CellType type = CellType::Empty;
    uint8_t flags = 0;  // kCellFormula
    uint32_t style = 0;
    union {
        double number;
        uint32_t text;  // index in the workbook's StringPool
        bool boolean;
        ErrorCode error;
    };
    Cell() : number(0) {}
};
constexpr uint8_t kCellFormula = 1;  // the value is a formula's cached result

struct ColumnInfo {
    std::optional<double> width;  // Excel character units (e.g. 12.3); none = default
    uint32_t style = 0;
    bool hidden = false;
    bool operator==(const ColumnInfo&) const = default;
};

// Columns first..last alike.
struct ColumnSpan {
    int first = 0, last = 0;
    ColumnInfo info;
};

struct RowInfo {
    std::optional<double> height;  // points; none = default height
    bool customHeight = false;     // set by hand (not fitted)
    bool hidden = false;
    uint32_t style = 0;  // 0 = no row style
    bool hasStyle = false;
};

class Workbook;

class Worksheet {
public:
    Worksheet(Workbook& book, std::string name);

    const std::string& name() const { return m_name; }
    Workbook& workbook() { return *m_book; }
    const Workbook& workbook() const { return *m_book; }

    // -- cell access (1-based); a missing cell reads as Empty with style 0
    const Cell* find(int row, int col) const;
    CellType type(int row, int col) const;
    Value value(int row, int col) const;
    double number(int row, int col) const;         // 0 unless Number
    std::string_view text(int row, int col) const;  // "" unless Text
    bool isFormula(int row, int col) const;

    void setValue(int row, int col, const Value& v);
    void setNumber(int row, int col, double v);
    void setText(int row, int col, std::string_view v);
    void setBool(int row, int col, bool v);
    void setError(int row, int col, ErrorCode e);
    void setFormulaFlag(int row, int col, bool formula);
    // Makes the cell empty but keeps its style.
    void clearValue(int row, int col);
    // Removes the cell (value and style).
    void erase(int row, int col);

    // Effective style id: the cell's own, else the row style, else the column style, else 0.
    uint32_t styleId(int row, int col) const;
    const Style& style(int row, int col) const;
    void setStyleId(int row, int col, uint32_t id);  // creates an empty styled cell if needed
    void setStyle(int row, int col, const Style& s);

    // -- extent
    int lastRow() const;  // 0 when the sheet has no cells
    int lastCol() const;
    // The cells that hold a value or a style; nullopt for a sheet without cells.
    std::optional<Range> usedRange() const;
    // Last row of a column / last column of a row that holds a value (Excel's End(xlUp)
    // from the bottom of the sheet); 0 when none.
    int lastRowInColumn(int col) const;
    int lastColInRow(int row) const;
    size_t cellCount() const;  // non-empty cells

    // Cells of one row, sorted by column; empty vector for a row without cells.
    const std::vector<Cell>& rowCells(int row) const;
    std::vector<Cell>& mutableRowCells(int row);  // for editing operations and readers
    // Visits every stored cell in row-major order: fn(row, const Cell&).
    template <class Fn>
    void forEachCell(Fn&& fn) const {
        for (size_t r = 0; r < m_rows.size(); ++r)
            for (const Cell& c : m_rows[r]) fn(static_cast<int>(r) + 1, c);
    }

    // Fast append for readers: cells must come in increasing column order per row.
    Cell& appendCell(int row, int col);

    // -- bulk
    std::vector<std::vector<Value>> read(const Range& r) const;   // [row][col], 0-based
    void write(int topRow, int leftCol, const std::vector<std::vector<Value>>& data);

    // -- columns and rows
    const ColumnInfo& column(int col) const;
    ColumnInfo& mutableColumn(int col);
    // Sets every column of first..last to `info`, kept as one range: files set the
    // columns to the sheet's end at once, and each of thousands of sheets may do so.
    void setColumns(int first, int last, const ColumnInfo& info);
    // The columns that carry information, as ranges of like columns in column order.
    std::vector<ColumnSpan> columnSpans() const;
    // One entry a column: ranges set by setColumns are spread into it on first use (a
    // whole-sheet range then costs 16,384 entries). For editing code; readers and writers
    // use setColumns and columnSpans.
    const std::unordered_map<int, ColumnInfo>& columns() const;
    std::unordered_map<int, ColumnInfo>& mutableColumns();
    std::optional<double> columnWidth(int col) const { return column(col).width; }
    void setColumnWidth(int col, double width) { mutableColumn(col).width = width; }

    const RowInfo& rowInfo(int row) const;
    RowInfo& mutableRowInfo(int row);
    const std::unordered_map<int, RowInfo>& rowInfos() const { return m_rowInfo; }
    std::unordered_map<int, RowInfo>& mutableRowInfos() { return m_rowInfo; }
    void setRowHeight(int row, double points, bool custom = true);

    std::optional<double> defaultColumnWidth;  // characters; none = Excel's 8.43
    std::optional<double> defaultRowHeight;    // points; none = font-derived default

    // -- layout
    std::vector<Range>& merges() { return m_merges; }
    const std::vector<Range>& merges() const { return m_merges; }
    void merge(const Range& r);  // drops merges it overlaps, as Excel does after asking
    bool showGridlines = true;
    PageSetup pageSetup;

    // Rows as stored: index 0 is row 1. Exposed for codecs and editing operations.
    std::vector<std::vector<Cell>>& rawRows() { return m_rows; }
    const std::vector<std::vector<Cell>>& rawRows() const { return m_rows; }

private:
    Cell& cellFor(int row, int col);  // find or insert
    Workbook* m_book;
    friend class Workbook;  // renames go through it, which keeps its name index
    void setName(std::string name);

    std::string m_name;
    std::vector<std::vector<Cell>> m_rows;
    void spreadSpans() const;
    // A column is in m_cols or in one span of m_spans (keyed by its first column), never
    // both; spans do not overlap.
    mutable std::unordered_map<int, ColumnInfo> m_cols;
    mutable std::map<int, ColumnSpan> m_spans;
    std::unordered_map<int, RowInfo> m_rowInfo;
    std::vector<Range> m_merges;
};

enum class FileFormat { Xls, Xlsx };

class Workbook {
public:
    // A new workbook has no sheets; Workbook::create() gives one like Excel's "Sheet1".
    Workbook();
    static std::unique_ptr<Workbook> create();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    int sheetCount() const { return static_cast<int>(m_sheets.size()); }
    Worksheet& sheet(int index);  // 0-based
    const Worksheet& sheet(int index) const;
    Worksheet* sheetByName(std::string_view name);  // case-insensitive as Excel; nullptr if none
    const Worksheet* sheetByName(std::string_view name) const;
    int indexOf(const Worksheet& ws) const;
    // Adds a sheet at position `before` (0-based; -1 = at the end). Throws on a bad or
    // duplicate name.
    Worksheet& addSheet(std::string name, int before = -1);
    void removeSheet(int index);
    void renameSheet(Worksheet& ws, std::string name);
    void moveSheet(int from, int to);

    int activeSheet = 0;  // 0-based, the sheet shown on opening
    bool date1904 = false;

    StylePool& styles() { return m_styles; }
    const StylePool& styles() const { return m_styles; }
    StringPool& strings() { return m_strings; }
    const StringPool& strings() const { return m_strings; }

    // The file this workbook was read from and its format (empty for a new one).
    std::string sourcePath;
    std::optional<FileFormat> sourceFormat;

private:
    StylePool m_styles;
    StringPool m_strings;
    std::vector<std::unique_ptr<Worksheet>> m_sheets;
    // Upper-cased name -> sheet: a workbook may list thousands of sheets, and each one
    // added is checked against all before it.
    std::unordered_map<std::string, Worksheet*> m_byName;
};

// Raised for an invalid operation on the model (bad sheet name, out-of-range cell).
class ModelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A sheet name Excel accepts: 1-31 characters, none of : \ / ? * [ ], not starting or
// ending with an apostrophe. Returns an empty string when valid, else the reason.
std::string checkSheetName(std::string_view name);

}  // namespace tandorel::sheet
