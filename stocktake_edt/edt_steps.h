#pragma once
// The steps of the E店通 window, each a plain function over the step context, and
// the wiring of those steps to the window's buttons.

#include "stocktake_edt/about_step.h"
#include "stocktake_edt/edt_window.h"
#include "stocktake_edt/first_count_step.h"
#include "stocktake_edt/folder_step.h"
#include "stocktake_edt/pack_step.h"
#include "stocktake_edt/precount_step.h"
#include "stocktake_edt/recount_step.h"
#include "stocktake_edt/self_check_step.h"
#include "stocktake_edt/shelf_step.h"

namespace tandorel::edt {
// Wires the window's steps to its buttons; called by the window's constructor.
void bindEdtSteps(EdtWindow& window);
}  // namespace tandorel::edt
