// BIFF8 writer: the model as an Excel 97-2003 workbook in an OLE2 container.
#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>

#include "sheet/biff/record_writer.h"
#include "sheet/biff/records.h"
#include "sheet/biff/style_tables.h"
#include "sheet/biff/text_codec.h"
#include "sheet/io.h"
#include "sheet/numfmt/number_format.h"
#include "sheet/ole2/compound_file.h"

namespace tandorel::sheet {

namespace {

using biff::RecordWriter;
namespace rec = biff::rec;

// BIFF8 grid limits. checkLimits compares the model's row and column numbers against them with
// ">", so 65536 and 256 themselves still pass.
constexpr int kXlsMaxRows = 65536;
constexpr int kXlsMaxCols = 256;
// Ceiling on XF indexes. planStyles refuses the save once the next cell XF index would reach it.
constexpr size_t kMaxXf = 4050;
// XF 15 is the cell XF written from style 0, right after the style XFs 0..14. Every unused style
// id maps here, and so does every unstyled ROW record.
constexpr uint16_t kXfDefaultCell = 15;
// XFs 16..20 are five more style XFs carrying number formats 43, 41, 44, 42 and 9, so the first
// extra cell style gets index 21.
constexpr uint16_t kFirstCellXf = 21;
constexpr int kMdw = 7;  // maximum digit width (px) the width conversions assume

// Converts a width in characters to COLINFO's 1/256-character unit by adding 5 px of padding at
// kMdw px per digit and truncating to whole 1/256ths. Example: 8.43 gives (59.01 + 5) / 7 * 256 =
// 2340.9, truncated to 2340.
uint16_t coldxFromWidth(double chars) {
    // Negative widths become 0. At the 255 cap, (1785 + 5) / 7 * 256 truncates to 65462, so the
    // 65535 limit below is not reached.
    chars = std::clamp(chars, 0.0, 255.0);
    double stored = std::trunc((chars * kMdw + 5) / kMdw * 256) / 256;
    return static_cast<uint16_t>(std::min(65535.0, stored * 256));
}

// Rounds points to twentieths of a point, then clamps to [0, maxTwips]. Example: 13.5 pt gives
// 270; a negative size gives 0.
uint16_t twips(double points, int maxTwips) {
    return static_cast<uint16_t>(
        std::clamp(std::lround(points * 20), 0L, static_cast<long>(maxTwips)));
}

// RK: a double stored in 30 bits, either as an integer or as the top of a double,
// optionally divided by 100.
bool encodeRk(double v, uint32_t& rk) {
    // First form: an integer in the signed 30-bit range, shifted left two bits with bit 1 as the
    // integer flag. Example: 5 becomes (5 << 2) | 2 = 22. Negative zero is excluded because the
    // integer form would lose its sign.
    if (std::isfinite(v) && v == std::trunc(v) && v >= -536870912.0 && v <= 536870911.0 &&
        !(v == 0 && std::signbit(v))) {
        rk = (static_cast<uint32_t>(static_cast<int32_t>(v)) << 2) | 2;
        return true;
    }
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    // Second form: with the low 34 bits clear, the top 32 bits already end in two zero flag bits.
    // Example: 1.5 (0x3FF8000000000000) becomes 0x3FF80000.
    if ((bits & 0x3FFFFFFFFull) == 0) {  // the low 34 bits are zero
        rk = static_cast<uint32_t>(bits >> 32);
        return true;
    }
    // Third form: v * 100 as a 30-bit integer with both flag bits set. It is kept only if dividing
    // back by 100 gives v exactly. Example: 0.01 gives 1, stored as (1 << 2) | 3 = 7.
    double h = v * 100;
    if (std::isfinite(h) && h == std::trunc(h) && h >= -536870912.0 && h <= 536870911.0) {
        int32_t i = static_cast<int32_t>(h);
        if (static_cast<double>(i) / 100 == v) {
            rk = (static_cast<uint32_t>(i) << 2) | 3;
            return true;
        }
    }
    // Fourth form: the top 30 bits of v * 100 as a double, with the divide-by-100 flag. It is
    // accepted only if that truncated double divided by 100 reproduces v exactly.
    std::memcpy(&bits, &h, 8);
    if (std::isfinite(h) && (bits & 0x3FFFFFFFFull) == 0) {
        double back;
        uint64_t top = bits & 0xFFFFFFFF00000000ull;
        std::memcpy(&back, &top, 8);
        if (back / 100 == v) {
            rk = static_cast<uint32_t>(bits >> 32) | 1;
            return true;
        }
    }
    // A false result makes writeCells fall back to an 8-byte NUMBER record.
    return false;
}

// Builds a deduplication key from everything writeFont emits: name, then a NUL so the name cannot
// run into the size, then size in twips, a digit packing bold/italic/strike, the underline digit
// and the colour.
std::string fontKey(const Font& f) {
    std::string k = f.name;
    k += '\0';
    k += std::to_string(std::lround(f.size * 20));
    k += static_cast<char>('0' + (f.bold ? 1 : 0) + (f.italic ? 2 : 0) + (f.strike ? 4 : 0));
    k += static_cast<char>('0' + static_cast<int>(f.underline));
    k += std::to_string(f.color);
    return k;
}

// Chooses colour indexes so that every colour used shows exactly: colours missing from the
// default palette replace entries nobody uses, the duplicate ones first.
class PalettePlan {
public:
    // Starts from the 56 default entries. In this class a colour index is the palette position
    // plus 8.
    PalettePlan() : m_palette(biff::kDefaultPalette) {}

    // Keeps each distinct non-automatic colour once, in first-use order. solve assigns replacement
    // slots in that order.
    void want(Rgb c) {
        if (c == kAutoColor || m_index.count(c)) return;
        m_index[c] = 0;
        m_order.push_back(c);
    }

