/*
 * Runs step twenty. It checks the folders and the source file, then copies the purchase-receipt
 * lines of the stock movement export into 预盘单入库单.xls in the pre-count folder. receiptsStep refuses
 * before anything is opened if a folder or the file is missing. extractReceipts catches every
 * exception and reports it in the log and an error dialog. When no line matches, a warning is
 * shown and no file is written.
 */
#include "archive/receipts_step.h"

#include <memory>

#include "archive/archive_step.h"
#include "archive/receipts.h"
#include "frame/fs_util.h"
#include "sheet/io.h"
#include "sheet/ops.h"

namespace tandorel::archive {

namespace fs = std::filesystem;

namespace {

// 提取采购入库单
void extractReceipts(frame::ArchiveStepContext& ctx, const fs::path& source,
                     const fs::path& output) {
    const std::string shownOutput = frame::displayPath(output);
    ctx.log.write("开始处理入库单文件...");
    ctx.log.write("源文件：" + frame::displayPath(source));
    ctx.log.write("输出文件：" + shownOutput);
    try {
        ctx.log.write("正在打开源文件...");
        // Edited in memory only: the export on disk never changes.
        const std::unique_ptr<sheet::Workbook> book = sheet::openWorkbook(source);
        if (book->sheetCount() == 0) throw sheet::FileError(source, "工作簿中没有工作表");
        sheet::Worksheet& ws = book->sheet(book->activeSheet);
        // This count is taken from column A before column B is deleted, and it is at least 1. It
        // bounds countReceipts.
        const int lastRow = std::max(1, ws.lastRowInColumn(1));
        ctx.log.write("源文件总行数：" + std::to_string(lastRow));

        ctx.log.write("正在删除B列...");
        // The deletion must come first because filterReceipts puts the criterion on the sixth used
        // column, which is the export's original G only after B is gone.
        sheet::deleteColumns(ws, 2);
        ctx.log.write("B列删除完成");

        ctx.log.write("正在筛选F列为(PI)采购收货单的数据...");
        const ReceiptFilter filter = filterReceipts(ws);
        const int count = countReceipts(filter, lastRow);
        ctx.log.write("筛选出 " + std::to_string(count) + " 条(PI)采购收货单数据");
        if (count == 0) {
            // An earlier list stays as it was.
            ctx.log.write("警告：未找到(PI)采购收货单数据");
            ctx.dialogs.warning("未找到(PI)采购收货单数据！", "提示");
            return;
        }

        ctx.log.write("正在复制筛选后的数据...");
        auto list = sheet::Workbook::create();
        sheet::Worksheet& out = list->sheet(0);
        copyVisibleRows(ws, filter, out);
        // The last row of the output is taken from its column A and is at least 1. It limits the
        // borders in formatReceiptList.
        const int copied = std::max(1, out.lastRowInColumn(1));
        ctx.log.write("筛选后数据行数：" + std::to_string(copied));
        ctx.log.write("正在删除其他列，只保留A列和B列...");
        ctx.log.write(keepFirstTwoColumns(out) ? "删除完成，只保留A列和B列"
                                               : "数据只有A列和B列，无需删除");
        formatReceiptList(out, copied);

        ctx.log.write("正在保存文件...");
        sheet::saveWorkbook(*list, output, sheet::FileFormat::Xls);
        const std::string found = "共处理 " + std::to_string(count) + " 条采购收货单数据";
        ctx.log.write("采购入库单处理完成！");
        ctx.log.write(found);
        ctx.log.write("输出文件：" + shownOutput);
        ctx.dialogs.info(boxText({"采购入库单处理完成！", found, "文件已保存为：" + shownOutput}),
                         "处理完成");
    } catch (...) {
        const std::string reason = currentErrorText();
        ctx.log.write("错误：处理采购入库单时出错 - " + reason);
        ctx.dialogs.error("处理采购入库单时出错：" + reason, "错误");
    }
}

StepEnd receiptsStep(frame::ArchiveStepContext& ctx, const ArchiveFolder& folder) {
    const fs::path source =
        folder.path(kExportFolder) / frame::pathFromUtf8("库存查询-出入库明细.xls");
    // The checks run in order, and the first one that fails reports its own message and refuses
    // the step.
    if (!requireFolder(ctx, folder.path(kExportFolder), "错误：系统导出文件夹不存在",
                       "系统导出文件夹不存在！") ||
        !requireFolder(ctx, folder.path(kPreCountFolder), "错误：预盘单文件夹不存在",
                       "预盘单文件夹不存在！") ||
        !requireFile(
            ctx, source, "错误：库存查询-出入库明细.xls文件不存在",
            "库存查询-出入库明细.xls文件不存在！请检查文件路径：" + frame::displayPath(source)))
        return StepEnd::Refused;
    extractReceipts(ctx, source,
                    folder.path(kPreCountFolder) / frame::pathFromUtf8("预盘单入库单.xls"));
    // Ran is returned even when the extraction found nothing or failed, because extractReceipts
    // has already reported those cases.
    return StepEnd::Ran;
}

}  // namespace

void extractPurchaseReceipts(frame::ArchiveStepContext& ctx) {
    runArchiveStep(ctx, "开始执行第二十步：采购入库单处理", receiptsStep);
}

}  // namespace tandorel::archive
