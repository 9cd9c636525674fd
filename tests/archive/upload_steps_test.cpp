// Steps 9 to 14 of the archive window: the upload workbooks of the new back office,
// built from a complete product table written by openpyxl and exports written by xlwt,
// and read back by openpyxl / xlrd.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <tuple>

#include "archive/supplier_data.h"
#include "archive_fixture.h"
#include "frame/fs_util.h"
#include "frame/text_file.h"

namespace tandorel::test {
namespace {

namespace fs = std::filesystem;
using frame::BoxAnswer;

// argv: path, then JSON rows of the data (from row 3); writes the complete product table
// as step 6 lays it out: title row merged over A1:R1, header row, data.
const char* kWriteProductTable = R"(
import json, sys, openpyxl
path, rows = sys.argv[1], json.loads(sys.argv[2])
wb = openpyxl.Workbook(); ws = wb.active; ws.title = '商品档案'
ws['A1'] = '松林店 2024-05-03 所有在售商品档案信息表格打印'; ws.merge_cells('A1:R1')
for c, h in enumerate(['序号','货架号','货号','品名','类别','规格','单位','品牌','产地','大条码',
                       '售价','进价','批发价','主供应商名称','经营方式','英文名称','保质期','备注']):
    ws.cell(row=2, column=c + 1, value=h)
for r, row in enumerate(rows):
    for c, v in enumerate(row):
        if v is not None:
            ws.cell(row=3 + r, column=c + 1, value=v)
wb.save(path)
)";

// Every sheet of a workbook: "== name" then its rows as dumpValues prints them; for .xls
// also the number format of each non-empty data cell ("@" or "0.00"...) after "#".
const char* kDumpAll = R"(
import sys
path = sys.argv[1]
def num(v):
    return 'n:' + (str(int(v)) if float(v) == int(v) else repr(v))
if path.endswith('.xlsx'):
    import openpyxl
    wb = openpyxl.load_workbook(path)
    print('active', wb.active.title)
    for ws in wb.worksheets:
        print('==', ws.title)
        for row in ws.iter_rows(min_row=1, max_row=ws.max_row, max_col=ws.max_column):
            out = []
            for c in row:
                v = c.value
                out.append('-' if v is None else ('s:' + v if isinstance(v, str) else num(v)))
            print(' | '.join(out))
else:
    import xlrd
    wb = xlrd.open_workbook(path, formatting_info=True)
    for ws in wb.sheets():
        print('==', ws.name)
        for r in range(ws.nrows):
            out = []
            for c in range(ws.ncols):
                cell = ws.cell(r, c)
                if cell.ctype in (0, 6): out.append('-'); continue
                fmt = wb.format_map[wb.xf_list[cell.xf_index].format_key].format_str
                v = 's:' + cell.value if cell.ctype == 1 else num(cell.value)
                out.append(v + ('#' + fmt if r > 0 and fmt != 'General' else ''))
            print(' | '.join(out))
)";

// The header cell's look in an .xls: bold, fill colour and font colour ("auto" when the
// font has none of its own), as xlrd reads them. argv: path, row, column (0-based).
const char* kXlsHeaderLook = R"(
import sys, xlrd
wb = xlrd.open_workbook(sys.argv[1], formatting_info=True)
ws = wb.sheet_by_index(0)
xf = wb.xf_list[ws.cell_xf_index(int(sys.argv[2]), int(sys.argv[3]))]
font = wb.font_list[xf.font_index]
colour = 'auto' if font.colour_index == 0x7FFF else wb.colour_map.get(font.colour_index)
print(bool(font.bold), wb.colour_map.get(xf.background.pattern_colour_index), colour,
      xf.alignment.hor_align)
)";

// One product row: 货号, 品名, 售价, 进价, 批发价, 主供应商名称, 经营方式.
std::vector<Cell> product(const std::string& code, const std::string& supplier = "",
                          const std::string& retail = "3.5", const std::string& cost = "2.8") {
    // Returns the 18 cells of one data row in the A..R order of kWriteProductTable's header: 序号 1,
    // 货架号 A01, 货号 code, 品名 "品" plus the code, then 售价 retail, 进价 cost, 批发价 "3", the supplier, 经营方式
    // 购销 and 保质期 30. An empty supplier gives a default Cell rather than an empty string.
    return {1.0,       S("A01"),
            S(code),   S("品" + code),
            S("食品"), S("500g"),
            S("瓶"),   S("牌"),
            S("中国"), _,
            S(retail), S(cost),
            S("3"),    supplier.empty() ? Cell{} : Cell{S(supplier)},
            S("购销"), _,
            30.0,      _};
}

