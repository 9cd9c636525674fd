/*
 * Reads the styles part and the theme part of a workbook, one streaming XML pass each, and turns
 * every cellXfs entry into a style in the workbook's pool. StylesHandler gathers number formats,
 * fonts, fills, borders, xf records and the indexed palette as raw records. Colours stay as
 * unresolved ColorRef values because the palette comes later in the file. readStyles then joins
 * each xf to those tables by index and resolves colours through resolve, using the palette and the
 * ThemeColors from readThemeColors, so the theme must be read first. Entry 0 becomes the pool
 * default; the returned vector maps each xf index to a pool id.
 */
#include "sheet/xlsx/styles_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string_view>

#include "sheet/biff/style_tables.h"
#include "sheet/numfmt/number_format.h"
#include "sheet/xlsx/xml_stream.h"
#include "sheet/xlsx/zip_reader.h"

namespace tandorel::sheet::xlsx {

namespace {

// The position of a name in this list becomes RawFill::pattern, so the order matters: 0 ("none")
// means no fill, and readStyles treats 1 ("solid") specially.
constexpr std::array<std::string_view, 19> kPatterns = {
    "none",           "solid",           "mediumGray",    "darkGray",  "lightGray",
    "darkHorizontal", "darkVertical",    "darkDown",      "darkUp",    "darkGrid",
    "darkTrellis",    "lightHorizontal", "lightVertical", "lightDown", "lightUp",
    "lightGrid",      "lightTrellis",    "gray125",       "gray0625"};

// borderElement casts a position in this list to BorderStyle, and borderStyleName casts
// BorderStyle back to a position, so this order and the enum's values must stay in step.
constexpr std::array<std::string_view, 14> kBorderStyles = {"none",
                                                            "thin",
                                                            "medium",
                                                            "dashed",
                                                            "dotted",
                                                            "thick",
                                                            "double",
                                                            "hair",
                                                            "mediumDashed",
                                                            "dashDot",
                                                            "mediumDashDot",
                                                            "dashDotDot",
                                                            "mediumDashDotDot",
                                                            "slantDashDot"};

// Text it does not know keeps the default, as does an absent attribute. For example, "yes" gives
// dflt, and a bare <b/> passes true as the default.
bool boolAttr(const char* v, bool dflt) {
    if (!v) return dflt;
    std::string_view s(v);
    if (s == "1" || s == "true" || s == "on") return true;
    if (s == "0" || s == "false" || s == "off") return false;
    return dflt;
}

// from_chars reads a leading integer and ignores any trailing text, so "12px" gives 12. A leading
// '+', a space, or a value out of int range gives dflt.
int intAttr(const char* v, int dflt) {
    if (!v) return dflt;
    std::string_view s(v);
    int out = dflt;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() ? out : dflt;
}

// from_chars accepts "inf" and "nan" without error, so isfinite is what turns them back into dflt.
double doubleAttr(const char* v, double dflt) {
    if (!v) return dflt;
    std::string_view s(v);
    double out = dflt;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && std::isfinite(out) ? out : dflt;
}

// Takes either RRGGBB or AARRGGBB; the alpha byte is masked off, so "FF112233" gives 0x112233. The
// end-pointer check rejects text that has a stray character inside it.
std::optional<Rgb> hexColor(const char* v) {
    if (!v) return std::nullopt;
    std::string_view s(v);
    if (s.size() != 6 && s.size() != 8) return std::nullopt;
    uint32_t out = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out, 16);
    if (ec != std::errc() || p != s.data() + s.size()) return std::nullopt;
    return out & 0xFFFFFFu;
}

// A colour as written, resolved once the palette (which follows in the file) is known.
struct ColorRef {
    // Auto means none of rgb, theme or indexed was usable; resolve maps it to kAutoColor and
    // ignores any tint.
    enum Kind : uint8_t { Auto, Direct, Indexed, Theme } kind = Auto;
    uint32_t value = 0;
    double tint = 0;

