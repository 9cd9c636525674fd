#pragma once
// The 星锐 shelf table: the stock-count sheets (库存盘点单) exported from 星锐 keyed by
// item code, with the counts of an item on several shelves added up, printed over eight
// columns with the layout of the E店通 shelf table.

#include <string>
#include <string_view>
#include <vector>

#include "sheet/model.h"
#include "stocktake_edt/shelf_table.h"

namespace tandorel::xr {

// 提取位置名称 for 星锐 file names: 库存盘点单Z03.xls gives Z货架 (the last capital
// letter), 冷柜区域2库存盘点.xls gives 区域2, 库存盘点01.xls gives 未知货架.
std::string shelfNameFromFile(std::string_view fileName);

// 整合盘点单数据 for a 星锐 export (block[row][col], col 0 = column A) read from the shelf
// `shelfName`. A record holds eight positions: column 1, the shelf text, the item code
// (as text), 品名 (column 4), 规格 (6), 单位 (7), 盘点数量 (8, summed over every row of
// the item) and 备注 (10). Columns the export lacks read as empty.
void mergeCountSheet(edt::ShelfDictionary& items,
                     const std::vector<std::vector<sheet::Value>>& block,
                     const std::string& shelfName);

// Columns A to H of the 星锐 shelf table.
const edt::ShelfLayout& shelfLayout();

}  // namespace tandorel::xr
