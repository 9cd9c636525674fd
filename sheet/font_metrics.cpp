/*
 * Measures text widths and line heights in points for sheet fonts through three TextMeasurer
 * implementations, and wraps cell text with them. Estimate counts characters by East Asian width.
 * SystemFonts resolves a family through fontconfig and FreeType, loaded at run time, caches opened
 * faces and per-character advances, and borrows a Chinese fallback face for glyphs a face lacks.
 * Desktop gives the listed Windows Chinese faces whole-pixel fixed-pitch metrics and hands every
 * other face to systemFonts(), which is one process-wide SystemFonts created on first use, or
 * Estimate when loading fails. breakLines splits text into paragraphs at newlines and wraps each
 * from charWidths, serving both wrapText and wrappedLineCount.
 */
#include "sheet/font_metrics.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#if defined(__unix__) || defined(__APPLE__)
// Defined on Unix and Apple builds only; every fontconfig and FreeType path below compiles only
// under it, leaving other builds on the estimate.
#define TANDOREL_FONT_LIBRARIES 1
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#endif

namespace tandorel::sheet {

namespace {

// Only wide and fullwidth characters count as one em; ambiguous-width ones such as curly quotes
// stay narrow here, unlike in Desktop.
bool isWideChar(UChar32 c) {
    const int w = u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH);
    return w == U_EA_WIDE || w == U_EA_FULLWIDTH;
}

// Characters that take no room of their own.
bool isZeroWidth(UChar32 c) {
    // Controls below U+0020, tab and newline included, take no width.
    if (c < 0x20) return true;
    const int8_t cat = u_charType(c);
    return cat == U_NON_SPACING_MARK || cat == U_ENCLOSING_MARK || cat == U_FORMAT_CHAR;
}

template <class Fn>
void forEachChar(std::string_view s, Fn&& fn) {
    int32_t i = 0;
    const auto len = static_cast<int32_t>(s.size());
    while (i < len) {
        UChar32 c;
        // U8_NEXT moves i past one code point and sets c negative on a malformed sequence, which
        // is reported as U+FFFD, so each fn call stands for one decoded character in order.
        U8_NEXT(s.data(), i, len, c);
        fn(c < 0 ? 0xFFFD : c);
    }
}

// The same walk, also passing the byte offset where each character starts, so breakLines can cut
// the UTF-8 text between characters.
template <class Fn>
void forEachCharAt(std::string_view s, Fn&& fn) {
    int32_t i = 0;
    const auto len = static_cast<int32_t>(s.size());
    while (i < len) {
        const int32_t at = i;
        UChar32 c;
        U8_NEXT(s.data(), i, len, c);
        fn(static_cast<size_t>(at), c < 0 ? 0xFFFD : c);
    }
}

class Estimate : public TextMeasurer {
public:
    double width(const Font& font, std::string_view s) const override {
        double em = 0;
        forEachChar(s, [&](UChar32 c) {
            // Example: "ab中" at 10 points gives (0.55 + 0.55 + 1.0) × 10 = 21 points, or 22.05
            // when bold.
            if (!isZeroWidth(c)) em += isWideChar(c) ? 1.0 : 0.55;
        });
        return em * font.size * (font.bold ? 1.05 : 1.0);
    }
    double lineHeight(const Font& font, std::string_view) const override { return font.size * 1.3; }
    double maxDigitWidth(const Font& font) const override { return font.size * 0.55; }
    // One entry per decoded character, zero widths included, so index k matches the k-th character
    // of forEachChar; no bold factor is applied here.
    std::vector<double> charWidths(const Font& font, std::string_view s) const override {
        std::vector<double> out;
        forEachChar(s, [&](UChar32 c) {
            out.push_back(isZeroWidth(c) ? 0 : (isWideChar(c) ? 1.0 : 0.55) * font.size);
        });
        return out;
    }
};

// Song (serif) and Hei (sans) names Windows uses for Chinese faces; a Chinese name not
// listed here is taken as a Song face, the usual default of Chinese documents.
struct StandIn {
    std::string_view name;
    bool sans;
};
constexpr std::array kChineseFaces{
    StandIn{"宋体", false},        StandIn{"SimSun", false},
    StandIn{"新宋体", false},      StandIn{"NSimSun", false},
    StandIn{"仿宋", false},        StandIn{"FangSong", false},
    StandIn{"仿宋_GB2312", false}, StandIn{"楷体", false},
    StandIn{"KaiTi", false},       StandIn{"楷体_GB2312", false},
    StandIn{"华文宋体", false},    StandIn{"STSong", false},
    StandIn{"黑体", true},         StandIn{"SimHei", true},
    StandIn{"微软雅黑", true},     StandIn{"Microsoft YaHei", true},
    StandIn{"等线", true},         StandIn{"DengXian", true},
    StandIn{"幼圆", true},         StandIn{"YouYuan", true},
};
constexpr const char* kSongStandIn = "Noto Serif CJK SC";
constexpr const char* kHeiStandIn = "Noto Sans CJK SC";

bool hasNonAscii(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char ch) { return (ch & 0x80) != 0; });
}

