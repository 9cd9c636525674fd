#pragma once
// Combination relations for the new back office: the packs (组合商品) of the E店通
// combination export whose component is among the store's on-sale products, one row per
// pack, component and quantity; and the numbered list of their distinct pack codes that
// the pre-count code extraction reads back.

#include <memory>
#include <string>

#include "archive/supplier_data.h"
#include "sheet/model.h"

namespace tandorel::archive {

struct Combinations {
    std::unique_ptr<sheet::Workbook> book;  // 主商品货号, 成分商品货号, 成分数量
    int written = 0;                        // relation rows
};

// `exportSheet`: the combination export (components in Q, pack in G, quantity in S, data
// from row 2); `products`: the complete product table (item code in C, data from row 3).
Combinations buildCombinations(const OpenWhenNeeded<const sheet::Worksheet>& exportSheet,
                               const OpenWhenNeeded<const sheet::Worksheet>& products,
                               const LineSink& log);

struct PackList {
    std::unique_ptr<sheet::Workbook> book;  // 行号, 货号
    int packs = 0;
};
// The distinct pack codes (8 characters or more) of the relation sheet's column A.
PackList buildPackList(const sheet::Worksheet& relations, int lastRow);

}  // namespace tandorel::archive
