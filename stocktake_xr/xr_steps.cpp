#include "stocktake_xr/xr_steps.h"

#include "stocktake_edt/pack_step.h"

namespace tandorel::xr {

void bindXrSteps(XrWindow& window) {
    // Packing is the E店通 step without any log line.
    window.bindStep(kPackButton,
                    [](frame::BufferedStepContext& ctx) { edt::packResults(ctx, {}); });
}

}  // namespace tandorel::xr
