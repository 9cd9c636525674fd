#pragma once
// What the user hears once pages went into a PDF instead of to a printer.

#include <filesystem>
#include <string>

#include "frame/ports.h"

namespace tandorel::frame {

// The message and log text naming where a PDF was saved.
std::string savedPdfText(const std::filesystem::path& pdf);

// Tells where the PDF was saved and offers to open it (Yes/No box titled `title`); Yes
// opens it in the default program. A PDF that cannot be opened is reported in a warning
// box; it stays saved either way.
void offerSavedPdf(Dialogs& dialogs, Shell& shell, const std::filesystem::path& pdf,
                   const std::string& title);

}  // namespace tandorel::frame