std::string standInFor(std::string_view family) {
    for (const StandIn& f : kChineseFaces)
        if (f.name == family) return f.sans ? kHeiStandIn : kSongStandIn;
    if (hasNonAscii(family)) return kSongStandIn;
    return std::string(family);
}

#ifdef TANDOREL_FONT_LIBRARIES

// The few entry points we call, resolved from the shared libraries at first use.
struct FontLibraries {
    void* fc = nullptr;
    void* ft = nullptr;
    decltype(&FcInitLoadConfigAndFonts) initConfig = nullptr;
    decltype(&FcPatternCreate) patternCreate = nullptr;
    decltype(&FcPatternAddString) addString = nullptr;
    decltype(&FcPatternAddInteger) addInteger = nullptr;
    decltype(&FcConfigSubstitute) substitute = nullptr;
    decltype(&FcDefaultSubstitute) defaultSubstitute = nullptr;
    decltype(&FcFontMatch) match = nullptr;
    decltype(&FcPatternGetString) getString = nullptr;
    decltype(&FcPatternGetInteger) getInteger = nullptr;
    decltype(&FcPatternDestroy) destroy = nullptr;
    decltype(&FT_Init_FreeType) initFreeType = nullptr;
    decltype(&FT_New_Face) newFace = nullptr;
    decltype(&FT_Get_Char_Index) charIndex = nullptr;
    decltype(&FT_Get_Advance) advance = nullptr;
    FcConfig* config = nullptr;
    FT_Library library = nullptr;

    bool load() {
        // RTLD_LOCAL keeps the libraries' symbols out of the global namespace; only the entry
        // points looked up below are used, and a missing library fails the load.
        fc = dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_LOCAL);
        ft = dlopen("libfreetype.so.6", RTLD_NOW | RTLD_LOCAL);
        if (!fc || !ft) return false;
        bool ok = true;
        // Every symbol is looked up even after one is missing; ok turns false at the first null
        // and stays false, so load fails once all have been tried.
        auto get = [&](void* lib, auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            ok = ok && fn != nullptr;
        };
        get(fc, initConfig, "FcInitLoadConfigAndFonts");
        get(fc, patternCreate, "FcPatternCreate");
        get(fc, addString, "FcPatternAddString");
        get(fc, addInteger, "FcPatternAddInteger");
        get(fc, substitute, "FcConfigSubstitute");
        get(fc, defaultSubstitute, "FcDefaultSubstitute");
        get(fc, match, "FcFontMatch");
        get(fc, getString, "FcPatternGetString");
        get(fc, getInteger, "FcPatternGetInteger");
        get(fc, destroy, "FcPatternDestroy");
        get(ft, initFreeType, "FT_Init_FreeType");
        get(ft, newFace, "FT_New_Face");
        get(ft, charIndex, "FT_Get_Char_Index");
        get(ft, advance, "FT_Get_Advance");
        if (!ok) return false;
        config = initConfig();
        // FT_Init_FreeType returns 0 on success; a null config or a FreeType failure makes ok()
        // false, and systemFontsIfLoaded then returns null.
        return config && initFreeType(&library) == 0;
    }
};

