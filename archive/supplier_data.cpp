/*
 * Builds the supplier data workbook in phases. First it indexes the supplier export by name, then
 * collects the distinct supplier names of the product table in order of first appearance, then
 * writes one row per name with its matching record. The rows are then sorted by business mode and
 * code and given new codes by SupplierCodes. They are copied into an upload sheet, Sheet1, whose
 * column A holds the new codes, and the kept sheet, Sheet2, is dressed for printing last.
 */
#include "archive/supplier_data.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "archive/archive_text.h"
#include "archive/upload_common.h"
#include "sheet/ops.h"
#include "sheet/order.h"

namespace tandorel::archive {

namespace {

constexpr int kFields = 7;  // 编码, 联系人, 联系电话, 联系地址, 说明, 约定价格, 经营方式
// Maps field f of a record to the column it is read from and written back to: index 0 is column A,
// the rest are C to H. Column B, the name, is the map key and is not stored in the record.
constexpr std::array<int, kFields> kFieldColumns = {1, 3, 4, 5, 6, 7, 8};
constexpr sheet::Rgb kBand = 0xADD8E6;

std::string footerStamp(const frame::LocalTime& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute);
    return buf;
}

}  // namespace

// Worked run: the first 代销 gives 1001 and the second 1002. The first unknown mode gets base 4001
// and the next unknown one 5001. The thousandth 代销 gets 2000, and the 1001st gets 2001 with
// overflow set. An empty mode returns 9999 without touching any counter.
SupplierCodes::Code SupplierCodes::next(const std::string& mode) {
    if (mode.empty()) return {"9999", false};
    auto base = std::find_if(m_bases.begin(), m_bases.end(),
                             [&](const auto& b) { return b.first == mode; });
    if (base == m_bases.end()) {
        m_bases.emplace_back(mode, m_nextBase);
        m_nextBase += 1000;
        base = m_bases.end() - 1;
    }
    auto count = std::find_if(m_counts.begin(), m_counts.end(),
                              [&](const auto& c) { return c.first == mode; });
    if (count == m_counts.end()) {
        m_counts.emplace_back(mode, 0);
        count = m_counts.end() - 1;
    }
    ++count->second;
    return {std::to_string(base->second + count->second - 1), count->second > 1000};
}

