#pragma once
// 软件说明: the software description box of the E店通 window.

#include "frame/step_context.h"

namespace tandorel::edt {
void showSoftwareDescription(frame::EdtStepContext& ctx);
}  // namespace tandorel::edt