// One opened FreeType face with its metrics in em units, shared by every request that fontconfig
// resolved to the same file and face index.
struct Face {
    FT_Face face = nullptr;
    std::string family;  // as fontconfig names the face it chose
    // Used when the face reports no units per em.
    double unitsPerEm = 1000;
    double lineEm = 1.3;  // ascent + descent
    // Advances in em, negative where the face has no glyph, asked of FreeType once per
    // character: a table for the Basic Multilingual Plane, which holds the characters of
    // a store's texts and is measured for every cell of a table, a map for the rest.
    std::vector<double> bmpAdvances;  // NaN: not asked yet
    std::unordered_map<UChar32, double> otherAdvances;

    // The 65536-slot table is allocated on the first BMP lookup; each slot is filled on first use,
    // the -1 of a missing glyph included, so FreeType is asked about each character only once.
    double advanceEm(const FontLibraries& lib, UChar32 c) {
        if (c >= 0 && c < 0x10000) {
            if (bmpAdvances.empty())
                bmpAdvances.assign(0x10000, std::numeric_limits<double>::quiet_NaN());
            double& slot = bmpAdvances[static_cast<size_t>(c)];
            if (std::isnan(slot)) slot = glyphAdvance(lib, c);
            return slot;
        }
        auto it = otherAdvances.find(c);
        if (it != otherAdvances.end()) return it->second;
        return otherAdvances.emplace(c, glyphAdvance(lib, c)).first->second;
    }

    // FT_LOAD_NO_SCALE gives the advance in font units, so dividing by unitsPerEm gives em: 1024
    // units in a 2048-unit face is 0.5 em. Glyph index 0 or a failed call gives -1.
    double glyphAdvance(const FontLibraries& lib, UChar32 c) const {
        if (FT_UInt glyph = lib.charIndex(face, static_cast<FT_ULong>(c)); glyph != 0) {
            FT_Fixed adv = 0;
            if (lib.advance(face, glyph, FT_LOAD_NO_SCALE, &adv) == 0) return adv / unitsPerEm;
        }
        return -1;
    }
};

class SystemFonts : public TextMeasurer {
public:
    // The libraries are loaded once, here; no other member is reached through systemFontsIfLoaded
    // when this fails.
    SystemFonts() { m_ok = m_lib.load(); }
    bool ok() const { return m_ok; }

    // Summing charWidths keeps width under the same fallback rules.
    double width(const Font& font, std::string_view s) const override {
        double sum = 0;
        for (double w : charWidths(font, s)) sum += w;
        return sum;
    }

    std::vector<double> charWidths(const Font& font, std::string_view s) const override {
        // Each public method takes the lock because the caches below are mutable and shared by
        // every caller.
        std::lock_guard lock(m_mutex);
        Face* primary = face(font.name, font.bold, font.italic);
        // No face at all for this font: the estimate's widths, in the same points.
        if (!primary) return estimatedFonts().charWidths(font, s);
        Face* fallback = nullptr;
        std::vector<double> out;
        out.reserve(s.size());
        // Per character: zero if it takes no room; else the primary face's advance; if missing,
        // the Chinese fallback's, looked up at most once per call; if still missing, the
        // estimate's 1 or 0.55 em. Then scaled by the font size: 0.5 em at 11 points is 5.5
        // points.
        forEachChar(s, [&](UChar32 c) {
            if (isZeroWidth(c)) {
                out.push_back(0);
                return;
            }
            double a = primary->advanceEm(m_lib, c);
            if (a < 0) {
                if (!fallback) fallback = fallbackFace(font.bold);
                a = fallback ? fallback->advanceEm(m_lib, c) : -1;
            }
            if (a < 0) a = isWideChar(c) ? 1.0 : 0.55;
            out.push_back(a * font.size);
        });
        return out;
    }

    double lineHeight(const Font& font, std::string_view s) const override {
        std::lock_guard lock(m_mutex);
        Face* primary = face(font.name, font.bold, font.italic);
        if (!primary) return estimatedFonts().lineHeight(font, s);
        // The line is the primary face's ascent plus descent, raised to the fallback face's only
        // when some visible character lacks a glyph in the primary face.
        double em = primary->lineEm;
        bool borrows = false;
        forEachChar(s, [&](UChar32 c) {
            if (!borrows && !isZeroWidth(c) && primary->advanceEm(m_lib, c) < 0) borrows = true;
        });
        if (borrows)
            if (Face* fallback = fallbackFace(font.bold)) em = std::max(em, fallback->lineEm);
        return em * font.size;
    }

