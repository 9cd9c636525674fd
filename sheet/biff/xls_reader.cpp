// BIFF reader: Excel 97-2003 (BIFF8), Excel 5/95 (BIFF5/7) workbooks and the single-sheet
// BIFF2-4 files. Only cached values are read from formulas; the model keeps no formulas.
#include <algorithm>
#include <cmath>
#include <functional>
#include <unordered_map>

#include "sheet/biff/record_reader.h"
#include "sheet/biff/records.h"
#include "sheet/biff/style_tables.h"
#include "sheet/biff/text_codec.h"
#include "sheet/io.h"
#include "sheet/numfmt/number_format.h"
#include "sheet/ole2/compound_file.h"
#include "sheet/text_util.h"

namespace tandorel::sheet {

namespace {

using biff::BiffError;
using biff::RecordCursor;
using biff::RecordReader;
namespace rec = biff::rec;

// Width conversions use this as the pixel width of one digit: widthFromColdx subtracts 5 px of
// padding expressed in characters, and DEFCOLWIDTH converts characters to pixels and back with it.
constexpr int kMdw = 7;  // maximum digit width (px) the width conversions assume

// Little-endian 16-bit read with no bounds check: every caller must already know that at + 1 lies
// inside d.
uint16_t rd16(std::string_view d, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(d[at]) |
                                 (static_cast<uint8_t>(d[at + 1]) << 8));
}
// Composes two little-endian halves, low word first, so the caller must guarantee four readable
// bytes from at.
uint32_t rd32(std::string_view d, size_t at) {
    return rd16(d, at) | (static_cast<uint32_t>(rd16(d, at + 2)) << 16);
}
// Copies eight raw bytes into a double, so the value takes the host's byte order; the caller
// checks that at + 8 fits.
double rdF64(std::string_view d, size_t at) {
    double v;
    std::memcpy(&v, d.data() + at, 8);
    return v;
}

// Bit 1 set means a signed integer in the top 30 bits, where the arithmetic shift keeps the sign.
// Otherwise the top 30 bits become the high bits of a double whose low 32 bits are zero. Bit 0
// then divides by 100. For example, 0x0000000A gives 10 >> 2 = 2, and 0x0000000F gives 3 / 100 =
// 0.03.
double decodeRk(uint32_t rk) {
    double v;
    if (rk & 2) {
        v = static_cast<double>(static_cast<int32_t>(rk) >> 2);
    } else {
        uint64_t bits = static_cast<uint64_t>(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&v, &bits, 8);
    }
    return (rk & 1) ? v / 100 : v;
}

// Column width in characters from BIFF's coldx (1/256 of a character, padding included).
double widthFromColdx(uint16_t coldx) {
    // Example: coldx 2560 is 10 characters with padding; 10 - 5/7 = 9.2857 rounds to 9.29. Tiny
    // values clamp to 0 rather than going negative.
    double chars = coldx / 256.0 - 5.0 / kMdw;
    return std::max(0.0, std::round(chars * 100) / 100);
}

// One XF record decoded into fields shared by all BIFF versions. The defaults are what a version
// that lacks a field keeps. styleOf turns the struct into a model Style.
struct XfRaw {
    uint16_t font = 0, format = 0;
    bool locked = true, hidden = false, prefix = false;
    uint8_t hAlign = 0, vAlign = 2, rotation = 0, indent = 0;
    bool wrap = false, shrink = false;
    // Border codes go to styleOf unchanged; 0 and anything above 13 leave that side without a
    // border.
    uint8_t border[4] = {0, 0, 0, 0};  // left, right, top, bottom
    uint16_t borderIcv[4] = {64, 64, 64, 64};
    uint8_t pattern = 0;
    uint16_t fore = 64, back = 65;
};

// One BOUNDSHEET entry. pos is the stream offset of the sheet's BOF. sheet stays null for any type
// other than 0 and is filled by readSheets; applyNames relies on that null to skip non-worksheets.
struct SheetEntry {
    uint32_t pos = 0;
    uint8_t type = 0;  // 0 worksheet
    std::string name;
    Worksheet* sheet = nullptr;
};

struct BuiltinName {
    char which;  // 0x06 print area, 0x07 print titles
    int itab;    // 1-based sheet, 0 = from the formula
    std::string formula;
};

// Zero-based rows and columns from a formula token. ixti indexes m_externSheets, and applyNames
// consults it only when neither the name nor the area gives a sheet.
struct Area {
    int ixti, r1, r2, c1, c2;
    int sheet = -1;  // BIFF5 names the sheet itself; BIFF8 goes through EXTERNSHEET (ixti)
};

// Single-use reader: read() builds one Workbook from the bytes and moves it out. The state below
// is filled by the global records and then consumed by the sheet pass and applyNames.
class XlsReader {
public:
    // Keeps views and a reference only, so the bytes and the callback must outlive the reader.
    // done receives stream parts that are no longer needed.
    XlsReader(std::string_view bytes, const std::function<void(std::string_view)>& done)
        : m_bytes(bytes), m_done(done) {}

    // Order matters: the stream is found first, then the first record fixes the version. BIFF2-4
    // are read as one mixed stream; later versions read the globals, hand back their bytes, then
    // walk each sheet.
    std::unique_ptr<Workbook> read() {
        m_book = std::make_unique<Workbook>();
        m_stream = locateStream();
        // A stream gathered from scattered sectors is a copy: the file is not needed again.
        if (m_stream.data() == m_streamStorage.data()) release(m_bytes);
        RecordReader r(m_stream);
        // An empty stream cannot even yield a BOF, so it fails here before any version is known.
        if (!r.next()) throw BiffError("文件中没有数据");
        detectVersion(r);
        if (m_version <= 4) {
            readSingleSheet(r);
        } else {
            readGlobals(r);
            // Called before readSheets so the global records' bytes can be released while sheets
            // are parsed; sheet positions keep the released range from reaching sheet data.
            releaseGlobals(r.position());
            readSheets();
        }
        // A file whose BOUNDSHEETs all name charts or macro sheets ends up with no worksheet and
        // is rejected here.
        if (m_book->sheetCount() == 0) throw BiffError("文件中没有工作表");
        m_book->sourceFormat = FileFormat::Xls;
        return std::move(m_book);
    }

private:
    // ---- container and version ---------------------------------------------

    std::string_view locateStream() {
        // Only input starting with this signature is parsed as a compound file; anything else is
        // taken as a bare record stream.
        if (m_bytes.size() >= 8 && m_bytes.substr(0, 8) == "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1") {
            m_cfb.emplace(m_bytes);
            // The "Workbook" stream is preferred, with "Book" tried next.
            int entry = m_cfb->findRootStream(u"Workbook");
            if (entry < 0) entry = m_cfb->findRootStream(u"Book");
            // With no workbook stream, other well-known root streams are probed only to make the
            // error message more specific; every branch throws.
            if (entry < 0) {
                if (m_cfb->findRootStream(u"EncryptedPackage") >= 0)
                    throw BiffError("文件已加密（设置了打开密码），无法读取");
                if (m_cfb->findRootStream(u"WordDocument") >= 0)
                    throw BiffError("这是 Word 文档，不是 Excel 工作簿");
                if (m_cfb->findRootStream(u"PowerPoint Document") >= 0)
                    throw BiffError("这是 PowerPoint 文档，不是 Excel 工作簿");
                throw BiffError("文件中找不到工作簿数据（不是 Excel 工作簿，或文件已损坏）");
            }
            // The result may be a view into m_streamStorage; read() compares data pointers to know
            // whether the stream was copied.
            return m_cfb->readStream(entry, m_streamStorage);
        }
        return m_bytes;
    }