// Fixture for steps 9 to 14. Its helpers locate the complete product table under 处理结果, the upload
// folder 待上传新系统资料 and the 系统导出 folder, all through sub(). Each workbook is written or read by
// running one of the Python scripts above.
class UploadSteps : public ArchiveWindowTest {
protected:
    fs::path table() { return sub("处理结果/松林店所有在售商品档案资料.xlsx"); }
    fs::path upload(const std::string& name) { return sub("待上传新系统资料/" + name); }
    fs::path exported(const std::string& name) { return sub("系统导出/" + name); }
    // The table goes through JSON to the openpyxl writer, so data rows start at sheet row 3 under
    // the title and header rows.
    void writeTable(const Rows& rows) {
        const PyResult r = runPython(kWriteProductTable, {table().string(), jsonRows(rows)});
        ASSERT_EQ(r.exitCode, 0) << r.out;
    }
    // Returns xlrd's line "bold fill font-colour hor_align" for one cell. It uses EXPECT rather
    // than ASSERT because gtest's ASSERT macros only work in functions returning void.
    std::string headerLook(const fs::path& file, int row, int col) {
        const PyResult r =
            runPython(kXlsHeaderLook, {file.string(), std::to_string(row), std::to_string(col)});
        EXPECT_EQ(r.exitCode, 0) << r.out;
        return r.out;
    }
    // Returns kDumpAll's text for every sheet, so one EXPECT_EQ can compare a whole workbook,
    // formats included.
    std::string dump(const fs::path& file) {
        const PyResult r = runPython(kDumpAll, {file.string()});
        EXPECT_EQ(r.exitCode, 0) << r.out;
        return r.out;
    }
    // Steps 10 to 14 refuse to run without this folder (see RefusedChecks), while step 9 creates
    // it itself.
    void makeUploadFolder() { fs::create_directories(sub("待上传新系统资料")); }
};

