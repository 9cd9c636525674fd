#pragma once
#include "archive/archive_window.h"

namespace tandorel::archive {
// Wires the window's steps to its buttons; called by the window's constructor.
void bindArchiveSteps(ArchiveWindow& window);
}  // namespace tandorel::archive
