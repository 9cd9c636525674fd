#pragma once
#include "countsheet_xr/countsheet_window.h"

namespace tandorel::countsheet {
// Wires the window's steps to its buttons; called by the window's constructor.
void bindCountSheetSteps(CountSheetWindow& window);
}  // namespace tandorel::countsheet