// Step 9 builds 供应商资料.xlsx. Sheet1 holds the suppliers named in the product table, sorted by mode
// and given new codes. Sheet2 holds the export's rows with a 新编码 column. The export lists S9
// first, and its S7 repeats S1's name 甲代销 under mode 购销.
TEST_F(UploadSteps, SupplierDataGetsModeBasedCodes) {
    TANDOREL_REQUIRE_CODECS();
    makeArchiveFolder();
    // 甲代销 appears twice, 乙 代销 has a space, and 109 has no supplier, so it adds no name.
    writeTable({product("101", "甲代销"), product("102", "乙 代销"), product("103", "丙联营"),
                product("104", "丁联营"), product("105", "戊其他"), product("106", "己其他"),
                product("107", "甲代销"), product("108", "庚无模式"), product("109")});
    const Rows header = {{S("编码"), S("名称"), S("联系人"), S("联系电话"), S("联系地址"),
                          S("说明"), S("约定价格"), S("经营方式")}};
    // The export starts with the header, and 联系电话 is a number: it must come out as the text
    // 13800000000, with no ".0".
    Rows rows = header;
    for (const auto& [code, name, mode] :
         std::vector<std::tuple<std::string, std::string, std::string>>{{"S9", "己其他", "其他"},
                                                                        {"S1", "甲代销", "代销"},
                                                                        {"S2", "乙代销", "代销"},
                                                                        {"S3", "丙联营", "联营"},
                                                                        {"S4", "丁联营", "联营"},
                                                                        {"S5", "戊其他", "其他"},
                                                                        {"S6", "庚无模式", ""},
                                                                        {"S7", "甲代销", "购销"}})
        rows.push_back({S(code), S(name), S("张"), 13800000000.0, S("路"), _, _, S(mode)});
    rows.push_back(header[0]);  // a repeated header row is skipped
    // Only the export's first sheet is used, and the printout needs the print question answered,
    // hence the queued answer below.
    writeXls({xls(exported("供应商.xls"), rows)});

    // The answer is queued before the press, because the question is asked while step 9 runs.
    h.dialogs.answer(BoxAnswer::Yes);  // print
    press("9");

    // Modes sort by pinyin (代销, 联营, 其他), no mode last; 乙 代销 is cleaned to 乙代销 in
    // the product table, so it matches the export's 乙代销.
    EXPECT_EQ(
        dump(upload("供应商资料.xlsx")),
        "active Sheet1\n"
        "== Sheet1\n"
        "s:编码 | s:名称 | s:联系人 | s:联系电话 | s:联系地址 | s:说明 | s:约定价格 | s:经营方式\n"
        "s:1001 | s:甲代销 | s:张 | s:13800000000 | s:路 | - | - | s:代销\n"
        "s:1002 | s:乙代销 | s:张 | s:13800000000 | s:路 | - | - | s:代销\n"
        "s:3001 | s:丙联营 | s:张 | s:13800000000 | s:路 | - | - | s:联营\n"
        "s:3002 | s:丁联营 | s:张 | s:13800000000 | s:路 | - | - | s:联营\n"
        "s:4001 | s:戊其他 | s:张 | s:13800000000 | s:路 | - | - | s:其他\n"
        "s:4002 | s:己其他 | s:张 | s:13800000000 | s:路 | - | - | s:其他\n"
        "s:9999 | s:庚无模式 | s:张 | s:13800000000 | s:路 | - | - | -\n"
        "== Sheet2\n"
        "s:编码 | s:名称 | s:联系人 | s:联系电话 | s:联系地址 | s:说明 | s:约定价格 | s:经营方式 | "
        "s:新编码\n"
        "s:S1 | s:甲代销 | s:张 | s:13800000000 | s:路 | - | - | s:代销 | s:1001\n"
        "s:S2 | s:乙代销 | s:张 | s:13800000000 | s:路 | - | - | s:代销 | s:1002\n"
        "s:S3 | s:丙联营 | s:张 | s:13800000000 | s:路 | - | - | s:联营 | s:3001\n"
        "s:S4 | s:丁联营 | s:张 | s:13800000000 | s:路 | - | - | s:联营 | s:3002\n"
        "s:S5 | s:戊其他 | s:张 | s:13800000000 | s:路 | - | - | s:其他 | s:4001\n"
        "s:S9 | s:己其他 | s:张 | s:13800000000 | s:路 | - | - | s:其他 | s:4002\n"
        "s:S6 | s:庚无模式 | s:张 | s:13800000000 | s:路 | - | - | - | s:9999\n");
    // S7 shares the name 甲代销 with S1, so only S1's row survives in both sheets and the repeat is
    // reported. The supplier without a mode gets the shared code 9999, which is also logged.
    EXPECT_TRUE(logged("警告：供应商名称 '甲代销' 在供应商表中重复"));
    EXPECT_TRUE(logged("生成新编码：经营方式为空，使用默认编码 9999"));
    // The 新编码 header is dressed like the sheet's own headers, black font included.
    EXPECT_EQ(
        check("import sys, openpyxl\n"
              "c = openpyxl.load_workbook(sys.argv[1])['Sheet2']['I1']\n"
              "print(c.font.b, c.font.color.rgb, c.fill.fgColor.rgb, c.alignment.horizontal)\n",
              upload("供应商资料.xlsx")),
        "True FF000000 FFFFC000 center\n");
    // Printing hands the finished workbook to the print stub exactly once.
    ASSERT_EQ(h.printer.workbooks.size(), 1u);
    EXPECT_EQ(h.printer.workbooks[0], upload("供应商资料.xlsx"));
    EXPECT_EQ(h.dialogs.last().title, "打印");
    // The folder is opened after the log block is kept: its lines stay on screen only.
    ASSERT_FALSE(h.shell.requests.empty());
    EXPECT_EQ(h.shell.requests.back().what, "openFolder");
    EXPECT_EQ(logTexts().back(), "文件夹已打开：" + shown("待上传新系统资料"));
    // The log file is stored in GB18030, so each search string is encoded before find; the
    // completion line is there, while the folder-opening line is not.
    std::ifstream log(logFile(), std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(log)), {});
    EXPECT_NE(file.find(frame::toGb18030("供应商资料处理完成！")), std::string::npos);
    EXPECT_EQ(file.find(frame::toGb18030("正在打开待上传新系统资料文件夹")), std::string::npos);
}

