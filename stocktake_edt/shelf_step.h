#pragma once
// Step 3 of the E店通 window (`生成电子货架表`): the stock-count export of every shelf
// keyed by item code into the printable 处理结果/电子货架表.xlsx, opened for the user.

#include <string>

#include "frame/step_context.h"

namespace tandorel::edt {

void buildShelfTable(frame::EdtStepContext& ctx);

// Seconds rounded to two decimals in their shortest form: 3.5, 0.05, 12.
std::string formatElapsed(double seconds);

}  // namespace tandorel::edt
