/*
 * Implements the three buttons and the close action of the 星锐 count-sheet window, each working
 * through the window's one BufferedStepContext for its log, dialogs, shell, status and store. Step
 * 1 hands the four sub-folders and a guidance box to xr::createReplaceableFolder. Step 2 needs the
 * store folder that step 1 or a resume recorded. It reads 库存盘点单明细*.xls from 系统导出/星锐库存盘点单 and,
 * through convertOne, writes one .txt per file into 处理结果/待上传E店通. Each step catches its own
 * failures, logs them and shows them in a box.
 */
#include "countsheet_xr/countsheet_steps.h"

#include <cstdlib>
#include <optional>
#include <system_error>

#include "countsheet_xr/count_sheet_text.h"
#include "frame/fs_util.h"
#include "frame/text_file.h"
#include "sheet/io.h"
#include "sheet/text_util.h"
#include "stocktake_edt/folder_step.h"
#include "stocktake_edt/step_common.h"
#include "stocktake_xr/folder_step.h"

namespace tandorel::countsheet {

namespace fs = std::filesystem;
using edt::boxLines;
using edt::describeCurrentFailure;
using frame::BoxAnswer;

namespace {

// Paths relative to the store folder; kSubFolders lists each parent before its child, the result
// folder before the upload folder and the export folder before the source folder.
constexpr const char* kResultFolder = "处理结果";
constexpr const char* kUploadFolder = "处理结果/待上传E店通";
constexpr const char* kExportFolder = "系统导出";
constexpr const char* kSourceFolder = "系统导出/星锐库存盘点单";
constexpr const char* kSubFolders[] = {kResultFolder, kUploadFolder, kExportFolder, kSourceFolder};
// Only .xls files whose name begins with this text are converted; other .xls files are logged as
// skipped.
constexpr const char* kExportPrefix = "库存盘点单明细";

std::string reasonOfCurrentFailure() {
    return describeCurrentFailure().description;
}

// substr clamps to the length of s, so an s shorter than the prefix simply compares unequal.
bool startsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// 保存文本文件: the text and one more line end. A failure is shown and logged here.
bool saveTextFile(frame::BufferedStepContext& ctx, const fs::path& file, const std::string& text) {
    // The converted text already ends every line with CR LF, so the file ends in one empty line.
    // On failure the caller gets false and counts the file as failed.
    try {
        frame::writeTextFile(file, text + frame::kCrLf);
        return true;
    } catch (...) {
        const std::string reason = reasonOfCurrentFailure();
        const std::string shown = frame::displayPath(file);
        ctx.log.write("保存文件失败：" + shown + " - " + reason);
        ctx.dialogs.warning(boxLines({"保存文件失败：" + shown, reason}), "错误");
        return false;
    }
}

// 转换库存盘点单文件
bool convertOne(frame::BufferedStepContext& ctx, const fs::path& exportFile,
                const fs::path& target) {
    ctx.log.write("开始处理新格式文件：" + frame::displayPath(exportFile));
    // Only the cleanup log line, written before every file.
    closeEngine(ctx);  // every file starts in a fresh engine
    try {
        std::unique_ptr<sheet::Workbook> book = sheet::openWorkbook(exportFile);
        sheet::Worksheet& ws = book->sheet(book->activeSheet);
        // Same count as CountSheetText::rowsBefore: the last row of column A, never below 1, so an
        // empty sheet still reports one row.
        const int rowsBefore = std::max(1, ws.lastRowInColumn(1));
        ctx.log.write("文件总行数：" + std::to_string(rowsBefore));
        // Narrates the edits of convertCountSheet in its order, before they run; these lines are
        // log text only.
        for (const char* line : {"删除前两行（首行合并单元格）", "在B列前插入1列", "删除E列",
                                 "删除H列", "清空B/D/E/F列内容", "C列剪切到B列前", "删除最后一行"})
            ctx.log.write(line);
        const CountSheetText converted = convertCountSheet(ws);
        ctx.log.write("处理后总行数：" + std::to_string(converted.rowsAfter));
        if (converted.blankedBreaks) ctx.log.write("警告：单元格中的制表符或换行符已替换为空格");

        // The export's name with the extension swapped, e.g. 库存盘点单明细A.xls gives 库存盘点单明细A.txt.
        const std::string fileName = frame::pathToUtf8(exportFile.stem()) + ".txt";
        // A text file that could not be written is a failed file, not a converted one.
        if (!saveTextFile(ctx, target / frame::pathFromUtf8(fileName), converted.lines))
            return false;
        ctx.log.write("生成TXT文件：" + fileName);
        return true;
    } catch (...) {
        // An unreadable workbook or a failed conversion is logged without a box and counted as a
        // failed file; the loop goes on with the next one.
        ctx.log.write("处理新格式文件时出错：" + reasonOfCurrentFailure());
        return false;
    }
}

}  // namespace

std::string backOfficeUrl() {
    if (const char* env = std::getenv("TANDOREL_XR_BACKOFFICE_URL")) {
        const std::string url = env;
        // Only a web address: anything else would let a setting start another program.
        if (startsWith(url, "https://") && url.size() > 8) return url;
    }
    return kDefaultBackOfficeUrl;
}

void closeEngine(frame::BufferedStepContext& ctx) {
    ctx.log.write("已清理Excel应用程序对象");
}

void createProcessingFolder(frame::BufferedStepContext& ctx) {
    xr::FolderStep step;
    step.startLine = "开始执行第一步：生成处理文件夹";
    step.subFolders.assign(std::begin(kSubFolders), std::end(kSubFolders));
    // The box draws the tree of kSubFolders, so a change to those folders needs the same change
    // here.
    step.guidance = [](const fs::path&, const std::string& shown) {
        return boxLines({"文件夹已成功创建在D盘！", "", "路径: " + shown, "", "【文件夹结构】",
                         "├── 处理结果", "│   └── 待上传E店通", "└── 系统导出",
                         "    └── 星锐库存盘点单", "", "请将相关文件放入对应文件夹中。"});
    };
    xr::createReplaceableFolder(ctx, step);
}

void openBackOffice(frame::BufferedStepContext& ctx) {
    const std::string url = backOfficeUrl();
    ctx.log.write("正在打开星锐后台登录页面...");
    // A throwing openUrl leaves the status red and a warning box, and the step still returns
    // normally.
    try {
        ctx.shell.openUrl(url);
        ctx.log.write("成功打开星锐后台网址：" + url);
        ctx.setStatus("已打开星锐后台登录页面", frame::kBlue);
        ctx.dialogs.info(boxLines({"星锐后台登录页面已打开！", "", "网址: " + url, "",
                                   "请在浏览器中登录您的账户。"}),
                         "打开成功");
    } catch (...) {
        const std::string reason = reasonOfCurrentFailure();
        ctx.log.write("打开星锐后台失败：" + reason);
        ctx.dialogs.warning(boxLines({"打开星锐后台失败：", reason}), "错误");
        ctx.setStatus("打开星锐后台失败", frame::kRed);
    }
}

void convertCountSheets(frame::BufferedStepContext& ctx) {
    // Each run of step 2 starts with an empty log, so the log holds this run's lines only.
    ctx.log.clear();
    ctx.log.write("开始执行第二步：星锐库存盘点单处理");
    try {
        // The store folder is recorded only by step 1 or a resume; without it the step stops
        // before touching any folder.
        if (ctx.store.folderPath.empty()) {
            ctx.log.write("错误：请先执行第一步生成文件夹");
            ctx.dialogs.warning("请先执行第一步生成文件夹！", "错误");
            return;
        }
        const fs::path source = edt::under(ctx.store.folderPath, kSourceFolder);
        const fs::path target = edt::under(ctx.store.folderPath, kUploadFolder);
        ctx.log.write("源文件夹：" + frame::displayPath(source));
        ctx.log.write("目标文件夹：" + frame::displayPath(target));

        std::error_code ec;
        // With an error code, is_directory reports false instead of throwing, so a missing and an
        // unreadable source folder are treated alike.
        if (!fs::is_directory(source, ec)) {
            ctx.log.write("错误：源文件夹不存在");
            ctx.dialogs.warning(boxLines({"源文件夹不存在，请检查！", frame::displayPath(source)}),
                                "错误");
            return;
        }
        // A missing upload folder is recreated; a failing createFolder reaches the outer catch.
        if (!fs::is_directory(target, ec)) {
            frame::createFolder(target);
            ctx.log.write("创建目标文件夹：" + frame::displayPath(target));
        }

        ctx.log.write("开始搜索.xls文件...");
        int converted = 0;
        int failed = 0;
        const std::vector<fs::path> files = frame::listFolder(source, frame::EntryKind::Files);
        // progress counts every listed entry, skipped ones included: with 5 files of which 2 are
        // .xls, the indices run 0 to 4 against a total of 5.
        for (size_t done = 0; const fs::path& file : files) {
            ctx.progress("库存盘点单明细", done++, files.size());
            const std::string name = frame::pathToUtf8(file.filename());
            if (!edt::hasXlsExtension(name)) continue;
            if (!startsWith(name, kExportPrefix)) {
                ctx.log.write("跳过不符合命名规则的文件：" + name);
                continue;
            }
            ctx.log.write("找到文件：" + name);
            if (convertOne(ctx, file, target)) {
                ctx.log.write("成功处理文件：" + name);
                ++converted;
            } else {
                ctx.log.write("处理失败文件：" + name);
                ++failed;
            }
        }
        // The command-line runner counts this line: 失败：0个 means none, while any other number marks
        // the step as failed.
        ctx.log.write("处理完成！成功：" + std::to_string(converted) + "个，失败：" +
                      std::to_string(failed) + "个");
        closeEngine(ctx);

        // Every run with no converted file takes this branch, also when every matched file failed;
        // those failures then show only in the log.
        if (converted == 0) {
            ctx.setStatus("未找到可处理的.xls文件", frame::kBlue);
            ctx.dialogs.warning(
                boxLines({"未找到任何.xls文件进行处理！", "请确保已将库存盘点单明细*.xls文件放入：",
                          frame::displayPath(source)}),
                "提示");
        } else {
            ctx.setStatus("成功处理 " + std::to_string(converted) + " 个文件", frame::kGreen);
            const BoxAnswer open =
                ctx.dialogs.message({frame::BoxIcon::Information, frame::BoxButtons::YesNo,
                                     boxLines({"文件处理完成！", "",
                                               "成功处理: " + std::to_string(converted) + " 个文件",
                                               "处理失败: " + std::to_string(failed) + " 个文件",
                                               "", "是否立即打开目标文件夹？"}),
                                     "处理完成"});
            // Only Yes opens the folder; No goes straight on to saving the log.
            if (open == BoxAnswer::Yes) {
                // 打开文件夹: a failure is reported and never ends the step.
                try {
                    ctx.shell.openFolder(target, true);
                    ctx.log.write("已打开目标文件夹：" + frame::displayPath(target));
                } catch (...) {
                    const std::string reason = reasonOfCurrentFailure();
                    ctx.log.write("打开文件夹失败：" + reason);
                    ctx.dialogs.warning(
                        boxLines({"打开文件夹失败：", frame::displayPath(target), reason}), "错误");
                }
            }
        }
        // Reached from both branches above; an exception on the way skips the save.
        ctx.log.saveFile();
    } catch (...) {
        // Anything thrown outside convertOne and the folder opening, such as listing the source or
        // saving the log, ends here in an error box and a red status.
        const std::string reason = reasonOfCurrentFailure();
        ctx.log.write("错误：" + reason);
        closeEngine(ctx);
        ctx.dialogs.error("处理文件时发生错误: " + reason, "错误");
        ctx.setStatus("处理文件失败", frame::kRed);
    }
}

void bindCountSheetSteps(CountSheetWindow& window) {
    // The button names are the control names from the window header; closeEngine also runs when
    // the window closes.
    window.bindStep(kMakeFolderButton, createProcessingFolder);
    window.bindStep(kOpenBackOfficeButton, openBackOffice);
    window.bindStep(kConvertButton, convertCountSheets);
    window.bindClose(closeEngine);
}

}  // namespace tandorel::countsheet