// Each mode has its own thousand: 代销 starts at 1001, 联营 at 3001, 其他 at 4001, and an unlisted mode
// such as 新模式 at 5001. An empty mode returns 9999 every time without counting.
TEST(SupplierCodes, EachModeCountsInItsOwnThousand) {
    archive::SupplierCodes codes;
    EXPECT_EQ(codes.next("联营").text, "3001");
    EXPECT_EQ(codes.next("其他").text, "4001");
    EXPECT_EQ(codes.next("代销").text, "1001");
    EXPECT_EQ(codes.next("").text, "9999");
    EXPECT_EQ(codes.next("").text, "9999");
    EXPECT_EQ(codes.next("新模式").text, "5001");
    EXPECT_EQ(codes.next("其他").text, "4002");
    // After 1001, the loop takes 999 more codes, 1002 to 2000, all within range; the next one,
    // 2001, is flagged as overflow.
    for (int i = 2; i <= 1000; ++i) EXPECT_FALSE(codes.next("代销").overflow);
    const auto past = codes.next("代销");
    EXPECT_EQ(past.text, "2001");  // runs into 购销's range: reported by the step
    EXPECT_TRUE(past.overflow);
}

// Step 10 reads the combination export and keeps each pack/component/quantity triple that passes
// the checks. The products are 1234 (twice), 5678, 999 and 4321, written to sheet rows 3 to 7.
TEST_F(UploadSteps, CombinationRelationsAndPackList) {
    TANDOREL_REQUIRE_CODECS();
    makeArchiveFolder();
    makeUploadFolder();
    writeTable(
        {product("1234"), product("5678"), product("1234"), product("999"), product("4321")});
    // G pack code, Q components, S quantity.
    auto row = [](Cell pack, Cell components, Cell quantity) {
        std::vector<Cell> r(19);
        r[6] = std::move(pack);
        r[16] = std::move(components);
        r[18] = std::move(quantity);
        return r;
    };
    // Only the first row yields relations: 1234 and 5678 with quantity 2.00, written as 2. The
    // full-width comma is not a separator, the second 69000001 row repeats a pair, and the
    // space-split pack and short codes are rejected.
    writeXls({xls(exported("组合商品查询.xls"),
                  {{S("h")},
                   row(S("69000001"), S("1234,5678"), S("2.00")),  // two relations, 2
                   row(S("69000002"), S("1234，5678"), S("1")),    // full-width: 12345678
                   row(S("6900003"), S("1234"), S("1")),           // 7-digit pack: invalid
                   row(S("69000004"), S("5678"), S(".5")),         // quantity empty: invalid
                   row(S("69000001"), S("1234"), S("2")),          // duplicate pair
                   row(S("6900 0005"), S("123"), S("3"))})});      // 3-digit component
    press("10");

    EXPECT_EQ(dump(upload("商品（组合关系）.xls")),
              "== Sheet1\n"
              "s:主商品货号 | s:成分商品货号 | s:成分数量\n"
              "s:69000001#@ | s:1234#@ | s:2#@\n"
              "s:69000001#@ | s:5678#@ | s:2#@\n");
    // The counts 6, 3 and 4 are the step's own totals over the six data rows below the "h" header.
    EXPECT_TRUE(logged("组合商品查询表统计：总行数 6，有效数据 3，无效数据 4"));
    EXPECT_TRUE(logged("跳过重复组合关系：主商品货号=69000001，成分商品货号=1234，成分数量=2"));
    // 999 sits at sheet row 6 of the product table (row 3 plus index 3); its three digits make it
    // invalid. 4321 is valid but no pack lists it.
    EXPECT_TRUE(logged("警告：第 6 行数据无效，成分商品货号=999"));
    EXPECT_TRUE(logged("警告：成分商品货号 4321 在组合商品查询表中未找到匹配的组合关系"));
    // The pack list goes under 系统导出/预盘单 rather than the upload folder, with one numbered row per
    // pack that has relations.
    EXPECT_EQ(dump(sub("系统导出/预盘单/预盘单大条码2.xls")),
              "== Sheet1\ns:行号 | s:货号\nn:1#@ | s:69000001#@\n");
    // Upload headers are filled, bold and centred; their font keeps the automatic colour.
    for (const fs::path& file :
         {upload("商品（组合关系）.xls"), sub("系统导出/预盘单/预盘单大条码2.xls")})
        EXPECT_EQ(headerLook(file, 0, 1), "True (255, 192, 0) auto 2\n") << file;
    EXPECT_EQ(h.dialogs.last().title, "处理完成");
}