    // rgb wins over theme, and theme over indexed; an rgb value that is not valid hex falls
    // through to the next one. Negative numbers clamp to 0. An unparsable indexed value becomes 64
    // and an unparsable theme value becomes 0. Tint is clamped to [-1, 1].
    static ColorRef parse(const char** atts) {
        ColorRef c;
        if (auto rgb = hexColor(attr(atts, "rgb"))) {
            c.kind = Direct;
            c.value = *rgb;
        } else if (const char* t = attr(atts, "theme")) {
            c.kind = Theme;
            c.value = static_cast<uint32_t>(std::max(0, intAttr(t, 0)));
        } else if (const char* i = attr(atts, "indexed")) {
            c.kind = Indexed;
            c.value = static_cast<uint32_t>(std::max(0, intAttr(i, 64)));
        }
        c.tint = std::clamp(doubleAttr(attr(atts, "tint"), 0.0), -1.0, 1.0);
        return c;
    }
};

// The font's colour is held back as a ColorRef until the palette and theme are known.
struct RawFont {
    Font font;
    ColorRef color;
};
struct RawFill {
    uint8_t pattern = 0;
    ColorRef fg, bg;
};
struct RawBorder {
    std::array<BorderStyle, 4> style{};  // left, right, top, bottom
    std::array<ColorRef, 4> color{};
};
// The ids are read as written; readStyles checks each against its table's size before use.
struct RawXf {
    int numFmt = 0, font = 0, fill = 0, border = 0;
    Style align;  // only the alignment, protection and quote-prefix fields are used
};

// A section is a child of the root at depth 2. Other absorbs sections such as cellStyleXfs, so
// their xf elements never reach xfs.
enum class Section : uint8_t { None, NumFmts, Fonts, Fills, Borders, CellXfs, Colors, Other };

class StylesHandler : public XmlHandler {
public:
    // Keyed by numFmtId; a repeated id overwrites the earlier code.
    std::map<int, std::string> numFmts;
    std::vector<RawFont> fonts;
    std::vector<RawFill> fills;
    std::vector<RawBorder> borders;
    std::vector<RawXf> xfs;
    // Filled only from indexedColors. When the file has none it stays empty, and resolve falls
    // back to the default palette.
    std::vector<Rgb> palette;

    // The root is depth 1, so depth 2 is a section, 3 a record, 4 its child and 5 a grandchild,
    // such as a border side's colour.
    void start(std::string_view name, const char** atts) override {
        ++m_depth;
        if (m_depth == 2) {
            m_section = name == "numFmts"   ? Section::NumFmts
                        : name == "fonts"   ? Section::Fonts
                        : name == "fills"   ? Section::Fills
                        : name == "borders" ? Section::Borders
                        : name == "cellXfs" ? Section::CellXfs
                        : name == "colors"  ? Section::Colors
                                            : Section::Other;
            return;
        }
        switch (m_section) {
            case Section::NumFmts:
                if (name == "numFmt") {
                    const char* code = attr(atts, "formatCode");
                    int id = intAttr(attr(atts, "numFmtId"), -1);
                    // An entry with a negative or missing id, or no formatCode, is dropped.
                    if (id >= 0 && code) numFmts[id] = unescapeOoxml(code);
                }
                break;
            case Section::Fonts:
                fontElement(name, atts);
                break;
            case Section::Fills:
                fillElement(name, atts);
                break;
            case Section::Borders:
                borderElement(name, atts);
                break;
            case Section::CellXfs:
                xfElement(name, atts);
                break;
            case Section::Colors:
                if (name == "rgbColor" && m_inIndexed) {
                    // A colour that cannot be parsed is still pushed, as 0, so that later palette
                    // indices keep their positions.
                    palette.push_back(hexColor(attr(atts, "rgb")).value_or(0));
                } else if (name == "indexedColors") {
                    m_inIndexed = true;
                }
                break;
            default:
                break;
        }
    }

