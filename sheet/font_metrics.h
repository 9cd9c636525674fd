#pragma once
// Text measured in the faces the sheet names, as Excel measures it on screen and on paper.
//
// Workbooks name Windows faces (宋体, Arial, Courier New). Where such a face is not
// installed, a Chinese name stands for a Simplified-Chinese face of the same kind (Song
// faces for a Noto Serif CJK SC, Hei faces for a Noto Sans CJK SC): a generic fallback
// may pick the Japanese variant, whose metrics and glyphs are not the ones meant.
//
// The system's font libraries (fontconfig, FreeType) are loaded on first use, not at
// program start, so a command that never measures text does not pay for them. Where
// they or the faces are missing, widths and heights are estimated from the characters.

#include <string>
#include <string_view>
#include <vector>

#include "sheet/model.h"

namespace tandorel::sheet {

class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    // Advance width of a single-line text in points.
    virtual double width(const Font& font, std::string_view utf8) const = 0;
    // Height of one line (ascent plus descent) in points, of the faces that draw `utf8`:
    // a Latin face that lacks the Chinese glyphs of the text lends them from a CJK face,
    // whose taller lines then set the height.
    virtual double lineHeight(const Font& font, std::string_view utf8) const = 0;
    // Widest of the digits 0-9 in points: the unit of Excel's column widths.
    virtual double maxDigitWidth(const Font& font) const = 0;
    // Advance of each code point of `utf8`, in points.
    virtual std::vector<double> charWidths(const Font& font, std::string_view utf8) const = 0;
};

// `text` broken into the lines Excel shows in a wrapping cell `room` points wide: at
// line breaks, after blanks, around Chinese characters, and inside a word only when the
// word alone is wider than the cell. Every line holds at least one character.
std::vector<std::string> wrapText(const TextMeasurer& fonts, const Font& font,
                                  std::string_view text, double room);
// How many lines wrapText gives, without making them.
size_t wrappedLineCount(const TextMeasurer& fonts, const Font& font, std::string_view text,
                        double room);

// The installed faces (shared, thread-compatible: measure from one thread).
const TextMeasurer& systemFonts();

// Text as Excel measures it on a Chinese Windows desktop, where the files we write are
// opened and printed: the Song and Hei faces Windows ships (宋体, 新宋体, 黑体) with their
// own metrics, every other face as systemFonts() measures it. Rows fitted with these are
// the heights Excel itself would give them there.
const TextMeasurer& desktopFonts();

// Counts characters instead of measuring glyphs: wide (CJK) characters one em, others
// 0.55 em, lines 1.3 em. What systemFonts() falls back to without font libraries.
const TextMeasurer& estimatedFonts();

// The family to ask the platform for when a sheet names `family`: the name itself when
// that face is installed (or nothing can be checked), else its stand-in.
std::string printFamily(std::string_view family);

// The Simplified-Chinese face that draws Chinese characters a named face lacks.
std::string chineseFallbackFamily();

// How to draw a sheet font so that every character lands where desktopFonts() measured
// it. A Chinese Windows face that is not installed prints its half-width characters in a
// CJK face whose Latin is exactly half an em wide and its wide ones in its Song or Hei
// stand-in, at the whole-pixel em Windows lays it out at; any other face prints as
// printFamily() gives it (with the Chinese fallback for the characters it lacks).
struct PrintFaces {
    std::string narrow;  // family for characters measured narrower than 3/4 em
    std::string wide;    // family for the others
    double size = 11;    // points
    // True for the Chinese Windows faces, whose lines are one em with the glyphs' em box
    // centred; otherwise a line is the face's ascent plus descent.
    bool emLines = false;
};
PrintFaces printFaces(const Font& font);

// CJK faces draw a radical (U+2E80-U+2FDF) and the ideograph it looks like with one glyph.
// For each radical that `family` draws so, the unified ideograph (U+3400-U+9FFF) sharing
// its glyph; empty without font libraries.
std::vector<std::pair<char32_t, char32_t>> radicalIdeographs(const std::string& family);

}  // namespace tandorel::sheet