// Step 11 writes one row for store 0002 per product-table row. Prices come from the export when
// its cleaned code matches and its store is 0002, and from the table's 进价, 售价 and 批发价 otherwise.
TEST_F(UploadSteps, StorePricesFromTheExportWhereItHasThem) {
    TANDOREL_REQUIRE_CODECS();
    makeArchiveFolder();
    makeUploadFolder();
    Rows products;
    // Products 801 to 812, then 805 again and "A 1", make 14 table rows and so 14 output rows.
    for (int i = 1; i <= 12; ++i) products.push_back(product(std::to_string(800 + i)));
    products.push_back(product("805"));  // listed twice: two rows
    products.push_back(product("A 1", "", "9", "7"));
    writeTable(products);
    // Each export row is the store, the code, then five prices counting up from cost.
    auto price = [](std::string store, std::string code, double cost) {
        return std::vector<Cell>{S(store), S(code), cost, cost + 1, cost + 2, cost + 3, cost + 4};
    };
    // Two header rows come before the data. " 8 05 " is cleaned to 805 and is used ahead of the
    // later 805 row (7), which only triggers the duplicate warning.
    writeXls({xls(exported("商品（商品门店价格）.xls"), {{S("门店")},
                                                         {S("表头")},
                                                         price("0002", " 8 05 ", 1.5),
                                                         price("0003", "801", 9),
                                                         price("0002", "805", 7),
                                                         price("0002", "A1", 4)})});
    press("11");

    // 801 exists only for store 0003, so it falls back to the table: 进价 2.8, 零售价 3.5, two blanks,
    // and 批发价 3.
    const std::string out = dump(upload("商品（商品门店价格）待上传.xls"));
    // 805 (both rows) matched through the cleaned export code; 801 belongs to store 0003.
    EXPECT_NE(out.find("s:0002#@ | s:801#@ | n:2.8#0.00 | n:3.5#0.00 | - | - | n:3#0.00\n"),
              std::string::npos)
        << out;
    const std::string row805 =
        "s:0002#@ | s:805#@ | n:1.5#0.00 | n:2.5#0.00 | n:3.5#0.00 | n:4.5#0.00 | n:5.5#0.00\n";
    // Counts the occurrences by restarting find one character after each hit.
    size_t rows805 = 0;
    for (size_t at = out.find(row805); at != std::string::npos; at = out.find(row805, at + 1))
        ++rows805;
    EXPECT_EQ(rows805, 2u) << out;
    // Both codes are compared cleaned; the output keeps the table's code as shown.
    EXPECT_NE(
        out.find("s:0002#@ | s:A 1#@ | n:4#0.00 | n:5#0.00 | n:6#0.00 | n:7#0.00 | n:8#0.00\n"),
        std::string::npos)
        << out;
    EXPECT_TRUE(logged("...（还有 9 条基础数据）"));
    EXPECT_TRUE(logged("警告：货号 805 在价格表中重复，使用第一个匹配的值"));
    EXPECT_TRUE(logged("*** 特别记录：货号 805 已成功提取到新表格 ***"));
    EXPECT_TRUE(logged("- 货号 805：已成功匹配价格数据"));
    // Matched are the two 805 rows plus "A 1", which makes 3; the other 11 of the 14 rows are
    // unmatched.
    EXPECT_EQ(h.dialogs.last().text,
              "商品门店价格处理完成！\r\n共生成 14 条记录\r\n成功匹配 3 条价格数据\r\n未匹配 11 "
              "条数据\r\n文件已保存为：" +
                  shown("待上传新系统资料/商品（商品门店价格）待上传.xls"));
}

// argv: path. A product table as step 6 lays it out, its price columns K to M 6 characters
// wide, with prices stored as numbers, some under a number format.
const char* kWritePricedTable = R"(
import sys, openpyxl
wb = openpyxl.Workbook(); ws = wb.active
ws['A1'] = '松林店 2024-05-03 所有在售商品档案信息表格打印'; ws.merge_cells('A1:R1')
for c, h in enumerate(['序号','货架号','货号','品名','类别','规格','单位','品牌','产地','大条码',
                       '售价','进价','批发价','主供应商名称','经营方式','英文名称','保质期','备注']):
    ws.cell(row=2, column=c + 1, value=h)
for col in 'KLM': ws.column_dimensions[col].width = 6
rows = [('901', (1234567.8, None), (12345.678, None), (99999.999, None)),
        ('902', (1234567.8, '#,##0.00'), (2.345, '0.00'), (12.5, None))]
for r, (code, *prices) in enumerate(rows, start=3):
    ws.cell(row=r, column=3, value=code)
    for c, (v, fmt) in zip((11, 12, 13), prices):
        cell = ws.cell(row=r, column=c, value=v)
        if fmt: cell.number_format = fmt