    // The first pass maps colours already in the palette and marks their slots as claimed, so the
    // second pass never overwrites a colour that is in use.
    void solve() {
        std::array<bool, 56> claimed{};
        std::vector<Rgb> missing;
        for (Rgb c : m_order) {
            auto it = std::find(m_palette.begin(), m_palette.end(), c);
            if (it != m_palette.end()) {
                size_t i = static_cast<size_t>(it - m_palette.begin());
                claimed[i] = true;
                m_index[c] = static_cast<uint16_t>(i + 8);
            } else {
                missing.push_back(c);
            }
        }
        // Replacement order: the ten listed indexes first, then 63 down to 16, then 15 down to 8.
        // Indexes that appear twice are simply skipped the second time because they are claimed by
        // then.
        std::vector<size_t> slots;
        for (int icv : {32, 33, 34, 35, 36, 37, 38, 39, 41, 61}) slots.push_back(icv - 8);
        for (int icv = 63; icv >= 16; --icv) slots.push_back(icv - 8);
        for (int icv = 15; icv >= 8; --icv) slots.push_back(icv - 8);
        size_t next = 0;
        std::vector<Rgb> left;
        // next only moves forward and skips claimed slots, so each slot is replaced at most once.
        for (Rgb c : missing) {
            while (next < slots.size() && claimed[slots[next]]) ++next;
            // Once all 56 slots are claimed, any remaining colours wait for the nearest-match
            // pass.
            if (next == slots.size()) {
                left.push_back(c);
                continue;
            }
            size_t s = slots[next++];
            claimed[s] = true;
            m_palette[s] = c;
            m_index[c] = static_cast<uint16_t>(s + 8);
        }
        for (Rgb c : left) {  // more than 56 colours: the nearest entry has to do
            long best = -1;
            size_t bestIdx = 0;
            for (size_t i = 0; i < 56; ++i) {
                long dr = static_cast<long>((c >> 16) & 0xFF) - ((m_palette[i] >> 16) & 0xFF);
                long dg = static_cast<long>((c >> 8) & 0xFF) - ((m_palette[i] >> 8) & 0xFF);
                long db = static_cast<long>(c & 0xFF) - (m_palette[i] & 0xFF);
                // Uses squared RGB distance. Only a strictly smaller distance replaces the best,
                // so ties keep the lowest index.
                long d = dr * dr + dg * dg + db * db;
                if (best < 0 || d < best) best = d, bestIdx = i;
            }
            m_index[c] = static_cast<uint16_t>(bestIdx + 8);
        }
    }

    // Automatic colours and colours never passed to want get the caller's automatic index: 64 for
    // borders and pattern foreground, 65 for background, 0x7FFF for fonts. Call this only after
    // solve; before it, wanted colours map to 0.
    uint16_t icv(Rgb c, uint16_t autoIcv) const {
        if (c == kAutoColor) return autoIcv;
        auto it = m_index.find(c);
        return it == m_index.end() ? autoIcv : it->second;
    }
    // writeGlobals emits a PALETTE record only when this is true, i.e. when at least one slot was
    // replaced.
    bool changed() const { return m_palette != biff::kDefaultPalette; }
    const std::array<Rgb, 56>& palette() const { return m_palette; }

private:
    std::array<Rgb, 56> m_palette;
    // Maps colour to index. want stores 0, and solve fills in the real index.
    std::unordered_map<Rgb, uint16_t> m_index;
    std::vector<Rgb> m_order;
};

struct SheetPlan {
    std::vector<std::pair<int, int>> colRuns;  // [first, last] groups of equal columns
};

// Used once per save. write plans styles and strings across all sheets, then emits the globals and
// each sheet in order. writeGlobals has to come first because it records the BOUNDSHEET offset
// positions that the sheet loop patches.
class XlsWriter {
public:
    explicit XlsWriter(const Workbook& book) : m_book(book) {}

    std::string write() {
        checkLimits();
        planStyles();
        planStrings();
        writeGlobals();
        for (int i = 0; i < m_book.sheetCount(); ++i) {
            // Each BOUNDSHEET holds the stream offset of its sheet's BOF. The stream size just
            // before writeSheet runs is exactly that offset.
            m_w.patch32(m_boundSheetPos[i], static_cast<uint32_t>(m_w.size()));
            writeSheet(i);
        }
        std::string& stream = m_w.buffer();
        // Below 4096 bytes a stream would go to the mini stream; Excel pads to 4 KB too.
        if (stream.size() < 4096) stream.resize(4096, '\0');
        // The container holds the single stream named Workbook.
        return ole2::writeCompoundFile({{u"Workbook", stream}});
    }

private:
    // Each refusal throws FileError with an empty first argument and a user-facing Chinese
    // message.
    [[noreturn]] void refuse(const std::string& why) const { throw FileError({}, why); }

    // Runs before any planning, so an oversized workbook throws before anything is written. Column
    // spans count as well, since each one becomes a COLINFO record even past the last cell.
    void checkLimits() const {
        if (m_book.sheetCount() == 0) refuse("工作簿中没有工作表，无法保存为 .xls");
        for (int i = 0; i < m_book.sheetCount(); ++i) {
            const Worksheet& ws = m_book.sheet(i);
            const std::string where = "工作表“" + ws.name() + "”";
            if (ws.lastRow() > kXlsMaxRows)
                refuse(where + "有 " + std::to_string(ws.lastRow()) +
                       " 行，超出 .xls 格式的上限 65536 行");
            int lastCol = ws.lastCol();
            for (const ColumnSpan& span : ws.columnSpans()) lastCol = std::max(lastCol, span.last);
            if (lastCol > kXlsMaxCols)
                refuse(where + "用到第 " + std::to_string(lastCol) +
                       " 列，超出 .xls 格式的上限 256 列");
            for (const auto& [row, info] : ws.rowInfos())
                if (row > kXlsMaxRows)
                    refuse(where + "的第 " + std::to_string(row) +
                           " 行超出 .xls 格式的上限 65536 行");
            for (const Range& m : ws.merges())
                if (m.lastRow > kXlsMaxRows || m.lastCol > kXlsMaxCols)
                    refuse(where + "的合并区域 " + rangeName(m) + " 超出 .xls 格式的范围");
            const PageSetup& ps = ws.pageSetup;
            if ((ps.printArea &&
                 (ps.printArea->lastRow > kXlsMaxRows || ps.printArea->lastCol > kXlsMaxCols)) ||
                (ps.printTitleRows && ps.printTitleRows->second > kXlsMaxRows) ||
                (ps.printTitleCols && ps.printTitleCols->second > kXlsMaxCols))
                refuse(where + "的打印区域或打印标题超出 .xls 格式的范围");
        }
    }

    // ---- styles -----------------------------------------------------------

