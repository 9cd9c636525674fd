/*
 * Helpers that the E店通 steps share: joining and showing store-folder paths, joining message-box
 * lines, the minute stamp for titles, the guard that stops steps 2 to 5 before step 1 has run, and
 * turning an exception into a FailureInfo. describeFailure tests the exception against four types
 * in a fixed order and falls back to what(). describeCurrentFailure rethrows the exception being
 * handled, so any catch (...) block can describe it the same way. xlsFiles filters a folder
 * listing with hasXlsExtension. logTo lets a shared step log only when its window supplied a log.
 */
#include "stocktake_edt/step_common.h"

#include <cstdio>
#include <system_error>

#include "frame/fs_util.h"
#include "frame/ports.h"
#include "frame/run_log.h"
#include "sheet/error_text.h"
#include "sheet/io.h"
#include "sheet/text_util.h"

namespace tandorel::edt {

namespace fs = std::filesystem;

fs::path under(const fs::path& base, std::string_view relative) {
    return frame::pathBelow(base, relative);
}

// Copies the text byte by byte and swaps only '/' for the platform separator, so "系统导出/预盘单" keeps
// its characters and changes only the one slash.
std::string displayRelative(std::string_view relative) {
    std::string out;
    for (char c : relative) {
        if (c == '/')
            out += frame::nativeSeparator();
        else
            out += c;
    }
    return out;
}

std::string displayFolder(const fs::path& folder) {
    return frame::displayPath(folder) + frame::nativeSeparator();
}

std::string minuteStamp(const frame::LocalTime& t) {
    char hm[16];
    // The 16-byte buffer holds " hh:mm" and its terminator; hour 9 and minute 5 give " 09:05",
    // appended after the formatted date.
    std::snprintf(hm, sizeof hm, " %02d:%02d", t.hour, t.minute);
    return frame::formatDate(t) + hm;
}

std::string boxLines(std::initializer_list<std::string_view> lines) {
    std::string out;
    bool first = true;
    for (std::string_view line : lines) {
        // The separator goes before every line but the first, so there is no trailing CR LF; an
        // empty entry still yields a blank line, e.g. {"a", "", "b"} gives "a\r\n\r\nb".
        if (!first) out += "\r\n";
        out += line;
        first = false;
    }
    return out;
}

bool requireStoreFolder(frame::EdtStepContext& ctx) {
    // Only a non-empty recorded path counts; whether the folder still exists on disk is not
    // checked here.
    if (!ctx.store.folderPath.empty()) return true;
    ctx.log.write(frame::LogLevel::Error, "未创建主文件夹，请先执行第一步");
    ctx.dialogs.warning("请先点击\"生成盘点文件夹\"按钮创建文件夹！", "未创建文件夹");
    return false;
}

std::string FailureInfo::fullText() const {
    std::string where;
    // The program title as source means no file is concerned, so it is left out; number 0 means no
    // code. Source "x.xls" and number 5 give "reason（x.xls，错误代码：5）"; the title and 0 give just
    // "reason".
    if (source != frame::kAppTitle) where = source;
    if (number != 0)
        where += (where.empty() ? "" : "，") + std::string("错误代码：") + std::to_string(number);
    return where.empty() ? description : description + "（" + where + "）";
}

std::string FailureInfo::withSource() const {
    return source == frame::kAppTitle ? description : description + "（" + source + "）";
}

FailureInfo describeFailure(const std::exception& e) {
    FailureInfo info;
    info.source = frame::kAppTitle;
    // std::filesystem::error derives from std::system_error, so it must be tested before the
    // generic system_error branch or its path would be lost. The source stays the program title
    // unless a file path is known.
    if (auto* fe = dynamic_cast<const sheet::FileError*>(&e)) {
        info.description = fe->reason();
        info.number = fe->systemCode();
        if (!fe->file().empty()) info.source = frame::displayPath(fe->file());
    } else if (auto* fse = dynamic_cast<const fs::filesystem_error*>(&e)) {
        info.description = sheet::errorText(fse->code());
        info.number = fse->code().value();
        if (!fse->path1().empty()) info.source = frame::displayPath(fse->path1());
    } else if (auto* pe = dynamic_cast<const frame::PortError*>(&e)) {
        info.description = pe->what();
        info.number = pe->systemCode();
    } else if (auto* se = dynamic_cast<const std::system_error*>(&e)) {
        info.description = sheet::errorText(se->code());
        info.number = se->code().value();
    } else {
        info.description = e.what();
    }
    return info;
}

FailureInfo describeCurrentFailure() {
    try {
        // A bare throw rethrows the exception currently handled; outside a catch block it would
        // call std::terminate. Anything not derived from std::exception becomes "未知错误" with code
        // 0.
        throw;
    } catch (const std::exception& e) {
        return describeFailure(e);
    } catch (...) {
        return {"未知错误", 0, frame::kAppTitle};
    }
}

sheet::Worksheet& firstSheet(sheet::Workbook& book, const fs::path& file) {
    // A workbook with no sheets is thrown as a FileError naming the file, so describeFailure
    // reports it like any other broken file.
    if (book.sheetCount() == 0) throw sheet::FileError(file, "工作簿中没有工作表");
    return book.sheet(0);
}

bool hasXlsExtension(std::string_view fileName) {
    // Only the last four characters are upper-cased and compared: "a.XlS" matches, "a.xlsx" ends
    // in "LSX" and does not, and names shorter than four characters are rejected.
    return fileName.size() >= 4 && sheet::toUpper(fileName.substr(fileName.size() - 4)) == ".XLS";
}

std::vector<fs::path> xlsFiles(const fs::path& folder) {
    std::vector<fs::path> out;
    for (const fs::path& p : frame::listFolder(folder, frame::EntryKind::Files))
        if (hasXlsExtension(frame::pathToUtf8(p.filename()))) out.push_back(p);
    return out;
}

void logTo(const OptionalLog& log, frame::LogLevel level, std::string_view text) {
    if (log) log(level, text);
}

}  // namespace tandorel::edt