wb.save(sys.argv[1])
)";

// The export lists only 999, so every price here comes from the table. The cell values must be
// read, not the text a six-character column would display.
TEST_F(UploadSteps, StorePricesAreValuesNotWhatANarrowColumnShows) {
    TANDOREL_REQUIRE_CODECS();
    makeArchiveFolder();
    makeUploadFolder();
    // It writes its own table instead of using writeTable, so that numbers, formats and column
    // widths can be set.
    const PyResult w = runPython(kWritePricedTable, {table().string()});
    ASSERT_EQ(w.exitCode, 0) << w.out;
    writeXls({xls(exported("商品（商品门店价格）.xls"),
                  {{S("门店")}, {S("表头")}, {S("0002"), S("999"), 1.0, 2.0, 3.0, 4.0, 5.0}})});
    press("11");

    // For 901, no format applies, so 12345.678 and 99999.999 keep every digit, although column
    // width 6 would show them cut short.
    const std::string out = dump(upload("商品（商品门店价格）待上传.xls"));
    // 进货价 from L, 零售价 from K, 批发价 from M; a format's rounding is kept, a column's not.
    EXPECT_NE(out.find("s:0002#@ | s:901#@ | n:12345.678#0.00 | n:1234567.8#0.00 | - | - | "
                       "n:99999.999#0.00\n"),
              std::string::npos)
        << out;
    // 902's 进价 is under "0.00", so 2.345 becomes 2.35. 1234567.8 under "#,##0.00" is unchanged,
    // since it already fits two decimals.
    EXPECT_NE(out.find("s:0002#@ | s:902#@ | n:2.35#0.00 | n:1234567.8#0.00 | - | - | "
                       "n:12.5#0.00\n"),
              std::string::npos)
        << out;
}

// Step 12 pairs each product that has a supplier with that supplier's new code from 供应商资料.xlsx,
// writing 约定价 0. Sheet2 repeats the rows with the supplier name as the table spells it.
TEST_F(UploadSteps, SupplierRelationsCarryTheNewCodes) {
    TANDOREL_REQUIRE_CODECS();
    makeArchiveFolder();
    makeUploadFolder();
    // Product 12 has no supplier and gets no row; "甲 供应商" must match 甲供应商 once the space is
    // removed.
    writeTable(
        {product("11", "甲 供应商"), product("12"), product("13", "乙"), product("805", "丙")});
    // The upload file is written directly, and 甲供应商 appears twice: the first code, 1001, is kept
    // and the second is reported.
    writeXls({{upload("供应商资料.xlsx"),
               {XlsSheet{"Sheet1",
                         {{S("编码"), S("名称")},
                          {S("1001"), S("甲供应商")},
                          {S("1002"), S("甲供应商")},
                          {S("3001"), S("乙")}}}},
               0}});
    press("12");

    // 丙 has no code, so its row keeps an empty 供应商编码.
    EXPECT_EQ(dump(upload("商品（供应商商品关系）待上传.xls")),
              "== Sheet1\n"
              "s:门店编码 | s:供应商编码 | s:货号 | s:约定价\n"
              "s:0002#@ | s:1001#@ | s:11#@ | n:0#0.00\n"
              "s:0002#@ | s:3001#@ | s:13#@ | n:0#0.00\n"
              "s:0002#@ | - | s:805#@ | n:0#0.00\n"
              "== Sheet2\n"
              "s:门店编码 | s:供应商编码 | s:货号 | s:约定价 | s:供应商名称\n"
              "s:0002#@ | s:1001#@ | s:11#@ | n:0#0.00 | s:甲 供应商#@\n"
              "s:0002#@ | s:3001#@ | s:13#@ | n:0#0.00 | s:乙#@\n"
              "s:0002#@ | - | s:805#@ | n:0#0.00 | s:丙#@\n");
    EXPECT_TRUE(
        logged("警告：供应商名称 '甲供应商' 在供应商资料表中重复，已存在编码：1001，新编码：1002"));
    EXPECT_TRUE(logged("*** 警告：货号 805 的供应商 '丙' 未找到编码 ***"));
    EXPECT_TRUE(logged("- 货号 805：未匹配供应商编码，约定价=0"));
}

