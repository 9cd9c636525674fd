/*
 * Runs archive steps 9 to 14, one local function per step. Each public process* wrapper hands its
 * step to runArchiveStep together with an opening log line. A step first checks its required
 * folders and files with the require* helpers and returns Refused if any is missing. Otherwise it
 * opens the input workbooks, passes their sheets to a builder, saves the built workbook into the
 * upload folder, and reports counts in the log and in a dialog. A failure in opening, building or
 * saving is caught inside the step and reported, and the step still ends normally.
 */
#include "archive/upload_steps.h"

#include <memory>
#include <optional>
#include <system_error>

#include "archive/archive_step.h"
#include "archive/combinations.h"
#include "archive/product_upload.h"
#include "archive/supplier_data.h"
#include "archive/upload_common.h"
#include "archive/upload_tables.h"
#include "frame/fs_util.h"
#include "sheet/io.h"

namespace tandorel::archive {

namespace fs = std::filesystem;

namespace {

// The sink captures ctx by reference, so it stays usable only while ctx lives. Every sink made
// here is passed to a builder inside the same step call.
LineSink logTo(frame::ArchiveStepContext& ctx) {
    return [&ctx](const std::string& line) { ctx.log.write(line); };
}

std::string shown(const fs::path& p) {
    return frame::displayPath(p);
}

// The name goes through pathFromUtf8, so Chinese file names become native paths under the export
// folder.
fs::path exportFile(const ArchiveFolder& folder, std::string_view name) {
    return folder.path(kExportFolder) / frame::pathFromUtf8(name);
}

// The first sheet of `file`, opened into `book` when a builder asks for it.
OpenWhenNeeded<const sheet::Worksheet> firstSheetWhenNeeded(std::unique_ptr<sheet::Workbook>& book,
                                                            const fs::path& file) {
    // The opened workbook is stored in the caller's `book`, not in the lambda, so the returned
    // sheet reference stays valid after the call for as long as `book` is neither reset nor out of
    // scope. Calling the lambda a second time reopens the file and replaces `book`, which
    // invalidates any earlier reference. An empty workbook throws FileError, and the step's catch
    // reports it.
    return [&book, file]() -> const sheet::Worksheet& {
        book = sheet::openWorkbook(file);
        if (book->sheetCount() == 0) throw sheet::FileError(file, "工作簿中没有工作表");
        return book->sheet(0);
    };
}

// A worker's failure: "错误：<what>时出错 - reason" and the error box.
void reportFailure(frame::ArchiveStepContext& ctx, const std::string& what) {
    // Every caller of reportFailure is a catch block, so the reason comes from the exception in
    // flight.
    const std::string reason = currentErrorText();
    ctx.log.write("错误：" + what + "时出错 - " + reason);
    ctx.dialogs.error(what + "时出错：" + reason, "错误");
}

// ---- step 9 -----------------------------------------------------------------------

StepEnd supplierData(frame::ArchiveStepContext& ctx, const ArchiveFolder& folder) {
    const fs::path products = productTablePath(folder);
    const fs::path exportPath = exportFile(folder, "供应商.xls");
    const fs::path upload = folder.path(kUploadFolder);
    const fs::path output = supplierDataPath(folder);
    // The product table comes from an earlier step, which the message names. The supplier export
    // must have been placed in the export folder by hand.
    if (!requireFile(ctx, products, "错误：完整商品档案文件不存在，请先执行第六步",
                     "完整商品档案文件不存在，请先执行第六步！") ||
        !requireFile(ctx, exportPath, "错误：供应商文件不存在",
                     "供应商文件不存在！请检查文件路径：" + shown(exportPath)))
        return StepEnd::Refused;
    // The error_code overload makes a failed check read as "not a directory" instead of throwing,
    // so the folder is then created.
    std::error_code ec;
    if (fs::is_directory(upload, ec)) {
        ctx.log.write("待上传新系统资料文件夹已存在：" + shown(upload));
    } else {
        frame::createFolder(upload);
        ctx.log.write("创建待上传新系统资料文件夹：" + shown(upload));
    }

    // 生成供应商资料表
    ctx.log.write("开始处理供应商资料...");
    // The optional stays empty when building fails, and that skips the save below.
    std::optional<SupplierData> data;
    try {
        const auto exportBook = sheet::openWorkbook(exportPath);
        const auto productBook = sheet::openWorkbook(products);
        // Sheet 0 of each workbook is used, whichever sheet was active when the file was saved.
        if (exportBook->sheetCount() == 0) throw sheet::FileError(exportPath, "工作簿中没有工作表");
        if (productBook->sheetCount() == 0) throw sheet::FileError(products, "工作簿中没有工作表");
        data = buildSupplierData(exportBook->sheet(0), productBook->sheet(0), folder.pressed,
                                 logTo(ctx));
    } catch (...) {
        reportFailure(ctx, "处理供应商资料");
    }
    // Only a successful save leads to the completion lines and the print offer. A failed build or
    // save was already reported above.
    bool saved = false;
    if (data) {
        try {
            sheet::saveWorkbook(*data->book, output, sheet::FileFormat::Xlsx);
            saved = true;
        } catch (...) {
            reportFailure(ctx, "保存供应商资料表格");
        }
    }
    if (saved) {
        const std::string count = "共生成 " + std::to_string(data->records) + " 条供应商记录";
        ctx.log.write("供应商资料处理完成！");
        ctx.log.write(count);
        ctx.log.write("输出文件：" + shown(output));
        offerPrinting(ctx, boxText({"供应商资料处理完成！", count, "是否立即打印？"}), output);
    }

    // The folder is shown whether or not the table was saved, after the log is kept.
    ctx.log.saveFile(folder.logFile());
    ctx.log.write("正在打开待上传新系统资料文件夹...");
    try {
        ctx.shell.openFolder(upload, false);
        ctx.log.write("文件夹已打开：" + shown(upload));
    } catch (...) {
        ctx.log.write("警告：打开文件夹失败 - " + currentErrorText() + "，请手动打开：" +
                      shown(upload));
    }
    // Unlike the other steps, this one returns LogSaved, matching the saveFile call above.
    return StepEnd::LogSaved;
}

// ---- step 10 ----------------------------------------------------------------------

StepEnd combinations(frame::ArchiveStepContext& ctx, const ArchiveFolder& folder) {
    const fs::path exportPath = exportFile(folder, "组合商品查询.xls");
    // Requires the result folder, the upload folder, the product table and the combination export,
    // in that order. Checking stops at the first missing one.
    if (!requireResultFolder(ctx, folder) || !requireUploadFolder(ctx, folder) ||
        !requireProductTable(ctx, folder) ||
        !requireFile(ctx, exportPath, "错误：组合商品查询.xls文件不存在",
                     "组合商品查询.xls文件不存在！请检查文件路径：" + shown(exportPath)))
        return StepEnd::Refused;
    const fs::path output = uploadFile(folder, "商品（组合关系）.xls");
    // The pack list goes into the pre-count folder, not the upload folder.
    const fs::path packList =
        folder.path(kPreCountFolder) / frame::pathFromUtf8("预盘单大条码2.xls");

    // 生成商品组合关系表
    ctx.log.write("开始处理商品组合关系...");
    try {
        // Both books are declared before the lambdas that fill them, so the sheets they return
        // stay alive until the try block ends.
        std::unique_ptr<sheet::Workbook> exportBook, productBook;
        // Both inputs are read by the sheet active on opening.
        const auto activeSheetWhenNeeded = [](std::unique_ptr<sheet::Workbook>& book,
                                              const fs::path& file) {
            return [&book, file]() -> const sheet::Worksheet& {
                book = sheet::openWorkbook(file);
                return activeSheetOf(*book, file);
            };
        };
        Combinations result = buildCombinations(
            activeSheetWhenNeeded(exportBook, exportPath),
            activeSheetWhenNeeded(productBook, productTablePath(folder)), logTo(ctx));
        // If buildCombinations or this save throws, the outer catch reports it and the pack list
        // is not attempted.
        sheet::saveWorkbook(*result.book, output, sheet::FileFormat::Xls);
        const std::string count = "共生成 " + std::to_string(result.written) + " 条组合关系记录";
        ctx.log.write("商品组合关系处理完成！");
        ctx.log.write(count);
        ctx.log.write("输出文件：" + shown(output));
        ctx.log.write("开始生成预盘单大条码2文件...");

        // 生成预盘单大条码2文件: its failure leaves the saved relations in place.
        try {
            ctx.log.write("正在创建预盘单大条码2文件：" + shown(packList));
            // The pack list is read from the first sheet of the freshly built relations book, with
            // the record count plus one as its row argument; for example, 40 written relations
            // give 41.
            PackList packs = buildPackList(result.book->sheet(0), result.written + 1);
            sheet::saveWorkbook(*packs.book, packList, sheet::FileFormat::Xls);
            ctx.log.write("预盘单大条码2文件生成完成！");
            ctx.log.write("共筛选出 " + std::to_string(packs.packs) + " 个唯一货号");
            ctx.log.write("预盘单大条码2文件保存在：" + shown(packList));
        } catch (...) {
            const std::string reason = currentErrorText();
            ctx.log.write("错误：生成预盘单大条码2文件时出错 - " + reason);
            ctx.dialogs.warning("生成预盘单大条码2文件时出错：" + reason, "导出错误");
        }
        // The summary box is shown even if the pack list failed, and it still names the pack list
        // path.
        ctx.dialogs.info(
            boxText({"商品组合关系处理完成！", count, "商品组合关系文件：" + shown(output),
                     "预盘单大条码2文件：" + shown(packList)}),
            "处理完成");
    } catch (...) {
        reportFailure(ctx, "处理商品组合关系");
    }
    // Returns Ran whether the work succeeded or failed. Failures show only in the log and the
    // dialogs.
    return StepEnd::Ran;
}

// ---- step 11 ----------------------------------------------------------------------

StepEnd storePrices(frame::ArchiveStepContext& ctx, const ArchiveFolder& folder) {
    const fs::path exportPath = exportFile(folder, "商品（商品门店价格）.xls");
    if (!requireResultFolder(ctx, folder) || !requireUploadFolder(ctx, folder) ||
        !requireProductTable(ctx, folder) ||
        !requireFile(ctx, exportPath, "错误：商品（商品门店价格）文件不存在",
                     "商品（商品门店价格）文件不存在！请检查文件路径：" + shown(exportPath)))
        return StepEnd::Refused;
    const fs::path output = uploadFile(folder, "商品（商品门店价格）待上传.xls");

    // 生成商品门店价格表
    ctx.log.write("开始完整处理：从商品档案提取基础数据，再从价格文件匹配更新...");
    ctx.log.write("注意：只清理价格文件中的货号，不清理商品档案文件中的货号");
    try {
        std::unique_ptr<sheet::Workbook> productBook, exportBook;
        // The product table is read from its first sheet, but the price file must have a sheet
        // named Sheet1. A null from sheetByName becomes a FileError.
        StorePrices result = buildStorePrices(
            firstSheetWhenNeeded(productBook, productTablePath(folder)),
            [&]() -> const sheet::Worksheet& {
                exportBook = sheet::openWorkbook(exportPath);
                const sheet::Worksheet* prices = exportBook->sheetByName("Sheet1");
                if (!prices) throw sheet::FileError(exportPath, "找不到名为Sheet1的工作表");
                return *prices;
            },
            logTo(ctx));
        sheet::saveWorkbook(*result.book, output, sheet::FileFormat::Xls);
        // The count is the number of product table rows written, not the number of price records
        // read.
        const std::string count = "共生成 " + std::to_string(result.baseRows) + " 条记录";
        ctx.log.write("完整处理完成！");
        ctx.log.write(count);
        ctx.log.write("输出文件：" + shown(output));
        ctx.dialogs.info(boxText({"商品门店价格处理完成！", count,
                                  "成功匹配 " + std::to_string(result.matched) + " 条价格数据",
                                  "未匹配 " + std::to_string(result.unmatched) + " 条数据",
                                  "文件已保存为：" + shown(output)}),
                         "处理完成");
    } catch (...) {
        reportFailure(ctx, "处理商品门店价格");
    }
    return StepEnd::Ran;
}

// ---- step 12 ----------------------------------------------------------------------

StepEnd supplierRelations(frame::ArchiveStepContext& ctx, const ArchiveFolder& folder) {
    // Also requires the supplier data table that step 9 writes.
    if (!requireResultFolder(ctx, folder) || !requireUploadFolder(ctx, folder) ||
        !requireProductTable(ctx, folder) || !requireSupplierData(ctx, folder))
        return StepEnd::Refused;
    const fs::path output = uploadFile(folder, "商品（供应商商品关系）待上传.xls");

    // 生成商品供应商关系表
    ctx.log.write("开始处理商品供应商关系...");
    try {
        ctx.log.write("第一步：正在从供应商资料文件读取供应商编码...");
        // The supplier workbook is opened right away, while the product table opens only when the
        // builder asks for it.
        const auto supplierBook = sheet::openWorkbook(supplierDataPath(folder));
        const sheet::Worksheet& codes =
            sheetNamedSheet1(*supplierBook, logTo(ctx), "供应商资料工作表");
        std::unique_ptr<sheet::Workbook> productBook;
        SupplierRelations result = buildSupplierRelations(
            codes, firstSheetWhenNeeded(productBook, productTablePath(folder)), logTo(ctx));
        sheet::saveWorkbook(*result.book, output, sheet::FileFormat::Xls);
        const std::string count = "共生成 " + std::to_string(result.rows) + " 条记录";
        ctx.log.write("商品供应商关系处理完成！");
        ctx.log.write(count);
        ctx.log.write("所有约定价（D列）已设为0");
        ctx.log.write("输出文件：" + shown(output));
        ctx.dialogs.info(boxText({"商品供应商关系处理完成！", count,
                                  "成功匹配供应商编码 " + std::to_string(result.matched) + " 条",
                                  "未匹配供应商编码 " + std::to_string(result.unmatched) + " 条",
                                  "所有约定价（D列）已设为0", "文件已保存为：" + shown(output)}),
                         "处理完成");
    } catch (...) {
        reportFailure(ctx, "处理商品供应商关系");
    }
    return StepEnd::Ran;
}

// ---- step 13 ----------------------------------------------------------------------

StepEnd initialStock(frame::ArchiveStepContext& ctx, const ArchiveFolder& folder) {
    const fs::path exportPath = exportFile(folder, "库存查询-实时库存.xls");
    if (!requireResultFolder(ctx, folder) || !requireExportFolder(ctx, folder) ||
        !requireUploadFolder(ctx, folder) || !requireProductTable(ctx, folder) ||
        !requireFile(ctx, exportPath, "错误：库存查询-实时库存.xls文件不存在",
                     "库存查询-实时库存.xls文件不存在！请检查文件路径：" + shown(exportPath)))
        return StepEnd::Refused;
    const fs::path output = uploadFile(folder, "商品（商品初始库存）待上传.xls");
    const fs::path listPath =
        folder.path(kResultFolder) / frame::pathFromUtf8("未匹配库存商品.xlsx");

    // 生成商品初始库存表
    ctx.log.write("开始处理商品初始库存...");
    try {
        ctx.log.write("第一步：正在从库存查询文件读取库存数据...");
        std::unique_ptr<sheet::Workbook> stockBook, productBook;
        // Calling the lambda at once opens the stock file before building. stockBook keeps that
        // workbook alive for the `stock` reference.
        const sheet::Worksheet& stock = firstSheetWhenNeeded(stockBook, exportPath)();
        InitialStock result = buildInitialStock(
            stock, firstSheetWhenNeeded(productBook, productTablePath(folder)), logTo(ctx));

        // The builder leaves unmatchedList empty when every product code found a stock entry.
        if (!result.unmatchedList) {
            // An earlier list stays as it is: this run has nothing to put in it.
            ctx.log.write("未匹配库存商品：无");
        } else {
            ctx.log.write("第三步：正在生成未匹配库存商品文件...");
            sheet::saveWorkbook(*result.unmatchedList, listPath, sheet::FileFormat::Xlsx);
            ctx.log.write("未匹配库存商品文件生成完成：" + shown(listPath));
            ctx.log.write("共筛选出 " + std::to_string(result.unmatched) + " 个未匹配库存的商品");
            ctx.log.write("未匹配商品货号列表（前20个）：");
            // At most 20 codes are listed; with 27 unmatched codes, 20 are printed and then a line
            // for the other 7.
            const size_t shownCodes = std::min<size_t>(20, result.unmatchedCodes.size());
            for (size_t i = 0; i < shownCodes; ++i)
                ctx.log.write("  " + std::to_string(i + 1) + ". " + result.unmatchedCodes[i]);
            if (result.unmatchedCodes.size() > 20)
                ctx.log.write("...（还有 " + std::to_string(result.unmatchedCodes.size() - 20) +
                              " 个未匹配商品）");
        }
        // The trace report reads back the built sheet before it is saved.
        logStockTraceReport(result.book->sheet(0), logTo(ctx));
        sheet::saveWorkbook(*result.book, output, sheet::FileFormat::Xls);
        const std::string count = "共生成 " + std::to_string(result.rows) + " 条记录";
        ctx.log.write("商品初始库存处理完成！");
        ctx.log.write(count);
        ctx.log.write("输出文件：" + shown(output));
        // The dialog names the unmatched list path even when this run saved no list there.
        ctx.dialogs.info(
            boxText({"商品初始库存处理完成！", count,
                     "成功匹配库存数据 " + std::to_string(result.matched) + " 条",
                     "未匹配库存数据 " + std::to_string(result.unmatched) + " 条",
                     "未匹配商品文件：" + shown(listPath), "文件已保存为：" + shown(output)}),
            "处理完成");
    } catch (...) {
        reportFailure(ctx, "处理商品初始库存");
    }
    return StepEnd::Ran;
}

// ---- step 14 ----------------------------------------------------------------------

StepEnd productUpload(frame::ArchiveStepContext& ctx, const ArchiveFolder& folder) {
    const fs::path exportPath = exportFile(folder, "商品.xls");
    // Step 14 needs the supplier data from step 9 as well as the system's 商品.xls export.
    if (!requireExportFolder(ctx, folder) || !requireUploadFolder(ctx, folder) ||
        !requireProductTable(ctx, folder) || !requireSupplierData(ctx, folder) ||
        !requireFile(ctx, exportPath, "错误：系统导出商品文件不存在",
                     "系统导出商品文件不存在！请检查文件路径：" + shown(exportPath)))
        return StepEnd::Refused;
    const fs::path output = uploadFile(folder, "商品待上传.xls");

    // 生成商品档案上传表
    ctx.log.write("开始处理商品档案上传...");
    try {
        // `table` holds the product table that the builder edits through the non-const sheet
        // reference. Only that edited book is saved as the output.
        std::unique_ptr<sheet::Workbook> supplierBook, exportBook, table;
        const UploadCounts counts = buildProductUpload(
            // Edited in memory and saved under the new name: the table on disk never changes.
            [&]() -> sheet::Worksheet& {
                table = sheet::openWorkbook(productTablePath(folder));
                if (table->sheetCount() == 0)
                    throw sheet::FileError(productTablePath(folder), "工作簿中没有工作表");
                return table->sheet(0);
            },
            firstSheetWhenNeeded(supplierBook, supplierDataPath(folder)),
            [&]() -> const sheet::Workbook& {
                exportBook = sheet::openWorkbook(exportPath);
                return *exportBook;
            },
            logTo(ctx));
        ctx.log.write("第十步：另存为文件...");
        // `table` is set only once the builder has called the first lambda.
        sheet::saveWorkbook(*table, output, sheet::FileFormat::Xls);
        ctx.log.write("文件已另存为：" + shown(output));
        ctx.log.write("商品档案上传处理完成！");
        ctx.dialogs.info(
            boxText({"商品档案上传处理完成！",
                     "供应商编码匹配：" + std::to_string(counts.supplierHits) + " 个",
                     "系统商品数据匹配：" + std::to_string(counts.attributeHits) + " 个",
                     "进货规格值修改：" + std::to_string(counts.unitFixes) + " 个",
                     "文件已另存为：" + shown(output)}),
            "处理完成");
    } catch (...) {
        reportFailure(ctx, "处理商品档案上传");
    }
    return StepEnd::Ran;
}

}  // namespace

// Each wrapper pairs a heading that names the step with its local step function.
void processSupplierData(frame::ArchiveStepContext& ctx) {
    runArchiveStep(ctx, "开始执行第九步：供应商资料处理", supplierData);
}
void processCombinations(frame::ArchiveStepContext& ctx) {
    runArchiveStep(ctx, "开始执行第十步：商品组合关系处理", combinations);
}
void processStorePrices(frame::ArchiveStepContext& ctx) {
    runArchiveStep(ctx, "开始执行第十一步：商品门店价格处理", storePrices);
}
void processSupplierRelations(frame::ArchiveStepContext& ctx) {
    runArchiveStep(ctx, "开始执行第十二步：商品供应商关系处理", supplierRelations);
}
void processInitialStock(frame::ArchiveStepContext& ctx) {
    runArchiveStep(ctx, "开始执行第十三步：商品初始库存处理", initialStock);
}
void processProductUpload(frame::ArchiveStepContext& ctx) {
    runArchiveStep(ctx, "开始执行第十四步：商品档案上传处理", productUpload);
}

}  // namespace tandorel::archive
