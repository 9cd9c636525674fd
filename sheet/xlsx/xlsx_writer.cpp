// Writing .xlsx through libxlsxwriter. Every style of the pool that is used becomes
// one lxw_format; every call's lxw_error becomes a FileError.
//
// Rows and cells are not handed to libxlsxwriter one call at a time: we write the
// <sheetData> ourselves (sheet_data_writer.h, which also says how error cells and
// formulas are written) and put it into the package afterwards; libxlsxwriter only
// learns the formats the cells use.
//
// What libxlsxwriter cannot say directly, also patched into the package afterwards
// (package_patch.h): the quote prefix, format codes of 128 bytes or more, the 1904 date
// system, merged ranges.
#include <xlsxwriter.h>

#include <algorithm>
#include <map>
#include <memory>

#include "sheet/io.h"
#include "sheet/replace_file.h"
#include "sheet/text_util.h"
#include "sheet/xlsx/package_patch.h"
#include "sheet/xlsx/sheet_data_writer.h"

namespace tandorel::sheet {

namespace xlsx {
namespace {

constexpr size_t kMaxFormatField = LXW_FORMAT_FIELD_LEN - 1;

struct WorkbookFree {
    void operator()(lxw_workbook* wb) const { lxw_workbook_free(wb); }
};

// libxlsxwriter reads 0 as "no colour"; black has its own value.
lxw_color_t toLxw(Rgb c) {
    return c == 0 ? static_cast<lxw_color_t>(LXW_COLOR_BLACK)
                  : static_cast<lxw_color_t>(c & 0xFFFFFF);
}

uint8_t toLxwVAlign(VAlign v) {
    switch (v) {
        case VAlign::Top:
            return LXW_ALIGN_VERTICAL_TOP;
        case VAlign::Center:
            return LXW_ALIGN_VERTICAL_CENTER;
        case VAlign::Bottom:
            return LXW_ALIGN_VERTICAL_BOTTOM;
        case VAlign::Justify:
            return LXW_ALIGN_VERTICAL_JUSTIFY;
        case VAlign::Distributed:
            return LXW_ALIGN_VERTICAL_DISTRIBUTED;
    }
    return LXW_ALIGN_VERTICAL_BOTTOM;
}

// BIFF keeps downward angles as 91-180; libxlsxwriter takes -90..90, and 270 for
// stacked text.
int16_t toLxwRotation(int16_t r) {
    if (r == 255) return 270;
    if (r > 90 && r <= 180) return static_cast<int16_t>(90 - r);
    return r;
}

// A header or footer without its picture codes (&G): the model keeps no pictures, and
// libxlsxwriter refuses a code without its image (and 1.1.4 then frees the text twice,
// so it must never be asked).
std::string withoutPictures(std::string_view hf) {
    std::string out;
    for (size_t i = 0; i < hf.size(); ++i) {
        if (hf[i] == '&' && i + 1 < hf.size()) {
            if (hf[i + 1] == 'G') {
                ++i;
                continue;
            }
            if (hf.substr(i, 10) == "&[Picture]") {
                i += 9;
                continue;
            }
            out += hf.substr(i, 2);  // "&&" and every other code stay as they are
            ++i;
            continue;
        }
        out.push_back(hf[i]);
    }
    return out;
}

// A style that the workbook's default format already is: such cells need no format.
bool isLibraryDefault(const Style& s) {
    return s == Style{};
}

// The Normal font of the files we write is the model's default font (宋体 11), the font a
// Chinese desktop's Excel gives new workbooks, as our .xls files have it; libxlsxwriter
// would write Calibri. Column widths and default row heights are counted in this font.
void setNormalFont(lxw_workbook* wb) {
    lxw_format* normal = STAILQ_FIRST(wb->formats);
    if (!normal) return;
    const Font font;
    format_set_font_name(normal, font.name.c_str());
    format_set_font_size(normal, font.size);
    // A theme font scheme would have Excel take the theme's Latin face instead.
    format_set_font_scheme(normal, "");
}

class Writer {
public:
    Writer(const Workbook& book, const std::filesystem::path& file) : m_book(book), m_file(file) {}