    // Derives m_version from the first record's code. A BOF (the BIFF5/8 kind) with version word
    // 0x0600 gives 8 and 0x0500 gives 5. Any other word decides by size: 16 or more bytes gives 8,
    // fewer gives 5. For example, a 16-byte BOF with word 0 reads as BIFF8.
    void detectVersion(RecordReader& r) {
        std::string_view d = r.data();
        switch (r.code()) {
            case rec::Bof2:
                m_version = 2;
                break;
            case rec::Bof3:
                m_version = 3;
                break;
            case rec::Bof4:
                m_version = 4;
                break;
            case rec::Bof: {
                if (d.size() < 4) throw BiffError("文件头记录不完整（文件已损坏）");
                uint16_t vers = rd16(d, 0);
                m_version = vers == 0x0600 ? 8 : vers == 0x0500 ? 5 : d.size() >= 16 ? 8 : 5;
                break;
            }
            default:
                throw BiffError("文件开头不是 Excel 文件头记录（不是 Excel 工作簿，或文件已损坏）");
        }
        // For BIFF2-4, a second BOF word of 0x0100 marks the multi-sheet workbook variant, which
        // this reader refuses rather than misreading.
        if (m_version <= 4 && d.size() >= 4 && rd16(d, 2) == 0x0100)
            throw BiffError(
                "不支持 Excel 4.0 工作簿格式（多工作表的 BIFF4W 文件），请用 Excel 另存为 .xls");
    }

    // ---- strings ----------------------------------------------------------

    std::string bytesText(std::string_view bytes) {
        // Uses whatever code page m_decoder holds at call time, so text decoded before a CODEPAGE
        // or font-charset switch keeps the earlier code page.
        std::string out;
        m_decoder.append(out, bytes);
        return out;
    }

    // A text with an 8-bit (lenBytes 1) or 16-bit count at `at`: BIFF8 Unicode, else bytes
    // in the code page. Truncated text keeps what is there.
    std::string textAt(std::string_view d, size_t at, int lenBytes) {
        // If even the count field is missing, the result is empty rather than an error.
        if (at + lenBytes > d.size()) return {};
        size_t cch = lenBytes == 1 ? static_cast<uint8_t>(d[at]) : rd16(d, at);
        at += lenBytes;
        // Byte strings are cut to what the record holds. For example, a count of 10 with 4 bytes
        // left decodes those 4 bytes.
        if (m_version < 8) return bytesText(d.substr(at, std::min(cch, d.size() - at)));
        // The cursor sees only this record's bytes from the text onward, so a BIFF8 text here
        // cannot run into a following record.
        std::vector<std::string_view> frag{d.substr(at)};
        RecordCursor c(frag);
        std::string out;
        try {
            c.unicodeStringBody(cch, out);
        } catch (const BiffError&) {
        }
        return out;
    }

    // ---- globals ----------------------------------------------------------

    void readGlobals(RecordReader& r) {
        // Stops at the globals' EOF or at the end of the stream. Each record goes through
        // leniently, so only damage to essential records aborts.
        while (r.next()) {
            if (r.code() == rec::Eof) return;
            leniently(r, [&] { handleGlobal(r); });
        }
    }

    // Records the workbook cannot be read without: the sheets, their texts and cells.
    static bool essential(uint16_t code) {
        // FilePass is listed so that the encryption error thrown by handleGlobal is never
        // swallowed.
        switch (code) {
            case rec::FilePass:
            case rec::BoundSheet:
            case rec::Sst:
            case rec::Blank2:
            case rec::Integer2:
            case rec::Number2:
            case rec::Label2:
            case rec::BoolErr2:
            case rec::Formula:
            case rec::String2:
            case rec::Blank:
            case rec::Number:
            case rec::Label:
            case rec::BoolErr:
            case rec::Formula3:
            case rec::Formula4:
            case rec::String:
            case rec::Rk:
            case rec::MulRk:
            case rec::MulBlank:
            case rec::RString:
            case rec::LabelSst:
                return true;
            default:
                return false;
        }
    }

    // A damaged record of page layout, fonts, formats, names or windows is passed over:
    // other programs read such files, and the user wants the cells, which are intact.
    template <class Fn>
    void leniently(const RecordReader& r, Fn&& fn) {
        // Any exception other than BiffError passes straight through. A BiffError is rethrown only
        // when the current record's code is essential.
        try {
            fn();
        } catch (const BiffError&) {
            if (essential(r.code())) throw;
        }
    }

    // Returns true for every record code it recognises, even when the record is too short to use.
    // readSingleSheet relies on this to pass only the other codes to handleSheet.
    bool handleGlobal(RecordReader& r) {
        std::string_view d = r.data();
        switch (r.code()) {
            case rec::FilePass:
                throw BiffError("文件已加密（设置了打开密码），无法读取");
            case rec::CodePage:
                // Only BIFF2-7 byte strings use the code page. 1200, the UTF-16 identifier, is
                // replaced by 1252 because these strings are decoded as single bytes. Setting
                // m_codepageGiven stops readFont from guessing a code page from a charset later.
                if (d.size() >= 2 && m_version < 8) {
                    int cp = rd16(d, 0);
                    m_decoder.setCodepage(cp == 1200 ? 1252 : cp);
                    m_codepageGiven = true;
                }
                return true;
            case rec::DateMode:
                if (d.size() >= 2) m_book->date1904 = rd16(d, 0) == 1;
                return true;
            case rec::Window1:
                // The active tab is a zero-based index over all BOUNDSHEET entries; readSheets
                // maps it to a worksheet index.
                if (d.size() >= 12) m_activeTab = rd16(d, 10);
                return true;
            case rec::Font:
            case rec::Font34:
                readFont(r.code(), d);
                return true;
            case rec::FontColor2:
                // Colours the font read just before it, since BIFF2 fonts carry no colour of their
                // own.
                if (d.size() >= 2 && !m_fontIcv.empty()) m_fontIcv.back() = rd16(d, 0);
                return true;
            case rec::Format:
            case rec::Format2:
                readFormat(d);
                return true;
            case rec::Xf:
            case rec::Xf2:
            case rec::Xf3:
            case rec::Xf4:
                readXf(r.code(), d);
                return true;
            case rec::Palette:
                if (d.size() >= 2) {
                    // Takes the smallest of the declared count, 56 and the number of whole 4-byte
                    // entries present. For example, a 42-byte record declaring 56 yields 10
                    // colours. Each entry contributes red, green and blue, and its fourth byte is
                    // ignored.
                    size_t n = std::min<size_t>({rd16(d, 0), 56, (d.size() - 2) / 4});
                    for (size_t i = 0; i < n; ++i)
                        m_palette[i] = (static_cast<uint8_t>(d[2 + 4 * i]) << 16) |
                                       (static_cast<uint8_t>(d[3 + 4 * i]) << 8) |
                                       static_cast<uint8_t>(d[4 + 4 * i]);
                }
                return true;
            case rec::BoundSheet:
                readBoundSheet(d);
                return true;
            case rec::Sst:
                readSst(r);
                return true;
            case rec::ExternSheet:
                // Each 6-byte BIFF8 entry contributes the word at entry offset 2. applyNames uses
                // these values as sheet indexes when a name reaches its sheet through an ixti.
                if (m_version == 8 && d.size() >= 2) {
                    size_t n = std::min<size_t>(rd16(d, 0), (d.size() - 2) / 6);
                    for (size_t i = 0; i < n; ++i) m_externSheets.push_back(rd16(d, 4 + 6 * i));
                }
                return true;
            case rec::Name:
                readName(d);
                return true;
            default:
                return false;
        }
    }

    // Without a CODEPAGE record Excel reads a file's byte strings in the code page of its
    // fonts' character set: a Chinese export names charset 134 (GB2312) for its fonts.
    // 0 for the charsets that name no code page (ANSI, default, symbol, OEM).
    static int codepageOfCharset(uint8_t charset) {
        switch (charset) {
            case 77:
                return 10000;
            case 128:
                return 932;
            case 129:
                return 949;
            case 134:
                return 936;
            case 136:
                return 950;
            case 161:
                return 1253;
            case 162:
                return 1254;
            case 163:
                return 1258;
            case 177:
                return 1255;
            case 178:
                return 1256;
            case 186:
                return 1257;
            case 204:
                return 1251;
            case 222:
                return 874;
            case 238:
                return 1250;
            default:
                return 0;
        }
    }

