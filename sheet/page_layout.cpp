/*
 * Lays out a worksheet's printed pages in points: it converts Excel's character column widths and
 * row heights to printed sizes, expands header and footer &-codes into font-tagged runs, and
 * splits the print area into pages. CellGeometry holds two values taken from the workbook's style
 * 0 font. layoutPages builds one CellGeometry, collects the visible columns and rows with their
 * sizes, picks a zoom, paginates both axes with paginate, and then makes one Page for each pair of
 * column block and row block. Each page's three header and three footer sections go through
 * headerFooterRuns with that page's fields.
 */
#include "sheet/page_layout.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "sheet/display.h"

namespace tandorel::sheet {

namespace {

constexpr double kPointsPerPixel = 0.75;  // 96 dpi screen pixels
constexpr double kPointsPerInch = 72;
constexpr double kMaxRowHeight = 409.5;
// Tolerance so that a page whose line sizes add up to exactly the room, give or take rounding in
// the double sums, still takes the last line.
constexpr double kEps = 1e-6;
// Room a fitted row keeps above and below its text: Excel fits Arial 10 to 17 pixels
// (12.75 pt), Calibri 11 to 20 (15 pt), each two more than the face's line.
constexpr double kRowPaddingPixels = 2;

}  // namespace

// ---- screen geometry -------------------------------------------------------------

CellGeometry::CellGeometry(const Workbook& book, const TextMeasurer& fonts) {
    // Style 0's font is the one both stored values come from: the digit width and the default row
    // height.
    const Font& normal = book.styles().get(0).font;
    // The widest digit is converted from points to screen pixels, rounded, and never less than 1,
    // so columnPixels never works from a zero digit width; 5.25 pt gives 7 px.
    m_digitPx =
        std::max(1, static_cast<int>(std::lround(fonts.maxDigitWidth(normal) / kPointsPerPixel)));
    // One line of the Normal font, fitted like an auto-height row, is the height used where
    // neither the row nor the sheet has one.
    m_defaultRow = fittedHeight(1, fonts.lineHeight(normal, {}));
}

int CellGeometry::columnPixels(double width) const {
    // Zero, negative and NaN widths all fail this test and give a zero-width column.
    if (!(width > 0)) return 0;
    // Excel pads every column by a quarter digit on each side, rounded up, plus the
    // gridline: 5 pixels for the usual 7- and 8-pixel digits.
    const int padding = 2 * static_cast<int>(std::ceil(m_digitPx / 4.0)) + 1;
    // Below one character, the padding is scaled along with the digits rather than added whole:
    // with 7 px digits, width 0.5 gives lround(0.5 * 12) = 6 px.
    if (width < 1) return static_cast<int>(std::lround(width * (m_digitPx + padding)));
    // The digit part rounds half up before the padding is added: with 7 px digits, 8.43 gives
    // trunc(59.51) = 59, plus 5, which is 64 px.
    return static_cast<int>(std::trunc(width * m_digitPx + 0.5)) + padding;
}

double CellGeometry::textRoom(double width) const {
    // The inset comes off the column's pixel width and never takes it below zero; the rest is then
    // turned into points, so 64 px gives 61 * 0.75 = 45.75 pt.
    return std::max(0, columnPixels(width) - kTextInsetPixels) * kPointsPerPixel;
}

double CellGeometry::columnPoints(const Worksheet& ws, int col) const {
    const ColumnInfo& info = ws.column(col);
    if (info.hidden) return 0;
    // A column's own width wins over the sheet's default width, which wins over the standard
    // width.
    const double width = info.width.value_or(ws.defaultColumnWidth.value_or(kStandardColumnWidth));
    return columnPixels(width) * kPointsPerPixel;
}

double CellGeometry::rowPoints(const Worksheet& ws, int row) const {
    const RowInfo& info = ws.rowInfo(row);
    if (info.hidden) return 0;
    // An explicit row height is already in points and is used as stored, without snapping to
    // pixels.
    if (info.height) return *info.height;
    // The sheet's default row height wins over the height fitted from the Normal font.
    return ws.defaultRowHeight.value_or(m_defaultRow);
}

// Worked case: one line of 11.25 pt is 15 px, plus 2 px of padding, which is 17 px or 12.75 pt; a
// lines value of zero or less is treated as one line.
double CellGeometry::fittedHeight(int lines, double lineHeight) {
    // Lines are laid out at whole pixels of the screen, rounded as the font's pixel
    // height is.
    const double px =
        std::round(std::max(1, lines) * lineHeight / kPointsPerPixel) + kRowPaddingPixels;
    // Tall multi-line rows are capped at the maximum row height.
    return std::min(kMaxRowHeight, px * kPointsPerPixel);
}

// ---- header and footer -----------------------------------------------------------

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

void applyFaceStyle(std::string_view spec, Font& font) {
    const size_t comma = spec.find(',');
    const std::string_view face = spec.substr(0, comma);
    // An empty face or "-" keeps the current face, so "-,Bold" changes only the weight.
    if (!face.empty() && face != "-") font.name = std::string(face);
    // With no comma there is no style part, and bold and italic stay as they were.
    if (comma == std::string_view::npos) return;
    const std::string_view style = spec.substr(comma + 1);
    auto has = [&](std::string_view w) { return style.find(w) != std::string_view::npos; };
    // Unlike &B and &I, a style part sets bold and italic outright: any style word that is not
    // listed turns both off.
    font.bold = has("Bold") || has("bold") || has("加粗") || has("粗体");
    font.italic = has("Italic") || has("italic") || has("倾斜") || has("斜体");
}

}  // namespace

