#pragma once
#include "stocktake_xr/xr_window.h"

namespace tandorel::xr {
// Wires the window's steps to its buttons; called by the window's constructor.
void bindXrSteps(XrWindow& window);
}  // namespace tandorel::xr
