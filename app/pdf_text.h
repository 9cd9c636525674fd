#pragma once
// Qt's PDF writer tells readers which character each glyph shows by the lowest code point
// the font maps to that glyph. The CJK faces draw many ideographs with the glyph of a
// look-alike radical (U+2E80-U+2FDF), so 页 would read back as ⻚ and 生 as ⽣: the
// page looks right, but copied or searched text is wrong. This puts the ideographs back.

#include <filesystem>

namespace tandorel::app {

// Rewrites, in place, the character maps of a PDF written by Qt so that glyphs shared by
// a radical and an ideograph read as the ideograph. Code points are replaced by code
// points of the same length, so no offset in the file moves. Throws std::runtime_error
// when the file cannot be read or written.
void restoreIdeographs(const std::filesystem::path& pdf);

}  // namespace tandorel::app