    void write() {
        // Constant-memory mode streams rows to disk as they are written, which is what a
        // writer walking rows in order wants. Merges, which it cannot take, are patched in.
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        // Its scratch files on the output's disk: a disk too full for them is then too
        // full for the probe that finds out why the package came out short.
        std::string scratch = utf8Path(m_file.parent_path().empty() ? "." : m_file.parent_path());
        options.tmpdir = scratch.data();
        std::string path = utf8Path(m_file);
        m_wb.reset(workbook_new_opt(path.c_str(), &options));
        if (!m_wb) throw FileError(m_file, "无法创建 .xlsx 工作簿（内存不足）");
        setNormalFont(m_wb.get());
        m_formats.assign(m_book.styles().size(), nullptr);
        m_made.assign(m_book.styles().size(), false);

        for (int i = 0; i < m_book.sheetCount(); ++i) writeSheet(m_book.sheet(i), i);

        m_patch.date1904 = m_book.date1904;
        lxw_error err = workbook_close(m_wb.release());
        if (err != LXW_NO_ERROR) fail("保存工作簿", err);
        if (!packageComplete(m_file)) fail("保存工作簿", LXW_ERROR_ZIP_CLOSE);
        patchPackage(m_file, std::move(m_patch));
    }

private:
    // The part libxlsxwriter writes the sheet into.
    static std::string sheetPart(int index) {
        return "xl/worksheets/sheet" + std::to_string(index + 1) + ".xml";
    }

    [[noreturn]] void fail(const std::string& what, lxw_error err) const {
        // libxlsxwriter's own texts are English and name no cause the user can act on.
        if (isFileError(err))
            if (auto why = probeWriteFailure(m_file))
                throw FileError(m_file, "无法写入文件：" + why->text, why->code);
        throw FileError(m_file, "写入 .xlsx 失败（" + what + "）：" + describe(err));
    }

    static bool isFileError(lxw_error err) {
        switch (err) {
            case LXW_ERROR_CREATING_XLSX_FILE:
            case LXW_ERROR_CREATING_TMPFILE:
            case LXW_ERROR_READING_TMPFILE:
            case LXW_ERROR_ZIP_FILE_OPERATION:
            case LXW_ERROR_ZIP_FILE_ADD:
            case LXW_ERROR_ZIP_CLOSE:
                return true;
            default:
                return false;
        }
    }

    static std::string describe(lxw_error err) {
        switch (err) {
            case LXW_ERROR_MEMORY_MALLOC_FAILED:
                return "内存不足";
            case LXW_ERROR_SHEETNAME_LENGTH_EXCEEDED:
            case LXW_ERROR_INVALID_SHEETNAME_CHARACTER:
            case LXW_ERROR_SHEETNAME_START_END_APOSTROPHE:
            case LXW_ERROR_SHEETNAME_ALREADY_USED:
                return "工作表名称无效或重复";
            case LXW_ERROR_32_STRING_LENGTH_EXCEEDED:
            case LXW_ERROR_128_STRING_LENGTH_EXCEEDED:
            case LXW_ERROR_255_STRING_LENGTH_EXCEEDED:
            case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
                return "文本超过 Excel 允许的长度";
            case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
                return "超出工作表的行列范围";
            default:
                return isFileError(err) ? "文件未能完整写入" : "无法写入此内容";
        }
    }
    void check(lxw_error err, const std::string& what) const {
        if (err != LXW_NO_ERROR) fail(what, err);
    }

    lxw_format* format(uint32_t id) {
        if (id >= m_formats.size()) id = 0;
        if (m_made[id]) return m_formats[id];
        m_made[id] = true;
        const Style& s = m_book.styles().get(id);
        if (isLibraryDefault(s)) return nullptr;
        lxw_format* f = workbook_add_format(m_wb.get());
        if (!f) throw FileError(m_file, "写入 .xlsx 失败：内存不足");
        describe(f, s);
        m_formats[id] = f;
        if (s.quotePrefix) m_patch.quotePrefixXfs.push_back(lxw_format_get_xf_index(f));
        return f;
    }

