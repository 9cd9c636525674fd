/*
 * Step 6 checks that the shelf table from step 5 and four exports exist; buildTable then opens
 * each export's active sheet, reads lookups from them and joins them onto the shelf table's rows.
 * The rows are sorted by shelf, written under a title with the store and date, and saved as xlsx
 * in the result folder. Only after that save succeeds are the bulk-barcode list exported and
 * printing offered. Exceptions from reading are caught in productTableStep, so nothing is saved
 * when an export fails.
 */
#include "archive/product_step.h"

#include <memory>
#include <system_error>

#include "archive/archive_step.h"
#include "archive/product_table.h"
#include "frame/fs_util.h"
#include "frame/run_log.h"
#include "sheet/io.h"

namespace tandorel::archive {

namespace fs = std::filesystem;

namespace {

struct Inputs {
    fs::path shelfTable, headquarters, store, combinations, translations;
};

std::unique_ptr<sheet::Workbook> openExport(const fs::path& file) {
    std::unique_ptr<sheet::Workbook> book = sheet::openWorkbook(file);
    // A book with no sheets becomes an error, so callers can always take the active sheet.
    if (book->sheetCount() == 0) throw sheet::FileError(file, "工作簿中没有工作表");
    return book;
}

const sheet::Worksheet& shownSheet(const sheet::Workbook& book) {
    return book.sheet(book.activeSheet);
}

void logAll(frame::ArchiveStepContext& ctx, const std::vector<std::string>& lines) {
    for (const std::string& line : lines) ctx.log.write(line);
}

// The bulk-barcode list beside the pre-count sheets; a failure here leaves the saved
// table as it is.
void exportBigBarcodes(frame::ArchiveStepContext& ctx, const ArchiveFolder& folder,
                       const sheet::Worksheet& table) {
    try {
        ctx.log.write("开始筛选大条码数据...");
        const fs::path dir = folder.path(kPreCountFolder);
        std::error_code ec;
        // The pre-count folder is made again if it has been removed.
        if (!fs::is_directory(dir, ec)) {
            frame::createFolder(dir);
            ctx.log.write("创建预盘单文件夹：" + frame::displayPath(dir));
        }
        const fs::path file = dir / frame::pathFromUtf8("预盘单大条码.xls");
        const std::string shown = frame::displayPath(file);
        ctx.log.write("正在创建大条码导出文件：" + shown);
        auto book = sheet::Workbook::create();
        // The list is built from the product table just written, and m is the number of rows it
        // holds.
        const int m = writeBigBarcodeList(table, book->sheet(0));
        sheet::saveWorkbook(*book, file, sheet::FileFormat::Xls);
        const std::string found = "共筛选出 " + std::to_string(m) + " 条大条码记录";
        ctx.log.write("大条码数据导出完成！");
        ctx.log.write(found);
        ctx.log.write("大条码文件保存在：" + frame::displayPath(dir));
        ctx.dialogs.info(boxText({"大条码数据导出完成！", found, "文件已保存为：" + shown}),
                         "大条码导出完成");
    } catch (...) {
        const std::string reason = currentErrorText();
        ctx.log.write("错误：导出大条码数据时出错 - " + reason);
        ctx.dialogs.warning("导出大条码数据时出错：" + reason, "导出错误");
    }
}

void buildTable(frame::ArchiveStepContext& ctx, const ArchiveFolder& folder, const Inputs& in) {
    ctx.log.write("开始生成完整商品表格...");

    ctx.log.write("正在读取组合商品查询表格...");
    const auto combinationBook = openExport(in.combinations);
    // Each reader returns its own counts and warnings, and these are logged in the order the books
    // are read.
    const FirstWinsMap barcodes = readBarcodes(shownSheet(*combinationBook));
    ctx.log.write("组合商品查询表最后一行：" + std::to_string(barcodes.lastRow));
    ctx.log.write("组合商品查询表数据从第 2 行开始读取");
    logAll(ctx, barcodes.warnings);
    ctx.log.write("组合商品查询表统计：总行数 " + std::to_string(barcodes.lastRow - 1) +
                  "，有效数据 " + std::to_string(barcodes.valid) + "，无效数据 " +
                  std::to_string(barcodes.invalid));

    ctx.log.write("正在读取商品档案（翻译）表格...");
    const auto translationBook = openExport(in.translations);
    const FirstWinsMap english = readEnglishNames(shownSheet(*translationBook));
    ctx.log.write("翻译表最后一行：" + std::to_string(english.lastRow));
    ctx.log.write("翻译表数据从第 2 行开始读取");
    logAll(ctx, english.warnings);
    ctx.log.write("商品档案（翻译）表统计：总行数 " + std::to_string(english.lastRow - 1) +
                  "，有效数据 " + std::to_string(english.valid));

    ctx.log.write("正在读取商品信息（总部）表格...");
    const auto headquartersBook = openExport(in.headquarters);
    // The books stay alive until buildTable ends, because ProductSources holds pointers to their
    // sheets and row maps.
    const sheet::Worksheet& headquarters = shownSheet(*headquartersBook);
    const RowMap headquartersRows = readRowMap(headquarters, 2, "商品信息（总部）");
    logAll(ctx, headquartersRows.warnings);
    ctx.log.write("商品信息（总部）表共 " + std::to_string(headquartersRows.lastRow - 1) +
                  " 行数据，有效货号 " + std::to_string(headquartersRows.rows.size()) + " 个");

    ctx.log.write("正在读取门店商品档案表格...");
    const auto storeBook = openExport(in.store);
    const sheet::Worksheet& store = shownSheet(*storeBook);
    const StoreColumns storeColumns = readStoreColumns(store);
    logAll(ctx, storeColumns.warnings);
    // The store sheet is read twice: once for its column layout and once for its rows by code.
    const RowMap storeRows = readRowMap(store, 6, "门店商品档案");
    logAll(ctx, storeRows.warnings);
    ctx.log.write("门店商品档案表共 " + std::to_string(storeRows.lastRow - 1) +
                  " 行数据，有效货号 " + std::to_string(storeRows.rows.size()) + " 个");

    ctx.log.write("正在读取电子货架表...");
    const auto shelfBook = openExport(in.shelfTable);
    const ProductSources sources{&headquarters, &headquartersRows, &store,  &storeRows,
                                 &storeColumns, &barcodes,         &english};
    std::vector<ProductRow> rows = joinProducts(
        shownSheet(*shelfBook), sources, [&](const std::string& line) { ctx.log.write(line); });
    // Sorting is skipped when no row was joined, but the table is still written and saved.
    if (!rows.empty()) {
        ctx.log.write("正在按照货架号排序...");
        sortByShelf(rows);
    }

    // The title and stamp use the time kept in the folder, not a new clock reading.
    const frame::LocalTime& now = folder.pressed;
    auto book = sheet::Workbook::create();
    writeProductTable(
        book->sheet(0), rows,
        folder.storeName + " " + frame::formatDate(now) + " 所有在售商品档案信息表格打印",
        minuteStamp(now));
    const fs::path output = folder.path(kResultFolder) /
                            frame::pathFromUtf8(folder.storeName + "所有在售商品档案资料.xlsx");
    try {
        sheet::saveWorkbook(*book, output, sheet::FileFormat::Xlsx);
    } catch (...) {
        const std::string reason = currentErrorText();
        ctx.log.write("错误：保存完整商品表格时出错 - " + reason);
        ctx.dialogs.error("保存完整商品表格时出错：" + reason, "错误");
        // A failed save stops here, with no bulk-barcode list and no print offer.
        return;
    }

    // The bulk-barcode list is read from the written sheet, so it sees the sorted rows.
    exportBigBarcodes(ctx, folder, book->sheet(0));

    const std::string count = "共生成 " + std::to_string(rows.size()) + " 条商品记录";
    ctx.log.write("完整商品表格生成完成！");
    ctx.log.write(count);
    ctx.log.write("输出文件：" + frame::displayPath(output));
    offerPrinting(ctx, boxText({"完整商品表格生成完成！", count, "是否立即打印？"}), output);
}

StepEnd productTableStep(frame::ArchiveStepContext& ctx, const ArchiveFolder& folder) {
    const fs::path exports = folder.path(kExportFolder);
    auto exportFile = [&](const char* name) { return exports / frame::pathFromUtf8(name); };
    // The shelf table is taken from the result folder as a relative path, and the other four files
    // from the export folder.
    const Inputs in{folder.path("处理结果/电子货架表.xlsx"), exportFile("商品信息.xls"),
                    exportFile("门店商品信息.xls"), exportFile("组合商品查询.xls"),
                    exportFile("商品档案（翻译）.xls")};
    auto checkPath = [](const fs::path& p) { return "！请检查文件路径：" + frame::displayPath(p); };
    // The checks short-circuit in order, so only the first missing input is reported.
    if (!requireFolder(ctx, exports, "错误：系统导出文件夹不存在",
                       "系统导出文件夹不存在！请检查路径：" + frame::displayPath(exports)) ||
        !requireFile(ctx, in.shelfTable, "错误：电子货架表不存在，请先执行第五步",
                     "电子货架表不存在，请先执行第五步！") ||
        !requireFile(ctx, in.headquarters, "错误：商品信息.xls文件不存在",
                     "商品信息.xls文件不存在" + checkPath(in.headquarters)) ||
        !requireFile(ctx, in.store, "错误：门店商品信息.xls文件不存在",
                     "门店商品信息.xls文件不存在" + checkPath(in.store)) ||
        !requireFile(ctx, in.combinations, "错误：商品（组合关系）文件不存在",
                     "商品（组合关系）文件不存在" + checkPath(in.combinations)))
        return StepEnd::Refused;
    ctx.log.write("商品（组合关系）文件存在：" + frame::displayPath(in.combinations));
    if (!requireFile(ctx, in.translations, "错误：商品档案（翻译）文件不存在",
                     "商品档案（翻译）文件不存在" + checkPath(in.translations)))
        return StepEnd::Refused;
    ctx.log.write("商品档案（翻译）文件存在：" + frame::displayPath(in.translations));

    try {
        buildTable(ctx, folder, in);
    } catch (...) {
        // An export that cannot be read ends the build before anything is saved.
        const std::string reason = currentErrorText();
        ctx.log.write("错误：生成完整商品表格时出错 - " + reason);
        ctx.dialogs.error("生成完整商品表格时出错：" + reason, "错误");
    }
    // The step returns Ran even when the build failed, since all the inputs were present.
    return StepEnd::Ran;
}

}  // namespace

void buildCompleteProductTable(frame::ArchiveStepContext& ctx) {
    runArchiveStep(ctx, "开始执行第六步：生成完整商品表格", productTableStep);
}

}  // namespace tandorel::archive
