#pragma once
// Steps 9 to 14 of the archive window: the upload workbooks of the new back office.
//  9 `供应商资料处理`      待上传新系统资料/供应商资料.xlsx (and the upload folder)
// 10 `商品组合关系处理`    商品（组合关系）.xls and 系统导出/预盘单/预盘单大条码2.xls
// 11 `商品门店价格处理`    商品（商品门店价格）待上传.xls
// 12 `商品供应商关系处理`  商品（供应商商品关系）待上传.xls
// 13 `商品初始库存处理`    商品（商品初始库存）待上传.xls and 处理结果/未匹配库存商品.xlsx
// 14 `商品档案上传处理`    商品待上传.xls

#include "frame/step_context.h"

namespace tandorel::archive {

void processSupplierData(frame::ArchiveStepContext& ctx);
void processCombinations(frame::ArchiveStepContext& ctx);
void processStorePrices(frame::ArchiveStepContext& ctx);
void processSupplierRelations(frame::ArchiveStepContext& ctx);
void processInitialStock(frame::ArchiveStepContext& ctx);
void processProductUpload(frame::ArchiveStepContext& ctx);

}  // namespace tandorel::archive