    double maxDigitWidth(const Font& font) const override {
        std::lock_guard lock(m_mutex);
        Face* f = face(font.name, font.bold, font.italic);
        if (!f) return estimatedFonts().maxDigitWidth(font);
        double em = 0;
        // A digit missing from the face gives -1 and never raises the maximum; a face with no
        // digits at all gives 0.
        for (UChar32 c = '0'; c <= '9'; ++c) em = std::max(em, f->advanceEm(m_lib, c));
        return em * font.size;
    }

    std::vector<std::pair<char32_t, char32_t>> radicalIdeographs(const std::string& family) const {
        std::lock_guard lock(m_mutex);
        std::vector<std::pair<char32_t, char32_t>> out;
        Face* f = face(family, false, false);
        if (!f) return out;
        std::unordered_map<FT_UInt, char32_t> radicals;  // glyph -> radical
        // Radicals are indexed by glyph; when two radicals share a glyph, emplace keeps the lower
        // code point.
        for (char32_t c = 0x2E80; c <= 0x2FDF; ++c)
            if (FT_UInt g = m_lib.charIndex(f->face, c); g != 0) radicals.emplace(g, c);
        // Ideographs are scanned upward; the first one sharing a radical's glyph pairs with it and
        // removes it, so each radical pairs at most once, and the scan stops early once none
        // remain.
        for (char32_t c = 0x3400; c <= 0x9FFF && !radicals.empty(); ++c) {
            const FT_UInt g = m_lib.charIndex(f->face, c);
            auto it = g != 0 ? radicals.find(g) : radicals.end();
            if (it == radicals.end()) continue;
            out.emplace_back(it->second, c);
            radicals.erase(it);
        }
        return out;
    }

    // The family fontconfig gives for `family`, without stand-ins; empty when none.
    std::string installedFamily(const std::string& family, bool bold, bool italic) const {
        std::lock_guard lock(m_mutex);
        Face* f = lookup(family, bold, italic);
        return f ? f->family : std::string();
    }

private:
    Face* face(const std::string& family, bool bold, bool italic) const {
        // Cells of one sheet mostly share a font: remember the last answer.
        if (m_lastFace && m_lastBold == bold && m_lastItalic == italic && m_lastName == family)
            return m_lastFace;
        Face* chosen = pick(family, bold, italic);
        m_lastName = family;
        m_lastBold = bold;
        m_lastItalic = italic;
        m_lastFace = chosen;
        return chosen;
    }

    Face* pick(const std::string& family, bool bold, bool italic) const {
        Face* exact = lookup(family, bold, italic);
        if (exact && exact->family == family) return exact;
        Face* standIn = lookup(standInFor(family), bold, italic);
        return standIn ? standIn : exact;
    }

    Face* fallbackFace(bool bold) const {
        return lookup(chineseFallbackFamily(), bold, false, "zh-cn");
    }

