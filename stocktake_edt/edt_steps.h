#pragma once
#include "stocktake_edt/edt_window.h"

namespace tandorel::edt {
// Wires the window's steps to its buttons; called by the window's constructor.
void bindEdtSteps(EdtWindow& window);
}  // namespace tandorel::edt
