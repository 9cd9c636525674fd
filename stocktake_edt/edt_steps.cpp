#include "stocktake_edt/edt_steps.h"

namespace tandorel::edt {

void bindEdtSteps(EdtWindow&) {}

}  // namespace tandorel::edt