SupplierData buildSupplierData(const sheet::Worksheet& exportSheet,
                               const sheet::Worksheet& products, const frame::LocalTime& now,
                               const LineSink& log) {
    // The supplier export: the first row of a name wins.
    log("正在读取供应商表格...");
    log("使用供应商文件的第一个工作表：" + exportSheet.name());
    const int n = lastRowOf(exportSheet, 2);
    log("供应商表最后一行：" + std::to_string(n));
    log("供应商表数据从第 2 行开始读取");
    std::unordered_map<std::string, std::array<std::string, kFields>> records;
    for (int r = 2; r <= n; ++r) {
        const std::string name = trimmedCellText(exportSheet.value(r, 2));
        if (name.empty() || name == "名称") continue;
        if (records.count(name)) {
            log("警告：供应商名称 '" + name + "' 在供应商表中重复");
            continue;
        }
        std::array<std::string, kFields> record;
        for (int f = 0; f < kFields; ++f)
            record[f] = trimmedCellText(exportSheet.value(r, kFieldColumns[f]));
        records.emplace(name, std::move(record));
        log("成功读取供应商到字典：第 " + std::to_string(r) + " 行 - 名称: '" + name + "'");
    }
    log("供应商表统计：总行数 " + std::to_string(n - 1) + "，有效数据 " +
        std::to_string(records.size()) + " 个");

    // The suppliers the products name, in order of first appearance.
    log("正在读取完整商品档案表格...");
    log("使用商品档案文件的第一个工作表：" + products.name());
    const int m = lastRowOf(products, 14);
    log("商品档案表最后一行：" + std::to_string(m));
    log("商品档案表数据从第 3 行开始读取");
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    for (int r = 3; r <= m; ++r) {
        const std::string raw = trimmedCellText(products.value(r, 14));
        if (raw.empty() || raw == "主供应商名称") continue;
        // Product names pass through cleanedText before deduplication and lookup, while export
        // keys are only trimmed. A supplier therefore matches only when its export name equals the
        // cleaned form.
        const std::string name = cleanedText(raw);
        if (name.empty() || !seen.insert(name).second) continue;
        names.push_back(name);
        log("提取唯一供应商：第 " + std::to_string(r) + " 行 - 名称: '" + name + "'");
    }
    log("从商品档案中提取到 " + std::to_string(names.size()) + " 个唯一供应商");

    log("正在生成供应商资料表格...");
    SupplierData out;
    out.book = sheet::Workbook::create();
    sheet::Worksheet& ws = out.book->sheet(0);
    const char* headers[] = {"编码",     "名称", "联系人",   "联系电话",
                             "联系地址", "说明", "约定价格", "经营方式"};
    for (int c = 0; c < 8; ++c) ws.setText(1, c + 1, headers[c]);
    sheet::setFill(ws, {1, 1, 1, 8}, sheet::Fill::solidColor(0xFFC000));
    sheet::setFont(ws, {1, 1, 1, 8}, {.bold = true, .color = 0x000000});
    // Counts up from the header, so after the loop it is the last written row, or 1 when no
    // supplier was found.
    int row = 1;
    for (const std::string& name : names) {
        ++row;
        ws.setText(row, 2, name);
        log("处理供应商: '" + name + "'");
        auto found = records.find(name);
        // An unmatched supplier keeps its row with only the name in B. It is still sorted and,
        // with an empty H, later gets code 9999.
        if (found == records.end()) {
            log("*** 未匹配到供应商：'" + name + "' ***");
            continue;
        }
        const auto& record = found->second;
        for (int f = 0; f < kFields; ++f) setTextCell(ws, row, kFieldColumns[f], record[f]);
        log("*** 成功匹配供应商：'" + name + "' - 编码: '" + record[0] + "' ***");
    }
    const int last = row;
    sheet::setColumnNumberFormat(ws, 1, 1, "@");

    if (last < 2) {
        log("没有数据需要排序");
    } else {
        log("正在对供应商资料进行排序...");
        // The range starts at the header row. As the next log line states, the order is H and then
        // A, both ascending. Each mode's suppliers therefore sit together in old-code order, and
        // the numbering below follows that order.
        sheet::sortRange(ws, {1, 1, last, 8}, {{8, true}, {1, true}}, true);
        log("排序完成：先按H列（经营方式）升序，在经营方式相同的情况下再按A列（编码）升序");

        log("正在添加新编码列...");
        ws.setText(1, 9, "新编码");
        dressHeader(ws, {1, 9, 1, 9});
        // Like the other headers of this sheet, and unlike the upload tables, in black.
        sheet::setFont(ws, {1, 9, 1, 9}, {.color = 0x000000});
        SupplierCodes codes;
        for (int r = 2; r <= last; ++r) {
            const std::string mode = trimmedCellText(ws.value(r, 8));
            const SupplierCodes::Code code = codes.next(mode);
            ws.setText(r, 9, code.text);
            if (mode.empty()) {
                log("生成新编码：经营方式为空，使用默认编码 9999");
                continue;
            }
            log("生成新编码：经营方式 '" + mode + "' -> 新编码 '" + code.text + "'");
            // Each mode owns a thousand codes; past them the codes belong to the next
            // mode's range and the new system would see two suppliers under one code.
            if (code.overflow)
                log("警告：经营方式 '" + mode + "' 的供应商超过 1000 个，新编码 " + code.text +
                    " 已进入下一编码段");
        }
        sheet::setColumnNumberFormat(ws, 9, 9, "@");
        ws.setColumnWidth(9, 12);
        for (int r = 2; r <= last; ++r)
            if (r % 2 == 0) sheet::setFill(ws, {r, 9, r, 9}, sheet::Fill::solidColor(kBand));
        gridAndCentre(ws, {1, 9, last, 9}, {1, 9, last, 9});
    }

    // The sheet is renamed whether or not a copy follows; with no supplier rows the workbook holds
    // only this sheet.
    out.book->renameSheet(ws, "Sheet2");
    log("当前工作表已重命名为Sheet2");

    if (last >= 2) {
        log("正在创建副本并替换A列...");
        sheet::Worksheet& upload = out.book->addSheet("Sheet1", 0);
        // The copy is taken before the review formatting below, so Sheet1 gets none of the bands,
        // borders, widths or page setup applied afterwards.
        sheet::copyRange(ws, {1, 1, last, 9}, upload, 1, 1, sheet::Paste::All);
        for (int r = 2; r <= last; ++r) upload.setValue(r, 1, ws.value(r, 9));
        sheet::deleteColumns(upload, 9);
        // The upload copy, added at index 0, becomes the active sheet.
        out.book->activeSheet = 0;
        log("副本创建完成：");
        log("- Sheet1（最左边）：新编码替换A列值，列名保持'编码'");
        log("- Sheet2：包含新编码列的原始数据");
    }

    // The review sheet: banded, gridded, one page wide in landscape.
    const double widths[] = {12, 20, 10, 12, 20, 15, 10, 10};
    for (int c = 0; c < 8; ++c) ws.setColumnWidth(c + 1, widths[c]);
    for (int r = 2; r <= last; ++r)
        if (r % 2 == 0) sheet::setFill(ws, {r, 1, r, 8}, sheet::Fill::solidColor(kBand));
    gridAndCentre(ws, {1, 1, last, 8}, {1, 1, last, 8});
    sheet::setWrap(ws, {1, 1, last, 8}, true);
    sheet::PageSetup& page = ws.pageSetup;
    page.orientation = sheet::Orientation::Landscape;
    page.paperSize = 9;
    page.fitToPage = true;
    page.fitWidth = 1;
    page.fitHeight = 0;
    page.centerHorizontally = true;
    page.centerVertically = false;
    page.marginLeft = page.marginRight = page.marginTop = 0;
    // 39.68 points at 72 points per inch is about 0.55 inch, the same bottom margin the review
    // tables use.
    page.marginBottom = 39.68 / 72.0;
    page.marginHeader = page.marginFooter = 0;
    // This sheet has no title row, so the header in row 1 repeats on each page.
    page.printTitleRows = std::make_pair(1, 1);
    page.footer = sheet::composeHeaderFooter(
        {"复查人：" + std::string(15, ' '), "第 &P 页，共 &N 页", "日期时间：" + footerStamp(now)});
    page.printArea = sheet::Range{1, 1, last, 8};

    // One less than the last row is the number of supplier rows, or 0 when there are none.
    out.records = last - 1;
    return out;
}

}  // namespace tandorel::archive