    void planStyles() {
        // Marks the style ids referenced by cells, column spans and styled rows. Style 0 is always
        // marked because it becomes XF 15 and the base of the font table.
        const StylePool& pool = m_book.styles();
        std::vector<bool> used(pool.size());
        used[0] = true;
        for (int i = 0; i < m_book.sheetCount(); ++i) {
            const Worksheet& ws = m_book.sheet(i);
            for (const auto& row : ws.rawRows())
                for (const Cell& c : row) used[c.style] = true;
            for (const ColumnSpan& span : ws.columnSpans()) used[span.info.style] = true;
            for (const auto& [row, info] : ws.rowInfos())
                if (info.hasStyle) used[info.style] = true;
        }
        // Used ids get consecutive XFs from 21 in id order, and m_cellStyles keeps that order so
        // writeGlobals emits them at matching positions. Example: if only ids 3 and 7 are used, 3
        // maps to 21 and 7 to 22; everything else maps to 15.
        m_xfOf.assign(pool.size(), kXfDefaultCell);
        uint16_t next = kFirstCellXf;
        for (uint32_t id = 1; id < pool.size(); ++id) {
            if (!used[id]) continue;
            if (next >= kMaxXf) refuse("单元格格式种类过多（超过 4000 种），.xls 格式无法保存");
            m_xfOf[id] = next++;
            m_cellStyles.push_back(id);
        }

        // The regular, bold, italic and bold-italic variants of the base font take FONT indexes
        // 0..3 before any style font. The style XFs refer to fonts 0, 1 and 2.
        const Font& base = pool.get(0).font;
        for (int v = 0; v < 4; ++v) {
            Font f = base;
            f.bold = v & 1;
            f.italic = v & 2;
            addFont(f);
        }
        // Visits style 0 and then each used cell style. This is exactly the set writeXf later
        // emits, so every font, format and colour it looks up exists by then.
        auto each = [&](auto&& fn) {
            fn(pool.get(0));
            for (uint32_t id : m_cellStyles) fn(pool.get(id));
        };
        each([&](const Style& s) {
            addFont(s.font);
            // Called for its side effect: writeXf later finds the id through m_formatIds.at.
            formatId(s.numFmt);
            m_palette.want(s.font.color);
            // Fill colours are wanted only when a pattern is set, matching writeXf, which writes
            // automatic colours for pattern 0.
            if (s.fill.pattern != 0) {
                m_palette.want(s.fill.fg);
                m_palette.want(s.fill.bg);
            }
            // Border colours are wanted only for drawn borders, since bicv writes 0 for the rest.
            for (const Border* b : {&s.left, &s.right, &s.top, &s.bottom})
                if (b->style != BorderStyle::None) m_palette.want(b->color);
        });
        // Has to run after every want and before writeFont or writeXf ask for an index.
        m_palette.solve();
    }

    // Returns the existing index for an identical font. Positions 0..3 map to indexes 0..3 and
    // later positions are shifted by one: position 4 gets index 5, position 5 gets index 6.
    uint16_t addFont(const Font& f) {
        std::string key = fontKey(f);
        auto it = m_fontIndex.find(key);
        if (it != m_fontIndex.end()) return it->second;
        size_t pos = m_fonts.size();
        uint16_t index = static_cast<uint16_t>(pos < 4 ? pos : pos + 1);  // index 4 is never used
        m_fonts.push_back(f);
        m_fontIndex.emplace(std::move(key), index);
        return index;
    }

    // at throws for a font never added. planStyles adds the font of every style that writeXf
    // emits.
    uint16_t fontIndex(const Font& f) const { return m_fontIndex.at(fontKey(f)); }

    // A code that portableBuiltinFormatId recognises keeps its built-in id and gets no FORMAT
    // record of its own. Any other code gets the next id from 164 in first-seen order and is
    // queued for writeGlobals. Repeated codes return their first id.
    uint16_t formatId(const std::string& code) {
        auto it = m_formatIds.find(code);
        if (it != m_formatIds.end()) return it->second;
        int id = portableBuiltinFormatId(code).value_or(-1);
        if (id < 0) {
            id = m_nextFormat++;
            m_customFormats.emplace_back(static_cast<uint16_t>(id), code);
        }
        m_formatIds.emplace(code, static_cast<uint16_t>(id));
        return static_cast<uint16_t>(id);
    }

    void writeXf(const Style& s) {
        m_w.begin(rec::Xf);
        m_w.u16(fontIndex(s.font));
        m_w.u16(m_formatIds.at(s.numFmt));
        // The upper 12 bits are zero, so the parent is style XF 0. The low bits carry the locked,
        // hidden and quote-prefix flags.
        m_w.u16(static_cast<uint16_t>((s.locked ? 0x1 : 0) | (s.hidden ? 0x2 : 0) |
                                      (s.quotePrefix ? 0x8 : 0)));  // parent: XF 0
        // Horizontal alignment goes in bits 0-2, wrap in bit 3 and vertical alignment from bit 4,
        // using the enums' numeric values directly.
        m_w.u8(static_cast<uint8_t>(static_cast<int>(s.hAlign) | (s.wrap ? 0x08 : 0) |
                                    (static_cast<int>(s.vAlign) << 4)));
        // A rotation outside 0..255 is written as 0.
        m_w.u8(static_cast<uint8_t>(s.rotation >= 0 && s.rotation <= 255 ? s.rotation : 0));
        // The indent is capped at 15 so it fits four bits; bit 4 is shrink-to-fit.
        m_w.u8(static_cast<uint8_t>(std::min<int>(s.indent, 15) | (s.shrink ? 0x10 : 0)));
        m_w.u8(0xFC);  // the cell's own number format, font, alignment, border, fill, protection
        auto dg = [](const Border& b) { return static_cast<uint32_t>(b.style); };
        auto bicv = [&](const Border& b) -> uint32_t {
            return b.style == BorderStyle::None ? 0 : m_palette.icv(b.color, 64);
        };
        // First border dword: four 4-bit line styles, then the left and right colour indexes as
        // 7-bit fields at bits 16 and 23.
        m_w.u32(dg(s.left) | dg(s.right) << 4 | dg(s.top) << 8 | dg(s.bottom) << 12 |
                bicv(s.left) << 16 | bicv(s.right) << 23);
        uint32_t fls = s.fill.pattern & 0x3F;
        // Second dword: top and bottom colour indexes at bits 0 and 7, and the six-bit fill
        // pattern at bit 26.
        m_w.u32(bicv(s.top) | bicv(s.bottom) << 7 | fls << 26);
        // With no pattern, the automatic indexes 64 and 65 are written whatever colours the
        // model's fill holds.
        uint16_t fore = fls ? m_palette.icv(s.fill.fg, 64) : 64;
        uint16_t back = fls ? m_palette.icv(s.fill.bg, 65) : 65;
        // Foreground goes in the low seven bits and background from bit 7.
        m_w.u16(static_cast<uint16_t>(fore | back << 7));
        m_w.end();
    }

