#pragma once
// Three upload workbooks built from the complete product table and one E店通 export
// each: the store prices, the supplier-product relations and the initial stock. Each
// builder logs its lines through `log` in the order the user reads them.

#include <memory>
#include <string>
#include <vector>

#include "archive/supplier_data.h"
#include "sheet/model.h"

namespace tandorel::archive {

struct StorePrices {
    std::unique_ptr<sheet::Workbook> book;
    int baseRows = 0, priceRecords = 0, matched = 0, unmatched = 0;
};
// `products`: the complete product table; `prices`: the export's sheet "Sheet1".
StorePrices buildStorePrices(const OpenWhenNeeded<const sheet::Worksheet>& products,
                             const OpenWhenNeeded<const sheet::Worksheet>& prices,
                             const LineSink& log);

struct SupplierRelations {
    std::unique_ptr<sheet::Workbook> book;  // Sheet1 (upload, A-D) and Sheet2 (A-E)
    int rows = 0, matched = 0, unmatched = 0;
};
// `supplierData`: the sheet of 供应商资料.xlsx holding the new codes in A.
SupplierRelations buildSupplierRelations(const sheet::Worksheet& supplierData,
                                         const OpenWhenNeeded<const sheet::Worksheet>& products,
                                         const LineSink& log);

struct InitialStock {
    std::unique_ptr<sheet::Workbook> book;
    // The products without stock data, with the table's title and header rows; empty
    // when every product had stock data.
    std::unique_ptr<sheet::Workbook> unmatchedList;
    int rows = 0, matched = 0, unmatched = 0;
    std::vector<std::string> unmatchedCodes;
};
// Builds both workbooks; the unmatched list's report lines are logged by the caller
// after it is saved.
InitialStock buildInitialStock(const sheet::Worksheet& stock,
                               const OpenWhenNeeded<const sheet::Worksheet>& products,
                               const LineSink& log);
// The stock report that follows the list: the trace codes' quantities.
void logStockTraceReport(const sheet::Worksheet& output, const LineSink& log);

}  // namespace tandorel::archive