    // fontconfig's best face for the request, opened once per request.
    // A language only for the Chinese fallback: with one, fontconfig prefers a CJK face to
    // the Latin face that a Latin name (Arial) stands for, and Qt draws that Latin face.
    Face* lookup(const std::string& family, bool bold, bool italic,
                 const char* lang = nullptr) const {
        // Example keys: "Arial|bi|" for bold italic with no language, "Arial||" for regular.
        // Failed requests are cached as null too, so fontconfig is asked once per key.
        const std::string key =
            family + (bold ? "|b" : "|") + (italic ? "i" : "") + '|' + (lang ? lang : "");
        auto it = m_requests.find(key);
        if (it != m_requests.end()) return it->second;
        Face* result = nullptr;
        FcPattern* pattern = m_lib.patternCreate();
        m_lib.addString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        if (lang) m_lib.addString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(lang));
        m_lib.addInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        m_lib.addInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        // The configuration's substitutions, then the defaults for unset properties, must both be
        // applied to the pattern before FcFontMatch.
        m_lib.substitute(m_lib.config, pattern, FcMatchPattern);
        m_lib.defaultSubstitute(pattern);
        FcResult res = FcResultNoMatch;
        if (FcPattern* found = m_lib.match(m_lib.config, pattern, &res)) {
            FcChar8* file = nullptr;
            FcChar8* name = nullptr;
            int index = 0;
            // Only a match that names a file is opened; FC_INDEX selects a face inside a
            // collection file and stays 0 when absent.
            if (m_lib.getString(found, FC_FILE, 0, &file) == FcResultMatch) {
                m_lib.getInteger(found, FC_INDEX, 0, &index);
                m_lib.getString(found, FC_FAMILY, 0, &name);
                result = open(reinterpret_cast<const char*>(file), index,
                              name ? reinterpret_cast<const char*>(name) : "");
            }
            // file and name belong to the matched pattern; open has already copied them into
            // std::string before the pattern is destroyed.
            m_lib.destroy(found);
        }
        m_lib.destroy(pattern);
        m_requests.emplace(key, result);
        return result;
    }

    Face* open(const std::string& file, int index, const std::string& family) const {
        // Keyed by file and face index, so different requests matched to one face share one Face;
        // a failed open is stored as null and never retried.
        const std::string key = file + '#' + std::to_string(index);
        auto it = m_faces.find(key);
        if (it != m_faces.end()) return it->second.get();
        auto f = std::make_unique<Face>();
        if (m_lib.newFace(m_lib.library, file.c_str(), index, &f->face) != 0) {
            m_faces.emplace(key, nullptr);
            return nullptr;
        }
        f->family = family;
        f->unitsPerEm = f->face->units_per_EM > 0 ? f->face->units_per_EM : 1000;
        // FreeType's descender is negative, so the difference is the full line: 880 and -120 in a
        // 1000-unit face give 1.0 em; a non-positive total keeps the 1.3 em default.
        const double line = f->face->ascender - f->face->descender;
        if (line > 0) f->lineEm = line / f->unitsPerEm;
        return m_faces.emplace(key, std::move(f)).first->second.get();
    }

    mutable FontLibraries m_lib;
    bool m_ok = false;
    mutable std::recursive_mutex m_mutex;
    // Non-owning pointers into m_faces, which owns each Face; neither map is ever erased from, so
    // the pointers stay valid for the object's life.
    mutable std::map<std::string, Face*> m_requests;
    mutable std::map<std::string, std::unique_ptr<Face>> m_faces;
    mutable std::string m_lastName;
    mutable bool m_lastBold = false, m_lastItalic = false;
    mutable Face* m_lastFace = nullptr;
};

SystemFonts* systemFontsIfLoaded() {
    // Built on the first call, guarded by the language's static initialisation; when loading
    // fails, every call returns null.
    static SystemFonts* fonts = [] {
        auto* f = new SystemFonts();  // lives as long as the process: FreeType holds its faces
        return f->ok() ? f : nullptr;
    }();
    return fonts;
}

#endif

// Only these six exact names get the fixed-pitch Desktop metrics; other listed Chinese faces such
// as 仿宋 are measured through systemFonts().
bool isWindowsFace(std::string_view name) {
    constexpr std::array kFaces{std::string_view("宋体"),   std::string_view("SimSun"),
                                std::string_view("新宋体"), std::string_view("NSimSun"),
                                std::string_view("黑体"),   std::string_view("SimHei")};
    return std::find(kFaces.begin(), kFaces.end(), name) != kFaces.end();
}

// Points to whole pixels at 96 dpi: 11 gives round(14.67) = 15 pixels, so lineHeight is (15 + 1) ×
// 0.75 = 12 points.
double emPixels(const Font& font) {
    return std::round(font.size * 4 / 3);
}