    // Style XFs keep every border, fill and alignment field at its default; only the font, the
    // format and the attribute byte vary.
    void writeStyleXf(uint16_t font, uint16_t fmt, uint8_t used) {
        m_w.begin(rec::Xf);
        m_w.u16(font);
        m_w.u16(fmt);
        m_w.u16(0xFFF5);  // locked, a style XF, no parent
        m_w.u8(0x20);     // bottom-aligned
        m_w.u8(0);
        m_w.u8(0);
        m_w.u8(used);  // in a style XF a set bit means "not part of this style"
        m_w.u32(0);
        m_w.u32(0);
        // This is 64 | (65 << 7) = 0x40 + 0x2080.
        m_w.u16(0x20C0);  // pattern colours: automatic
        m_w.end();
    }

    // ---- strings ----------------------------------------------------------

    void planStrings() {
        // Gives each distinct text used by a cell an SST index in first-use order across sheets.
        // Texts no cell uses stay at UINT32_MAX and are never written. m_sstTotal counts every
        // text cell, repeats included, because the SST header needs both counts.
        const StringPool& strings = m_book.strings();
        m_sstOf.assign(strings.size(), UINT32_MAX);
        for (int i = 0; i < m_book.sheetCount(); ++i) {
            for (const auto& row : m_book.sheet(i).rawRows()) {
                for (const Cell& c : row) {
                    if (c.type != CellType::Text) continue;
                    ++m_sstTotal;
                    if (m_sstOf[c.text] != UINT32_MAX) continue;
                    // All texts in one buffer: a store's export has a distinct text for
                    // nearly every row, and a string object each would cost more than
                    // the rest of the save.
                    const size_t at = m_sstChars.size();
                    // The limit is checked against UTF-16 units, not UTF-8 bytes; a character
                    // outside the BMP counts as two.
                    biff::appendUtf8AsUtf16(m_sstChars, strings.get(c.text));
                    const size_t len = m_sstChars.size() - at;
                    if (len > 32767)
                        refuse("工作表“" + m_book.sheet(i).name() +
                               "”中有超过 32767 个字符的文本，.xls 格式无法保存");
                    // Offsets are kept rather than views because m_sstChars can reallocate as it
                    // grows. writeSst rebuilds each view from the offset and length.
                    m_sstOf[c.text] = static_cast<uint32_t>(m_sst.size());
                    m_sst.emplace_back(at, static_cast<uint32_t>(len));
                }
            }
        }
    }

    void writeSst() {
        const uint32_t unique = static_cast<uint32_t>(m_sst.size());
        // dsst is the number of strings per EXTSST bucket, at least 8. Example: 1000 strings give
        // 1000 / 128 + 1 = 8, and 5000 give 40.
        const uint32_t dsst = std::max<uint32_t>(unique / 128 + 1, 8);
        std::vector<std::pair<uint32_t, uint16_t>> buckets;
        m_w.begin(rec::Sst);
        // recordStart points at the current record's 4-byte header, so m_w.size() - recordStart is
        // the offset within the record that EXTSST stores.
        size_t recordStart = m_w.size() - 4;
        m_w.u32(m_sstTotal);
        m_w.u32(unique);
        // The two counts already use 8 bytes of the first record.
        size_t room = biff::kMaxRecordData - 8;
        // Closes the current record and opens a CONTINUE with the full data room.
        auto nextRecord = [&] {
            m_w.end();
            m_w.begin(rec::Continue);
            recordStart = m_w.size() - 4;
            room = biff::kMaxRecordData;
        };
        for (uint32_t i = 0; i < unique; ++i) {
            const std::u16string_view s(m_sstChars.data() + m_sst[i].first, m_sst[i].second);
            // Strings that fit Latin-1 are stored one byte per character, all others two.
            const bool wide = !biff::fitsLatin1(s);
            const size_t cw = wide ? 2 : 1;
            // The header and the first character are never split.
            if (room < 3 + (s.empty() ? 0 : cw)) nextRecord();
            // Every dsst-th string starts a bucket, recorded with its absolute stream offset and
            // its offset inside the current record.
            if (i % dsst == 0)
                buckets.emplace_back(static_cast<uint32_t>(m_w.size()),
                                     static_cast<uint16_t>(m_w.size() - recordStart));
            m_w.u16(static_cast<uint16_t>(s.size()));
            m_w.u8(wide ? 1 : 0);
            room -= 3;
            size_t done = 0;
            while (done < s.size()) {
                // room / cw rounds down, so a wide string leaves a lone final byte unused and
                // moves on to a CONTINUE.
                size_t fit = room / cw;
                if (fit == 0) {
                    nextRecord();
                    m_w.u8(wide ? 1 : 0);  // characters go on: the new record restates the width
                    room -= 1;
                    continue;
                }
                size_t n = std::min(fit, s.size() - done);
                if (wide) {
                    for (size_t k = 0; k < n; ++k) m_w.u16(s[done + k]);
                } else {
                    // fitsLatin1 held for this string, so narrowing each unit to char keeps its
                    // byte value.
                    std::string& out = m_w.buffer();
                    for (size_t k = 0; k < n; ++k) out.push_back(static_cast<char>(s[done + k]));
                }
                room -= n * cw;
                done += n;
            }
        }
        m_w.end();
        // EXTSST body: dsst, then 8 bytes per bucket (stream offset, in-record offset, a zero).
        m_w.begin(rec::ExtSst);
        m_w.u16(static_cast<uint16_t>(dsst));
        for (const auto& [ib, off] : buckets) {
            m_w.u32(ib);
            m_w.u16(off);
            m_w.u16(0);
        }
        m_w.end();
    }

    // ---- globals ----------------------------------------------------------

    void writeBof(uint16_t type) {
        // BIFF8 version 0x0600. Type 0x0005 is passed for the globals and 0x0010 for each
        // worksheet.
        m_w.begin(rec::Bof);
        m_w.u16(0x0600);
        m_w.u16(type);
        m_w.u16(0x0DBB);  // build
        m_w.u16(0x07CC);  // year
        m_w.u32(type == 0x0005 ? 0x000100C1 : 0x000000C1);
        m_w.u32(0x00000006);
        m_w.end();
    }