    // Leaving a record clears m_side, so a colour in the next record cannot land on a stale side.
    // The depth is checked after decrementing, so closing a section element resets m_section.
    void end(std::string_view name) override {
        if (name == "indexedColors") m_inIndexed = false;
        if (name == "border" || name == "fill" || name == "font") m_side = -1;
        --m_depth;
        if (m_depth < 2) m_section = Section::None;
    }

private:
    // Each new font starts with the first font's name and size, so a font that lacks <name> or
    // <sz> inherits the file's base font.
    void fontElement(std::string_view name, const char** atts) {
        if (m_depth == 3) {
            if (name == "font") {
                fonts.emplace_back();
                if (fonts.size() > 1) {
                    fonts.back().font.name = fonts.front().font.name;
                    fonts.back().font.size = fonts.front().font.size;
                }
            }
            return;
        }
        if (fonts.empty() || m_depth != 4) return;
        RawFont& f = fonts.back();
        const char* val = attr(atts, "val");
        if (name == "name") {
            if (val) f.font.name = val;
        } else if (name == "sz") {
            double sz = doubleAttr(val, f.font.size);
            // A size outside (0, 410) keeps the current value, which may be the inherited one.
            if (sz > 0 && sz < 410) f.font.size = sz;
        } else if (name == "b") {
            f.font.bold = boolAttr(val, true);
        } else if (name == "i") {
            f.font.italic = boolAttr(val, true);
        } else if (name == "strike") {
            f.font.strike = boolAttr(val, true);
        } else if (name == "u") {
            // A bare <u/> means single; an unknown value means no underline.
            std::string_view u = val ? val : "single";
            f.font.underline = u == "single"             ? Underline::Single
                               : u == "double"           ? Underline::Double
                               : u == "singleAccounting" ? Underline::SingleAccounting
                               : u == "doubleAccounting" ? Underline::DoubleAccounting
                                                         : Underline::None;
        } else if (name == "color") {
            f.color = ColorRef::parse(atts);
        }
    }

    // Every depth-3 element clears m_gradient, so gradient state never leaks into the next fill.
    void fillElement(std::string_view name, const char** atts) {
        if (m_depth == 3) {
            if (name == "fill") fills.emplace_back();
            m_gradient = false;
            return;
        }
        // Matched at any depth below a fill: patternFill sits at 4, its colours at 5, a gradient's
        // stops at 5 and their colours at 6.
        if (fills.empty()) return;
        RawFill& f = fills.back();
        if (name == "patternFill") {
            std::string_view type = attr(atts, "patternType") ? attr(atts, "patternType") : "none";
            auto it = std::find(kPatterns.begin(), kPatterns.end(), type);
            // An unknown pattern name becomes 0, which means no fill.
            f.pattern = static_cast<uint8_t>(it == kPatterns.end() ? 0 : it - kPatterns.begin());
        } else if (name == "fgColor") {
            f.fg = ColorRef::parse(atts);
        } else if (name == "bgColor") {
            f.bg = ColorRef::parse(atts);
        } else if (name == "gradientFill") {
            m_gradient = true;
            m_gradientStops = 0;
        } else if (name == "stop") {
            // Stops are counted so that only the colour inside the first stop is used; colours in
            // later stops are ignored.
            ++m_gradientStops;
        } else if (name == "color" && m_gradient && m_gradientStops == 1) {
            // A gradient has no place in the model: its first colour, solid, is the
            // nearest look.
            f.pattern = 1;
            f.fg = ColorRef::parse(atts);
        }
    }

    void borderElement(std::string_view name, const char** atts) {
        if (m_depth == 3) {
            if (name == "border") borders.emplace_back();
            return;
        }
        if (borders.empty()) return;
        if (m_depth == 4) {
            // "start" and "end" are the newer names for the left and right sides. Other children,
            // such as diagonal, give -1, so their style and colour are skipped.
            m_side = name == "left" || name == "start"  ? 0
                     : name == "right" || name == "end" ? 1
                     : name == "top"                    ? 2
                     : name == "bottom"                 ? 3
                                                        : -1;
            if (m_side < 0) return;
            std::string_view st = attr(atts, "style") ? attr(atts, "style") : "none";
            auto it = std::find(kBorderStyles.begin(), kBorderStyles.end(), st);
            borders.back().style[m_side] = static_cast<BorderStyle>(
                it == kBorderStyles.end() ? 0 : it - kBorderStyles.begin());
        } else if (m_depth == 5 && m_side >= 0 && name == "color") {
            borders.back().color[m_side] = ColorRef::parse(atts);
        }
    }

