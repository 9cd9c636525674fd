#pragma once
// The windows are designed in 宋体 9 pt. Where that face is missing, a Simplified-Chinese
// face must stand in: a generic CJK fallback may pick the Japanese glyph variants, and text
// printed through it extracts as look-alike characters instead of the ones written.

#include <QFont>

namespace tandorel::app {

inline constexpr const char* kUiFamily = "宋体";
inline constexpr int kUiPointSize = 9;

// Registers the substitutes for 宋体 and makes it the application font. Needs a QApplication.
void installUiFont();

QFont uiFont();

}  // namespace tandorel::app
