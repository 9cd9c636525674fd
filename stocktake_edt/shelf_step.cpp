/*
 * Runs step 3, building one shelf table from every .xls stock-count sheet in the store's
 * count-sheet folder. Each file's first sheet is merged into a `ShelfDictionary` by item code,
 * using a shelf name taken from the file name. Files are merged in the order `xlsFiles` returns
 * them: the first row seen for a code supplies its record, and later ones only add their shelf.
 * The table is then written, formatted, saved over any earlier one and opened. A missing folder,
 * no .xls files or no items ends the step before anything is written. Any throw, including from
 * one unreadable file, ends the whole step in the error box.
 */
#include "stocktake_edt/shelf_step.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <system_error>

#include "frame/fs_util.h"
#include "sheet/io.h"
#include "stocktake_edt/shelf_table.h"
#include "stocktake_edt/step_common.h"

namespace tandorel::edt {

namespace fs = std::filesystem;
using frame::LogLevel;

// Adds only the owner-write bit and keeps the rest; a failure is swallowed into `ec`, and the save
// then meets the file as it was.
void allowReplacing(const fs::path& file) {
    std::error_code ec;
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add, ec);
}

// Rounds to hundredths before printing, then strips trailing zeros and a bare point: 3.499 gives
// "3.50" and then "3.5". A tiny negative value prints "-0.00" and strips to "-0", which becomes
// "0".
std::string formatElapsed(double seconds) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", std::round(seconds * 100) / 100);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