    void xfElement(std::string_view name, const char** atts) {
        if (m_depth == 3) {
            if (name != "xf") return;
            // A missing id defaults to 0, which is the first font, fill or border.
            RawXf& x = xfs.emplace_back();
            x.numFmt = intAttr(attr(atts, "numFmtId"), 0);
            x.font = intAttr(attr(atts, "fontId"), 0);
            x.fill = intAttr(attr(atts, "fillId"), 0);
            x.border = intAttr(attr(atts, "borderId"), 0);
            x.align.quotePrefix = boolAttr(attr(atts, "quotePrefix"), false);
            return;
        }
        // Alignment and protection children modify only the most recently opened xf.
        if (xfs.empty() || m_depth != 4) return;
        Style& s = xfs.back().align;
        if (name == "alignment") {
            if (const char* h = attr(atts, "horizontal")) {
                std::string_view v(h);
                s.hAlign = v == "left"               ? HAlign::Left
                           : v == "center"           ? HAlign::Center
                           : v == "right"            ? HAlign::Right
                           : v == "fill"             ? HAlign::Fill
                           : v == "justify"          ? HAlign::Justify
                           : v == "centerContinuous" ? HAlign::CenterAcross
                           : v == "distributed"      ? HAlign::Distributed
                                                     : HAlign::General;
            }
            if (const char* v0 = attr(atts, "vertical")) {
                std::string_view v(v0);
                s.vAlign = v == "top"           ? VAlign::Top
                           : v == "center"      ? VAlign::Center
                           : v == "justify"     ? VAlign::Justify
                           : v == "distributed" ? VAlign::Distributed
                                                : VAlign::Bottom;
            }
            // These are set on every alignment element, so an absent attribute means false, not
            // the earlier value.
            s.wrap = boolAttr(attr(atts, "wrapText"), false);
            s.shrink = boolAttr(attr(atts, "shrinkToFit"), false);
            // Clamped to 0–250 so it fits the uint8_t field.
            s.indent = static_cast<uint8_t>(std::clamp(intAttr(attr(atts, "indent"), 0), 0, 250));
            int rot = intAttr(attr(atts, "textRotation"), 0);
            // Values 0–180 and 255, which SpreadsheetML uses for vertically stacked text, are
            // kept; anything else becomes 0.
            s.rotation = static_cast<int16_t>(rot == 255 || (rot >= 0 && rot <= 180) ? rot : 0);
        } else if (name == "protection") {
            // locked defaults to true only when a protection element exists without that
            // attribute.
            s.locked = boolAttr(attr(atts, "locked"), true);
            s.hidden = boolAttr(attr(atts, "hidden"), false);
        }
    }

