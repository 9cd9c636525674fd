/*
 * Binds each of the window's eight buttons to its step function; a click on a button then runs
 * that step with the window's single step context.
 */
#include "stocktake_edt/edt_steps.h"

namespace tandorel::edt {

void bindEdtSteps(EdtWindow& window) {
    window.bindStep(kMakeFolderButton, createStocktakeFolder);
    window.bindStep(kMergePreCountButton, mergePreCountSheets);
    window.bindStep(kShelfTableButton, buildShelfTable);
    window.bindStep(kFirstCountButton, reviewFirstCount);
    window.bindStep(kRecountButton, reviewRecount);
    window.bindStep(kSelfCheckButton, buildSelfCheckSheet);
    window.bindStep(kPackButton, packStocktakeFiles);
    window.bindStep(kAboutButton, showSoftwareDescription);
}

}  // namespace tandorel::edt