    // Emits the globals substream. It needs planStyles and planStrings to be done already, and it
    // fills m_boundSheetPos for write.
    void writeGlobals() {
        writeBof(0x0005);
        m_w.record16(rec::InterfaceHdr, 1200);
        m_w.record16(rec::Mms, 0);
        m_w.empty(rec::InterfaceEnd);
        m_w.begin(rec::WriteAccess);
        m_w.string16("Tandorel");
        // Pads the WRITEACCESS body with spaces to 112 bytes; bodySize counts what string16 has
        // already written.
        m_w.bytes(std::string(112 - m_w.bodySize(), ' '));
        m_w.end();
        m_w.record16(rec::CodePage, 1200);
        m_w.record16(rec::Dsf, 0);
        m_w.begin(rec::TabId);
        // TABID lists ids 1..n, one per sheet.
        for (int i = 0; i < m_book.sheetCount(); ++i) m_w.u16(static_cast<uint16_t>(i + 1));
        m_w.end();
        m_w.record16(rec::FnGroupCount, 14);
        m_w.record16(rec::WindowProtect, 0);
        m_w.record16(rec::Protect, 0);
        m_w.record16(rec::Password, 0);
        m_w.record16(rec::Prot4Rev, 0);
        m_w.record16(rec::Prot4RevPass, 0);

        // activeSheet is clamped, so an out-of-range value selects the first or last sheet.
        const int active = std::clamp(m_book.activeSheet, 0, m_book.sheetCount() - 1);
        m_w.begin(rec::Window1);
        m_w.u16(0x0168);
        m_w.u16(0x010E);
        m_w.u16(0x3A5C);
        m_w.u16(0x23BE);
        m_w.u16(0x0038);  // horizontal and vertical scroll bars, sheet tabs
        m_w.u16(static_cast<uint16_t>(active));
        m_w.u16(0);  // first visible tab
        m_w.u16(1);  // selected tabs
        m_w.u16(0x0258);
        m_w.end();
        m_w.record16(rec::Backup, 0);
        m_w.record16(rec::HideObj, 0);
        m_w.record16(rec::DateMode, m_book.date1904 ? 1 : 0);
        m_w.record16(rec::Precision, 1);
        m_w.record16(rec::RefreshAll, 0);
        m_w.record16(rec::BookBool, 0);

        // Written in m_fonts order. Since addFont skips index 4, the fifth FONT record here is the
        // one the XFs call index 5.
        for (const Font& f : m_fonts) writeFont(f);
        // The locale currency and accounting formats Excel itself always writes.
        for (int id : {5, 6, 7, 8, 42, 41, 44, 43})
            writeFormat(static_cast<uint16_t>(id), builtinFormat(id));
        for (const auto& [id, code] : m_customFormats) writeFormat(id, code);

        // XF order fixes the indexes: 0..14 style XFs, 15 the default cell XF from style 0, 16..20
        // style XFs for formats 43, 41, 44, 42, 9, then 21 onward the cell styles in m_cellStyles
        // order, matching the indexes planStyles handed out.
        const Style& base = m_book.styles().get(0);
        writeStyleXf(0, 0, 0x00);
        writeStyleXf(1, 0, 0xF4);
        writeStyleXf(1, 0, 0xF4);
        writeStyleXf(2, 0, 0xF4);
        writeStyleXf(2, 0, 0xF4);
        for (int i = 5; i < 15; ++i) writeStyleXf(0, 0, 0xF4);
        writeXf(base);
        for (uint16_t fmt : {43, 41, 44, 42, 9}) writeStyleXf(1, fmt, 0xF8);
        for (uint32_t id : m_cellStyles) writeXf(m_book.styles().get(id));
        // Built-in styles: Comma, Comma [0], Currency, Currency [0], Normal, Percent.
        const std::pair<uint16_t, uint8_t> styles[] = {{0x10, 3}, {0x11, 6}, {0x12, 4},
                                                       {0x13, 7}, {0x00, 0}, {0x14, 5}};
        // Bit 15 marks a built-in style, and the low bits give its XF. This ties Comma, Comma [0],
        // Currency and Currency [0] to XFs 16..19, Normal to XF 0 and Percent to XF 20.
        for (const auto& [xf, builtin] : styles) {
            m_w.begin(rec::Style);
            m_w.u16(static_cast<uint16_t>(0x8000 | xf));
            m_w.u8(builtin);
            m_w.u8(0xFF);
            m_w.end();
        }
        if (m_palette.changed()) {
            m_w.begin(rec::Palette);
            m_w.u16(56);
            // Each entry is red, green, blue and then a zero byte.
            for (Rgb c : m_palette.palette()) {
                m_w.u8(static_cast<uint8_t>(c >> 16));
                m_w.u8(static_cast<uint8_t>(c >> 8));
                m_w.u8(static_cast<uint8_t>(c));
                m_w.u8(0);
            }
            m_w.end();
        }
        m_w.record16(rec::UsesElfs, 0);

        for (int i = 0; i < m_book.sheetCount(); ++i) {
            m_w.begin(rec::BoundSheet);
            // Taken right after begin, so it is the position of the body's first byte, where the
            // offset placeholder goes.
            m_boundSheetPos.push_back(m_w.size());
            m_w.u32(0);  // patched once the sheet's BOF is written
            m_w.u8(0);   // visible
            m_w.u8(0);   // worksheet
            m_w.string8(m_book.sheet(i).name());
            m_w.end();
        }
        m_w.begin(rec::Country);
        m_w.u16(86);
        m_w.u16(86);
        m_w.end();
        // The name records come before the SST, and EOF closes the globals.
        writeNames();
        writeSst();
        m_w.empty(rec::Eof);
    }