    int m_depth = 0;
    Section m_section = Section::None;
    bool m_inIndexed = false;
    bool m_gradient = false;
    int m_gradientStops = 0;
    // -1 while no recognised border side is open.
    int m_side = -1;
};

// Fills the caller's ThemeColors from the first clrScheme. Slots absent from the file, or with no
// readable colour, keep whatever value the caller put there.
class ThemeHandler : public XmlHandler {
public:
    explicit ThemeHandler(ThemeColors& out) : m_out(out) {}
    void start(std::string_view name, const char** atts) override {
        ++m_depth;
        // The scheme's depth is recorded: children at +1 name a slot and grandchildren at +2 carry
        // its colour.
        if (name == "clrScheme" && !m_done) {
            m_schemeDepth = m_depth;
            return;
        }
        if (!m_schemeDepth) return;
        if (m_depth == m_schemeDepth + 1) {
            static constexpr std::array<std::string_view, 12> kSlots{
                "lt1",     "dk1",     "lt2",     "dk2",     "accent1", "accent2",
                "accent3", "accent4", "accent5", "accent6", "hlink",   "folHlink"};
            // Slots are matched by name, so the file's element order does not affect which index
            // is written.
            auto it = std::find(kSlots.begin(), kSlots.end(), name);
            m_slot = it == kSlots.end() ? -1 : static_cast<int>(it - kSlots.begin());
            return;
        }
        if (m_slot < 0 || m_depth != m_schemeDepth + 2) return;
        std::optional<Rgb> c;
        if (name == "srgbClr") c = hexColor(attr(atts, "val"));
        // For a system colour, lastClr is the cached RGB value. Any other colour element leaves
        // the slot unchanged.
        if (name == "sysClr") c = hexColor(attr(atts, "lastClr"));
        if (c) m_out[m_slot] = *c;
    }
    void end(std::string_view) override {
        // This is checked before the decrement, so it fires exactly when the clrScheme element
        // itself closes.
        if (m_depth == m_schemeDepth) {
            m_schemeDepth = 0;
            m_done = true;  // only the first scheme counts
        }
        --m_depth;
    }

private:
    ThemeColors& m_out;
    int m_depth = 0;
    int m_schemeDepth = 0;
    bool m_done = false;
    int m_slot = -1;
};

// Produces a final RGB value, or kAutoColor when the reference cannot be resolved.
Rgb resolve(const ColorRef& c, const std::vector<Rgb>& palette, const ThemeColors& theme) {
    Rgb rgb;
    switch (c.kind) {
        case ColorRef::Auto:
            return kAutoColor;
        case ColorRef::Direct:
            rgb = c.value;
            break;
        case ColorRef::Indexed:
            // A file's own indexedColors replace the whole table, 0-63.
            if (c.value < palette.size()) {
                rgb = palette[c.value];
            } else {
                // Indices past the file's palette use the built-in table; when that gives
                // kAutoColor, the result stays automatic and no tint is applied.
                rgb = biff::colourFromIcv(c.value, biff::kDefaultPalette);
                if (rgb == kAutoColor) return kAutoColor;
            }
            break;
        case ColorRef::Theme:
            // A theme index of 12 or more has no slot and becomes automatic.
            if (c.value >= theme.size()) return kAutoColor;
            rgb = theme[c.value];
            break;
        default:
            return kAutoColor;
    }
    // A zero tint returns the colour untouched, without converting it to HLS and back.
    return c.tint != 0 ? applyTint(rgb, c.tint) : rgb;
}

}  // namespace

std::string_view borderStyleName(BorderStyle b) {
    size_t i = static_cast<size_t>(b);
    // Values outside the table map to "none".
    return i < kBorderStyles.size() ? kBorderStyles[i] : kBorderStyles[0];
}

ThemeColors defaultThemeColors() {
    // The Office theme's scheme, as Excel 2007-2010 ship it.
    return {0xFFFFFF, 0x000000, 0xEEECE1, 0x1F497D, 0x4F81BD, 0xC0504D,
            0x9BBB59, 0x8064A2, 0x4BACC6, 0xF79646, 0x0000FF, 0x800080};
}

ThemeColors readThemeColors(ZipReader& zip, const std::string& themePart) {
    // Starting from the defaults means an empty part name, a failed open, or a scheme with missing
    // slots still gives a complete set.
    ThemeColors colors = defaultThemeColors();
    if (themePart.empty()) return colors;
    auto in = zip.open(themePart);
    if (!in) return colors;
    ThemeHandler h(colors);
    parseXml(*in, h, zip.file());
    return colors;
}

