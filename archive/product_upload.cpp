/*
 * Reshapes the complete product table into the upload layout in nine logged steps, editing the
 * sheet that openTable returns. Each opener is called only when its data is first needed: the
 * supplier data builds a name-to-code map, the product export builds a code-to-ten-attributes map,
 * and then the table is opened and edited. Every column number in a step assumes the deletions and
 * insertions made before it, so the steps cannot be reordered without renumbering. The counts of
 * supplier matches, attribute matches and repaired units are returned.
 */
#include "archive/product_upload.h"

#include <array>
#include <unordered_map>

#include "archive/archive_text.h"
#include "archive/upload_common.h"
#include "sheet/ops.h"

namespace tandorel::archive {

namespace {

// Every cell of this step is read by its stored value, trimmed.
std::string valueText(const sheet::Worksheet& ws, int row, int col) {
    return trimmedCellText(ws.value(row, col));
}
// Headers are read from row 2 because row 1 of the table holds the title. Only the first 20
// columns are checked, and empty headers are not logged.
void logHeaders(const sheet::Worksheet& ws, const LineSink& log) {
    for (int c = 1; c <= 20; ++c) {
        const std::string header = valueText(ws, 2, c);
        if (!header.empty()) log("  第" + std::to_string(c) + "列：" + header);
    }
}

// Export columns O, P, Q, R, S, T, U, V, W and L, in the order they land in P to Y.
constexpr std::array<int, 10> kAttributeColumns = {15, 16, 17, 18, 19, 20, 21, 22, 23, 12};
constexpr std::array<const char*, 10> kAttributeHeaders = {
    "商品状态", "计价方式", "产地",     "进货规格", "联营扣率",
    "配送价",   "商品类型", "允许积分", "管理库存", "会员价"};

}  // namespace

UploadCounts buildProductUpload(const OpenWhenNeeded<sheet::Worksheet>& openTable,
                                const OpenWhenNeeded<const sheet::Worksheet>& openSupplierData,
                                const OpenWhenNeeded<const sheet::Workbook>& openExport,
                                const LineSink& log) {
    UploadCounts counts;

    log("第一步：正在读取供应商资料...");
    const sheet::Worksheet& supplierData = openSupplierData();
    std::unordered_map<std::string, std::string> codes;
    for (int r = 2, n = lastRowOf(supplierData, 2); r <= n; ++r) {
        const std::string name = cleanedText(valueText(supplierData, r, 2));
        const std::string code = valueText(supplierData, r, 1);
        // try_emplace keeps the first code of a repeated name. Names go through cleanedText both
        // here and when matching in step six.
        if (!name.empty() && !code.empty()) codes.try_emplace(name, code);
    }
    log("供应商资料表统计：有效数据 " + std::to_string(codes.size()) + " 个");

    log("第二步：正在读取系统导出商品资料...");
    const sheet::Worksheet& productExport =
        sheetNamedSheet1(openExport(), log, "系统导出商品工作表");
    std::unordered_map<std::string, std::array<std::string, 10>> attributes;
    // Export data starts at row 3. A repeated code keeps its first row's attributes.
    for (int r = 3, n = lastRowOf(productExport, 1); r <= n; ++r) {
        const std::string code = cleanedText(valueText(productExport, r, 1));
        if (code.empty() || attributes.count(code)) continue;
        std::array<std::string, 10> record;
        for (size_t f = 0; f < record.size(); ++f)
            record[f] = valueText(productExport, r, kAttributeColumns[f]);
        attributes.emplace(code, std::move(record));
    }
    log("系统导出商品表统计：有效数据 " + std::to_string(attributes.size()) + " 个");

    log("第三步：正在打开商品档案文件并修改...");
    sheet::Worksheet& table = openTable();
    log("第四步：修改列名...");
    log("修改列名前检查表头结构：");
    logHeaders(table, log);
    // These numbers refer to the table's original columns, before any deletion. For example, 11 is
    // 售价 and 16 is 英文名称, which becomes 备注1.
    const std::pair<int, const char*> renames[] = {
        {11, "零售价"}, {12, "进货价"}, {14, "供应商"}, {17, "保质期(天)"}, {16, "备注1"}};
    // The leading space makes letters[col] the letter of a 1-based column. This works only for
    // columns up to 26.
    const char* letters = " ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (const auto& [col, header] : renames) {
        table.setText(2, col, header);
        log(std::string(1, letters[col]) + "列列名改为：" + header);
    }
    log("修改列名后检查表头结构：");
    logHeaders(table, log);
    log("列名修改完成");