    void writeFont(const Font& f) {
        m_w.begin(rec::Font);
        // The height is capped at 8191 twips.
        m_w.u16(twips(f.size, 8191));
        // Bit 0 repeats the weight; older readers take boldness from it.
        m_w.u16(static_cast<uint16_t>((f.bold ? 0x01 : 0) | (f.italic ? 0x02 : 0) |
                                      (f.strike ? 0x08 : 0)));
        // An automatic font colour is written as 0x7FFF.
        m_w.u16(m_palette.icv(f.color, 0x7FFF));
        m_w.u16(f.bold ? 700 : 400);
        m_w.u16(0);
        static constexpr uint8_t kUnderline[] = {0x00, 0x01, 0x02, 0x21, 0x22};
        // The underline enum value is taken modulo 5 to index the table, so an out-of-range value
        // cannot read past it.
        m_w.u8(kUnderline[static_cast<int>(f.underline) % 5]);
        m_w.u8(0);
        // Any byte of 0x80 or above means the UTF-8 name is not plain ASCII.
        bool ascii = std::all_of(f.name.begin(), f.name.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        m_w.u8(ascii ? 0 : 134);  // GB2312 character set for Chinese font names
        m_w.u8(0);
        m_w.string8(f.name);
        m_w.end();
    }

    void writeFormat(uint16_t id, std::string_view code) {
        m_w.begin(rec::Format);
        m_w.u16(id);
        m_w.string16(code);
        m_w.end();
    }

    // Print areas and print titles are built-in names whose formulas refer to sheets
    // through EXTERNSHEET, which in turn needs the workbook's own SUPBOOK.
    void writeNames() {
        // Only sheets with a print area or print titles are listed. A sheet's position in this
        // list is the EXTERNSHEET index that its formulas use.
        std::vector<int> sheets;
        for (int i = 0; i < m_book.sheetCount(); ++i) {
            const PageSetup& ps = m_book.sheet(i).pageSetup;
            if (ps.printArea || ps.printTitleRows || ps.printTitleCols) sheets.push_back(i);
        }
        if (sheets.empty()) return;
        m_w.begin(rec::SupBook);
        // The SUPBOOK for this workbook itself: the sheet count, then the self-reference marker
        // 0x0401.
        m_w.u16(static_cast<uint16_t>(m_book.sheetCount()));
        m_w.u16(0x0401);
        m_w.end();
        m_w.begin(rec::ExternSheet);
        m_w.u16(static_cast<uint16_t>(sheets.size()));
        // Each entry refers to SUPBOOK 0 with the same first and last sheet.
        for (int s : sheets) {
            m_w.u16(0);
            m_w.u16(static_cast<uint16_t>(s));
            m_w.u16(static_cast<uint16_t>(s));
        }
        m_w.end();
        // Appends a 3D area token 0x3B followed by the EXTERNSHEET index, rows and columns as
        // zero-based 16-bit little-endian values. Example: A1:B3 on the first listed sheet gives
        // 3B 00 00 00 00 02 00 00 00 01 00.
        auto area = [](std::string& f, uint16_t ixti, int r1, int r2, int c1, int c2) {
            f.push_back(0x3B);
            for (int v : {static_cast<int>(ixti), r1, r2, c1, c2}) {
                f.push_back(static_cast<char>(v & 0xFF));
                f.push_back(static_cast<char>((v >> 8) & 0xFF));
            }
        };
        for (size_t x = 0; x < sheets.size(); ++x) {
            const int s = sheets[x];
            const uint16_t ixti = static_cast<uint16_t>(x);
            const PageSetup& ps = m_book.sheet(s).pageSetup;
            if (ps.printArea) {
                std::string f;
                const Range& r = *ps.printArea;
                area(f, ixti, r.firstRow - 1, r.lastRow - 1, r.firstCol - 1, r.lastCol - 1);
                writeBuiltinName(0x06, s, f);
            }
            if (ps.printTitleRows || ps.printTitleCols) {
                std::string cols, rows;
                // Title columns span rows 0..0xFFFF, and title rows span columns 0..0xFF.
                if (ps.printTitleCols)
                    area(cols, ixti, 0, 0xFFFF, ps.printTitleCols->first - 1,
                         ps.printTitleCols->second - 1);
                if (ps.printTitleRows)
                    area(rows, ixti, ps.printTitleRows->first - 1, ps.printTitleRows->second - 1, 0,
                         0xFF);
                std::string f;
                // The memory function's size, 23, covers two 11-byte area tokens plus the 1-byte
                // union operator 0x10.
                if (!cols.empty() && !rows.empty()) {
                    f.push_back(0x29);  // PtgMemFunc around the union of both areas
                    f.push_back(23);
                    f.push_back(0);
                    f += cols + rows;
                    f.push_back(0x10);
                } else {
                    f = cols + rows;
                }
                // Built-in name code 0x06 is passed for the print area and 0x07 for the print
                // titles.
                writeBuiltinName(0x07, s, f);
            }
        }
    }

    // The name is local to its sheet, given 1-based. Its length is 1 because a built-in name is
    // stored as the single code byte written before the formula.
    void writeBuiltinName(uint8_t which, int sheet, const std::string& formula) {
        m_w.begin(rec::Name);
        m_w.u16(0x0020);  // built-in
        m_w.u8(0);
        m_w.u8(1);
        m_w.u16(static_cast<uint16_t>(formula.size()));
        m_w.u16(0);
        m_w.u16(static_cast<uint16_t>(sheet + 1));
        m_w.zeros(4);
        m_w.u8(0);
        m_w.u8(which);
        m_w.bytes(formula);
        m_w.end();
    }

    // ---- worksheets -------------------------------------------------------

    uint16_t defaultRowTwips(const Worksheet& ws) const {
        // An explicit default height is used as given. Otherwise the height is 27/22 of the Normal
        // font size rounded to quarter points. Example: 12 pt gives 14.73, which rounds to 14.75
        // pt, i.e. 295 twips.
        if (ws.defaultRowHeight) return twips(*ws.defaultRowHeight, 8192);
        // Excel's default height grows with the Normal font: 13.5 pt for 11-point 宋体.
        double pt = m_book.styles().get(0).font.size * 27.0 / 22.0;
        return twips(std::round(pt * 4) / 4, 8192);
    }

    // Writes one worksheet substream. write has already patched this sheet's BOUNDSHEET offset to
    // the position of the BOF written here.
    void writeSheet(int index) {
        const Worksheet& ws = m_book.sheet(index);
        const PageSetup& ps = ws.pageSetup;
        writeBof(0x0010);
        m_w.record16(rec::CalcMode, 1);
        m_w.record16(rec::CalcCount, 100);
        m_w.record16(rec::RefMode, 1);
        m_w.record16(rec::Iteration, 0);
        m_w.begin(rec::Delta);
        m_w.f64(0.001);
        m_w.end();
        m_w.record16(rec::SaveRecalc, 1);
        m_w.record16(rec::PrintHeaders, 0);
        m_w.record16(rec::PrintGridlines, ps.printGridlines ? 1 : 0);
        m_w.record16(rec::GridSet, 1);
        m_w.begin(rec::Guts);
        m_w.zeros(8);
        m_w.end();
        const uint16_t defaultTwips = defaultRowTwips(ws);
        m_w.begin(rec::DefaultRowHeight);
        m_w.u16(0);
        m_w.u16(defaultTwips);
        m_w.end();
        // fitToPage adds bit 0x0100 to the fixed flags.
        m_w.record16(rec::WsBool, static_cast<uint16_t>(0x04C1 | (ps.fitToPage ? 0x0100 : 0)));

        for (uint16_t code : {rec::Header, rec::Footer}) {
            const std::string& text = code == rec::Header ? ps.header : ps.footer;
            m_w.begin(code);
            // Empty text leaves the HEADER or FOOTER record with an empty body.
            if (!text.empty()) {
                std::u16string s = biff::utf8ToUtf16(text);
                // The text is cut to 255 UTF-16 units before the count is written.
                if (s.size() > 255) s.resize(255);
                m_w.u16(static_cast<uint16_t>(s.size()));
                m_w.stringBody(s);
            }
            m_w.end();
        }
        m_w.record16(rec::HCenter, ps.centerHorizontally ? 1 : 0);
        m_w.record16(rec::VCenter, ps.centerVertically ? 1 : 0);
        const std::pair<uint16_t, double> margins[] = {{rec::LeftMargin, ps.marginLeft},
                                                       {rec::RightMargin, ps.marginRight},
                                                       {rec::TopMargin, ps.marginTop},
                                                       {rec::BottomMargin, ps.marginBottom}};
        for (const auto& [code, inches] : margins) {
            m_w.begin(code);
            // Margins are in inches, clamped to 0..49.
            m_w.f64(std::clamp(inches, 0.0, 49.0));
            m_w.end();
        }
        m_w.begin(rec::Setup);
        m_w.u16(static_cast<uint16_t>(std::clamp(ps.paperSize, 0, 0xFFFF)));
        // The scale is clamped to 10..400 percent.
        m_w.u16(static_cast<uint16_t>(std::clamp(ps.scale, 10, 400)));
        m_w.u16(1);
        m_w.u16(static_cast<uint16_t>(std::clamp(ps.fitWidth, 0, 0x7FFF)));
        m_w.u16(static_cast<uint16_t>(std::clamp(ps.fitHeight, 0, 0x7FFF)));
        // fNoPls and fNoOrient stay 0, or Excel ignores paper size, scale and orientation.
        m_w.u16(ps.orientation == Orientation::Portrait ? 0x0002 : 0x0000);
        m_w.u16(600);
        m_w.u16(600);
        m_w.f64(std::clamp(ps.marginHeader, 0.0, 49.0));
        m_w.f64(std::clamp(ps.marginFooter, 0.0, 49.0));
        m_w.u16(1);
        m_w.end();

        // DEFCOLWIDTH takes whole characters (default 8), while COLINFO carries the finer coldx
        // value.
        m_w.record16(rec::DefColWidth,
                     static_cast<uint16_t>(std::clamp<long>(
                         ws.defaultColumnWidth ? std::lround(*ws.defaultColumnWidth) : 8, 0, 255)));
        writeColumns(ws);

        auto used = ws.usedRange();
        m_w.begin(rec::Dimensions);
        // The first row and column are zero-based. The last row and column are written as stored,
        // one past the zero-based last. An empty sheet writes all zeros.
        m_w.u32(used ? static_cast<uint32_t>(used->firstRow - 1) : 0);
        m_w.u32(used ? static_cast<uint32_t>(used->lastRow) : 0);
        m_w.u16(used ? static_cast<uint16_t>(used->firstCol - 1) : 0);
        m_w.u16(used ? static_cast<uint16_t>(used->lastCol) : 0);
        m_w.u16(0);
        m_w.end();

        writeRows(ws, defaultTwips);

        m_w.begin(rec::Window2);
        const bool active = index == std::clamp(m_book.activeSheet, 0, m_book.sheetCount() - 1);
        // Only the active sheet gets the 0x0600 bits.
        m_w.u16(static_cast<uint16_t>(0x00B4 | (ws.showGridlines ? 0x0002 : 0) |
                                      (active ? 0x0600 : 0)));
        m_w.u16(0);
        m_w.u16(0);
        m_w.u16(64);
        m_w.u16(0);
        m_w.u16(0);
        m_w.u16(0);
        m_w.u32(0);
        m_w.end();

        const auto& merges = ws.merges();
        for (size_t at = 0; at < merges.size(); at += 1026) {  // Excel's limit per record
            size_t n = std::min<size_t>(1026, merges.size() - at);
            m_w.begin(rec::MergedCells);
            m_w.u16(static_cast<uint16_t>(n));
            for (size_t k = at; k < at + n; ++k) {
                m_w.u16(static_cast<uint16_t>(merges[k].firstRow - 1));
                m_w.u16(static_cast<uint16_t>(merges[k].lastRow - 1));
                m_w.u16(static_cast<uint16_t>(merges[k].firstCol - 1));
                m_w.u16(static_cast<uint16_t>(merges[k].lastCol - 1));
            }
            m_w.end();
        }
        m_w.empty(rec::Eof);
    }

    void writeColumns(const Worksheet& ws) {
        // A span without its own width uses the sheet default, or 8.43 characters. Flag 0x2 marks
        // a span with its own width.
        const uint16_t defaultColdx =
            coldxFromWidth(ws.defaultColumnWidth ? *ws.defaultColumnWidth : 8.43);
        for (const ColumnSpan& span : ws.columnSpans()) {
            const ColumnInfo& info = span.info;
            m_w.begin(rec::ColInfo);
            m_w.u16(static_cast<uint16_t>(span.first - 1));
            m_w.u16(static_cast<uint16_t>(span.last - 1));
            m_w.u16(info.width ? coldxFromWidth(*info.width) : defaultColdx);
            m_w.u16(m_xfOf[info.style]);
            m_w.u16(static_cast<uint16_t>((info.hidden ? 0x1 : 0) | (info.width ? 0x2 : 0)));
            m_w.u16(0);
            m_w.end();
        }
    }

    // Rows go out in blocks of 32: the ROW records of a block, then the cells of those rows.
    // lastRow also covers rows that have only formatting.
    void writeRows(const Worksheet& ws, uint16_t defaultTwips) {
        const auto& rows = ws.rawRows();
        int lastRow = static_cast<int>(rows.size());
        std::vector<int> infoRows;
        for (const auto& [row, info] : ws.rowInfos()) {
            infoRows.push_back(row);
            lastRow = std::max(lastRow, row);
        }
        std::sort(infoRows.begin(), infoRows.end());
        // A row is written if it has cells or a RowInfo entry. The size check keeps rows[r - 1]
        // from reading past the end.
        auto hasRow = [&](int r) {
            return (static_cast<size_t>(r) <= rows.size() && !rows[r - 1].empty()) ||
                   std::binary_search(infoRows.begin(), infoRows.end(), r);
        };
        for (int block = 1; block <= lastRow; block += 32) {
            const int end = std::min(lastRow, block + 31);
            for (int r = block; r <= end; ++r)
                if (hasRow(r)) writeRowRecord(ws, r, defaultTwips);
            // Formatting-only rows past rawRows get a ROW record but no cells.
            for (int r = block; r <= end && static_cast<size_t>(r) <= rows.size(); ++r)
                writeCells(r - 1, rows[r - 1]);
        }
    }

    // The first and last columns are taken from the row's first and last cell. The last is written
    // one past its zero-based index.
    void writeRowRecord(const Worksheet& ws, int r, uint16_t defaultTwips) {
        const auto& cells = ws.rowCells(r);
        const RowInfo& info = ws.rowInfo(r);
        m_w.begin(rec::Row);
        m_w.u16(static_cast<uint16_t>(r - 1));
        m_w.u16(cells.empty() ? 0 : static_cast<uint16_t>(cells.front().col - 1));
        m_w.u16(cells.empty() ? 0 : static_cast<uint16_t>(cells.back().col));
        m_w.u16(info.height ? twips(*info.height, 8192) : defaultTwips);
        m_w.u16(0);
        m_w.u16(0);
        // 0x0100 is always set. 0x40 needs both an explicit height and customHeight, and 0x80 says
        // the XF field below applies.
        m_w.u16(static_cast<uint16_t>(0x0100 | (info.hidden ? 0x20 : 0) |
                                      (info.height && info.customHeight ? 0x40 : 0) |
                                      (info.hasStyle ? 0x80 : 0)));
        m_w.u16(info.hasStyle ? m_xfOf[info.style] : kXfDefaultCell);
        m_w.end();
    }

    void writeCells(int row0, const std::vector<Cell>& cells) {
        const uint16_t row = static_cast<uint16_t>(row0);
        // Each case advances i itself, so a run case can consume several cells in one pass.
        for (size_t i = 0; i < cells.size();) {
            const Cell& c = cells[i];
            const uint16_t col = static_cast<uint16_t>(c.col - 1);
            const uint16_t xf = m_xfOf[c.style];
            uint32_t rk;
            switch (c.type) {
                case CellType::Number: {
                    if (!encodeRk(c.number, rk)) {
                        m_w.begin(rec::Number);
                        m_w.u16(row);
                        m_w.u16(col);
                        m_w.u16(xf);
                        m_w.f64(c.number);
                        m_w.end();
                        ++i;
                        break;
                    }
                    // Extends j over cells in adjacent columns holding RK-encodable numbers; a gap
                    // or a different type ends the run.
                    size_t j = i + 1;
                    uint32_t tmp;
                    while (j < cells.size() && cells[j].col == cells[j - 1].col + 1 &&
                           cells[j].type == CellType::Number && encodeRk(cells[j].number, tmp))
                        ++j;
                    // MULRK needs at least two cells, so a run of one becomes an RK record.
                    if (j - i == 1) {
                        m_w.begin(rec::Rk);
                        m_w.u16(row);
                        m_w.u16(col);
                        m_w.u16(xf);
                        m_w.u32(rk);
                        m_w.end();
                    } else {
                        // 1300 cells at 6 bytes each plus 6 bytes of row, first and last column
                        // come to 7806 bytes. The rest of a longer run starts the next record,
                        // since the loop resumes at j.
                        j = std::min(j, i + 1300);  // keeps the record within 8224 bytes
                        m_w.begin(rec::MulRk);
                        m_w.u16(row);
                        m_w.u16(col);
                        for (size_t k = i; k < j; ++k) {
                            encodeRk(cells[k].number, rk);
                            m_w.u16(m_xfOf[cells[k].style]);
                            m_w.u32(rk);
                        }
                        m_w.u16(static_cast<uint16_t>(cells[j - 1].col - 1));
                        m_w.end();
                    }
                    i = j;
                    break;
                }
                case CellType::Text:
                    m_w.begin(rec::LabelSst);
                    m_w.u16(row);
                    m_w.u16(col);
                    m_w.u16(xf);
                    m_w.u32(m_sstOf[c.text]);
                    m_w.end();
                    ++i;
                    break;
                case CellType::Boolean:
                case CellType::Error:
                    m_w.begin(rec::BoolErr);
                    m_w.u16(row);
                    m_w.u16(col);
                    m_w.u16(xf);
                    m_w.u8(c.type == CellType::Boolean ? (c.boolean ? 1 : 0)
                                                       : static_cast<uint8_t>(c.error));
                    m_w.u8(c.type == CellType::Error ? 1 : 0);
                    m_w.end();
                    ++i;
                    break;
                case CellType::Empty: {
                    // Empty cells with style 0 produce no record.
                    if (c.style == 0) {
                        ++i;
                        break;
                    }
                    size_t j = i + 1;
                    // Runs are capped at 4000 cells: 8000 bytes of XFs plus 6 more per MULBLANK.
                    while (j < cells.size() && j < i + 4000 &&
                           cells[j].col == cells[j - 1].col + 1 &&
                           cells[j].type == CellType::Empty && cells[j].style != 0)
                        ++j;
                    if (j - i == 1) {
                        m_w.begin(rec::Blank);
                        m_w.u16(row);
                        m_w.u16(col);
                        m_w.u16(xf);
                    } else {
                        m_w.begin(rec::MulBlank);
                        m_w.u16(row);
                        m_w.u16(col);
                        // One XF per cell, then the last column.
                        for (size_t k = i; k < j; ++k) m_w.u16(m_xfOf[cells[k].style]);
                        m_w.u16(static_cast<uint16_t>(cells[j - 1].col - 1));
                    }
                    m_w.end();
                    i = j;
                    break;
                }
            }
        }
    }

    const Workbook& m_book;
    RecordWriter m_w;
    std::vector<uint16_t> m_xfOf;        // style id -> XF index
    // The order here is the order writeGlobals writes their XFs.
    std::vector<uint32_t> m_cellStyles;  // style ids written as cell XFs 21, 22, ...
    std::vector<Font> m_fonts;
    // Maps a fontKey to the FONT index addFont returned.
    std::unordered_map<std::string, uint16_t> m_fontIndex;
    // Number format code to id, for built-in and custom formats alike.
    std::map<std::string, uint16_t> m_formatIds;
    // Custom formats only, each written as its own FORMAT record.
    std::vector<std::pair<uint16_t, std::string>> m_customFormats;
    // Custom format ids start at 164 and grow by one per new code.
    int m_nextFormat = 164;
    PalettePlan m_palette;
    std::vector<uint32_t> m_sstOf;                   // string id -> SST index
    std::u16string m_sstChars;                       // every SST text, one after another
    std::vector<std::pair<size_t, uint32_t>> m_sst;  // SST index -> offset, length
    // Total text cells, repeats included, for the SST header.
    uint32_t m_sstTotal = 0;
    // Per sheet, the stream position of its BOUNDSHEET offset field, filled by writeGlobals and
    // patched by write.
    std::vector<size_t> m_boundSheetPos;
};

}  // namespace

// Builds the whole file in memory. It throws FileError when the workbook exceeds a .xls limit.
std::string writeXlsBytes(const Workbook& book) {
    return XlsWriter(book).write();
}

}  // namespace tandorel::sheet