    // Indexes from 64 up give the automatic colour; lower ones go through the palette as it stands
    // at the call.
    Rgb fontColour(uint16_t icv) const {
        return icv >= 64 ? kAutoColor : biff::colourFromIcv(icv, m_palette);
    }

    // Height is in twentieths of a point, so 200 gives 10 pt. icv starts at 0x7FFF, which
    // fontColour treats as automatic; it stays so for BIFF2 fonts until a FONTCOLOR record sets
    // it.
    void readFont(uint16_t code, std::string_view d) {
        if (d.size() < 4) return;
        Font f;
        uint16_t icv = 0x7FFF;
        f.size = rd16(d, 0) / 20.0;
        uint16_t grbit = rd16(d, 2);
        f.italic = grbit & 0x02;
        f.strike = grbit & 0x08;
        if (m_version >= 5 && code == rec::Font) {
            if (d.size() < 14) return;
            icv = rd16(d, 4);
            // Weight of 600 or more counts as bold, so 700 is bold and 400 is not.
            f.bold = rd16(d, 6) >= 600;
            switch (static_cast<uint8_t>(d[10])) {
                case 0x01:
                    f.underline = Underline::Single;
                    break;
                case 0x02:
                    f.underline = Underline::Double;
                    break;
                case 0x21:
                    f.underline = Underline::SingleAccounting;
                    break;
                case 0x22:
                    f.underline = Underline::DoubleAccounting;
                    break;
                default:
                    break;
            }
            // Only the first font with a charset that maps to a code page switches the decoder,
            // and only in BIFF5-7 files without a CODEPAGE record before it. The name read just
            // below already uses the new code page.
            if (m_version < 8 && !m_codepageGiven && !m_codepageFromFont)
                if (int cp = codepageOfCharset(static_cast<uint8_t>(d[12]))) {
                    m_decoder.setCodepage(cp);
                    m_codepageFromFont = true;
                }
            f.name = textAt(d, 14, 1);
        } else {
            f.bold = grbit & 0x01;
            if (grbit & 0x04) f.underline = Underline::Single;
            size_t at = 4;
            if (code == rec::Font34) {
                if (d.size() < 6) return;
                icv = rd16(d, 4);
                at = 6;
            }
            f.name = textAt(d, at, 1);
        }
        // m_fonts and m_fontIcv grow together, so the same index finds a font and its colour
        // index.
        m_fonts.push_back(std::move(f));
        // The colour is looked up once PALETTE, which follows the fonts, has been read.
        m_fontIcv.push_back(icv);
    }

    void readFormat(std::string_view d) {
        if (m_version >= 5) {
            if (d.size() < 3) return;
            // BIFF5+ formats are keyed by the index stored in the record. BIFF8 writes a 16-bit
            // length and BIFF5 an 8-bit one; a repeated index overwrites the earlier text.
            m_formats[rd16(d, 0)] = textAt(d, 2, m_version == 8 ? 2 : 1);
        } else {
            // BIFF2-4 number formats by position; BIFF4 puts two unused bytes first.
            m_formats[m_formatCount++] = textAt(d, m_version == 4 ? 2 : 0, 1);
        }
    }

    // BIFF5 and BIFF8 XF records share their first seven bytes.
    static void readXfHead(std::string_view d, XfRaw& x) {
        // Callers check the record length before calling. Protection flags are bits 0, 1 and 3 of
        // the word at 4; alignment is split into 3-bit horizontal, wrap and 3-bit vertical fields.
        x.font = rd16(d, 0);
        x.format = rd16(d, 2);
        uint16_t prot = rd16(d, 4);
        x.locked = prot & 1;
        x.hidden = prot & 2;
        x.prefix = prot & 8;
        uint8_t al = static_cast<uint8_t>(d[6]);
        x.hAlign = al & 7;
        x.wrap = al & 8;
        x.vAlign = (al >> 4) & 7;
    }

    // The branch is chosen by record code and version. A record too short for its layout is
    // dropped, so no XfRaw is pushed for it.
    void readXf(uint16_t code, std::string_view d) {
        XfRaw x;
        if (code == rec::Xf && m_version == 8) {
            if (d.size() < 20) return;
            readXfHead(d, x);
            // The BIFF8 rotation byte is stored as it is, without conversion.
            x.rotation = static_cast<uint8_t>(d[7]);
            uint8_t ind = static_cast<uint8_t>(d[8]);
            x.indent = ind & 0x0F;
            x.shrink = ind & 0x10;
            // Border styles are 4-bit fields and colours are 7-bit fields. For example, b1 =
            // 0x00001111 gives style 1 on all four sides.
            uint32_t b1 = rd32(d, 10), b2 = rd32(d, 14);
            x.border[0] = b1 & 0xF;
            x.border[1] = (b1 >> 4) & 0xF;
            x.border[2] = (b1 >> 8) & 0xF;
            x.border[3] = (b1 >> 12) & 0xF;
            x.borderIcv[0] = (b1 >> 16) & 0x7F;
            x.borderIcv[1] = (b1 >> 23) & 0x7F;
            x.borderIcv[2] = b2 & 0x7F;
            x.borderIcv[3] = (b2 >> 7) & 0x7F;
            x.pattern = (b2 >> 26) & 0x3F;
            uint16_t fill = rd16(d, 18);
            x.fore = fill & 0x7F;
            x.back = (fill >> 7) & 0x7F;
        } else if (code == rec::Xf) {  // BIFF5/7
            if (d.size() < 16) return;
            readXfHead(d, x);
            // BIFF5/7 keep only a 2-bit orientation code; the table turns codes 0 to 3 into the
            // rotation values 0, 255, 90 and 180.
            static constexpr uint8_t kOrient[] = {0, 255, 90, 180};
            x.rotation = kOrient[static_cast<uint8_t>(d[7]) & 3];
            uint32_t f = rd32(d, 8), b = rd32(d, 12);
            x.fore = f & 0x7F;
            x.back = (f >> 7) & 0x7F;
            x.pattern = (f >> 16) & 0x3F;
            x.border[3] = (f >> 22) & 7;
            x.borderIcv[3] = (f >> 25) & 0x7F;
            x.border[2] = b & 7;
            x.border[0] = (b >> 3) & 7;
            x.border[1] = (b >> 6) & 7;
            x.borderIcv[2] = (b >> 9) & 0x7F;
            x.borderIcv[0] = (b >> 16) & 0x7F;
            x.borderIcv[1] = (b >> 23) & 0x7F;
        } else if (code == rec::Xf3 || code == rec::Xf4) {
            if (d.size() < 12) return;
            // BIFF3/4 store font and format indexes as single bytes.
            x.font = static_cast<uint8_t>(d[0]);
            x.format = static_cast<uint8_t>(d[1]);
            uint8_t prot = static_cast<uint8_t>(d[2]);
            x.locked = prot & 1;
            x.hidden = prot & 2;
            x.prefix = prot & 8;
            uint8_t al = static_cast<uint8_t>(code == rec::Xf4 ? d[4] : d[4]);
            x.hAlign = al & 7;
            x.wrap = al & 8;
            // Only BIFF4 has a vertical alignment field; BIFF3 keeps the default of 2.
            if (code == rec::Xf4) x.vAlign = (al >> 4) & 3;
            // Fill word layout: a 6-bit pattern, then 5-bit foreground and background colour
            // indexes.
            uint16_t fill = rd16(d, 6);
            x.pattern = fill & 0x3F;
            x.fore = (fill >> 6) & 0x1F;
            x.back = (fill >> 11) & 0x1F;
            // Each side takes a 3-bit style and a 5-bit colour, in the order top, left, bottom,
            // right.
            uint32_t b = rd32(d, 8);
            x.border[2] = b & 7;
            x.borderIcv[2] = (b >> 3) & 0x1F;
            x.border[0] = (b >> 8) & 7;
            x.borderIcv[0] = (b >> 11) & 0x1F;
            x.border[3] = (b >> 16) & 7;
            x.borderIcv[3] = (b >> 19) & 0x1F;
            x.border[1] = (b >> 24) & 7;
            x.borderIcv[1] = (b >> 27) & 0x1F;
        } else {  // BIFF2
            if (d.size() < 4) return;
            x.font = static_cast<uint8_t>(d[0]);
            uint8_t f = static_cast<uint8_t>(d[2]);
            // The low six bits give the format index and the top two give the locked and hidden
            // flags.
            x.format = f & 0x3F;
            x.locked = f & 0x40;
            x.hidden = f & 0x80;
            uint8_t al = static_cast<uint8_t>(d[3]);
            x.hAlign = al & 7;
            // BIFF2 has one bit per side, giving style 1 in left, right, top, bottom order.
            for (int i = 0; i < 4; ++i) x.border[i] = (al >> (3 + i)) & 1;
            if (al & 0x80) x.pattern = 17;  // BIFF2 "shaded": a light grey pattern
        }
        m_xfs.push_back(x);
    }

