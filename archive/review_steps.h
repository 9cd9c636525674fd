#pragma once
// Steps 7 and 8 of the product archive window: two narrower printable sheets cut from
// the complete product table, one for the shop staff looking items up on the shelves
// (`门店查找档案商品`) and one for the manager checking prices and suppliers
// (`店长核对商品供应商`).

#include "frame/step_context.h"

namespace tandorel::archive {

void buildStaffLookupSheet(frame::ArchiveStepContext& ctx);
void buildSupplierCheckSheet(frame::ArchiveStepContext& ctx);

}  // namespace tandorel::archive
