#include "sheet/textual/text_input.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <vector>

#include "sheet/text_util.h"
#include "sheet/values.h"

namespace tandorel::sheet::textual {

namespace {

std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};

}  // namespace

Bom detectBom(std::string_view b) {
    if (b.starts_with("\xEF\xBB\xBF")) return Bom::Utf8;
    if (b.starts_with("\xFF\xFE")) return Bom::Utf16le;
    if (b.starts_with("\xFE\xFF")) return Bom::Utf16be;
    return Bom::None;
}

size_t bomSize(Bom bom) {
    switch (bom) {
        case Bom::Utf8:
            return 3;
        case Bom::Utf16le:
        case Bom::Utf16be:
            return 2;
        case Bom::None:
            break;
    }
    return 0;
}

bool isUtf8(std::string_view s) {
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        char32_t cp;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + len > n) return false;
        for (size_t k = 1; k < len; ++k) {
            auto t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (t & 0x3F);
        }
        if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += len;
    }
    return true;
}

std::optional<std::string> toUtf8(std::string_view bytes, std::string_view charset, bool strict) {
    std::string name = lowerAscii(charset);
    if (name == "gb2312" || name == "gbk" || name == "x-gbk" || name == "cp936" ||
        name == "windows-936" || name == "euc-cn" || name == "gb_2312-80")
        name = "gb18030";
    if (name == "utf-8" || name == "utf8") {
        if (isUtf8(bytes)) return std::string(bytes);
        if (strict) return std::nullopt;
    }
    UErrorCode err = U_ZERO_ERROR;
    std::unique_ptr<UConverter, ConverterCloser> from(ucnv_open(name.c_str(), &err));
    if (U_FAILURE(err) || !from) return std::nullopt;
    if (strict) {
        ucnv_setToUCallBack(from.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
        if (U_FAILURE(err)) return std::nullopt;
    }
    std::unique_ptr<UConverter, ConverterCloser> to(ucnv_open("UTF-8", &err));
    if (U_FAILURE(err) || !to) return std::nullopt;
    std::string out;
    out.resize(bytes.size() * 3 + 16);
    char* target = out.data();
    const char* source = bytes.data();
    // A pivot buffer on the heap keeps the conversion of large files in one pass.
    std::vector<UChar> pivot(1 << 14);
    UChar* pivotSource = pivot.data();
    UChar* pivotTarget = pivot.data();
    ucnv_convertEx(to.get(), from.get(), &target, out.data() + out.size(), &source,
                   bytes.data() + bytes.size(), pivot.data(), &pivotSource, &pivotTarget,
                   pivot.data() + pivot.size(), true, true, &err);
    if (U_FAILURE(err)) return std::nullopt;
    out.resize(static_cast<size_t>(target - out.data()));
    // One-byte code pages stand in U+001A (a control character) for a byte they do not
    // define; shown like any other byte that does not decode.
    if (!strict && bytes.find('\x1A') == std::string_view::npos)
        for (size_t p = out.find('\x1A'); p != std::string::npos; p = out.find('\x1A', p))
            out.replace(p, 1, "\xEF\xBF\xBD");
    return out;
}

namespace {

// How well `bytes` read in `charset`: characters that did not decode, and characters
// beyond ASCII that did.
struct DecodeTally {
    size_t bad = 0, good = 0;
};

DecodeTally tally(std::string_view bytes, const char* charset) {
    DecodeTally t;
    auto text = toUtf8(bytes, charset);
    if (!text) {
        t.bad = bytes.size() + 1;
        return t;
    }
    const std::string_view replacement = "\xEF\xBF\xBD";
    for (size_t i = 0; i < text->size(); ++i) {
        auto c = static_cast<unsigned char>((*text)[i]);
        if (c < 0xC0) continue;  // ASCII or the tail of a character
        if (std::string_view(*text).substr(i, 3) == replacement)
            ++t.bad;
        else
            ++t.good;
    }
    return t;
}

size_t highBytes(std::string_view bytes) {
    return static_cast<size_t>(std::count_if(
        bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }));
}

// Bytes above 0x7F with none beside them.
size_t lonelyHighBytes(std::string_view bytes) {
    auto high = [&](size_t i) { return static_cast<unsigned char>(bytes[i]) >= 0x80; };
    size_t n = 0;
    for (size_t i = 0; i < bytes.size(); ++i)
        if (high(i) && (i == 0 || !high(i - 1)) && (i + 1 == bytes.size() || !high(i + 1))) ++n;
    return n;
}

// The code page of the system's locale when it has one byte a character (Windows-1252 and
// its kin), else Windows-1252: text that is neither UTF-8 nor GB18030 came from such a
// program, and every byte reads in it.
std::string singleByteCharset() {
    UErrorCode err = U_ZERO_ERROR;
    const char* name = ucnv_getDefaultName();
    std::unique_ptr<UConverter, ConverterCloser> conv(ucnv_open(name, &err));
    // US-ASCII (the C locale) is one byte a character too, but reads no byte above 0x7F.
    if (U_SUCCESS(err) && conv && ucnv_getMaxCharSize(conv.get()) == 1)
        if (auto e = toUtf8("\xE9", name); e && *e != "\xEF\xBF\xBD" && *e != "\x1A") return name;
    return "windows-1252";
}

}  // namespace

