/*
 * Binds the archive window's fifteen step buttons to their step functions, each keyed by the
 * button's name. The folder-making and receipts buttons use named constants, and the other
 * thirteen use their name strings. The bindings run in the order of the steps, from making the
 * folder through to extracting the purchase receipts.
 */
#include "archive/archive_steps.h"

#include "archive/code_steps.h"
#include "archive/folder_step.h"
#include "archive/product_step.h"
#include "archive/receipts_step.h"
#include "archive/review_steps.h"
#include "archive/shelf_step.h"
#include "archive/upload_steps.h"

namespace tandorel::archive {

void bindArchiveSteps(ArchiveWindow& window) {
    window.bindStep(kMakeFolderButton, createArchiveFolder);
    window.bindStep("预盘单导出货号", exportPreCountCodes);
    window.bindStep("批发销售单导出货号", exportWholesaleCodes);
    window.bindStep("所有货号合并整理", mergeAllCodes);
    window.bindStep("生成电子货架表", buildShelfAssignment);
    window.bindStep("生成完整商品表格", buildCompleteProductTable);
    window.bindStep("门店查找档案商品", buildStaffLookupSheet);
    window.bindStep("店长核对商品供应商", buildSupplierCheckSheet);
    window.bindStep("供应商资料处理", processSupplierData);
    window.bindStep("商品组合关系处理", processCombinations);
    window.bindStep("商品门店价格处理", processStorePrices);
    window.bindStep("商品供应商关系处理", processSupplierRelations);
    window.bindStep("商品初始库存处理", processInitialStock);
    window.bindStep("商品档案上传处理", processProductUpload);
    window.bindStep(kReceiptsButton, extractPurchaseReceipts);
}

}  // namespace tandorel::archive
