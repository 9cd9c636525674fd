#include "stocktake_xr/xr_steps.h"

namespace tandorel::xr {

void bindXrSteps(XrWindow&) {}

}  // namespace tandorel::xr