// Step 13 writes one stock row per product. Products missing from the stock export, or listed
// without a quantity, are also written to 未匹配库存商品.xlsx in the product-table layout.
TEST_F(UploadSteps, InitialStockAndTheUnmatchedList) {
    TANDOREL_REQUIRE_CODECS();
    makeArchiveFolder();
    makeUploadFolder();
    writeTable(
        {product("21"), product("22"), product("23"), product("24"), product("25"), product("26")});
    // The code sits in column C and the quantity in column H; the other cells stay empty.
    auto stock = [](std::string code, Cell quantity) {
        return std::vector<Cell>{_, _, S(code), _, _, _, _, std::move(quantity)};
    };
    // "2 2" is cleaned to 22, whose "abc" becomes 0 with a warning. Negative and fractional
    // quantities are kept. The repeated 21 keeps its first value, 12, and 25 has no quantity.
    writeXls({xls(exported("库存查询-实时库存.xls"), {{S("h")},
                                                      stock("21", 12.0),
                                                      stock("2 2", S("abc")),
                                                      stock("23", -3.0),
                                                      stock("24", 2.5),
                                                      stock("21", 99.0),
                                                      stock("25", _)})});
    press("13");

    // The quantity format "0" governs only the display; 2.5 is stored unrounded.
    EXPECT_EQ(dump(upload("商品（商品初始库存）待上传.xls")),
              "== Sheet1\n"
              "s:门店编码 | s:货号 | s:库存数量\n"
              "s:0002#@ | s:21#@ | n:12#0\n"
              "s:0002#@ | s:22#@ | n:0#0\n"
              "s:0002#@ | s:23#@ | n:-3#0\n"
              "s:0002#@ | s:24#@ | n:2.5#0\n"
              "s:0002#@ | s:25#@ | n:0#0\n"
              "s:0002#@ | s:26#@ | n:0#0\n");
    EXPECT_TRUE(logged("警告：货号 22 的库存数量 'abc' 不是有效数字，使用0"));
    EXPECT_TRUE(logged("警告：货号 21 在库存查询表中重复，已存在库存：12，新库存：99"));
    // The unmatched list is logged with numbered lines; 26 is its second entry, after 25.
    EXPECT_TRUE(logged("  2. 26"));
    const std::string list = dump(sub("处理结果/未匹配库存商品.xlsx"));
    // The list copies whole table rows, title included; 24 had a quantity, so it is absent.
    EXPECT_NE(list.find("s:松林店 2024-05-03 所有在售商品档案信息表格打印"), std::string::npos);
    EXPECT_NE(list.find("\nn:1 | s:A01 | s:25 |"), std::string::npos) << list;
    EXPECT_NE(list.find("\nn:1 | s:A01 | s:26 |"), std::string::npos) << list;
    EXPECT_EQ(list.find("s:24 |"), std::string::npos) << list;

    // A run without unmatched products leaves the earlier list alone.
    writeXls({xls(exported("库存查询-实时库存.xls"), {{S("h")},
                                                      stock("21", 1.0),
                                                      stock("22", 1.0),
                                                      stock("23", 1.0),
                                                      stock("24", 1.0),
                                                      stock("25", 1.0),
                                                      stock("26", 1.0)})});
    press("13");
    EXPECT_TRUE(logged("未匹配库存商品：无"));
    EXPECT_EQ(dump(sub("处理结果/未匹配库存商品.xlsx")), list);
}