std::vector<TextLine> headerFooterRuns(std::string_view s, const PageFields& fields,
                                       const Font& base) {
    // Starts with one empty line so that append always has a line to add to.
    std::vector<TextLine> lines(1);
    Font font = base;
    auto append = [&](std::string_view text) {
        if (text.empty()) return;
        TextLine& line = lines.back();
        // Adjacent text in the same font goes into one run, so a line holds a new run only where
        // the font changes.
        if (!line.empty() && line.back().font == font) {
            line.back().text += text;
        } else {
            line.push_back({std::string(text), font});
        }
    };
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        // CR is dropped so that CRLF line breaks give exactly one new line.
        if (c == '\r') continue;
        if (c == '\n') {
            lines.emplace_back();
            continue;
        }
        // A lone '&' at the very end of the section prints as itself.
        if (c != '&' || i + 1 >= s.size()) {
            append(s.substr(i, 1));
            continue;
        }
        // From here on, i points at the code character, and each case leaves i on the last
        // character it consumed.
        const char code = s[++i];
        switch (code) {
            case '&':
                append("&");
                break;
            case 'P': {
                int page = fields.page;
                // &P+n and &P-n shift the number, as for a sheet that continues another.
                if (i + 2 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-') && isDigit(s[i + 2])) {
                    const int sign = s[i + 1] == '-' ? -1 : 1;
                    i += 2;
                    int n = 0;
                    while (i < s.size() && isDigit(s[i])) n = n * 10 + (s[i++] - '0');
                    // Steps back onto the last digit, because the outer loop's ++i moves past it;
                    // &P+3 on page 2 prints 5.
                    --i;
                    page += sign * n;
                }
                append(std::to_string(page));
                break;
            }
            case 'N':
                append(std::to_string(fields.pages));
                break;
            case 'D':
                append(fields.date);
                break;
            case 'T':
                append(fields.time);
                break;
            case 'F':
                append(fields.fileName);
                break;
            case 'Z':
                append(fields.filePath);
                break;
            case 'A':
                append(fields.sheetName);
                break;
            case 'B':
                font.bold = !font.bold;
                break;
            case 'I':
                font.italic = !font.italic;
                break;
            case 'S':
                font.strike = !font.strike;
                break;
            case 'U':
                font.underline =
                    font.underline == Underline::Single ? Underline::None : Underline::Single;
                break;
            case 'E':
                font.underline =
                    font.underline == Underline::Double ? Underline::None : Underline::Double;
                break;
            case '"': {
                const size_t end = s.find('"', i + 1);
                const std::string_view spec = s.substr(
                    i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1);
                applyFaceStyle(spec, font);
                // An unclosed quote takes the rest of the section as the font spec and ends the
                // scan.
                i = end == std::string_view::npos ? s.size() : end;
                break;
            }
            case 'K': {  // colour: six hex digits, or a theme colour "tt+nnn"
                auto colourChar = [](char ch) {
                    return std::isxdigit(static_cast<unsigned char>(ch)) || ch == '+' || ch == '-';
                };
                // Skips up to six following colour characters and prints none of them.
                for (int k = 0; k < 6 && i + 1 < s.size() && colourChar(s[i + 1]); ++k) ++i;
                break;
            }
            default:
                if (isDigit(code)) {
                    int size = code - '0';
                    // Reading stops once the size reaches 100, so "&123" takes at most three
                    // digits; "&12abc" sets size 12 and prints "abc".
                    while (i + 1 < s.size() && isDigit(s[i + 1]) && size < 100)
                        size = size * 10 + (s[++i] - '0');
                    // A size of 0 ("&0") leaves the font size unchanged.
                    if (size > 0) font.size = size;
                }
                // &G (picture), &X/&Y (super-/subscript) and unknown codes print nothing.
                break;
        }
    }
    // Runs without text are removed, then trailing empty lines, so a section with nothing
    // printable returns no lines.
    for (TextLine& line : lines)
        line.erase(std::remove_if(line.begin(), line.end(),
                                  [](const TextRun& r) { return r.text.empty(); }),
                   line.end());
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