    void describe(lxw_format* f, const Style& s) {
        const Font& font = s.font;
        format_set_font_name(f, font.name.substr(0, kMaxFormatField).c_str());
        format_set_font_size(f, font.size);
        if (font.bold) format_set_bold(f);
        if (font.italic) format_set_italic(f);
        if (font.strike) format_set_font_strikeout(f);
        if (font.underline != Underline::None)
            format_set_underline(f, static_cast<uint8_t>(font.underline));
        if (font.color != kAutoColor) format_set_font_color(f, toLxw(font.color));
        if (s.quotePrefix) format_set_font_charset(f, kQuotePrefixCharsetMarker);

        if (s.fill.pattern != 0) {
            format_set_pattern(f, s.fill.pattern);
            // libxlsxwriter writes a solid fill's colour from bg_color.
            if (s.fill.solid()) {
                if (s.fill.fg != kAutoColor) format_set_bg_color(f, toLxw(s.fill.fg));
            } else {
                if (s.fill.fg != kAutoColor) format_set_fg_color(f, toLxw(s.fill.fg));
                if (s.fill.bg != kAutoColor) format_set_bg_color(f, toLxw(s.fill.bg));
            }
        }

        const std::pair<const Border*, void (*)(lxw_format*, uint8_t)> sides[] = {
            {&s.left, format_set_left},
            {&s.right, format_set_right},
            {&s.top, format_set_top},
            {&s.bottom, format_set_bottom}};
        void (*colors[])(lxw_format*, lxw_color_t) = {format_set_left_color, format_set_right_color,
                                                      format_set_top_color,
                                                      format_set_bottom_color};
        for (int k = 0; k < 4; ++k) {
            const Border& b = *sides[k].first;
            if (b.style == BorderStyle::None) continue;
            sides[k].second(f, static_cast<uint8_t>(b.style));
            if (b.color != kAutoColor) colors[k](f, toLxw(b.color));
        }

        if (s.hAlign != HAlign::General) format_set_align(f, static_cast<uint8_t>(s.hAlign));
        if (s.vAlign != VAlign::Bottom) format_set_align(f, toLxwVAlign(s.vAlign));
        if (s.wrap) format_set_text_wrap(f);
        if (s.shrink) format_set_shrink(f);
        if (s.indent) format_set_indent(f, s.indent);
        if (s.rotation) format_set_rotation(f, toLxwRotation(s.rotation));
        if (!s.locked) format_set_unlocked(f);
        if (s.hidden) format_set_hidden(f);

        if (s.numFmt != "General" && !s.numFmt.empty()) {
            if (s.numFmt.size() <= kMaxFormatField) {
                format_set_num_format(f, s.numFmt.c_str());
            } else {
                // libxlsxwriter would cut the code short: write a stand-in, patch it later.
                std::string placeholder = longFormatPlaceholder(s.numFmt);
                format_set_num_format(f, placeholder.c_str());
            }
        }
    }

    std::string longFormatPlaceholder(const std::string& code) {
        for (const auto& [ph, c] : m_patch.formatCodes)
            if (c == code) return ph;
        std::string ph = "TandorelLongFormat" + std::to_string(m_patch.formatCodes.size());
        m_patch.formatCodes.emplace_back(ph, code);
        return ph;
    }

    void writeSheet(const Worksheet& sheet, int index) {
        const std::string& name = sheet.name();
        check(workbook_validate_sheet_name(m_wb.get(), name.c_str()), "工作表名称“" + name + "”");
        lxw_worksheet* ws = workbook_add_worksheet(m_wb.get(), name.c_str());
        if (!ws) throw FileError(m_file, "写入 .xlsx 失败：无法添加工作表“" + name + "”");
        if (index == m_book.activeSheet) worksheet_activate(ws);

        writeColumns(sheet, ws);
        writePageSetup(sheet, ws, index);
        // Only the cells the sheet holds are written: a merge costs its reference, not its
        // area (a whole-sheet merge must not become 17 billion blank cells).
        if (!sheet.merges().empty()) {
            std::vector<std::string>& refs = m_patch.merges[sheetPart(index)];
            for (const Range& m : sheet.merges()) refs.push_back(rangeName(m));
        }
        writeRows(sheet, ws, index);
    }

    void writeColumns(const Worksheet& sheet, lxw_worksheet* ws) {
        m_columnExtent.reset();
        const double dflt = sheet.defaultColumnWidth.value_or(LXW_DEF_COL_WIDTH);
        auto emit = [&](int first, int last, const ColumnInfo& info) {
            lxw_row_col_options opt{};
            opt.hidden = info.hidden;
            lxw_format* f = info.style ? format(info.style) : nullptr;
            const double width = info.width.value_or(dflt);
            check(worksheet_set_column_opt(ws, static_cast<lxw_col_t>(first - 1),
                                           static_cast<lxw_col_t>(last - 1), width, f, &opt),
                  "列宽 " + colName(first));
            // Such columns belong to the sheet's used area, as libxlsxwriter counts it.
            if (f || (info.hidden && width != LXW_DEF_COL_WIDTH)) {
                if (!m_columnExtent) m_columnExtent.emplace(first, last);
                m_columnExtent->first = std::min(m_columnExtent->first, first);
                m_columnExtent->second = std::max(m_columnExtent->second, last);
            }
        };
        // Without an API for the default width, columns not set otherwise get it set.
        const bool fillGaps = sheet.defaultColumnWidth.has_value();
        int next = 1;
        for (const ColumnSpan& span : sheet.columnSpans()) {
            if (fillGaps && span.first > next) emit(next, span.first - 1, ColumnInfo{});
            emit(span.first, span.last, span.info);
            next = span.last + 1;
        }
        if (fillGaps && next <= kMaxCols) emit(next, kMaxCols, ColumnInfo{});
    }