// Step 14 turns the product table into 商品待上传.xls without column A. It adds the supplier code from
// 供应商资料.xlsx and the attributes from 商品.xls, whose data starts after two header rows. The table
// file itself must stay byte for byte unchanged.
TEST_F(UploadSteps, ProductUploadWorkbook) {
    TANDOREL_REQUIRE_CODECS();
    makeArchiveFolder();
    makeUploadFolder();
    writeTable({product("31", "甲 供应商"), product("32", "乙"), product("33")});
    // The table's bytes are kept so the end of the test can prove step 14 only read it.
    const std::string tableBytes = [&] {
        std::ifstream in(table(), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }();
    writeXls({{upload("供应商资料.xlsx"),
               {XlsSheet{"Sheet1", {{S("编码"), S("名称")}, {S("1001"), S("甲供应商")}}}},
               0}});
    // Attributes in O..W and 会员价 in L; R is the purchase unit.
    auto attrs = [](std::string code, std::string unit) {
        std::vector<Cell> r(23);
        r[0] = S(code);
        r[11] = S("9.9");
        r[14] = S("正常");
        r[15] = S("计件");
        r[16] = S("外地");
        r[17] = S(unit);
        r[18] = S("0.1");
        return r;
    };
    // The repeated 31 does not replace the first row's attributes. "0" and "0.00" count as zero
    // and are changed; "0.0" is not.
    writeXls({xls(exported("商品.xls"), {{S("t")},
                                         {S("h")},
                                         attrs("31", "0"),
                                         attrs("3 2", "0.00"),
                                         attrs("31", "5"),
                                         attrs("33", "0.0")})});
    press("14");

    const std::string out = dump(upload("商品待上传.xls"));
    std::istringstream lines(out);
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    // Six lines: "== Sheet1", the title row, the header row and the three products.
    ASSERT_EQ(rows.size(), 6u) << out;
    // Column A went, and the title merged over it stays.
    EXPECT_TRUE(rows[1].starts_with("s:松林店 2024-05-03 所有在售商品档案信息表格打印 | -"))
        << rows[1];
    EXPECT_EQ(
        rows[2],
        "s:货号 | s:品名 | s:类别 | s:规格 | s:单位 | s:品牌 | s:产地 | s:零售价 | s:进货价 | "
        "s:批发价 | s:供应商 | s:经营方式 | s:备注1 | s:保质期(天) | s:供应商编码#@ | "
        "s:商品状态#@ | s:计价方式#@ | s:进货规格#@ | s:联营扣率#@ | s:配送价#@ | s:商品类型#@ | "
        "s:允许积分#@ | s:管理库存#@ | s:会员价#@");
    EXPECT_TRUE(rows[3].starts_with("s:31 | s:品31 |")) << rows[3];
    EXPECT_NE(rows[3].find("| s:1001#@ | s:正常#@ | s:计件#@ | s:1.00#@ | s:0.1#@ |"),
              std::string::npos)
        << rows[3];
    // 32's supplier 乙 has no entry in 供应商资料.xlsx, so its code cell is empty.
    EXPECT_NE(rows[4].find("| - | s:正常#@ | s:计件#@ | s:1.00#@ |"), std::string::npos) << rows[4];
    EXPECT_NE(rows[5].find("| s:0.0#@ |"), std::string::npos) << rows[5];
    // Two zeros were changed, for 31 and for 32 (cleaned from "3 2"); 33's "0.0" was left as it
    // was.
    EXPECT_TRUE(logged("进货规格值修改完成：共修改 2 个0值为1.00"));
    EXPECT_TRUE(logged("修改进货规格：货号=31，0改为1.00"));
    std::ifstream in(table(), std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), tableBytes);
}

// Each step first checks what it needs and refuses with a log line and a 提示 box. Step 9 needs the
// complete table, and steps 10 to 14 need the upload folder.
TEST_F(UploadSteps, RefusedChecks) {
    TANDOREL_REQUIRE_CODECS();
    makeArchiveFolder();
    struct Case {
        std::string button, line;
    };
    for (const Case& c : {Case{"9", "错误：完整商品档案文件不存在，请先执行第六步"},
                          Case{"10", "错误：待上传新系统资料文件夹不存在，请先执行第九步"},
                          Case{"11", "错误：待上传新系统资料文件夹不存在，请先执行第九步"},
                          Case{"12", "错误：待上传新系统资料文件夹不存在，请先执行第九步"},
                          Case{"13", "错误：待上传新系统资料文件夹不存在，请先执行第九步"},
                          Case{"14", "错误：待上传新系统资料文件夹不存在，请先执行第九步"}}) {
        press(c.button);
        EXPECT_EQ(logTexts().back(), c.line) << c.button;
        EXPECT_EQ(h.dialogs.last().title, "提示") << c.button;
    }
    // Once the folder and table exist, steps 12 and 14 fail on the missing 供应商资料 file. Step 11
    // reports its missing export in the dialog text instead.
    makeUploadFolder();
    writeTable({product("1")});
    press("12");
    EXPECT_EQ(logTexts().back(), "错误：供应商资料文件不存在，请先执行第九步");
    press("14");
    EXPECT_EQ(logTexts().back(), "错误：供应商资料文件不存在，请先执行第九步");
    press("11");
    EXPECT_EQ(h.dialogs.last().text, "商品（商品门店价格）文件不存在！请检查文件路径：" +
                                         shown("系统导出/商品（商品门店价格）.xls"));
    // Refusals never reach the log file: only step 1's block is there.
    std::ifstream log(logFile(), std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(log)), {});
    EXPECT_EQ(file.find(frame::toGb18030("开始执行第十")), std::string::npos);
}

}  // namespace
}  // namespace tandorel::test
