#include "countsheet_xr/countsheet_steps.h"

namespace tandorel::countsheet {

void bindCountSheetSteps(CountSheetWindow&) {}

}  // namespace tandorel::countsheet
