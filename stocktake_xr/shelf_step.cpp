/*
 * Reads every .xls stock-count export in the store's 库存盘点单 folder and takes each file's shelf name
 * from its file name. All files merge into one ShelfDictionary keyed by item code, so an item
 * found on several shelves ends as one record with its counts summed. That dictionary is then
 * written into the shelf table, which is saved as .xlsx and opened. An exception from opening,
 * reading or saving ends the whole step in the catch block at the bottom.
 */
#include "stocktake_xr/shelf_step.h"

#include <algorithm>
#include <string>
#include <system_error>

#include "frame/fs_util.h"
#include "sheet/io.h"
#include "stocktake_edt/shelf_step.h"
#include "stocktake_xr/shelf_records.h"
#include "stocktake_xr/xr_common.h"

namespace tandorel::xr {

namespace fs = std::filesystem;
using edt::boxLines;

namespace {

constexpr int kReadColumns = 10;  // columns 1 to 10 of an export carry the record

}  // namespace

void buildShelfTable(frame::BufferedStepContext& ctx) {
    ctx.log.write("开始执行第三步：生成电子货架表");
    // The start time is taken before the folder check, so the elapsed seconds cover listing,
    // reading and saving.
    const auto started = ctx.clock.monotonic();
    if (!requireStoreFolder(ctx)) return;

    const fs::path sourceDir = edt::under(ctx.store.folderPath, kStockCountFolder);
    const std::string source = edt::displayFolder(sourceDir);
    const fs::path target =
        edt::under(edt::under(ctx.store.folderPath, edt::kResultFolder), edt::kShelfTableFileName);
    const std::string shownTarget = frame::displayPath(target);

    try {
        ctx.log.write("源文件夹：" + source);
        ctx.log.write("目标文件：" + shownTarget);

        std::error_code ec;
        // Given an error_code, a failed check counts as a missing folder rather than throwing.
        if (!fs::is_directory(sourceDir, ec)) {
            ctx.log.write("错误：库存盘点单文件夹不存在");
            ctx.dialogs.warning(
                boxLines({"库存盘点单文件夹不存在！请先导出库存盘点单文件到：", source}),
                "文件夹不存在");
            return;
        }
        const std::vector<fs::path> files = edt::xlsFiles(sourceDir);
        const std::string count = std::to_string(files.size());
        ctx.log.write("找到 " + count + " 个库存盘点单文件");
        if (files.empty()) {
            ctx.log.write("错误：未找到库存盘点单文件");
            ctx.dialogs.warning(boxLines({"在库存盘点单文件夹中没有找到xls文件！",
                                          "请将库存盘点单文件导出到：", source}),
                                "没有文件");
            return;
        }

        ctx.setStatus("正在快速处理 " + count + " 个库存盘点单文件...", frame::kBlue);
        ctx.log.write("开始处理 " + count + " 个库存盘点单文件");
        ctx.log.write("Excel应用程序对象创建成功");
        edt::ShelfDictionary items;
        ctx.log.write("数据字典创建成功");
        ctx.log.write("开始批量处理文件...");

        int contributing = 0;
        // done counts the files already started, so progress shows 0 of n before the first file is
        // read.
        for (size_t done = 0; const fs::path& file : files) {
            ctx.progress("库存盘点单", done++, files.size());
            const std::string name = frame::pathToUtf8(file.filename());
            const std::string shelf = shelfNameFromFile(name);
            ctx.log.write("处理文件：" + name + "，货架名称：" + shelf);

            // A file that cannot be opened throws, and the step stops there without trying the
            // remaining files.
            const auto book = sheet::openWorkbook(file);
            if (book->sheetCount() == 0) throw sheet::FileError(file, "工作簿中没有工作表");
            const sheet::Worksheet& ws = book->sheet(0);
            // Rows are measured down column 1 and columns along row 1, each at least 1. Columns
            // are capped at kReadColumns, so a 14-column export reads 10 and an empty header row
            // reads 1.
            const int lastRow = std::max(1, ws.lastRowInColumn(1));
            const int lastCol = std::min(std::max(1, ws.lastColInRow(1)), kReadColumns);
            ctx.log.write("文件 " + name + " 有 " + std::to_string(lastRow) + " 行数据");
            // A file with only a header adds nothing and is not counted in contributing.
            if (lastRow < 2) {
                ctx.log.write("警告：文件 " + name + " 没有数据行");
                continue;
            }
            // Reading starts at row 2, after the header row. Columns past lastCol reach
            // mergeCountSheet as empty values.
            mergeCountSheet(items, ws.read({2, 1, lastRow, lastCol}), shelf);
            ++contributing;
            ctx.log.write("成功处理文件：" + name + "，当前字典数量：" +
                          std::to_string(items.size()));
        }
        ctx.log.write("文件处理完成，共处理 " + std::to_string(contributing) + " 个文件");

        // The dictionary is empty when every file had only a header or when no row carried an item
        // code.
        if (items.empty()) {
            ctx.log.write("错误：没有成功处理任何数据");
            ctx.dialogs.warning("没有成功处理任何数据！请检查文件格式是否正确。", "处理失败");
            return;
        }

        ctx.log.write("开始创建电子货架表...");
        auto book = sheet::Workbook::create();
        sheet::Worksheet& ws = book->sheet(0);
        const frame::LocalTime now = ctx.clock.now();
        edt::writeShelfTable(ws, items,
                             ctx.store.storeName + " " + edt::minuteStamp(now) + " 生成电子货架表",
                             shelfLayout());
        ctx.log.write("数据写入工作表完成");
        // The count passed here is the number of distinct item codes in the dictionary.
        edt::formatShelfTable(ws, static_cast<int>(items.size()), frame::formatDate(now),
                              shelfLayout());
        ctx.log.write("表格格式美化完成");

        // The new table replaces the old one by a rename once it is complete: a failed
        // save leaves the earlier table in place.
        if (fs::exists(target, ec)) {
            ctx.log.write("删除已存在的目标文件");
            edt::allowReplacing(target);
        }
        // create_directories throws on failure, which ends the step in the catch block below.
        if (!fs::is_directory(target.parent_path(), ec)) {
            fs::create_directories(target.parent_path());
            ctx.log.write("创建目标文件夹：" + frame::displayPath(target.parent_path()));
        }
        sheet::saveWorkbook(*book, target, sheet::FileFormat::Xlsx);
        ctx.log.write("电子货架表保存成功：" + shownTarget);

        const std::chrono::duration<double> took = ctx.clock.monotonic() - started;
        const std::string elapsed = edt::formatElapsed(took.count());
        // The table is handed to the user in their spreadsheet program; not being able
        // to open it does not undo a table already saved.
        try {
            // Only a failure of this call is contained; it is logged as a warning, and the success
            // status and box still follow.
            ctx.shell.openFile(target);
        } catch (...) {
            ctx.log.write("警告：打开电子货架表失败：" + edt::describeCurrentFailure().description);
        }

        ctx.setStatus("电子货架表生成完成（耗时 " + elapsed + " 秒）", frame::kGreen);
        ctx.log.write("电子货架表生成完成，耗时 " + elapsed + " 秒");
        ctx.dialogs.info(boxLines({"电子货架表生成完成！", "",
                                   "共处理了 " + std::to_string(contributing) + " 个文件",
                                   "整合了 " + std::to_string(items.size()) + " 个不同货号",
                                   "处理时间：" + elapsed + " 秒", "文件已保存到：", shownTarget}),
                         "生成成功");
        ctx.log.write("第三步完成，保存日志文件");
        ctx.log.saveFile();
    } catch (...) {
        const edt::FailureInfo failure = edt::describeCurrentFailure();
        const std::string message = boxLines({"生成电子货架表时发生错误：" + failure.description,
                                              "错误代码：" + std::to_string(failure.number),
                                              "发生位置：" + failure.source});
        ctx.log.write("错误：" + message);
        ctx.dialogs.error(message, "错误");
        ctx.setStatus("电子货架表生成失败", frame::kRed);
    }
}

}  // namespace tandorel::xr
