#include "archive/archive_steps.h"

#include "archive/code_steps.h"
#include "archive/folder_step.h"
#include "archive/receipts_step.h"
#include "archive/shelf_step.h"

namespace tandorel::archive {

void bindArchiveSteps(ArchiveWindow& window) {
    window.bindStep(kMakeFolderButton, createArchiveFolder);
    window.bindStep("预盘单导出货号", exportPreCountCodes);
    window.bindStep("批发销售单导出货号", exportWholesaleCodes);
    window.bindStep("所有货号合并整理", mergeAllCodes);
    window.bindStep("生成电子货架表", buildShelfAssignment);
    window.bindStep(kReceiptsButton, extractPurchaseReceipts);
}

}  // namespace tandorel::archive