    void readBoundSheet(std::string_view d) {
        SheetEntry e;
        if (m_version == 8 || m_version == 5) {
            if (d.size() < 7) return;
            // The 32-bit stream offset comes first, the type byte sits at 5, and the name at 6 has
            // an 8-bit length.
            e.pos = rd32(d, 0);
            e.type = static_cast<uint8_t>(d[5]);
            e.name = textAt(d, 6, 1);
        }
        m_sheetEntries.push_back(std::move(e));
    }

    // The first word of the record is skipped and the second gives the unique count. The count is
    // capped at bytes / 3 because each string needs at least a 2-byte length and a flags byte. For
    // example, 1,000,000 declared in 300 bytes reserves 100. Each string's pool id goes to m_sst
    // in table order, which is the index LABELSST cells use.
    void readSst(RecordReader& r) {
        RecordCursor c = r.cursor();
        std::string s;
        try {
            c.u32();
            uint32_t unique = c.u32();
            // The declared count may be wrong either way: read what is there.
            const size_t bytes = c.remaining();
            const size_t count = std::min<size_t>(unique, bytes / 3);
            m_sst.reserve(count);
            // Most of a store export's texts are distinct: the pool takes them all at once.
            m_book->strings().reserve(count, bytes + bytes / 2);
            while (!c.atEnd()) {
                size_t cch = c.u16();
                s.clear();
                c.unicodeStringBody(cch, s);
                m_sst.push_back(m_book->strings().add(s));
            }
        } catch (const BiffError&) {
            // A string cut short at the end of the table: keep the ones before it.
        }
    }

    // Only names recognised as the built-in print area or print titles are kept, together with
    // their raw formula bytes for applyNames. Shorter records and BIFF2-4 names are ignored.
    void readName(std::string_view d) {
        if (m_version < 5 || d.size() < 15) return;
        uint16_t grbit = rd16(d, 0);
        size_t cch = static_cast<uint8_t>(d[3]);
        size_t cce = rd16(d, 4);
        int itab = rd16(d, 8);
        // BIFF8 puts a flags byte before the name's characters; BIFF5 names are bytes.
        const size_t nameAt = m_version == 8 ? 15 : 14;
        // Bit 0 of the BIFF8 flags byte selects two bytes per character, so nameBytes doubles.
        bool wide = m_version == 8 && (static_cast<uint8_t>(d[14]) & 1);
        size_t nameBytes = cch * (wide ? 2 : 1);
        if (nameAt + nameBytes > d.size()) return;
        std::string_view raw = d.substr(nameAt, nameBytes);
        char which = 0;
        // A built-in name stores its code as its first character. Other names are matched
        // upper-cased, with or without the _XLNM. prefix.
        if (grbit & 0x0020) {
            which = raw.empty() ? 0 : raw[0];
        } else {
            std::string name;
            char16_t pend = 0;
            if (wide)
                biff::appendUtf16leAsUtf8(name, raw, pend);
            else
                biff::appendLatin1AsUtf8(name, raw);
            name = toUpper(name);
            if (name == "PRINT_AREA" || name == "_XLNM.PRINT_AREA") which = 0x06;
            if (name == "PRINT_TITLES" || name == "_XLNM.PRINT_TITLES") which = 0x07;
        }
        if (which != 0x06 && which != 0x07) return;
        size_t at = nameAt + nameBytes;
        // The formula is clamped to the bytes present when cce overstates its length.
        m_names.push_back({which, itab, std::string(d.substr(at, std::min(cce, d.size() - at)))});
    }

    // ---- styles -----------------------------------------------------------

    Style styleOf(const XfRaw& x) const {
        Style s;
        if (!m_fonts.empty()) {
            // For example, XF font 5 picks m_fonts[4]. An index beyond the list falls back to font
            // 0.
            size_t fi = x.font < 4 ? x.font : x.font - 1u;  // font index 4 does not exist
            if (fi >= m_fonts.size()) fi = 0;
            s.font = m_fonts[fi];
            s.font.color = fontColour(m_fontIcv[fi]);
        }
        auto f = m_formats.find(x.format);
        if (f != m_formats.end() && !f->second.empty())
            s.numFmt = f->second;
        else if (m_version >= 5 && !builtinFormat(x.format).empty())
            s.numFmt = std::string(builtinFormat(x.format));
        s.locked = x.locked;
        s.hidden = x.hidden;
        s.quotePrefix = x.prefix;
        s.hAlign = static_cast<HAlign>(x.hAlign <= 7 ? x.hAlign : 0);
        s.vAlign = static_cast<VAlign>(x.vAlign <= 4 ? x.vAlign : 2);
        s.wrap = x.wrap;
        s.shrink = x.shrink;
        s.indent = x.indent;
        s.rotation = x.rotation;
        // The array order matches XfRaw::border, which every readXf branch fills as left, right,
        // top, bottom.
        Border* borders[] = {&s.left, &s.right, &s.top, &s.bottom};
        for (int i = 0; i < 4; ++i) {
            if (x.border[i] == 0 || x.border[i] > 13) continue;
            borders[i]->style = static_cast<BorderStyle>(x.border[i]);
            borders[i]->color = biff::colourFromIcv(x.borderIcv[i], m_palette);
        }
        if (x.pattern != 0) {
            s.fill.pattern = x.pattern;
            s.fill.fg = biff::colourFromIcv(x.fore, m_palette);
            // A solid fill shows only its foreground colour.
            s.fill.bg = x.pattern == 1 ? kAutoColor : biff::colourFromIcv(x.back, m_palette);
        }
        return s;
    }

    // The first call fixes the workbook's default style from XF 15 (BIFF3+ with more than 15 XFs)
    // or XF 0. Each XF is then converted and interned once, with UINT32_MAX marking entries not
    // yet built. An unknown XF index maps to style id 0.
    uint32_t styleId(size_t xf) {
        if (!m_defaultSet) {
            m_defaultSet = true;
            size_t def = m_version >= 3 && m_xfs.size() > 15 ? 15 : 0;
            if (def < m_xfs.size()) m_book->styles().setDefault(styleOf(m_xfs[def]));
        }
        if (xf >= m_xfs.size()) return 0;
        // In a BIFF2-4 stream XF records may still follow the first cells.
        if (m_xfStyle.size() < m_xfs.size()) m_xfStyle.resize(m_xfs.size(), UINT32_MAX);
        if (m_xfStyle[xf] == UINT32_MAX)
            m_xfStyle[xf] = m_book->styles().intern(styleOf(m_xfs[xf]));
        return m_xfStyle[xf];
    }

    // BIFF2 cells carry their attributes instead of (or besides) an XF index.
    uint32_t styleFromAttr(std::string_view attr) {
        uint8_t a0 = static_cast<uint8_t>(attr[0]);
        size_t xf = a0 & 0x3F;
        if (xf == 63 && m_pendingIxfe >= 0) xf = static_cast<size_t>(m_pendingIxfe);
        if (!m_xfs.empty()) return styleId(xf);
        styleId(0);
        XfRaw x;
        uint8_t a1 = static_cast<uint8_t>(attr[1]), a2 = static_cast<uint8_t>(attr[2]);
        x.format = a1 & 0x3F;
        x.font = (a1 >> 6) & 3;
        x.hAlign = a2 & 7;
        return m_book->styles().intern(styleOf(x));
    }

