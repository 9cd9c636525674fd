/*
 * Merges the listed pre-count exports into one PrecountMerge and saves their per-code summary as
 * an .xls workbook. mergeAndSummarisePrecount opens each file in order and appends its first
 * sheet. It refuses when no file opened or no rows were gathered, and otherwise hands the merge to
 * summarise, which sums by item code and saves. Progress lines go through the optional
 * PrecountLog, so a caller without a log sees only the boxes. A failure reaches the caller as text
 * through the optional out-parameter, which sets a failure apart from a refusal.
 */
#include "stocktake_edt/precount_run.h"

#include <system_error>

#include "frame/fs_util.h"
#include "sheet/io.h"
#include "stocktake_edt/precount_summary.h"
#include "stocktake_edt/step_common.h"

namespace tandorel::edt {

namespace fs = std::filesystem;
using frame::LogLevel;

namespace {

// Returns the count of item codes. It sets failure only when an exception occurred, so the caller
// can tell a failed build or save from a refusal, although both return nothing.
std::optional<size_t> summarise(frame::Dialogs& dialogs, const PrecountMerge& merge,
                                const fs::path& target, const PrecountLog& progress,
                                std::optional<std::string>& failure) {
    auto log = [&](const std::string& text, LogLevel level = LogLevel::Info) {
        if (progress) progress(text, level);
    };
    try {
        log("开始创建汇总表并返回字典");
        // lastRow is the sheet row of the last merged row whose 行号 is not empty. For example, five
        // rows whose last two have no 行号 give 4, so dataRows is 3 and those two rows stay out of
        // the summary.
        const int lastRow = mergeSheetLastRow(merge.rows());
        log("源数据总行数: " + std::to_string(lastRow));
        // Rows were merged but none carries a 行号: this is a refusal with a warning box, and no
        // failure is set.
        if (lastRow < 2) {
            log("没有找到需要合并的数据", LogLevel::Error);
            dialogs.warning("没有找到需要合并的数据！");
            return std::nullopt;
        }
        log("创建字典对象成功");
        const size_t dataRows = static_cast<size_t>(lastRow - 1);
        log("读取数据到数组完成，数组大小: " + std::to_string(dataRows) + " 行");
        const std::vector<PrecountRow> items = summarisePrecount(merge.rows(), dataRows);
        log("字典汇总完成，唯一货号数量: " + std::to_string(items.size()));

        const auto book = buildPrecountSummary(items);
        log("创建结果工作簿成功");
        log("写入标题行完成");
        log("写入汇总数据完成，总行数: " + std::to_string(items.size() + 1));
        log("自动调整列宽完成");

        // The earlier summary stays until the new one is saved complete (the save
        // replaces it): a failed save must not leave the store without either.
        sheet::saveWorkbook(*book, target, sheet::FileFormat::Xls);
        log("结果文件保存成功: " + frame::displayPath(target));
        log("源工作簿已关闭");
        log("创建汇总表并返回字典完成", LogLevel::Success);
        return items.size();
    } catch (...) {
        const std::string reason = describeCurrentFailure().fullText();
        log("创建汇总表并返回字典失败: " + reason, LogLevel::Error);
        dialogs.error("汇总过程中出错：" + reason);
        failure = reason;
        return std::nullopt;
    }
}

}  // namespace

// Compares the file name as UTF-8 with kSummaryFileName, so a summary saved into the export folder
// is not merged into the next one.
std::vector<fs::path> precountExports(const fs::path& folder) {
    std::vector<fs::path> files;
    for (const fs::path& p : xlsFiles(folder))
        if (frame::pathToUtf8(p.filename()) != kSummaryFileName) files.push_back(p);
    return files;
}

std::optional<size_t> mergeAndSummarisePrecount(frame::Dialogs& dialogs,
                                                const std::vector<fs::path>& files,
                                                const std::string& source, const fs::path& target,
                                                const PrecountLog& progress,
                                                std::optional<std::string>* failed,
                                                const std::function<void(size_t)>& fileDone) {
    auto log = [&](const std::string& text, LogLevel level = LogLevel::Info) {
        if (progress) progress(text, level);
    };
    std::string current;
    try {
        log("开始处理合并并返回汇总");
        log("创建合并工作簿成功");
        PrecountMerge merge;
        int opened = 0;
        // done counts the files started, so fileDone hears 0 before the first file and n-1 before
        // the last, including files then skipped as missing.
        for (size_t done = 0; const fs::path& file : files) {
            if (fileDone) fileDone(done++);
            current = frame::pathToUtf8(file.filename());
            log("正在处理文件: " + current);
            std::error_code ec;
            // A file that is gone since the listing is skipped with a warning box and does not
            // count toward opened.
            if (!fs::exists(file, ec)) {
                log("文件不存在，跳过: " + source + current, LogLevel::Warning);
                dialogs.warning("文件不存在：" + source + current);
                continue;
            }
            const auto book = sheet::openWorkbook(file);
            // A workbook without sheets throws, which ends the whole merge in the catch with this
            // file's name.
            if (book->sheetCount() == 0) throw sheet::FileError(file, "工作簿中没有工作表");
            if (++opened == 1) {
                log("开始复制标题格式");
                log("标题格式复制完成");
                log("复制第一个文件的标题格式");
            }
            // appendExport returns the export's last row by column 1, header included; blank rows
            // below it are not appended, so the logged count can exceed the rows added.
            const int lastRow = merge.appendExport(book->sheet(0));
            log("文件 " + current + " 的数据行数: " + std::to_string(lastRow));
            if (lastRow > 1)
                log("文件 " + current + " 复制了 " + std::to_string(lastRow - 1) + " 行数据");
        }

        // Nothing opened means every listed file was missing, or the list was empty.
        if (opened == 0) {
            log("没有找到可处理的文件", LogLevel::Error);
            dialogs.warning("没有找到可处理的文件！");
            return std::nullopt;
        }
        if (merge.rows().empty()) {
            log("没有找到有效数据", LogLevel::Error);
            dialogs.warning("没有找到有效数据！");
            return std::nullopt;
        }
        log("成功合并 " + std::to_string(opened) +
            " 个文件，总数据行数: " + std::to_string(merge.rows().size() + 1));
        log("开始创建汇总表");
        std::optional<std::string> failure;
        std::optional<size_t> items = summarise(dialogs, merge, target, progress, failure);
        // A refusal from summarise sets no failure, so it falls through and returns summarise's
        // empty result.
        if (failure) {
            // No success line after a failed save.
            if (failed) *failed = failure;
            return std::nullopt;
        }
        log("处理合并并返回汇总完成", LogLevel::Success);
        return items;
    } catch (...) {
        // current holds the last file name started, so the box names the file whose open or append
        // threw; summarise catches its own exceptions, so they never arrive here.
        const std::string reason = describeCurrentFailure().fullText();
        log("处理合并并返回汇总失败: " + reason + "，文件名: " + current, LogLevel::Error);
        dialogs.error(boxLines({"处理过程中出错：" + reason, "文件名: " + current}));
        if (failed) *failed = reason;
        return std::nullopt;
    }
}

}  // namespace tandorel::edt