    void writeRows(const Worksheet& sheet, lxw_worksheet* ws, int index) {
        if (sheet.defaultRowHeight)
            worksheet_set_default_row(ws, *sheet.defaultRowHeight, LXW_FALSE);
        // The formats are made and numbered as the cells ask for them, which is the order
        // in which libxlsxwriter numbers them in its styles part.
        const XfOf xfOf = [this](uint32_t style) -> std::optional<int> {
            lxw_format* f = format(style);
            if (!f) return std::nullopt;
            return static_cast<int>(lxw_format_get_xf_index(f));
        };
        try {
            m_patch.sheetData[sheetPart(index)] = writeSheetData(sheet, xfOf, m_columnExtent);
        } catch (const CellRefused& e) {
            fail("单元格 " + cellName(e.row, e.col), e.why == CellRefused::Why::TextTooLong
                                                         ? LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED
                                                         : LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE);
        }
    }

    // What to hand libxlsxwriter for a header or footer. It takes any "&G" for a picture
    // code, the "&G" in a literal "&&G" too, and fails for want of the picture; such a
    // text is written as a placeholder and put in place afterwards.
    std::string headerFooterText(const std::string& text, int sheetIndex) {
        std::string out = withoutPictures(text);
        // Checked here, not left to libxlsxwriter: see withoutPictures.
        if (utf8Length(out) > 255)
            throw FileError(m_file,
                            "页眉或页脚超过 Excel 允许的 255 个字符：" + out.substr(0, 60) + "…");
        if (out.find("&G") == std::string::npos) return out;
        std::string placeholder = "TandorelHeaderFooter" + std::to_string(m_placeholders++);
        m_patch.texts[sheetPart(sheetIndex)].emplace_back(placeholder, out);
        return placeholder;
    }

    void writePageSetup(const Worksheet& sheet, lxw_worksheet* ws, int index) {
        const PageSetup& p = sheet.pageSetup;
        worksheet_gridlines(
            ws, static_cast<uint8_t>((sheet.showGridlines ? LXW_SHOW_SCREEN_GRIDLINES : 0) |
                                     (p.printGridlines ? LXW_SHOW_PRINT_GRIDLINES : 0)));
        if (p.orientation == Orientation::Landscape) worksheet_set_landscape(ws);
        if (p.paperSize > 0 && p.paperSize < 256)
            worksheet_set_paper(ws, static_cast<uint8_t>(p.paperSize));
        worksheet_set_margins(ws, p.marginLeft, p.marginRight, p.marginTop, p.marginBottom);
        if (p.centerHorizontally) worksheet_center_horizontally(ws);
        if (p.centerVertically) worksheet_center_vertically(ws);
        if (p.fitToPage) {
            worksheet_fit_to_pages(ws, static_cast<uint16_t>(std::clamp(p.fitWidth, 0, 32767)),
                                   static_cast<uint16_t>(std::clamp(p.fitHeight, 0, 32767)));
        } else if (p.scale != 100) {
            worksheet_set_print_scale(ws, static_cast<uint16_t>(std::clamp(p.scale, 10, 400)));
        }
        lxw_header_footer_options header{};
        header.margin = p.marginHeader;
        check(worksheet_set_header_opt(ws, headerFooterText(p.header, index).c_str(), &header),
              "页眉");
        lxw_header_footer_options footer{};
        footer.margin = p.marginFooter;
        check(worksheet_set_footer_opt(ws, headerFooterText(p.footer, index).c_str(), &footer),
              "页脚");
        // The options take only margins above zero; a layout printed to the paper's edge
        // asks for zero, which the worksheet fields carry.
        if (p.marginHeader >= 0) ws->margin_header = p.marginHeader;
        if (p.marginFooter >= 0) ws->margin_footer = p.marginFooter;
        if (p.printArea) {
            const Range& r = *p.printArea;
            check(worksheet_print_area(ws, r.firstRow - 1, static_cast<lxw_col_t>(r.firstCol - 1),
                                       r.lastRow - 1, static_cast<lxw_col_t>(r.lastCol - 1)),
                  "打印区域");
        }
        if (p.printTitleRows)
            check(worksheet_repeat_rows(ws, p.printTitleRows->first - 1,
                                        p.printTitleRows->second - 1),
                  "打印标题行");
        if (p.printTitleCols)
            check(worksheet_repeat_columns(ws, static_cast<lxw_col_t>(p.printTitleCols->first - 1),
                                           static_cast<lxw_col_t>(p.printTitleCols->second - 1)),
                  "打印标题列");
    }

    const Workbook& m_book;
    std::filesystem::path m_file;
    std::unique_ptr<lxw_workbook, WorkbookFree> m_wb;
    std::vector<lxw_format*> m_formats;
    std::vector<bool> m_made;
    PackagePatch m_patch;
    ColumnExtent m_columnExtent;  // of the sheet being written
    int m_placeholders = 0;
};

}  // namespace
}  // namespace xlsx

void writeXlsxFile(const Workbook& book, const std::filesystem::path& file) {
    if (book.sheetCount() == 0) throw FileError(file, "工作簿中没有工作表，无法保存");
    xlsx::Writer(book, file).write();
}

}  // namespace tandorel::sheet