    // ---- sheets -----------------------------------------------------------

    void readSingleSheet(RecordReader& r) {
        // BIFF2-4 put global and sheet records in one stream, so each record is offered to
        // handleGlobal first and goes to handleSheet only when it is not a known global record.
        Worksheet& ws = m_book->addSheet("Sheet1");
        SheetState st(ws);
        while (r.next()) {
            if (r.code() == rec::Eof) break;
            leniently(r, [&] {
                if (!handleGlobal(r)) handleSheet(r, st);
            });
        }
        finishSheet(st);
    }

    void readSheets() {
        // Checked before any sheet is added, so a corrupt BOUNDSHEET count fails fast.
        if (m_sheetEntries.size() > kMaxSheets)
            throw BiffError("工作表数量异常（超过 " + std::to_string(kMaxSheets) +
                            " 个），文件已损坏");
        // A sheet's records end where the next sheet begins, even without its EOF: a damaged
        // file must not make every sheet run on to the end of the stream.
        std::vector<uint32_t> starts;
        for (const SheetEntry& e : m_sheetEntries) starts.push_back(e.pos);
        // The sorted starts bound each sheet's range; two equal starts would leave one sheet an
        // empty range, so they are rejected.
        std::sort(starts.begin(), starts.end());
        if (std::adjacent_find(starts.begin(), starts.end()) != starts.end())
            throw BiffError("两个工作表的位置相同（文件已损坏）");
        for (size_t i = 0; i < m_sheetEntries.size(); ++i) {
            SheetEntry& e = m_sheetEntries[i];
            // Skipped entries keep a null sheet, but their positions still bound the neighbouring
            // worksheets.
            if (e.type != 0) continue;  // charts, macro sheets, VB modules
            e.sheet = &m_book->addSheet(uniqueSheetName(e.name));
            if (e.pos >= m_stream.size()) throw BiffError("工作表的位置超出文件范围（文件已损坏）");
            // Example: starts {1000, 5000, 9000}. The sheet at 5000 is read within [5000, 9000),
            // and the one at 9000 runs to the end of the stream.
            auto next = std::upper_bound(starts.begin(), starts.end(), e.pos);
            size_t end =
                next == starts.end() ? m_stream.size() : std::min<size_t>(*next, m_stream.size());
            // The reader spans the stream from 0 and starts at e.pos, so r.offset() stays an
            // absolute stream offset that release can use.
            RecordReader r(m_stream.substr(0, end), e.pos);
            // A sheet must open with a BOF of any version; anything else means the BOUNDSHEET
            // offset is wrong.
            if (!r.next() || (r.code() != rec::Bof && r.code() != rec::Bof4 &&
                              r.code() != rec::Bof3 && r.code() != rec::Bof2))
                throw BiffError("找不到工作表“" + e.name + "”的开头（文件已损坏）");
            SheetState st(*e.sheet);
            int depth = 0;
            size_t kept = e.pos;  // no other sheet's records lie in [e.pos, end)
            while (r.next()) {
                // Every 256 KiB of consumed records is released. The record at r.offset() is not
                // handled yet, so the release ends at its start.
                if (r.offset() - kept >= kReleaseStep) {
                    release(m_stream.substr(kept, r.offset() - kept));
                    kept = r.offset();
                }
                uint16_t code = r.code();
                // Nested BOF/EOF pairs are counted so that an embedded chart's EOF does not end
                // the sheet.
                if (code == rec::Bof || code == rec::Bof4 || code == rec::Bof3 ||
                    code == rec::Bof2) {
                    ++depth;  // an embedded chart: skipped up to its own EOF
                    continue;
                }
                if (code == rec::Eof) {
                    if (depth == 0) break;
                    --depth;
                    continue;
                }
                if (depth == 0) leniently(r, [&] { handleSheet(r, st); });
            }
            finishSheet(st);
        }
        // m_activeTab counts every BOUNDSHEET entry, but model indexes count only worksheets. For
        // example, entries [sheet, chart, sheet] with active tab 2 give active sheet 1. An active
        // chart leaves activeSheet unchanged.
        int ws = 0;
        for (size_t i = 0; i < m_sheetEntries.size() && i < m_activeTab; ++i)
            ws += m_sheetEntries[i].sheet != nullptr;
        if (m_activeTab < m_sheetEntries.size() && m_sheetEntries[m_activeTab].sheet)
            m_book->activeSheet = ws;
        // Runs last because names refer to sheets by entry index and need every sheet pointer set.
        applyNames();
    }

    // Parts of the stream already turned into the model go back to the system as reading
    // goes on: a big export then never costs its file size on top of its workbook.
    static constexpr size_t kReleaseStep = 256 * 1024;

    // With no callback set, or an empty part, nothing is reported.
    void release(std::string_view part) {
        if (m_done && !part.empty()) m_done(part);
    }

    // The released range ends at the globals' end or the first sheet start, whichever comes first,
    // so no sheet's records are handed back before they are read.
    void releaseGlobals(size_t globalsEnd) {
        size_t end = std::min(globalsEnd, m_stream.size());
        for (const SheetEntry& e : m_sheetEntries) end = std::min<size_t>(end, e.pos);
        release(m_stream.substr(0, end));
    }

    // An invalid name has its forbidden characters replaced by '_' and its leading and trailing
    // quotes trimmed, and becomes "Sheet<count+1>" if still invalid. Clashes then try
    // Sheet<count+2>, Sheet<count+3> and so on. For example, with 3 sheets and "A" already taken,
    // the result is "Sheet5".
    std::string uniqueSheetName(const std::string& wanted) {
        std::string name = wanted;
        if (!checkSheetName(name).empty()) {
            std::string clean;
            for (char c : name)
                clean += std::string_view(":\\/?*[]").find(c) == std::string_view::npos ? c : '_';
            while (!clean.empty() && clean.front() == '\'') clean.erase(0, 1);
            while (!clean.empty() && clean.back() == '\'') clean.pop_back();
            name = clean;
            if (!checkSheetName(name).empty())
                name = "Sheet" + std::to_string(m_book->sheetCount() + 1);
        }
        for (int n = 2; m_book->sheetByName(name) || !checkSheetName(name).empty(); ++n)
            name = "Sheet" + std::to_string(m_book->sheetCount() + n);
        return name;
    }

    // Per-sheet parsing state that lives only while one sheet's records are read.
    struct SheetState {
        explicit SheetState(Worksheet& w) : ws(w) {}
        Worksheet& ws;
        int pendingRow = -1, pendingCol = -1;  // a formula whose string result follows
        // Set by DEFAULTROWHEIGHT; readRow compares row heights against it.
        std::optional<uint16_t> defaultTwips;
        // Taken from WSBOOL and applied in finishSheet, after the whole sheet is read.
        bool fitFlag = false;
    };

    // Takes zero-based coordinates and returns a model cell, or null past the limits, in which
    // case callers drop the value. The fast path appends when the row already exists and the
    // column lies beyond its last cell; every other case goes through appendCell.
    Cell* cellAt(SheetState& st, uint32_t row, uint32_t col) {
        // BIFF sheets have 256 columns; anything past them is damage, and dropping it keeps
        // out-of-order cells cheap to place.
        if (row >= static_cast<uint32_t>(kMaxRows) || col >= 256) return nullptr;
        // Cells arrive in row and column order almost always: append straight to the row.
        auto& rows = st.ws.rawRows();
        if (row < rows.size()) {
            auto& cells = rows[row];
            // Stored columns are 1-based, so col + 1 is compared. For example, a last cell at
            // column 3 accepts zero-based col 3, stored as 4.
            if (cells.empty() || cells.back().col < col + 1) {
                Cell& c = cells.emplace_back();
                c.col = static_cast<uint16_t>(col + 1);
                return &c;
            }
        }
        return &st.ws.appendCell(static_cast<int>(row) + 1, static_cast<int>(col) + 1);
    }