// The Chinese faces of Windows (SimSun, NSimSun, SimHei) are fixed-pitch: a half-width
// character takes half an em, a wide one a whole em, and a line is one em (ascent 0.859,
// descent 0.141). Windows lays them out at whole pixels of a 96 dpi screen, the em
// rounded first; and Excel fits a row of them one pixel taller than the em: 18 pixels
// (13.5 pt, the default row of a Chinese Excel) for 宋体 11, 19 (14.25 pt) for 宋体 12.
class Desktop : public TextMeasurer {
public:
    double width(const Font& font, std::string_view s) const override {
        if (!isWindowsFace(font.name)) return systemFonts().width(font, s);
        double sum = 0;
        for (double w : charWidths(font, s)) sum += w;
        return sum;
    }
    double lineHeight(const Font& font, std::string_view s) const override {
        if (!isWindowsFace(font.name)) return systemFonts().lineHeight(font, s);
        return (emPixels(font) + 1) * kPointsPerPixel;
    }
    double maxDigitWidth(const Font& font) const override {
        if (!isWindowsFace(font.name)) return systemFonts().maxDigitWidth(font);
        // Digits are half-width: a 15-pixel em gives 7.5 pixels, 5.625 points.
        return emPixels(font) * 0.5 * kPointsPerPixel;
    }
    std::vector<double> charWidths(const Font& font, std::string_view s) const override {
        if (!isWindowsFace(font.name)) return systemFonts().charWidths(font, s);
        // The em is rounded to whole pixels first, then converted back to points; half-width
        // characters get half of it, which can be a fractional pixel.
        const double em = emPixels(font) * kPointsPerPixel;
        std::vector<double> out;
        forEachChar(s, [&](UChar32 c) {
            out.push_back(isZeroWidth(c) ? 0 : (isFullWidthInChineseFaces(c) ? em : em / 2));
        });
        return out;
    }

private:
    static constexpr double kPointsPerPixel = 0.75;

    // Chinese faces draw the ambiguous punctuation and symbols (“ ” … ① ※) full width too.
    static bool isFullWidthInChineseFaces(UChar32 c) {
        // Ambiguous characters count full width only from U+2000 up, so ambiguous Latin, Greek and
        // Cyrillic letters below it stay half width.
        return isWideChar(c) ||
               (c >= 0x2000 && u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH) == U_EA_AMBIGUOUS);
    }
};

}  // namespace

// Function-local statics, built on first call and shared by all callers.
const TextMeasurer& estimatedFonts() {
    static const Estimate estimate;
    return estimate;
}

const TextMeasurer& desktopFonts() {
    static const Desktop desktop;
    return desktop;
}

const TextMeasurer& systemFonts() {
#ifdef TANDOREL_FONT_LIBRARIES
    // Without the libraries, or when loading failed, the estimate measures instead.
    if (SystemFonts* f = systemFontsIfLoaded()) return *f;
#endif
    return estimatedFonts();
}

std::string printFamily(std::string_view family) {
    const std::string name(family);
    const std::string standIn = standInFor(family);
#ifdef TANDOREL_FONT_LIBRARIES
    if (SystemFonts* f = systemFontsIfLoaded()) {
        const std::string installed = f->installedFamily(name, false, false);
        if (installed == name || standIn != name) return installed == name ? name : standIn;
        // A Latin face that is not installed: the face the system draws it with, so that
        // printing and measuring use the same glyphs.
        if (!installed.empty()) return installed;
    }
#endif
    return standIn;
}

std::string chineseFallbackFamily() {
    return kHeiStandIn;
}

PrintFaces printFaces(const Font& font) {
    PrintFaces faces;
    faces.size = font.size;
    // Both families start as printFamily's; only the six Windows faces change size or line model
    // below.
    faces.narrow = faces.wide = printFamily(font.name);
    if (!isWindowsFace(font.name)) return faces;
    faces.emLines = true;
    // The whole-pixel em back in points: 11 points becomes 15 pixels, printed at 11.25 points.
    faces.size = emPixels(font) * 0.75;
    // printFamily returns the name itself only when fontconfig reports that face installed.
    if (faces.narrow == font.name) return faces;  // the face itself is installed
    // Its stand-in's Latin is proportional and wider: half-width text would run long.
    constexpr const char* kHalfWidthLatin = "Noto Sans Mono CJK SC";
#ifdef TANDOREL_FONT_LIBRARIES
    // The half-width family is swapped in only when that monospaced face is itself installed at
    // the requested weight.
    if (SystemFonts* f = systemFontsIfLoaded();
        f && f->installedFamily(kHalfWidthLatin, font.bold, false) == kHalfWidthLatin)
        faces.narrow = kHalfWidthLatin;
#endif
    return faces;
}

std::vector<std::pair<char32_t, char32_t>> radicalIdeographs(const std::string& family) {
#ifdef TANDOREL_FONT_LIBRARIES
    if (SystemFonts* f = systemFontsIfLoaded()) return f->radicalIdeographs(family);
#else
    (void)family;
#endif
    return {};
}

