#pragma once
// Windows shortcut files (.lnk, the Shell Link binary format) written without the
// shell's COM objects: a link to a local folder with its working folder, comment, icon
// and window style, resolvable from its Unicode local path.

#include <string>

#include "frame/ports.h"

namespace tandorel::frame {

// The bytes of a shortcut to `s.target` (a folder on a local drive, e.g. D:\松林店...).
// The icon is "file,index" as the shell's IconLocation takes it; window style 0 means
// a normal window.
std::string shellLinkBytes(const Shortcut& s);

// Writes the shortcut to `s.file`, replacing an existing one. Throws PortError.
void writeShellLink(const Shortcut& s);

}  // namespace tandorel::frame