    void setNumber(SheetState& st, uint32_t row, uint32_t col, uint32_t style, double v) {
        if (Cell* c = cellAt(st, row, col)) {
            c->type = CellType::Number;
            c->number = v;
            c->style = style;
        }
    }

    void setTextCell(SheetState& st, uint32_t row, uint32_t col, uint32_t style, uint32_t text,
                     uint8_t flags = 0) {
        if (Cell* c = cellAt(st, row, col)) {
            c->type = CellType::Text;
            c->text = text;
            c->style = style;
            c->flags = flags;
        }
    }

    void setBoolErr(SheetState& st, uint32_t row, uint32_t col, uint32_t style, uint8_t v,
                    bool error, uint8_t flags = 0) {
        if (Cell* c = cellAt(st, row, col)) {
            if (error) {
                c->type = CellType::Error;
                c->error = static_cast<ErrorCode>(v);
            } else {
                c->type = CellType::Boolean;
                c->boolean = v != 0;
            }
            c->style = style;
            c->flags = flags;
        }
    }

    void setBlank(SheetState& st, uint32_t row, uint32_t col, uint32_t style) {
        // A blank with style 0 would add nothing, so no cell is created for it.
        if (style == 0) return;
        if (Cell* c = cellAt(st, row, col)) c->style = style;
    }

    // Decodes one sheet record into st.ws. need() throws BiffError, so a truncated cell record,
    // being essential, aborts the read, while short layout records are skipped.
    void handleSheet(RecordReader& r, SheetState& st) {
        std::string_view d = r.data();
        const uint16_t code = r.code();
        // Cell records in BIFF2 carry three attribute bytes where later versions have an XF.
        const bool b2 = m_version == 2;
        auto need = [&](size_t n) {
            if (d.size() < n) throw BiffError("单元格记录不完整（文件已损坏）");
        };
        switch (code) {
            case rec::Number:
                need(14);
                // Layout: row, column and XF words, then the IEEE double at offset 6.
                setNumber(st, rd16(d, 0), rd16(d, 2), styleId(rd16(d, 4)), rdF64(d, 6));
                break;
            case rec::Number2:
                need(15);
                // BIFF2 places three attribute bytes at 4 to 6, which moves the value to offset 7.
                setNumber(st, rd16(d, 0), rd16(d, 2), styleFromAttr(d.substr(4)), rdF64(d, 7));
                break;
            case rec::Integer2:
                need(9);
                // BIFF2 integers are unsigned 16-bit values.
                setNumber(st, rd16(d, 0), rd16(d, 2), styleFromAttr(d.substr(4)), rd16(d, 7));
                break;
            case rec::Rk:
                need(10);
                setNumber(st, rd16(d, 0), rd16(d, 2), styleId(rd16(d, 4)), decodeRk(rd32(d, 6)));
                break;
            case rec::MulRk: {
                need(6);
                uint16_t row = rd16(d, 0), col = rd16(d, 2);
                // The record is a 4-byte head, 6-byte (XF, RK) entries and a 2-byte last-column
                // word, so (size - 6) / 6 counts the entries. For example, 18 bytes give 2 cells.
                size_t n = (d.size() - 6) / 6;
                for (size_t i = 0; i < n; ++i)
                    setNumber(st, row, col + static_cast<uint32_t>(i), styleId(rd16(d, 4 + 6 * i)),
                              decodeRk(rd32(d, 6 + 6 * i)));
                break;
            }
            case rec::LabelSst: {
                need(10);
                uint32_t idx = rd32(d, 6);
                // An index past the shared table, as when the SST was truncated, drops the cell.
                if (idx < m_sst.size())
                    setTextCell(st, rd16(d, 0), rd16(d, 2), styleId(rd16(d, 4)), m_sst[idx]);
                break;
            }
            case rec::Label:
            case rec::RString: {
                need(8);
                std::string text;
                // BIFF8 text goes through the record cursor, which reads the flags byte and the
                // characters after the 6-byte head; older versions take a 16-bit count and
                // code-page bytes.
                if (m_version == 8) {
                    RecordCursor c = r.cursor();
                    c.skip(6);
                    text = c.unicodeString16();
                } else {
                    text = textAt(d, 6, 2);
                }
                setTextCell(st, rd16(d, 0), rd16(d, 2), styleId(rd16(d, 4)),
                            m_book->strings().intern(text));
                break;
            }
            case rec::Label2:
                need(8);
                setTextCell(st, rd16(d, 0), rd16(d, 2), styleFromAttr(d.substr(4)),
                            m_book->strings().intern(textAt(d, 7, 1)));
                break;
            case rec::BoolErr:
                need(8);
                // Byte 6 holds the value and byte 7 nonzero marks it as an error code rather than
                // a boolean.
                setBoolErr(st, rd16(d, 0), rd16(d, 2), styleId(rd16(d, 4)),
                           static_cast<uint8_t>(d[6]), d[7] != 0);
                break;
            case rec::BoolErr2:
                need(9);
                setBoolErr(st, rd16(d, 0), rd16(d, 2), styleFromAttr(d.substr(4)),
                           static_cast<uint8_t>(d[7]), d[8] != 0);
                break;
            case rec::Blank:
                need(6);
                setBlank(st, rd16(d, 0), rd16(d, 2), styleId(rd16(d, 4)));
                break;
            case rec::Blank2:
                need(7);
                setBlank(st, rd16(d, 0), rd16(d, 2), styleFromAttr(d.substr(4)));
                break;
            case rec::MulBlank: {
                need(6);
                uint16_t row = rd16(d, 0), col = rd16(d, 2);
                // Same framing as MULRK with 2-byte entries: (size - 6) / 2 cells.
                size_t n = (d.size() - 6) / 2;
                for (size_t i = 0; i < n; ++i)
                    setBlank(st, row, col + static_cast<uint32_t>(i), styleId(rd16(d, 4 + 2 * i)));
                break;
            }
            case rec::Formula:
            case rec::Formula3:
            case rec::Formula4: {
                // Clearing first means a STRING record can only attach to the formula just before
                // it.
                st.pendingRow = -1;
                // BIFF2 formulas carry attribute bytes, so their 8-byte result starts at 7 instead
                // of 6.
                size_t at = b2 ? 7 : 6;
                need(at + 8);
                uint32_t row = rd16(d, 0), col = rd16(d, 2);
                uint32_t style = b2 ? styleFromAttr(d.substr(4)) : styleId(rd16(d, 4));
                std::string_view res = d.substr(at, 8);
                // A final word other than 0xFFFF means the 8 bytes are a double. Otherwise byte 0
                // selects string, boolean, error or empty text, and byte 2 holds the boolean or
                // error value.
                if (rd16(res, 6) != 0xFFFF) {
                    setNumber(st, row, col, style, rdF64(res, 0));
                    if (Cell* c = cellAt(st, row, col)) c->flags = kCellFormula;
                    break;
                }
                switch (static_cast<uint8_t>(res[0])) {
                    case 0:  // the text follows in a STRING record
                        // An empty text stands in until the STRING record supplies the text; it
                        // stays empty if none follows.
                        setTextCell(st, row, col, style, m_book->strings().intern(""),
                                    kCellFormula);
                        st.pendingRow = static_cast<int>(row);
                        st.pendingCol = static_cast<int>(col);
                        break;
                    case 1:
                        setBoolErr(st, row, col, style, static_cast<uint8_t>(res[2]), false,
                                   kCellFormula);
                        break;
                    case 2:
                        setBoolErr(st, row, col, style, static_cast<uint8_t>(res[2]), true,
                                   kCellFormula);
                        break;
                    default:  // an empty text
                        setTextCell(st, row, col, style, m_book->strings().intern(""),
                                    kCellFormula);
                        break;
                }
                break;
            }
            case rec::String:
            case rec::String2: {
                // A STRING that follows no text-result formula is ignored.
                if (st.pendingRow < 0) break;
                std::string text;
                if (m_version == 8) {
                    RecordCursor c = r.cursor();
                    text = c.unicodeString16();
                } else {
                    text = textAt(d, 0, code == rec::String2 ? 1 : 2);
                }
                if (Cell* c = cellAt(st, st.pendingRow, st.pendingCol))
                    c->text = m_book->strings().intern(text);
                st.pendingRow = -1;
                break;
            }
            case rec::Ixfe2:
                // Remembered for every following BIFF2 cell whose attribute index is 63.
                if (d.size() >= 2) m_pendingIxfe = rd16(d, 0);
                break;
            case rec::Dimensions:
                // The 32-bit row limit at offset 4 reserves row slots, capped at 65536 so a
                // damaged value cannot force a huge allocation.
                if (m_version == 8 && d.size() >= 8)
                    st.ws.rawRows().reserve(std::min<uint32_t>(rd32(d, 4), 65536));
                break;
            case rec::Row:
            case rec::Row2:
                readRow(code, d, st);
                break;
            case rec::ColInfo: {
                if (d.size() < 10) break;
                // Some writers run the last range past column 256, where BIFF sheets end.
                uint16_t first = rd16(d, 0), last = std::min<uint16_t>(rd16(d, 2), 255);
                uint16_t coldx = rd16(d, 4);
                uint32_t style = styleId(rd16(d, 6));
                uint16_t flags = rd16(d, 8);
                // An empty range is skipped, including one emptied by the clamp, such as first 300
                // with last clamped to 255.
                if (first > last) break;
                ColumnInfo ci;
                ci.width = widthFromColdx(coldx);
                ci.style = style;
                ci.hidden = flags & 1;
                st.ws.setColumns(first + 1, last + 1, ci);
                break;
            }
            case rec::ColWidth2: {
                if (d.size() < 4) break;
                uint8_t first = static_cast<uint8_t>(d[0]), last = static_cast<uint8_t>(d[1]);
                // One width applies to every column from first to last inclusive.
                for (uint32_t c = first; c <= last; ++c)
                    st.ws.mutableColumn(static_cast<int>(c) + 1).width = widthFromColdx(rd16(d, 2));
                break;
            }
            case rec::DefColWidth:
                // A value of 8 leaves the model's default untouched. Example: 10 characters give
                // 10*7 + 5 = 75 px, rounded up to 80 px, which is (80 - 5) / 7 = 10.71 characters.
                if (d.size() >= 2 && rd16(d, 0) != 8 && rd16(d, 0) <= 255) {
                    // Whole characters without padding; Excel rounds the column up to 8 px.
                    int px = (rd16(d, 0) * kMdw + 5 + 7) / 8 * 8;
                    st.ws.defaultColumnWidth = std::round((px - 5.0) / kMdw * 100) / 100;
                }
                break;
            case rec::DefaultRowHeight:
                // The 4-byte form keeps the height in its second word, the 2-byte form in its only
                // word; bit 15 is masked off in both.
                if (d.size() >= 4)
                    st.defaultTwips = rd16(d, 2) & 0x7FFF;
                else if (d.size() >= 2)
                    st.defaultTwips = rd16(d, 0) & 0x7FFF;
                if (st.defaultTwips) st.ws.defaultRowHeight = *st.defaultTwips / 20.0;
                break;
            case rec::MergedCells: {
                if (d.size() < 2) break;
                // Ranges are 8 bytes each (first row, last row, first column, last column), capped
                // to what the record holds. Inverted, single-cell and past-column-256 ranges are
                // skipped.
                size_t n = std::min<size_t>(rd16(d, 0), (d.size() - 2) / 8);
                for (size_t i = 0; i < n; ++i) {
                    int r1 = rd16(d, 2 + 8 * i), r2 = rd16(d, 4 + 8 * i);
                    int c1 = rd16(d, 6 + 8 * i), c2 = rd16(d, 8 + 8 * i);
                    if (r2 < r1 || c2 < c1 || c2 >= 256 || (r1 == r2 && c1 == c2)) continue;
                    st.ws.merges().push_back({r1 + 1, c1 + 1, r2 + 1, c2 + 1});
                }
                break;
            }
            case rec::Window2:
            case rec::Window2_2:
                // WINDOW2 keeps gridlines in bit 0x0002 of its options word, and the BIFF2 form in
                // byte 1.
                if (code == rec::Window2 && d.size() >= 2)
                    st.ws.showGridlines = rd16(d, 0) & 0x0002;
                if (code == rec::Window2_2 && d.size() >= 2) st.ws.showGridlines = d[1] != 0;
                break;
            case rec::PrintGridlines:
                if (d.size() >= 2) st.ws.pageSetup.printGridlines = rd16(d, 0) != 0;
                break;
            case rec::HCenter:
                if (d.size() >= 2) st.ws.pageSetup.centerHorizontally = rd16(d, 0) != 0;
                break;
            case rec::VCenter:
                if (d.size() >= 2) st.ws.pageSetup.centerVertically = rd16(d, 0) != 0;
                break;
            case rec::LeftMargin:
            case rec::RightMargin:
            case rec::TopMargin:
            case rec::BottomMargin: {
                if (d.size() < 8) break;
                double v = rdF64(d, 0);
                // Non-finite, negative or over-49 margins are ignored, leaving the previous value.
                if (!std::isfinite(v) || v < 0 || v > 49) break;
                PageSetup& ps = st.ws.pageSetup;
                (code == rec::LeftMargin    ? ps.marginLeft
                 : code == rec::RightMargin ? ps.marginRight
                 : code == rec::TopMargin   ? ps.marginTop
                                            : ps.marginBottom) = v;
                break;
            }
            case rec::Header:
            case rec::Footer: {
                std::string text;
                // An empty text may come without its flags byte (length 0 and nothing else).
                if (d.size() > 2 || (!d.empty() && m_version < 8)) {
                    if (m_version == 8) {
                        RecordCursor c = r.cursor();
                        text = c.unicodeString16();
                    } else {
                        text = textAt(d, 0, 1);
                    }
                }
                (code == rec::Header ? st.ws.pageSetup.header : st.ws.pageSetup.footer) = text;
                break;
            }
            case rec::WsBool:
                // Bit 0x0100 is the fit-to-page flag, kept until finishSheet.
                if (d.size() >= 2) st.fitFlag = rd16(d, 0) & 0x0100;
                break;
            case rec::Setup:
                readSetup(d, st.ws.pageSetup);
                break;
            default:
                break;
        }
    }