namespace {

// The lines of `text` in a wrapping cell `room` points wide, handed to onLine in order.
template <class OnLine>
void breakLines(const TextMeasurer& fonts, const Font& font, std::string_view text, double room,
                OnLine&& onLine) {
    size_t paraStart = 0;
    bool any = false;
    auto emit = [&](std::string_view line) {
        any = true;
        onLine(line);
    };
    // Using <= gives a text ending in a newline a last empty paragraph, and an empty text one
    // empty line: "a\n" yields "a" and "".
    while (paraStart <= text.size()) {
        size_t paraEnd = text.find('\n', paraStart);
        if (paraEnd == std::string_view::npos) paraEnd = text.size();
        std::string_view para = text.substr(paraStart, paraEnd - paraStart);
        // A carriage return before the newline is dropped, so CRLF text wraps like LF text.
        if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
        paraStart = paraEnd + 1;
        const std::vector<double> widths = fonts.charWidths(font, para);
        // A paragraph no wider than the cell is one line (the widths are never negative,
        // so no running total below exceeds the whole).
        double total = 0;
        for (double w : widths) total += w;
        // The 1e-9 tolerance absorbs rounding in the summed widths; trailing blanks are trimmed
        // from every emitted line.
        if (total <= room + 1e-9) {
            std::string_view line = para;
            while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
            emit(line);
            continue;
        }
        // Byte offset where each code point starts.
        std::vector<size_t> offsets;
        std::vector<UChar32> chars;
        forEachCharAt(para, [&](size_t at, UChar32 c) {
            offsets.push_back(at);
            chars.push_back(c);
        });
        // The extra entry lets offsets[lineStart] and offsets[end] be read when they equal the
        // character count.
        offsets.push_back(para.size());
        size_t lineStart = 0, breakAt = 0;  // breakAt: a break opportunity in the line
        bool paraLines = false;
        double used = 0;
        for (size_t k = 0; k < chars.size(); ++k) {
            const bool blank = chars[k] == ' ';
            // A character that would overflow starts a new line, unless it is a blank, since
            // blanks may hang past the edge, or the first of its line, so each line keeps at least
            // one character.
            if (!blank && used + widths[k] > room + 1e-9 && k > lineStart) {
                // Cut at the last break opportunity of the line, else just before k, splitting a
                // word wider than the cell.
                const size_t end = breakAt > lineStart ? breakAt : k;
                std::string_view line =
                    para.substr(offsets[lineStart], offsets[end] - offsets[lineStart]);
                while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
                emit(line);
                paraLines = true;
                // Blanks after the cut are skipped, and used is recomputed from the new start up
                // to k, since the characters between the opportunity and k move down to the new
                // line.
                size_t next = end;
                while (next < chars.size() && chars[next] == ' ') ++next;
                lineStart = next;
                breakAt = 0;
                used = 0;
                for (size_t j = lineStart; j < k; ++j) used += widths[j];
            }
            used += widths[k];
            // Opportunities fall after a blank, after a wide character and before one. Example at
            // 5.5 points per character, room 20: "abc def" overflows at 'd' with an opportunity
            // after the blank, giving "abc" and "def".
            if (blank || isWideChar(chars[k]))
                breakAt = k + 1;
            else if (k + 1 < chars.size() && isWideChar(chars[k + 1]))
                breakAt = k + 1;
        }
        std::string_view rest = para.substr(std::min(offsets[lineStart], para.size()));
        while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
        // An empty remainder is dropped only when the paragraph already produced a line, as when
        // blanks trail its last cut.
        if (!rest.empty() || !any || !paraLines) emit(rest);
    }
}

}  // namespace

std::vector<std::string> wrapText(const TextMeasurer& fonts, const Font& font,
                                  std::string_view text, double room) {
    std::vector<std::string> lines;
    // Each line is copied out of the views breakLines passes, which point into text.
    breakLines(fonts, font, text, room, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

size_t wrappedLineCount(const TextMeasurer& fonts, const Font& font, std::string_view text,
                        double room) {
    size_t count = 0;
    // The same breaking walk as wrapText, counting lines without copying them.
    breakLines(fonts, font, text, room, [&](std::string_view) { ++count; });
    return count;
}

}  // namespace tandorel::sheet
