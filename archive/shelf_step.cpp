/*
 * Reads every .xls export in the pre-count folder and then in the wholesale folder into one
 * ShelfAssignment, taking each shelf name from its file name. Saves the result as 电子货架表.xlsx in
 * the result folder. The pre-count folder is read first, so its shelves lead each item's list and
 * its product names win.
 */
#include "archive/shelf_step.h"

#include <memory>
#include <system_error>

#include "archive/archive_step.h"
#include "archive/shelf_assignment.h"
#include "frame/fs_util.h"
#include "sheet/io.h"

namespace tandorel::archive {

namespace fs = std::filesystem;

namespace {

void readFolder(frame::ArchiveStepContext& ctx, const fs::path& folder, ShelfAssignment& table) {
    std::error_code ec;
    // A missing folder adds nothing; the table then has its header only.
    if (!fs::is_directory(folder, ec)) return;
    const std::vector<fs::path> files = frame::listFolder(folder, frame::EntryKind::Files, "*.xls");
    // Progress is reported before each file, with the count of files already handled.
    for (size_t done = 0; const fs::path& file : files) {
        ctx.progress("预盘单", done++, files.size());
        const std::string name = frame::pathToUtf8(file.filename());
        const std::string shelf = shelfNameOf(name);
        ctx.log.write("处理文件：" + name + " -> 货架：" + shelf);
        // A file that fails to open or read is logged and skipped. Any rows it added before
        // failing stay in the table, and the remaining files are still read.
        try {
            const std::unique_ptr<sheet::Workbook> book = sheet::openWorkbook(file);
            if (book->sheetCount() == 0) throw sheet::FileError(file, "工作簿中没有工作表");
            table.addSheet(book->sheet(book->activeSheet), shelf);
        } catch (...) {
            ctx.log.write("错误：处理文件 " + name + " 时出错 - " + currentErrorText());
        }
    }
}

StepEnd buildTable(frame::ArchiveStepContext& ctx, const ArchiveFolder& folder) {
    ctx.log.write("开始生成电子货架表...");
    ShelfAssignment table;
    ctx.log.write("正在处理预盘单文件夹...");
    readFolder(ctx, folder.path(kPreCountFolder), table);
    ctx.log.write("正在处理批发销售单文件夹...");
    readFolder(ctx, folder.path(kWholesaleFolder), table);

    const fs::path output = folder.path(kResultFolder) / frame::pathFromUtf8("电子货架表.xlsx");
    const std::string shown = frame::displayPath(output);
    try {
        auto book = sheet::Workbook::create();
        writeShelfAssignment(book->sheet(0), table);
        sheet::saveWorkbook(*book, output, sheet::FileFormat::Xlsx);
    } catch (...) {
        const std::string reason = currentErrorText();
        ctx.log.write("错误：保存电子货架表时出错 - " + reason);
        ctx.dialogs.error("保存电子货架表时出错：" + reason, "错误");
        // A save failure is reported here and still counts as a step that ran, not a refusal.
        return StepEnd::Ran;
    }
    // This counts distinct item codes, not rows read.
    const std::string n = std::to_string(table.size());
    ctx.log.write("电子货架表生成完成！");
    ctx.log.write("共生成 " + n + " 条商品记录");
    ctx.log.write("输出文件：" + shown);
    ctx.dialogs.info(
        boxText({"电子货架表生成完成！", "共生成 " + n + " 条商品记录", "保存位置：" + shown}),
        "完成");
    return StepEnd::Ran;
}

}  // namespace

void buildShelfAssignment(frame::ArchiveStepContext& ctx) {
    runArchiveStep(ctx, "开始执行第五步：货架赋值生成电子货架表", buildTable);
}

}  // namespace tandorel::archive
