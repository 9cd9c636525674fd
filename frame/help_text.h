#pragma once
// The fixed user documentation: the E店通 window's software description and the
// user manual the help window shows and prints. Pure text, so the command line can
// print it and the tests can check its layout without a display.

#include <string>
#include <string_view>

#include "frame/ports.h"

namespace tandorel::frame {

// Where users reach support; shown in the manual's support section.
inline constexpr const char* kSupportPhone = "400-820-6618";
inline constexpr const char* kSupportWebsite = "https://www.corvelle.com.cn";

// Width of the manual's boxed sections, in display columns.
inline constexpr int kManualBoxColumns = 48;

// The software description box text: lines joined by CR LF, none after the last.
std::string softwareDescription();

// The manual: two CR LF, every line followed by CR LF, then two more CR LF.
std::string manualText();

// The manual's print action: asks first, prints `text` with a line end on the default
// printer, then confirms (for pages saved as a PDF: where, with an offer to open it); a
// printer failure ends in a warning, never an exception. False when the user declined,
// stopped or printing failed.
bool printManual(Dialogs& dialogs, Printer& printer, Shell& shell, const std::string& text);

// Display columns of UTF-8 text in a fixed-width face: East Asian wide and full-width
// characters take two columns, everything else one.
int displayColumns(std::string_view utf8);

}  // namespace tandorel::frame