// Converts RGB to HLS, shifts only the lightness, then converts back. For example, tint 0.5 on
// black gives l = 0.5 with s = 0, so each channel is lround(127.5) = 128, giving 0x808080. Tint
// -0.25 on white gives l = 0.75, so 191 per channel.
Rgb applyTint(Rgb color, double tint) {
    double r = ((color >> 16) & 0xFF) / 255.0, g = ((color >> 8) & 0xFF) / 255.0,
           b = (color & 0xFF) / 255.0;
    double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    double l = (mx + mn) / 2, h = 0, s = 0;
    if (mx != mn) {
        double d = mx - mn;
        s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
        if (mx == r)
            h = (g - b) / d + (g < b ? 6 : 0);
        else if (mx == g)
            h = (b - r) / d + 2;
        else
            h = (r - g) / d + 4;
        h /= 6;
    }
    // A negative tint scales lightness toward 0; a positive one moves it that fraction of the way
    // toward 1.
    l = tint < 0 ? l * (1 + tint) : l * (1 - tint) + tint;
    // The standard HLS-to-RGB channel helper: t is wrapped into [0, 1] and then interpolated
    // piecewise between p and q.
    auto hue = [](double p, double q, double t) {
        if (t < 0) t += 1;
        if (t > 1) t -= 1;
        if (t < 1.0 / 6) return p + (q - p) * 6 * t;
        if (t < 0.5) return q;
        if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
        return p;
    };
    double q = l < 0.5 ? l * (1 + s) : l + s - l * s, p = 2 * l - q;
    double rr = s == 0 ? l : hue(p, q, h + 1.0 / 3), gg = s == 0 ? l : hue(p, q, h),
           bb = s == 0 ? l : hue(p, q, h - 1.0 / 3);
    auto byte = [](double v) {
        return static_cast<Rgb>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
    };
    return (byte(rr) << 16) | (byte(gg) << 8) | byte(bb);
}

std::vector<uint32_t> readStyles(ZipReader& zip, const std::string& stylesPart,
                                 const ThemeColors& theme, Workbook& book) {
    // A missing part returns an empty table, and the pool's default style is left as it was.
    if (stylesPart.empty()) return {};
    auto in = zip.open(stylesPart);
    if (!in) return {};
    StylesHandler h;
    parseXml(*in, h, zip.file());

    std::vector<uint32_t> ids;
    ids.reserve(h.xfs.size());
    for (size_t i = 0; i < h.xfs.size(); ++i) {
        const RawXf& x = h.xfs[i];
        Style s = x.align;
        // A negative or out-of-range font id leaves the Style's own default font in place.
        if (x.font >= 0 && static_cast<size_t>(x.font) < h.fonts.size()) {
            s.font = h.fonts[x.font].font;
            const ColorRef& c = h.fonts[x.font].color;
            // Theme colour 1 ("Text 1") is what Excel and libxlsxwriter write for a font
            // left at its automatic colour; keeping it automatic keeps styles equal
            // across a save and a read.
            bool text1 = c.kind == ColorRef::Theme && c.value == 1 && c.tint == 0;
            s.font.color = text1 ? kAutoColor : resolve(c, h.palette, theme);
        }
        if (x.fill >= 0 && static_cast<size_t>(x.fill) < h.fills.size()) {
            const RawFill& f = h.fills[x.fill];
            // Pattern 0 (none) leaves the model's fill unset.
            if (f.pattern != 0) {
                s.fill.pattern = f.pattern;
                s.fill.fg = resolve(f.fg, h.palette, theme);
                // A solid fill shows only its foreground colour.
                if (f.pattern != 1) s.fill.bg = resolve(f.bg, h.palette, theme);
            }
        }
        if (x.border >= 0 && static_cast<size_t>(x.border) < h.borders.size()) {
            const RawBorder& b = h.borders[x.border];
            Border* sides[4] = {&s.left, &s.right, &s.top, &s.bottom};
            for (int k = 0; k < 4; ++k) {
                sides[k]->style = b.style[k];
                // Only sides that are drawn get a resolved colour.
                if (b.style[k] != BorderStyle::None)
                    sides[k]->color = resolve(b.color[k], h.palette, theme);
            }
        }
        // The file's own formats take precedence, even for ids that also have a built-in code.
        auto fmt = h.numFmts.find(x.numFmt);
        if (fmt != h.numFmts.end()) {
            s.numFmt = fmt->second;
        } else {
            std::string_view code = builtinFormat(x.numFmt);
            // An id with neither a custom code nor a built-in one falls back to General.
            s.numFmt = code.empty() ? "General" : std::string(code);
        }
        // xf 0 becomes the pool's default and is recorded as id 0; every later xf is interned, so
        // identical styles share an id.
        if (i == 0) {
            book.styles().setDefault(s);
            ids.push_back(0);
        } else {
            ids.push_back(book.styles().intern(s));
        }
    }
    return ids;
}

}  // namespace tandorel::sheet::xlsx
