/*
 * Builds three upload workbooks from sheets the caller has already opened: store prices,
 * product–supplier relations, and initial stock. A trace report reads the stock table back. Each
 * builder walks the product table from row 3 by its column-3 item code and writes one output row
 * for each nonempty code, with the store code in column 1. It joins each code to the other input
 * through an unordered_map keyed by cleanedText, keeping the first entry of a repeated key and
 * counting matched and unmatched codes. Logging shows the first five lines of each kind, logRest
 * summarises the rest, and codes picked out by isTraceCode get extra lines. Column formats are set
 * after the rows, then grid and centring are applied.
 */
#include "archive/upload_tables.h"

#include <array>
#include <unordered_map>

#include "archive/archive_text.h"
#include "archive/upload_common.h"
#include "sheet/ops.h"
#include "sheet/values.h"

namespace tandorel::archive {

namespace {

// "…（还有 N 条…）" after the first five lines of a kind.
void logRest(const LineSink& log, int count, const std::string& what) {
    // Five or fewer lines need no summary; a count of 8 logs "还有 3".
    if (count > 5) log("...（还有 " + std::to_string(count - 5) + " " + what + "）");
}

void setStoreCode(sheet::Worksheet& ws, int row) {
    ws.setText(row, 1, kStoreCode);
}

}  // namespace

StorePrices buildStorePrices(const sheet::Worksheet& products, const sheet::Worksheet& prices,
                             const LineSink& log) {
    StorePrices out;
    log("第一步：正在从商品档案资料提取基础数据...");
    log("使用商品档案工作表：" + products.name());
    // The last row is found by the item code column, 3. Data is read from row 3, and output rows
    // start at 2 under the header, because `row` is incremented before each write.
    const int n = lastRowOf(products, 3);
    log("商品档案资料表最后一行：" + std::to_string(n));

    out.book = sheet::Workbook::create();
    sheet::Worksheet& ws = out.book->sheet(0);
    writeHeaderRow(ws, {"门店编码", "货号", "进货价", "零售价", "会员价", "最低售价", "批发价"},
                   {12, 15, 10, 10, 10, 10, 10});

    log("正在提取基础数据到新表格...");
    log("注意：商品档案中的货号保持原样，不进行清理");
    int row = 1;
    for (int r = 3; r <= n; ++r) {
        // The product table code is written uncleaned, as the log line above says. Rows with an
        // empty code are skipped and not counted.
        const std::string code = shownCode(products, r, 3);
        if (code.empty()) continue;
        ++out.baseRows;
        ++row;
        setStoreCode(ws, row);
        ws.setText(row, 2, code);
        // A price as its format shows it in a column wide enough: the table's 6-character
        // columns would show 1234.56 as 1234.6 and 1234567.8 as 1E+06.
        const std::string cost = shownText(products, r, 12);
        const std::string retail = shownText(products, r, 11);
        // Price texts are entered as a user would type them: numbers become numbers.
        sheet::enter(ws, row, 3, cost);
        sheet::enter(ws, row, 4, retail);
        sheet::enter(ws, row, 7, shownText(products, r, 13));
        if (isTraceCode(code)) log("*** 特别记录：货号 " + code + " 已成功提取到新表格 ***");
        if (out.baseRows <= 5)
            log("提取基础数据：货号=" + code + "，进货价=" + cost + "，零售价=" + retail);
    }
    // Formats after the rows: a cell written later would not take its column's format.
    sheet::setColumnNumberFormat(ws, 1, 2, "@");
    // All five price columns show two decimals.
    sheet::setColumnNumberFormat(ws, 3, 7, "0.00");
    logRest(log, out.baseRows, "条基础数据");
    log("基础数据提取完成：共 " + std::to_string(out.baseRows) + " 个有效货号");

    log("第二步：正在从商品门店价格文件读取匹配数据...");
    log("注意：价格文件中的货号会进行清理（去除空格）");
    log("使用商品门店价格工作表：" + prices.name());
    // The price file's last row is found by its item column, 2. Its data also starts at row 3.
    const int e = lastRowOf(prices, 2);
    log("商品门店价格表最后一行：" + std::to_string(e));
    std::unordered_map<std::string, std::array<std::string, 5>> table;
    for (int r = 3; r <= e; ++r) {
        // Only rows whose cleaned column 1 equals kStoreCode are read. All other stores' rows are
        // ignored.
        if (cleanedText(shownText(prices, r, 1)) != kStoreCode) continue;
        const std::string raw = shownCode(prices, r, 2);
        const std::string key = cleanedText(raw);
        if (key.empty()) continue;
        // A repeated key keeps its first record. Later rows are logged and dropped without being
        // counted.
        if (table.count(key)) {
            log("警告：货号 " + key + " 在价格表中重复，使用第一个匹配的值");
            continue;
        }
        std::array<std::string, 5> record;
        // Price file columns 3 to 7 become record[0..4], in the same order as output columns 3 to
        // 7.
        for (int f = 0; f < 5; ++f) record[f] = shownText(prices, r, 3 + f);
        ++out.priceRecords;
        if (isTraceCode(raw)) log("*** 价格文件货号：原始='" + raw + "', 清理后='" + key + "' ***");
        if (out.priceRecords <= 5)
            log("读取价格数据：原始货号=" + raw + "，清理后货号=" + key + "，进货价=" + record[0] +
                "，零售价=" + record[1]);
        table.emplace(key, std::move(record));
    }
    logRest(log, out.priceRecords, "条价格数据");
    log("商品门店价格表统计：共读取 " + std::to_string(out.priceRecords) +
        " 条有效价格数据（门店编码=0002）");

    log("第三步：用价格数据更新输出文件...");
    const int last = row;
    // Output codes go through cleanedText here just as the map keys did, so a code that differs
    // only in what cleanedText removes still matches, while the output keeps the uncleaned code.
    // With 3 base rows, `last` is 4 and rows 2 to 4 are checked.
    for (int r = 2; r <= last; ++r) {
        const std::string code = shownCode(ws, r, 2);
        const std::string key = cleanedText(code);
        auto found = table.find(key);
        if (found == table.end()) {
            ++out.unmatched;
            if (isTraceCode(code)) {
                log("*** 警告：货号 " + code + " 在价格文件中未找到匹配数据 ***");
                log("*** 清理后货号='" + key + "' 未在价格字典中找到 ***");
            }
            continue;
        }
        const auto& record = found->second;
        // A match overwrites all five price columns, including the ones taken from the product
        // table.
        for (int f = 0; f < 5; ++f) sheet::enter(ws, r, 3 + f, record[f]);
        ++out.matched;
        if (isTraceCode(code)) {
            log("*** 匹配成功：货号 " + code + " 找到价格数据 ***");
            log("*** 更新后进货价=" + record[0] + "，零售价=" + record[1] + " ***");
        }
        if (out.matched <= 5)
            log("匹配成功：货号=" + code + "，进货价=" + record[0] + "，零售价=" + record[1]);
    }
    log("匹配统计：");
    log("- 商品档案有效货号：" + std::to_string(out.baseRows) + " 个");
    log("- 成功匹配价格数据：" + std::to_string(out.matched) + " 个");
    log("- 未匹配货号：" + std::to_string(out.unmatched) + " 个");
    log("特殊货号状态报告：");
    for (int r = 2; r <= last; ++r) {
        const std::string code = shownCode(ws, r, 2);
        if (!isTraceCode(code)) continue;
        log(table.count(cleanedText(code))
                ? "- 货号 " + code + "：已成功匹配价格数据"
                : "- 货号 " + code + "：未匹配价格数据（使用商品档案中的价格）");
    }
    // Grid and centring are applied only when at least one base row exists. The first range
    // includes the header, and the second covers the data rows.
    if (out.baseRows >= 1) gridAndCentre(ws, {1, 1, last, 7}, {2, 1, last, 7});
    return out;
}

SupplierRelations buildSupplierRelations(const sheet::Worksheet& supplierData,
                                         const sheet::Worksheet& products, const LineSink& log) {
    SupplierRelations out;
    const int n = lastRowOf(supplierData, 2);
    log("供应商资料表最后一行：" + std::to_string(n));
    log("供应商资料表数据从第 2 行开始读取");
    std::unordered_map<std::string, std::string> codes;
    int suppliers = 0;
    // Supplier names come from column 2 after cleaning, and codes from column 1 as shown. A row
    // missing either is skipped.
    for (int r = 2; r <= n; ++r) {
        const std::string name = cleanedText(shownText(supplierData, r, 2));
        const std::string code = shownCode(supplierData, r, 1);
        if (name.empty() || code.empty()) continue;
        // A repeated name keeps its first code. The later code is logged and dropped.
        auto [it, fresh] = codes.try_emplace(name, code);
        if (!fresh) {
            log("警告：供应商名称 '" + name + "' 在供应商资料表中重复，已存在编码：" + it->second +
                "，新编码：" + code);
            continue;
        }
        ++suppliers;
        if (suppliers <= 5) log("读取供应商数据：名称='" + name + "', 编码='" + code + "'");
    }
    logRest(log, suppliers, "条供应商数据");
    // n - 1 counts every row under the header, skipped ones included; for n = 10 it reports 9.
    log("供应商资料表统计：总行数 " + std::to_string(n - 1) + "，有效数据 " +
        std::to_string(suppliers) + " 个");

    log("第二步：正在从商品档案资料文件读取数据...");
    log("使用商品档案工作表：" + products.name());
    const int m = lastRowOf(products, 3);
    log("商品档案资料表最后一行：" + std::to_string(m));

    out.book = sheet::Workbook::create();
    sheet::Worksheet& ws = out.book->sheet(0);
    // The full five-column sheet is renamed Sheet2 so that the Sheet1 added later can take
    // position 0.
    out.book->renameSheet(ws, "Sheet2");
    log("主工作表已重命名为Sheet2");
    const char* headers[] = {"门店编码", "供应商编码", "货号", "约定价", "供应商名称"};
    for (int c = 0; c < 5; ++c) ws.setText(1, c + 1, headers[c]);
    dressHeader(ws, {1, 1, 1, 5});
    const double widths[] = {12, 15, 15, 10, 20};
    for (int c = 0; c < 5; ++c) ws.setColumnWidth(c + 1, widths[c]);

    log("正在生成商品供应商关系数据...");
    int row = 1;
    for (int r = 3; r <= m; ++r) {
        const std::string item = shownCode(products, r, 3);
        // The supplier name is read from product column 14 and looked up after cleaning. The
        // output keeps the uncleaned name.
        const std::string supplier = shownText(products, r, 14);
        if (item.empty() || supplier.empty()) continue;
        ++out.rows;
        std::string code;
        if (auto found = codes.find(cleanedText(supplier)); found != codes.end()) {
            code = found->second;
            ++out.matched;
            if (isTraceCode(item))
                log("*** 匹配成功：货号 " + item + " 找到供应商编码 '" + code + "' ***");
        } else {
            ++out.unmatched;
            if (isTraceCode(item))
                log("*** 警告：货号 " + item + " 的供应商 '" + supplier + "' 未找到编码 ***");
        }
        ++row;
        setStoreCode(ws, row);
        // An unmatched row is still written, with an empty supplier code. The status report below
        // relies on that empty cell.
        setTextCell(ws, row, 2, code);
        ws.setText(row, 3, item);
        // The agreed price is entered as "0" on every row, matched or not.
        sheet::enter(ws, row, 4, "0");
        ws.setText(row, 5, supplier);
        if (out.rows <= 5)
            log("生成数据：货号=" + item + "，供应商名称=" + supplier + "，供应商编码=" + code +
                "，约定价=0");
    }
    const int last = row;
    sheet::setColumnNumberFormat(ws, 1, 3, "@");
    sheet::setColumnNumberFormat(ws, 4, 4, "0.00");
    sheet::setColumnNumberFormat(ws, 5, 5, "@");
    logRest(log, out.rows, "条数据");
    log("数据处理统计：");
    log("- 商品档案有效数据：" + std::to_string(out.rows) + " 条");
    log("- 成功匹配供应商编码：" + std::to_string(out.matched) + " 条");
    log("- 未匹配供应商编码：" + std::to_string(out.unmatched) + " 条");
    log("- 所有约定价（D列）已设为0");
    log("特殊货号状态报告：");
    for (int r = 2; r <= last; ++r) {
        const std::string item = shownCode(ws, r, 3);
        if (!isTraceCode(item)) continue;
        const std::string code = shownCode(ws, r, 2);
        // Matched or not is decided by reading back the code cell in column 2.
        log(code.empty() ? "- 货号 " + item + "：未匹配供应商编码，约定价=0"
                         : "- 货号 " + item + "：已匹配供应商编码 '" + code + "'，约定价=0");
    }
    if (last > 1) gridAndCentre(ws, {1, 1, last, 5}, {2, 1, last, 5});

    log("第三步：正在创建Sheet1并删除E列...");
    sheet::Worksheet& upload = out.book->addSheet("Sheet1", 0);
    // A1:E{last} is copied and column 5 is then deleted, leaving four columns. Formats, widths,
    // header dressing and grid are set again on the new sheet.
    sheet::copyRange(ws, {1, 1, last, 5}, upload, 1, 1, sheet::Paste::All);
    sheet::deleteColumns(upload, 5);
    // Makes the inserted Sheet1, at index 0, the active sheet.
    out.book->activeSheet = 0;
    sheet::setColumnNumberFormat(upload, 1, 3, "@");
    sheet::setColumnNumberFormat(upload, 4, 4, "0.00");
    for (int c = 0; c < 4; ++c) upload.setColumnWidth(c + 1, widths[c]);
    dressHeader(upload, {1, 1, 1, 4});
    if (last > 1) gridAndCentre(upload, {1, 1, last, 4}, {2, 1, last, 4});
    log("工作表创建完成：");
    log("- Sheet1（最左边）：删除E列，只保留ABCD四列");
    log("- Sheet2：包含完整五列数据的原始数据");
    log("- 所有约定价（D列）已设为0");
    return out;
}

InitialStock buildInitialStock(const sheet::Worksheet& stock, const sheet::Worksheet& products,
                               const LineSink& log) {
    InitialStock out;
    log("使用库存查询工作表：" + stock.name());
    // Stock codes come from column 3 after cleaning, and quantities from column 8 as shown text,
    // starting at row 2.
    const int n = lastRowOf(stock, 3);
    log("库存查询表最后一行：" + std::to_string(n));
    log("库存查询表数据从第 2 行开始读取");
    std::unordered_map<std::string, double> quantities;
    int entries = 0;
    for (int r = 2; r <= n; ++r) {
        const std::string code = cleanedText(shownCode(stock, r, 3));
        const std::string text = shownText(stock, r, 8);
        if (code.empty() || text.empty()) continue;
        double quantity = 0;
        // A quantity that does not parse is stored as 0 with a warning, so that code still counts
        // as matched later.
        if (std::optional<double> q = sheet::parseNumeric(text)) {
            quantity = *q;
        } else {
            log("警告：货号 " + code + " 的库存数量 '" + text + "' 不是有效数字，使用0");
        }
        // A repeated code keeps its first quantity.
        auto [it, fresh] = quantities.try_emplace(code, quantity);
        if (!fresh) {
            log("警告：货号 " + code + " 在库存查询表中重复，已存在库存：" +
                sheet::plainNumber(it->second) + "，新库存：" + sheet::plainNumber(quantity));
            continue;
        }
        ++entries;
        if (entries <= 5)
            log("读取库存数据：货号='" + code + "', 库存数量=" + sheet::plainNumber(quantity));
    }
    logRest(log, entries, "条库存数据");
    log("库存查询表统计：总行数 " + std::to_string(n - 1) + "，有效数据 " +
        std::to_string(entries) + " 个");

    log("第二步：正在从商品档案资料文件读取货号...");
    log("使用商品档案工作表：" + products.name());
    const int m = lastRowOf(products, 3);
    log("商品档案资料表最后一行：" + std::to_string(m));

    out.book = sheet::Workbook::create();
    sheet::Worksheet& ws = out.book->sheet(0);
    writeHeaderRow(ws, {"门店编码", "货号", "库存数量"}, {12, 15, 12});

    log("正在生成商品初始库存数据...");
    std::vector<int> unmatchedRows;
    int row = 1;
    // Every nonempty product code gets an output row, and an unmatched one gets quantity 0.
    // unmatchedRows keeps its source row so the full product row can be copied below.
    for (int r = 3; r <= m; ++r) {
        const std::string item = shownCode(products, r, 3);
        if (item.empty()) continue;
        ++out.rows;
        double quantity = 0;
        if (auto found = quantities.find(cleanedText(item)); found != quantities.end()) {
            quantity = found->second;
            ++out.matched;
            if (isTraceCode(item))
                log("*** 匹配成功：货号 " + item + " 找到库存数量 " + sheet::plainNumber(quantity) +
                    " ***");
        } else {
            ++out.unmatched;
            unmatchedRows.push_back(r);
            out.unmatchedCodes.push_back(item);
            if (isTraceCode(item))
                log("*** 警告：货号 " + item + " 在库存查询表中未找到库存数据 ***");
        }
        ++row;
        setStoreCode(ws, row);
        ws.setText(row, 2, item);
        ws.setNumber(row, 3, quantity);
        if (out.rows <= 5)
            log("生成数据：货号=" + item + "，库存数量=" + sheet::plainNumber(quantity));
    }
    sheet::setColumnNumberFormat(ws, 1, 2, "@");
    // Format "0" shows whole numbers: a cell holding 2.4 shows 2 but keeps 2.4.
    sheet::setColumnNumberFormat(ws, 3, 3, "0");
    logRest(log, out.rows, "条数据");
    log("数据处理统计：");
    log("- 商品档案有效货号：" + std::to_string(out.rows) + " 个");
    log("- 成功匹配库存数据：" + std::to_string(out.matched) + " 个");
    log("- 未匹配库存数据：" + std::to_string(out.unmatched) + " 个");
    // Here `row` is the last output row, so the grid covers exactly the written rows.
    if (out.rows >= 1) gridAndCentre(ws, {1, 1, row, 3}, {2, 1, row, 3});

    if (!unmatchedRows.empty()) {
        out.unmatchedList = sheet::Workbook::create();
        sheet::Worksheet& list = out.unmatchedList->sheet(0);
        // Product rows 1 and 2 become the list's heading, and each unmatched product row follows
        // from row 3. With 4 unmatched rows, `to` ends at 6 and the borders span rows 1 to 6
        // across 18 columns.
        sheet::copyRows(products, 1, 2, list, 1, sheet::Paste::All);
        int to = 2;
        for (int r : unmatchedRows) sheet::copyRows(products, r, r, list, ++to, sheet::Paste::All);
        sheet::setColumnNumberFormat(list, 3, 3, "@");
        sheet::setBorders(list, {1, 1, to, 18}, {sheet::BorderStyle::Thin, 0x000000},
                          sheet::kAllBorders);
    }
    return out;
}

void logStockTraceReport(const sheet::Worksheet& output, const LineSink& log) {
    log("特殊货号状态报告：");
    // The last row is taken from the built sheet's code column, so the report works on any sheet
    // laid out like buildInitialStock's output.
    const int last = output.lastRowInColumn(2);
    for (int r = 2; r <= last; ++r) {
        const std::string item = shownCode(output, r, 2);
        if (!isTraceCode(item)) continue;
        const double quantity = output.number(r, 3);
        // A quantity of zero or below, negatives included, is reported as 库存为0.
        log(quantity > 0 ? "- 货号 " + item + "：库存数量 " + sheet::plainNumber(quantity)
                         : "- 货号 " + item + "：库存为0");
    }
}

}  // namespace tandorel::archive
