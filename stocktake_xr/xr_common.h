#pragma once
// What the steps of the 星锐 window share: its store folder's layout and the refusal
// when no store folder is recorded. The rest (paths, boxes, failures) is the E店通
// window's, whose store folder this one shares by name.

#include "frame/step_context.h"
#include "stocktake_edt/step_common.h"

namespace tandorel::xr {

// 星锐 exports its count sheets as 库存盘点单 (E店通: 存货盘点单).
inline constexpr const char* kStockCountFolder = "系统导出/库存盘点单";
inline constexpr const char* kStockCountSummaryFolder = "处理结果/库存盘点单总和";
inline constexpr const char* kStoreSubFolders[] = {edt::kExportFolder,  edt::kPreCountFolder,
                                                   kStockCountFolder,   edt::kResultFolder,
                                                   edt::kSummaryFolder, kStockCountSummaryFolder};

// Steps 2 to 4 need the folder step 1 (or 继续今天的盘点) recorded. Logs and shows the
// refusal and returns false when there is none.
bool requireStoreFolder(frame::BufferedStepContext& ctx);

}  // namespace tandorel::xr
