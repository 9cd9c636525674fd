#pragma once
// Step 6 of the E店通 window (`盘点结束店铺自查处理`): the difference handling sheet of
// the closed count, with the previous count's and the shelf table beside it, becomes the
// printable self-check sheet 处理结果/4、盘点结束店铺自查提供打印表.xls.

#include "frame/step_context.h"

namespace tandorel::edt {

inline constexpr const char* kDifferenceSheet = "系统导出/差异处理单.xls";
inline constexpr const char* kPreviousDifferenceSheet = "系统导出/上次差异处理单.xls";
inline constexpr const char* kSelfCheckSheet = "处理结果/4、盘点结束店铺自查提供打印表.xls";

void buildSelfCheckSheet(frame::EdtStepContext& ctx);

}  // namespace tandorel::edt
