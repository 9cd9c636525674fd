/*
 * Builds the combination relation sheet in two passes: the export is read into a RelationTable
 * keyed by component code, then each row of the complete product table looks up its code and
 * writes one row per (pack, quantity) pair. buildPackList reads such a relation sheet back and
 * numbers its distinct pack codes. Codes are written as text and their columns get the "@" format,
 * so long codes are not shown as numbers.
 */
#include "archive/combinations.h"

#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "archive/archive_text.h"
#include "archive/upload_common.h"
#include "sheet/ops.h"

namespace tandorel::archive {

namespace {

// Digits and the ASCII comma only: a list of component codes keeps its separators.
std::string digitsAndCommas(std::string_view s) {
    std::string out;
    for (char c : s)
        if ((c >= '0' && c <= '9') || c == ',') out += c;
    return out;
}

// A cell's shown text with every blank removed.
std::string cleanedShown(const sheet::Worksheet& ws, int row, int col) {
    return cleanedText(shownText(ws, row, col));
}
// The same for a code: a number gives its digits.
std::string cleanedCode(const sheet::Worksheet& ws, int row, int col) {
    return cleanedText(shownCode(ws, row, col));
}

struct Pair {
    std::string pack, quantity;
};

// component -> its (pack, quantity) pairs in the order the export lists them.
class RelationTable {
public:
    // False when the component already holds this pair.
    bool add(const std::string& component, const std::string& pack, const std::string& quantity) {
        // m_index maps a component to its slot in m_pairs; a new component gets the next slot and
        // an empty pair list.
        auto [it, fresh] = m_index.try_emplace(component, m_pairs.size());
        if (fresh) m_pairs.emplace_back();
        std::vector<Pair>& pairs = m_pairs[it->second];
        // Pairs are scanned one by one and matched on pack and quantity together, so the same pack
        // with another quantity counts as a new pair.
        for (const Pair& p : pairs)
            if (p.pack == pack && p.quantity == quantity) return false;
        pairs.push_back({pack, quantity});
        return true;
    }
    const std::vector<Pair>* find(const std::string& component) const {
        auto it = m_index.find(component);
        // The pointer points into m_pairs and stays valid only while no add grows the table.
        return it == m_index.end() ? nullptr : &m_pairs[it->second];
    }

private:
    std::unordered_map<std::string, size_t> m_index;
    std::vector<std::vector<Pair>> m_pairs;
};

}  // namespace

Combinations buildCombinations(const sheet::Worksheet& exportSheet,
                               const sheet::Worksheet& products, const LineSink& log) {
    log("正在读取组合商品查询表格...");
    // The last row is taken from column 17 (Q), the components column.
    const int n = lastRowOf(exportSheet, 17);
    log("组合商品查询表最后一行：" + std::to_string(n));
    log("组合商品查询表数据从第 2 行开始读取");
    RelationTable table;
    int valid = 0, invalid = 0;
    for (int r = 2; r <= n; ++r) {
        const std::string components = digitsAndCommas(cleanedCode(exportSheet, r, 17));
        const std::string pack = digitText(cleanedCode(exportSheet, r, 7));
        std::string quantity = cleanedShown(exportSheet, r, 19);
        // Only the part before a dot is kept, so "2.00" becomes "2"; a text such as ".5" becomes
        // empty and the row is counted invalid.
        if (size_t dot = quantity.find('.'); dot != std::string::npos) quantity.resize(dot);
        // Packs shorter than 8 digits are rejected, the same limit buildPackList uses.
        if (components.empty() || pack.empty() || quantity.empty() || pack.size() < 8) {
            ++invalid;
            continue;
        }
        size_t start = 0;
        // The test uses <= so the piece after the last comma is read too: "1234,56789" gives 1234
        // and 56789, and a trailing comma gives an empty piece that counts as invalid. After the
        // final piece start passes the size and the loop ends.
        while (start <= components.size()) {
            size_t comma = components.find(',', start);
            if (comma == std::string::npos) comma = components.size();
            const std::string component = digitText(components.substr(start, comma - start));
            start = comma + 1;
            // Pieces shorter than 4 digits count as invalid, so one row can add to both the valid
            // and the invalid count.
            if (component.size() < 4) {
                ++invalid;
                continue;
            }
            if (!table.add(component, pack, quantity)) {
                log("警告：成分商品货号 " + component + " 的组合关系重复，已存在主商品货号：" +
                    pack + "，成分数量：" + quantity);
                ++invalid;
                continue;
            }
            ++valid;
            log("添加组合关系：成分商品货号=" + component + "，主商品货号=" + pack +
                "，成分数量=" + quantity);
        }
    }
    // The row total assumes data from row 2; valid and invalid count pieces, not rows, so their
    // sum need not match it.
    log("组合商品查询表统计：总行数 " + std::to_string(n - 1) + "，有效数据 " +
        std::to_string(valid) + "，无效数据 " + std::to_string(invalid));

    log("正在读取商品档案资料表格...");
    const int m = lastRowOf(products, 3);
    log("商品档案资料表最后一行：" + std::to_string(m));

    Combinations out;
    out.book = sheet::Workbook::create();
    sheet::Worksheet& ws = out.book->sheet(0);
    writeHeaderRow(ws, {"主商品货号", "成分商品货号", "成分数量"}, {20, 20, 15});
    log("正在生成商品组合关系数据...");

    std::unordered_set<std::string> written;
    int row = 1;
    // Product data starts at row 3, and codes come from column C.
    for (int r = 3; r <= m; ++r) {
        const std::string component = digitText(cleanedCode(products, r, 3));
        if (component.size() < 4) {
            log("警告：第 " + std::to_string(r) + " 行数据无效，成分商品货号=" + component);
            continue;
        }
        const std::vector<Pair>* pairs = table.find(component);
        if (!pairs) {
            log("警告：成分商品货号 " + component + " 在组合商品查询表中未找到匹配的组合关系");
            continue;
        }
        for (const Pair& p : *pairs) {
            const std::string tail =
                "主商品货号=" + p.pack + "，成分商品货号=" + component + "，成分数量=" + p.quantity;
            // The table already holds each pair only once per component, so this key only catches
            // a product code that appears on more than one product row.
            if (!written.insert(component + "|" + p.pack + "|" + p.quantity).second) {
                log("跳过重复组合关系：" + tail);
                continue;
            }
            // row starts at the header row 1, so the first relation lands in row 2 and row - 1 is
            // the count.
            ++row;
            ws.setText(row, 1, p.pack);
            ws.setText(row, 2, component);
            ws.setText(row, 3, p.quantity);
            log("生成组合关系：" + tail);
        }
    }
    sheet::setColumnNumberFormat(ws, 1, 3, "@");
    out.written = row - 1;
    // The grid and centring are applied only when at least one relation was written, to the whole
    // table and to its data rows.
    if (out.written >= 1) gridAndCentre(ws, {1, 1, row, 3}, {2, 1, row, 3});
    return out;
}

PackList buildPackList(const sheet::Worksheet& relations, int lastRow) {
    PackList out;
    out.book = sheet::Workbook::create();
    sheet::Worksheet& ws = out.book->sheet(0);
    writeHeaderRow(ws, {"行号", "货号"});

    std::unordered_set<std::string> seen;
    int row = 1;
    for (int i = 2; i <= lastRow; ++i) {
        // The pack is read as shown code text from column A; rows 2 to lastRow are the caller's
        // data range.
        const std::string pack = shownCode(relations, i, 1);
        // Short packs and repeats are skipped before row rises, so the numbers in column A run 1,
        // 2, 3 without gaps.
        if (pack.size() < 8 || !seen.insert(pack).second) continue;
        ++row;
        ws.setNumber(row, 1, row - 1);
        ws.setText(row, 2, pack);
    }
    sheet::setColumnNumberFormat(ws, 1, 2, "@");
    out.packs = row - 1;
    ws.setColumnWidth(1, 10);
    ws.setColumnWidth(2, 20);
    if (out.packs >= 1) gridAndCentre(ws, {1, 1, row, 2}, {2, 1, row, 2});
    return out;
}

}  // namespace tandorel::archive