std::string guessCharset(std::string_view bytes) {
    switch (detectBom(bytes)) {
        case Bom::Utf8:
            return "UTF-8";
        case Bom::Utf16le:
            return "UTF-16LE";
        case Bom::Utf16be:
            return "UTF-16BE";
        case Bom::None:
            break;
    }
    if (isUtf8(bytes)) return "UTF-8";
    if (toUtf8(bytes, "GB18030", true)) return "GB18030";
    // A stray byte in a file of either kind: the first that fails at no more than one
    // character in eight. Chinese text has its bytes above 0x7F in pairs, a Western code
    // page mostly one at a time between letters (which GB18030 would take as pairs too).
    if (const DecodeTally t = tally(bytes, "UTF-8"); t.bad * 8 <= t.good) return "UTF-8";
    if (const DecodeTally t = tally(bytes, "GB18030");
        t.bad * 8 <= t.good && lonelyHighBytes(bytes) * 2 < highBytes(bytes))
        return "GB18030";
    return singleByteCharset();
}

std::string formatFromName(std::string_view nameOrCode) {
    static const std::pair<const char*, const char*> kNamed[] = {
        {"general", "General"},
        {"general number", "General"},
        {"general date", "yyyy/m/d h:mm"},
        {"short date", "yyyy/m/d"},
        {"medium date", "dd-mmm-yy"},
        {"long date", "yyyy\"年\"m\"月\"d\"日\""},
        {"short time", "h:mm"},
        {"medium time", "h:mm AM/PM"},
        {"long time", "h:mm:ss"},
        {"fixed", "0.00"},
        {"standard", "#,##0.00"},
        {"percent", "0.00%"},
        {"scientific", "0.00E+00"},
        {"currency", "\"¥\"#,##0.00"},
        {"yes/no", "\"Yes\";\"Yes\";\"No\""},
        {"true/false", "\"True\";\"True\";\"False\""},
        {"on/off", "\"On\";\"On\";\"Off\""},
    };
    const std::string lower = lowerAscii(nameOrCode);
    for (const auto& [name, code] : kNamed)
        if (lower == name) return code;
    return std::string(nameOrCode);
}

std::string sheetNameFromFile(const std::filesystem::path& file) {
    const auto stem = file.stem().u8string();
    return std::string(reinterpret_cast<const char*>(stem.data()), stem.size());
}

std::string usableSheetName(const Workbook& book, std::string_view wanted) {
    std::unordered_map<std::string, int> nextSuffix;
    return usableSheetName(book, wanted, nextSuffix);
}

std::string usableSheetName(const Workbook& book, std::string_view wanted,
                            std::unordered_map<std::string, int>& nextSuffix) {
    std::string name(wanted);
    for (char& c : name)
        if (c == ':' || c == '\\' || c == '/' || c == '?' || c == '*' || c == '[' || c == ']' ||
            static_cast<unsigned char>(c) < 0x20)
            c = '_';
    // Cut to 31 characters without splitting one.
    size_t chars = 0, cut = 0;
    for (; cut < name.size(); ++cut) {
        if ((static_cast<unsigned char>(name[cut]) & 0xC0) != 0x80 && ++chars > 31) break;
    }
    name.resize(cut);
    while (!name.empty() && name.front() == '\'') name.erase(0, 1);
    while (!name.empty() && name.back() == '\'') name.pop_back();
    if (!checkSheetName(name).empty()) name = "Sheet" + std::to_string(book.sheetCount() + 1);
    std::string candidate = name;
    if (!book.sheetByName(candidate)) return candidate;
    int& next = nextSuffix.try_emplace(name, 2).first->second;
    for (int n = next;; ++n) {
        std::string suffix = " (" + std::to_string(n) + ")";
        std::string base = name;
        while (!base.empty() && utf8Length(base) + suffix.size() > 31) {
            while (!base.empty() && (static_cast<unsigned char>(base.back()) & 0xC0) == 0x80)
                base.pop_back();
            if (!base.empty()) base.pop_back();
        }
        candidate = base + suffix;
        if (!book.sheetByName(candidate)) {
            next = n + 1;
            return candidate;
        }
    }
}

void placeText(Worksheet& ws, int row, int col, std::string_view text) {
    if (text.empty()) return;
    if (text.front() == '\'') {
        ws.setText(row, col, text);
        return;
    }
    enter(ws, row, col, text);
}

}  // namespace tandorel::sheet::textual
