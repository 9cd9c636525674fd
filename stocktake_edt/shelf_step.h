#pragma once
// Step 3 of the E店通 window (`生成电子货架表`): the stock-count export of every shelf
// keyed by item code into the printable 处理结果/电子货架表.xlsx, opened for the user.

#include <string>

#include "frame/step_context.h"

namespace tandorel::edt {

void buildShelfTable(frame::EdtStepContext& ctx);

// Seconds rounded to two decimals in their shortest form: 3.5, 0.05, 12.
std::string formatElapsed(double seconds);

// An earlier shelf table the user made read-only is replaced even so: Windows refuses to
// rename over a read-only file, so it is made writable first.
void allowReplacing(const std::filesystem::path& file);

}  // namespace tandorel::edt