    // Reserves room for the row's column span when it is at most 256. A RowInfo is stored only
    // when the row is hidden, has a custom height or has a style. It is also stored when its
    // height differs from the default and bit 15 is clear. For example, 300 twips against a
    // default of 255 store 15.0 pt.
    void readRow(uint16_t code, std::string_view d, SheetState& st) {
        if (d.size() < 8) return;
        uint16_t row = rd16(d, 0);
        uint16_t colMic = rd16(d, 2), colMac = rd16(d, 4);
        uint16_t height = rd16(d, 6);
        if (colMac > colMic && colMac - colMic <= 256)
            st.ws.mutableRowCells(row + 1).reserve(colMac - colMic);
        RowInfo info;
        bool keep = false;
        if (code == rec::Row && d.size() >= 16) {
            uint16_t flags = rd16(d, 12);
            info.hidden = flags & 0x20;
            info.customHeight = flags & 0x40;
            if (flags & 0x80) {
                info.hasStyle = true;
                // The row XF index is the low 12 bits of the word at 14.
                info.style = styleId(rd16(d, 14) & 0x0FFF);
            }
            keep = info.hidden || info.customHeight || info.hasStyle;
        }
        height &= 0x7FFF;
        if (keep || (st.defaultTwips && height != *st.defaultTwips && !(rd16(d, 6) & 0x8000))) {
            info.height = height / 20.0;
            st.ws.mutableRowInfo(row + 1) = info;
        }
    }

