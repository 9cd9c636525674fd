/*
 * Connects each of the five buttons to its step; every step receives the window's single shared
 * BufferedStepContext through bindStep.
 */
#include "stocktake_xr/xr_steps.h"

#include "stocktake_edt/pack_step.h"
#include "stocktake_xr/folder_step.h"
#include "stocktake_xr/precount_step.h"
#include "stocktake_xr/review_step.h"
#include "stocktake_xr/shelf_step.h"

namespace tandorel::xr {

void bindXrSteps(XrWindow& window) {
    // bindStep looks the button up by name, so these constants have to match the names the window
    // was built with.
    window.bindStep(kMakeFolderButton, createStocktakeFolder);
    window.bindStep(kMergePreCountButton, mergePreCountSheets);
    window.bindStep(kShelfTableButton, buildShelfTable);
    window.bindStep(kDifferenceButton, reviewDifferences);
    // Packing is the E店通 step without any log line.
    window.bindStep(kPackButton,
                    [](frame::BufferedStepContext& ctx) { edt::packResults(ctx, {}); });
}

}  // namespace tandorel::xr