// ---- pages -----------------------------------------------------------------------

std::pair<double, double> paperSize(int code) {
    switch (code) {
        case 1:
            return {612, 792};  // Letter
        case 5:
            return {612, 1008};  // Legal
        case 7:
            return {522, 756};  // Executive
        case 8:
            return {841.89, 1190.55};  // A3
        case 11:
            return {419.53, 595.28};  // A5
        case 12:
            return {728.5, 1031.81};  // B4 (JIS)
        case 13:
            return {515.91, 728.5};  // B5 (JIS)
        case 70:
            return {297.64, 419.53};  // A6
        default:
            return {595.28, 841.89};  // A4
    }
}

namespace {

// A visible column or row: its sheet index and its size in points at 100% zoom.
struct Line {
    int index;
    double size;
};

// Splits lines (rows or columns) into pages of at most `room` each, every page taking at
// least one line; a page whose first line comes after the title lines repeats them, so
// its room shrinks by theirs. Returns the first index of each page.
std::vector<size_t> paginate(const std::vector<Line>& lines, double room, int titleLast,
                             double titleSize) {
    std::vector<size_t> starts;
    size_t i = 0;
    while (i < lines.size()) {
        starts.push_back(i);
        // The title lines' size counts only when the page's first line comes after the title
        // range. Example: with room 100 and sizes 40, 40, 40 and no titles, the pages start at 0
        // and 2.
        double used = lines[i].index > titleLast ? titleSize : 0;
        used += lines[i].size;
        ++i;
        while (i < lines.size() && used + lines[i].size <= room + kEps) used += lines[i++].size;
    }
    return starts;
}

int pagesFor(const std::vector<Line>& lines, double room, int titleLast, double titleSize) {
    return static_cast<int>(paginate(lines, room, titleLast, titleSize).size());
}

// The largest whole zoom percentage (10 to 100) at which the lines take at most
// `maxPages` pages.
int fitPercent(const std::vector<Line>& lines, double room, int titleLast, double titleSize,
               int maxPages) {
    int lo = 10, hi = 100;
    // Scaling the room by 100/zoom is the same as shrinking the lines: at 50% they get twice the
    // room. When 100% fits, nothing is searched.
    if (pagesFor(lines, room * 100 / hi, titleLast, titleSize) <= maxPages) return hi;
    while (lo < hi) {
        // Rounds the midpoint up so that lo = mid always makes progress; lo ends as the largest
        // fitting zoom, or 10 when even 10% does not fit.
        const int mid = (lo + hi + 1) / 2;
        if (pagesFor(lines, room * 100 / mid, titleLast, titleSize) <= maxPages) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    return lo;
}

}  // namespace

PageLayout layoutPages(const Worksheet& ws, const TextMeasurer& fonts, const LayoutContext& ctx) {
    const PageSetup& ps = ws.pageSetup;
    PageLayout out;
    auto [pw, ph] = paperSize(ps.paperSize);
    // paperSize always gives portrait sizes, so landscape swaps width and height.
    if (ps.orientation == Orientation::Landscape) std::swap(pw, ph);
    out.paperWidth = pw;
    out.paperHeight = ph;
    // Margins are stored in inches and converted to points here.
    out.marginLeft = ps.marginLeft * kPointsPerInch;
    out.marginRight = ps.marginRight * kPointsPerInch;
    out.marginTop = ps.marginTop * kPointsPerInch;
    out.marginBottom = ps.marginBottom * kPointsPerInch;
    out.headerTop = ps.marginHeader * kPointsPerInch;
    // The footer distance is measured up from the paper's bottom edge, turned into a position from
    // the top.
    out.footerBottom = ph - ps.marginFooter * kPointsPerInch;

    std::optional<Range> area = ps.printArea ? ps.printArea : ws.usedRange();
    // With neither a print area nor a used range there is nothing to print: the layout has paper
    // and margins but no pages.
    if (!area) return out;
    const CellGeometry geometry(ws.workbook(), fonts);

    auto collect = [](int first, int last, auto size) {
        std::vector<Line> lines;
        for (int i = first; i <= last; ++i)
            if (double s = size(i); s > 0) lines.push_back({i, s});
        return lines;
    };
    auto colSize = [&](int c) { return geometry.columnPoints(ws, c); };
    auto rowSize = [&](int r) { return geometry.rowPoints(ws, r); };
    const std::vector<Line> cols = collect(area->firstCol, area->lastCol, colSize);
    const std::vector<Line> rows = collect(area->firstRow, area->lastRow, rowSize);
    std::vector<Line> titleCols, titleRows;
    if (ps.printTitleCols)
        titleCols = collect(ps.printTitleCols->first, ps.printTitleCols->second, colSize);
    if (ps.printTitleRows)
        titleRows = collect(ps.printTitleRows->first, ps.printTitleRows->second, rowSize);
    // A range whose columns or rows are all hidden also gives no pages.
    if (cols.empty() || rows.empty()) return out;
    auto total = [](const std::vector<Line>& v) {
        double t = 0;
        for (const Line& l : v) t += l.size;
        return t;
    };
    const double titleWidth = total(titleCols), titleHeight = total(titleRows);
    // Without titles, the last title index lies beyond every real index, so no line comes "after"
    // it. Because the title size is then 0, it adds nothing.
    const int titleColLast = ps.printTitleCols ? ps.printTitleCols->second : kMaxCols + 1;
    const int titleRowLast = ps.printTitleRows ? ps.printTitleRows->second : kMaxRows + 1;

    // The printable room never drops below one point, so paginating by it stays defined even when
    // the margins swallow the paper.
    const double roomW = std::max(1.0, pw - out.marginLeft - out.marginRight);
    const double roomH = std::max(1.0, ph - out.marginTop - out.marginBottom);
    int percent = std::clamp(ps.scale, 10, 400);
    // Fit-to-page replaces the stored scale: it starts at 100% and takes the smaller of the width
    // and height fits. A fit count of 0 leaves that axis unconstrained.
    if (ps.fitToPage) {
        percent = 100;
        if (ps.fitWidth > 0)
            percent =
                std::min(percent, fitPercent(cols, roomW, titleColLast, titleWidth, ps.fitWidth));
        if (ps.fitHeight > 0)
            percent =
                std::min(percent, fitPercent(rows, roomH, titleRowLast, titleHeight, ps.fitHeight));
    }
    out.scale = percent / 100.0;
    const double s = out.scale;
    const std::vector<size_t> colStarts = paginate(cols, roomW / s, titleColLast, titleWidth);
    const std::vector<size_t> rowStarts = paginate(rows, roomH / s, titleRowLast, titleHeight);

    const Font& base = ws.workbook().styles().get(0).font;
    const auto headerParts = splitHeaderFooter(ps.header);
    const auto footerParts = splitHeaderFooter(ps.footer);
    const int pageCount = static_cast<int>(colStarts.size() * rowStarts.size());

    // Excel numbers pages down the rows first, then over the columns.
    for (size_t cp = 0; cp < colStarts.size(); ++cp) {
        const size_t c0 = colStarts[cp];
        const size_t c1 = cp + 1 < colStarts.size() ? colStarts[cp + 1] : cols.size();
        std::vector<Line> pageCols;
        // A column block that starts after the title columns gets them repeated on its left; the
        // same rule is applied to rows below.
        if (cols[c0].index > titleColLast) pageCols = titleCols;
        pageCols.insert(pageCols.end(), cols.begin() + static_cast<long>(c0),
                        cols.begin() + static_cast<long>(c1));
        for (size_t rp = 0; rp < rowStarts.size(); ++rp) {
            const size_t r0 = rowStarts[rp];
            const size_t r1 = rp + 1 < rowStarts.size() ? rowStarts[rp + 1] : rows.size();
            std::vector<Line> pageRows;
            if (rows[r0].index > titleRowLast) pageRows = titleRows;
            pageRows.insert(pageRows.end(), rows.begin() + static_cast<long>(r0),
                            rows.begin() + static_cast<long>(r1));

            Page page;
            page.number = static_cast<int>(out.pages.size()) + 1;
            const double width = total(pageCols) * s, height = total(pageRows) * s;
            // Centring uses the scaled size of the page's own lines, including titles, and never
            // shifts content left of or above the margin.
            double x =
                out.marginLeft + (ps.centerHorizontally ? std::max(0.0, (roomW - width) / 2) : 0);
            double y =
                out.marginTop + (ps.centerVertically ? std::max(0.0, (roomH - height) / 2) : 0);
            for (const Line& l : pageCols) {
                page.columns.push_back({l.index, x, l.size * s});
                x += l.size * s;
            }
            for (const Line& l : pageRows) {
                page.rows.push_back({l.index, y, l.size * s});
                y += l.size * s;
            }
            // Pages are numbered 1.. in the order the nested loops make them: down all row blocks,
            // then the next column block.
            PageFields fields{page.number,  pageCount,    ctx.date, ctx.time,
                              ctx.fileName, ctx.filePath, ws.name()};
            const std::string* hp[3] = {&headerParts.left, &headerParts.center, &headerParts.right};
            const std::string* fp[3] = {&footerParts.left, &footerParts.center, &footerParts.right};
            for (int k = 0; k < 3; ++k) {
                // k runs 0, 1, 2, which maps to Left, Center and Right, in the same order as the
                // header/footer parts in hp and fp.
                const auto align = static_cast<SectionAlign>(k);
                page.header[k] = {align, headerFooterRuns(*hp[k], fields, base)};
                page.footer[k] = {align, headerFooterRuns(*fp[k], fields, base)};
            }
            out.pages.push_back(std::move(page));
        }
    }
    return out;
}

}  // namespace tandorel::sheet
