#pragma once
// Step 5 of the E店通 window (`复盘差异处理`): the recount difference report becomes the
// printable exception sheet 处理结果/3、店铺复盘后与初盘有差异-异常打印表.xls, then printed or
// opened for the user.

#include "frame/step_context.h"

namespace tandorel::edt {

inline constexpr const char* kRecountReport = "系统导出/盘点报表-复盘差异.xls";
inline constexpr const char* kRecountSheet = "处理结果/3、店铺复盘后与初盘有差异-异常打印表.xls";

void reviewRecount(frame::EdtStepContext& ctx);

}  // namespace tandorel::edt