    log("第五步：删除列...");
    // Deleting from right to left keeps each number pointing at its original column. Afterwards 货号
    // is in A and the supplier name, originally N, is in K.
    for (int col : {18, 10, 2, 1}) {
        sheet::deleteColumns(table, col);
        log(std::string(1, letters[col]) + "列删除完成");
    }
    log("所有列删除操作完成");

    log("第六步：新增O列并匹配供应商编码...");
    // The 14 remaining columns occupy A to N, so the supplier code goes directly after them in O.
    sheet::insertColumns(table, 15);
    table.setText(2, 15, "供应商编码");
    dressHeader(table, {2, 15, 2, 15});
    // Rows are never added or removed from here on, so this last row, taken from the 货号 column,
    // serves steps six, seven and nine.
    const int n = lastRowOf(table, 1);
    log("正在匹配供应商编码...");
    for (int r = 3; r <= n; ++r) {
        const std::string name = cleanedText(valueText(table, r, 11));
        auto found = name.empty() ? codes.end() : codes.find(name);
        if (found == codes.end()) {
            // A row without a match has column O cleared, so no earlier value remains there.
            table.clearValue(r, 15);
            continue;
        }
        table.setText(r, 15, found->second);
        ++counts.supplierHits;
    }
    sheet::setColumnNumberFormat(table, 15, 15, "@");
    log("供应商编码匹配完成：成功匹配 " + std::to_string(counts.supplierHits) + " 个");

    log("第七步：新增P到Y列并匹配系统商品数据...");
    for (size_t i = 0; i < kAttributeHeaders.size(); ++i) {
        const int col = 16 + static_cast<int>(i);
        sheet::insertColumns(table, col);
        table.setText(2, col, kAttributeHeaders[i]);
    }
    dressHeader(table, {2, 16, 2, 25});
    log("正在匹配系统商品数据...");
    for (int r = 3; r <= n; ++r) {
        const std::string code = cleanedText(valueText(table, r, 1));
        auto found = code.empty() ? attributes.end() : attributes.find(code);
        // Unlike column O, columns P to Y are left untouched on rows without a match.
        if (found == attributes.end()) continue;
        for (size_t f = 0; f < found->second.size(); ++f)
            setTextCell(table, r, 16 + static_cast<int>(f), found->second[f]);
        ++counts.attributeHits;
    }
    sheet::setColumnNumberFormat(table, 16, 25, "@");
    log("系统商品数据匹配完成：成功匹配 " + std::to_string(counts.attributeHits) + " 个");

    // The export's own 产地 is dropped: the table's 产地 in G is the one the store checked.
    log("第八步：删除R列...");
    // Column R holds the third attribute, 产地. After it is deleted, 进货规格 moves from S to R, which
    // is the column step nine reads.
    sheet::deleteColumns(table, 18);
    log("R列删除完成");

    log("第九步：在新的R列检查并修改进货规格值...");
    for (int r = 3; r <= n; ++r) {
        const std::string value = valueText(table, r, 18);
        // Only the exact texts "0.00" and "0" are replaced. For example, "0.0" is kept.
        if (value != "0.00" && value != "0") continue;
        table.setText(r, 18, "1.00");
        ++counts.unitFixes;
        // Only the first five changes are logged, but the final count includes all of them.
        if (counts.unitFixes <= 5)
            log("修改进货规格：货号=" + valueText(table, r, 1) + "，" + value + "改为1.00");
    }
    log("进货规格值修改完成：共修改 " + std::to_string(counts.unitFixes) + " 个0值为1.00");
    return counts;
}

}  // namespace tandorel::archive