    // Fit width and height are always taken. When bit 0x04 is set, the paper size, scale and
    // orientation fields are left as they were. Header and footer margins need the 32-byte form
    // and the same 0-49 check as the page margins.
    void readSetup(std::string_view d, PageSetup& ps) {
        if (d.size() < 12) return;
        uint16_t grbit = rd16(d, 10);
        ps.fitWidth = rd16(d, 6);
        ps.fitHeight = rd16(d, 8);
        if (!(grbit & 0x04)) {  // fNoPls: paper size, scale and orientation are not valid
            ps.paperSize = rd16(d, 0);
            ps.scale = rd16(d, 2);
            ps.orientation = (grbit & 0x02) ? Orientation::Portrait : Orientation::Landscape;
        }
        if (d.size() >= 32) {
            double h = rdF64(d, 16), f = rdF64(d, 24);
            if (std::isfinite(h) && h >= 0 && h <= 49) ps.marginHeader = h;
            if (std::isfinite(f) && f >= 0 && f <= 49) ps.marginFooter = f;
        }
    }

    void finishSheet(SheetState& st) { st.ws.pageSetup.fitToPage = st.fitFlag; }

    // ---- print area and titles ----------------------------------------------

    std::vector<Area> areasOf(std::string_view f) const {
        std::vector<Area> out;
        size_t i = 0;
        while (i < f.size()) {
            uint8_t t = static_cast<uint8_t>(f[i++]);
            uint8_t base = t & 0x1F;
            if (t >= 0x20) base |= 0x20;
            if (t == 0x10 || t == 0x0F || t == 0x15) continue;  // union, intersection, parentheses
            if (base == 0x29 || base == 0x26) {  // PtgMemFunc / PtgMemArea: the areas follow
                i += base == 0x29 ? 2 : 6;
                continue;
            }
            if (m_version < 8 && (base == 0x3B || base == 0x3D)) {
                // BIFF5: EXTERNSHEET index, 8 unused bytes, first/last sheet, rows, columns.
                if (i + 20 > f.size()) break;
                Area a{0, rd16(f, i + 14) & 0x3FFF, rd16(f, i + 16) & 0x3FFF,
                       static_cast<uint8_t>(f[i + 18]), static_cast<uint8_t>(f[i + 19])};
                // BIFF5 names its sheet directly; the signed first-sheet word at 10 can be
                // negative, which applyNames treats as absent.
                a.sheet = static_cast<int16_t>(rd16(f, i + 10));
                out.push_back(a);
                i += 20;
                continue;
            }
            // Past this point only BIFF8 layouts are understood, so an older token of any other
            // kind ends the list.
            if (m_version < 8) break;
            if (base == 0x3B || base == 0x3D) {
                if (i + 10 > f.size()) break;
                // BIFF8 3D area: ixti, first and last row, then columns with their relative flags
                // masked to 14 bits.
                out.push_back({rd16(f, i), rd16(f, i + 2), rd16(f, i + 4), rd16(f, i + 6) & 0x3FFF,
                               rd16(f, i + 8) & 0x3FFF});
                i += 10;
                continue;
            }
            if (base == 0x3A || base == 0x3C) {
                if (i + 6 > f.size()) break;
                // A single-cell reference becomes a one-cell area with equal bounds.
                int rr = rd16(f, i + 2), cc = rd16(f, i + 4) & 0x3FFF;
                out.push_back({rd16(f, i), rr, rr, cc, cc});
                i += 6;
                continue;
            }
            break;  // anything else: not a plain list of areas
        }
        return out;
    }

    // The sheet is taken from the name's 1-based itab, else from a BIFF5 area's own sheet, else
    // through EXTERNSHEET. The print area uses the first area with its bounds put in order and
    // clamped to 1-based limits. Title areas spanning all columns set the title rows, and those
    // spanning all rows set the title columns. For example, rows 0-1 over columns 0-255 give rows
    // (1, 2).
    void applyNames() {
        for (const BuiltinName& n : m_names) {
            std::vector<Area> areas = areasOf(n.formula);
            if (areas.empty()) continue;
            int tab = n.itab - 1;
            if (tab < 0 && areas[0].sheet >= 0) tab = areas[0].sheet;
            if (tab < 0) {
                size_t x = static_cast<size_t>(areas[0].ixti);
                if (x >= m_externSheets.size()) continue;
                tab = m_externSheets[x];
            }
            if (tab < 0 || static_cast<size_t>(tab) >= m_sheetEntries.size()) continue;
            Worksheet* ws = m_sheetEntries[tab].sheet;
            if (!ws) continue;
            PageSetup& ps = ws->pageSetup;
            auto clampRow = [](int r) { return std::clamp(r + 1, 1, kMaxRows); };
            auto clampCol = [](int c) { return std::clamp(c + 1, 1, kMaxCols); };
            if (n.which == 0x06) {
                const Area& a = areas[0];
                ps.printArea =
                    Range{clampRow(std::min(a.r1, a.r2)), clampCol(std::min(a.c1, a.c2)),
                          clampRow(std::max(a.r1, a.r2)), clampCol(std::max(a.c1, a.c2))};
                continue;
            }
            for (const Area& a : areas) {
                bool allCols = a.c1 == 0 && a.c2 >= 255;
                bool allRows = a.r1 == 0 && a.r2 >= 65535;
                if (allCols && !allRows)
                    ps.printTitleRows = std::make_pair(clampRow(a.r1), clampRow(a.r2));
                else if (allRows && !allCols)
                    ps.printTitleCols = std::make_pair(clampCol(a.c1), clampCol(a.c2));
            }
        }
    }

    std::string_view m_bytes;
    // Refers to the caller's callback, which may be empty; release then does nothing.
    const std::function<void(std::string_view)>& m_done;
    std::optional<ole2::CompoundFile> m_cfb;
    std::string m_streamStorage;
    // A view either into m_bytes or into m_streamStorage; read() compares the two to decide
    // whether m_bytes can be released.
    std::string_view m_stream;
    std::unique_ptr<Workbook> m_book;
    // Set by detectVersion to 2, 3, 4, 5 or 8 before any other record is read.
    int m_version = 8;
    biff::CodepageDecoder m_decoder{1252};
    bool m_codepageGiven = false;     // a CODEPAGE record was read
    bool m_codepageFromFont = false;  // the code page was taken from a font's charset
    std::vector<Font> m_fonts;
    std::vector<uint16_t> m_fontIcv;
    // Keyed by the FORMAT record's index in BIFF5+, or by arrival order in BIFF2-4.
    std::unordered_map<int, std::string> m_formats;
    int m_formatCount = 0;
    std::vector<XfRaw> m_xfs;
    // Interned style ids per XF index; UINT32_MAX marks an XF not yet converted.
    std::vector<uint32_t> m_xfStyle;
    bool m_defaultSet = false;
    // -1 until an IXFE record gives the XF for attribute index 63.
    int m_pendingIxfe = -1;
    // Starts from the default palette and is overwritten entry by entry by a PALETTE record.
    std::array<Rgb, 56> m_palette = biff::kDefaultPalette;
    // Pool ids in SST order, so a LABELSST index maps straight to a string.
    std::vector<uint32_t> m_sst;
    std::vector<SheetEntry> m_sheetEntries;
    std::vector<int> m_externSheets;
    std::vector<BuiltinName> m_names;
    // Zero-based over all BOUNDSHEET entries, charts included.
    size_t m_activeTab = 0;
};

}  // namespace

// Every container, record and model error is rethrown as a FileError naming the file, and an
// allocation failure is reported the same way. Other exceptions propagate unchanged.
std::unique_ptr<Workbook> readXlsBytes(std::string_view bytes, const std::filesystem::path& name,
                                       const std::function<void(std::string_view)>& done) {
    try {
        return XlsReader(bytes, done).read();
    } catch (const ole2::Ole2Error& e) {
        throw FileError(name, e.what());
    } catch (const BiffError& e) {
        throw FileError(name, e.what());
    } catch (const ModelError& e) {
        throw FileError(name, std::string("文件内容无效：") + e.what());
    } catch (const std::bad_alloc&) {
        throw FileError(name, "文件内容异常，读取时内存不足（文件已损坏？）");
    }
}

}  // namespace tandorel::sheet
