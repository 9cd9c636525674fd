#pragma once
// Steps 2 to 4 of the product archive window: the item codes of the pre-count sheets
// (`预盘单导出货号`), of the wholesale sales sheets (`批发销售单导出货号`) and both lists
// merged (`所有货号合并整理`), each into a GB18030 text file.

#include "frame/step_context.h"

namespace tandorel::archive {

void exportPreCountCodes(frame::ArchiveStepContext& ctx);
void exportWholesaleCodes(frame::ArchiveStepContext& ctx);
void mergeAllCodes(frame::ArchiveStepContext& ctx);

}  // namespace tandorel::archive