void buildShelfTable(frame::EdtStepContext& ctx) {
    ctx.log.write(LogLevel::Info, "开始执行第三步：生成电子货架表功能");
    // Taken before the folder checks, so the reported time covers reading, merging, writing and
    // saving.
    const auto started = ctx.clock.monotonic();
    if (!requireStoreFolder(ctx)) return;

    const fs::path sourceDir = under(ctx.store.folderPath, kCountSheetFolder);
    const std::string source = displayFolder(sourceDir);
    const fs::path target = under(under(ctx.store.folderPath, kResultFolder), kShelfTableFileName);
    const std::string shownTarget = frame::displayPath(target);

    try {
        ctx.log.write(LogLevel::Info, "源文件夹: " + source);
        ctx.log.write(LogLevel::Info, "目标文件: " + shownTarget);

        std::error_code ec;
        if (!fs::is_directory(sourceDir, ec)) {
            ctx.log.write(LogLevel::Error, "存货盘点单文件夹不存在: " + source);
            ctx.dialogs.warning(
                boxLines({"存货盘点单文件夹不存在！请先导出存货盘点单文件到：", source}),
                "文件夹不存在");
            return;
        }
        const std::vector<fs::path> files = xlsFiles(sourceDir);
        const std::string count = std::to_string(files.size());
        ctx.log.write(LogLevel::Info, "找到 " + count + " 个存货盘点单文件");
        if (files.empty()) {
            ctx.log.write(LogLevel::Error, "存货盘点单文件夹中没有找到xls文件");
            ctx.dialogs.warning(boxLines({"在存货盘点单文件夹中没有找到xls文件！",
                                          "请将存货盘点单文件导出到：", source}),
                                "没有文件");
            return;
        }

        ctx.setStatus("正在快速处理 " + count + " 个存货盘点单文件...", frame::kBlue);
        ctx.log.write(LogLevel::Info, "Excel应用程序对象创建成功");
        ShelfDictionary items;
        ctx.log.write(LogLevel::Info, "创建字典对象成功");

        int contributing = 0;
        for (size_t done = 0; const fs::path& file : files) {
            // `done` is taken before it increments, so the first file reports 0 of n.
            ctx.progress("存货盘点单", done++, files.size());
            const std::string name = frame::pathToUtf8(file.filename());
            ctx.log.write(LogLevel::Info, "正在处理文件: " + name);
            // For example, "存货盘点单（A01货架）.xls" loses the prefix, ".xls" and the brackets, giving
            // "A01货架". Removing "货架" then leaves "A01".
            const std::string shelf = shelfNameFromFile(name);
            ctx.log.write(LogLevel::Info, "提取位置名称: " + shelf);

            const auto book = sheet::openWorkbook(file);
            if (book->sheetCount() == 0) throw sheet::FileError(file, "工作簿中没有工作表");
            const sheet::Worksheet& ws = book->sheet(0);
            // A floor of 1 keeps the read range valid. The width comes from header row 1, so data
            // beyond the header's last column is not read.
            const int lastRow = std::max(1, ws.lastRowInColumn(1));
            // Only the first ten columns reach the table; the rest need not be read.
            const int lastCol = std::min(std::max(1, ws.lastColInRow(1)), kShelfColumns);
            // A file with only a header row adds nothing and is not counted in `contributing`.
            if (lastRow >= 2) {
                items.mergeCountSheet(ws.read({2, 1, lastRow, lastCol}), shelf);
                ++contributing;
                ctx.log.write(LogLevel::Info, "文件 " + name + " 处理完成，数据行数: " +
                                                  std::to_string(lastRow - 1));
            }
        }
        ctx.log.write(LogLevel::Info,
                      "批量处理完成，共处理 " + std::to_string(contributing) + " 个文件");

        // Empty also when every file's rows had blank item codes, which the merge skips.
        if (items.empty()) {
            ctx.log.write(LogLevel::Error, "没有成功处理任何数据");
            ctx.dialogs.warning("没有成功处理任何数据！", "处理失败");
            return;
        }

        const std::string itemCount = std::to_string(items.size());
        ctx.log.write(LogLevel::Info, "字典中整合了 " + itemCount + " 个不同货号");
        auto book = sheet::Workbook::create();
        sheet::Worksheet& ws = book->sheet(0);
        ctx.log.write(LogLevel::Info, "创建目标工作簿成功");

        const frame::LocalTime now = ctx.clock.now();
        writeShelfTable(ws, items,
                        ctx.store.storeName + " " + minuteStamp(now) + " 生成电子货架表");
        ctx.log.write(LogLevel::Info, "数据写入工作表完成");
        formatShelfTable(ws, static_cast<int>(items.size()), frame::formatDate(now));
        ctx.log.write(LogLevel::Info, "表格格式美化完成");

        // An earlier table stays until the new one is saved complete: the save replaces
        // it, so a failed save costs the user nothing that was there before.
        if (fs::exists(target, ec)) allowReplacing(target);
        // `create_directories` without an error code throws on failure, which the outer catch
        // reports.
        if (!fs::is_directory(target.parent_path(), ec)) {
            fs::create_directories(target.parent_path());
            ctx.log.write(LogLevel::Info,
                          "创建目标文件夹: " + frame::displayPath(target.parent_path()));
        }
        sheet::saveWorkbook(*book, target, sheet::FileFormat::Xlsx);
        ctx.log.write(LogLevel::Info, "电子货架表保存成功: " + shownTarget);

        // Timing stops at the save, so opening the file and the summary box are not counted.
        const std::chrono::duration<double> took = ctx.clock.monotonic() - started;
        const std::string elapsed = formatElapsed(took.count());
        // The table is handed to the user in the spreadsheet program they use; not being
        // able to open it does not undo a table already saved.
        try {
            ctx.shell.openFile(target);
        } catch (...) {
            ctx.log.write(LogLevel::Warning,
                          "打开电子货架表失败: " + describeCurrentFailure().description);
        }

        ctx.setStatus("电子货架表生成完成（耗时 " + elapsed + " 秒）", frame::kGreen);
        ctx.log.write(LogLevel::Success, "电子货架表生成完成，耗时: " + elapsed + " 秒");
        ctx.dialogs.info(boxLines({"电子货架表生成完成！", "",
                                   "共处理了 " + std::to_string(contributing) + " 个文件",
                                   "整合了 " + itemCount + " 个不同货号",
                                   "处理时间：" + elapsed + " 秒", "文件已保存到：", shownTarget}),
                         "生成成功");
    } catch (...) {
        const FailureInfo failure = describeCurrentFailure();
        ctx.log.write(LogLevel::Error, "生成电子货架表失败: " + failure.description);
        ctx.dialogs.error(boxLines({"生成电子货架表时发生错误：" + failure.description,
                                    "错误代码：" + std::to_string(failure.number),
                                    "发生位置：" + failure.source}),
                          "错误");
        ctx.setStatus("电子货架表生成失败", frame::kRed);
    }
}

}  // namespace tandorel::edt
