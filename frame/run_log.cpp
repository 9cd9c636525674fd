/*
 * Keeps each tool window's run log: every message is stamped with the clock's time, shown in the
 * on-screen list and kept in a text file under the store folder's 处理结果. EdtRunLog appends each
 * line to its file as it is logged and shows the message in a coloured status label.
 * BufferedRunLog collects lines in a memory buffer that saveFile writes out as a whole, and
 * restoreFromFile reads the lines under an older file's header back in. ArchiveRunLog writes a
 * header when initFile is called and appends the list as one block on saveFile. Every design
 * catches file errors, so logging never ends a step.
 */
#include "frame/run_log.h"

#include <cstdio>

#include "frame/errors.h"
#include "frame/fs_util.h"
#include "frame/step_context.h"
#include "frame/text_file.h"

namespace tandorel::frame {

namespace fs = std::filesystem;

namespace {

// resultsFolder, EdtRunLog::initFile and BufferedRunLog::restoreFromFile all build paths under
// this name.
constexpr const char* kResultsFolder = "处理结果";

// Creates the results folder of a store folder when missing; returns its path.
fs::path resultsFolder(const fs::path& storeFolder) {
    fs::path results = storeFolder / pathFromUtf8(kResultsFolder);
    std::error_code ec;
    // A check that fails counts as a missing folder, so creation is tried and any error from it
    // reaches the caller.
    if (!fs::is_directory(results, ec)) createFolder(results);
    return results;
}

// The last line is a rule of 50 '=' that BufferedRunLog::restoreFromFile searches for, so both
// widths must stay equal.
std::string stocktakeHeader(const char* title, const std::string& now, const StoreState& store) {
    return joinLines({title, "生成时间: " + now, "门店名称: " + store.storeName,
                      "文件夹路径: " + displayPath(store.folderPath), std::string(50, '=')});
}

}  // namespace

std::string formatTimestamp(const LocalTime& t) {
    char buf[32];
    // A four-digit year and two-digit fields make 19 characters plus the terminator, which fits in
    // 32 bytes.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute, t.second);
    return buf;
}

std::string formatDate(const LocalTime& t) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", t.year, t.month, t.day);
    return buf;
}

std::string logLine(const LocalTime& t, std::string_view text) {
    std::string line = "[" + formatTimestamp(t) + "] ";
    line += text;
    return line;
}

// The fields are updated before onChanged runs, so the handler reads the new text and colour.
void StatusLabel::set(std::string text, std::uint32_t color) {
    m_text = std::move(text);
    m_color = color;
    if (onChanged) onChanged(*this);
}

std::string RunLog::stamp(std::string_view text) {
    return logLine(m_clock.now(), text);
}

void RunLog::appendToList(const std::string& line) {
    m_lines.push_back(line);
    if (onAppended) onAppended(line);
}

void RunLog::clearList() {
    m_lines.clear();
    if (onCleared) onCleared();
}

// ---- E店通 ----

const char* levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "信息";
        case LogLevel::Success:
            return "成功";
        case LogLevel::Warning:
            return "警告";
        case LogLevel::Error:
            return "错误";
    }
    // A value outside the four enumerators gets an empty name, and levelColor gives it black.
    return "";
}

std::uint32_t levelColor(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return kBlue;
        case LogLevel::Success:
            return kGreen;
        case LogLevel::Warning:
            return kMagenta;
        case LogLevel::Error:
            return kRed;
    }
    return kBlack;
}

EdtRunLog::EdtRunLog(Clock& clock, StatusLabel& status, StoreState& store)
    : RunLog(clock), m_status(status), m_store(store) {}

std::string EdtRunLog::header() {
    return stocktakeHeader("Corvelle-E店通 盘点表格处理管理系统 - 运行日志",
                           formatTimestamp(clock().now()), m_store);
}

void EdtRunLog::write(LogLevel level, std::string_view text) {
    // The error is counted before the try, so it is counted even when stamping or writing throws.
    if (level == LogLevel::Error) countError();
    try {
        std::string line = stamp(text);
        // Before bind() the list stays empty, but lines still reach the file and the status label;
        // the file is written only once initFile has recorded logFilePath.
        if (m_bound) appendToList(line);
        if (!m_store.folderPath.empty() && !m_store.logFilePath.empty()) writeToFile(line);
        std::string caption = std::string(levelName(level)) + ": ";
        caption += text;
        m_status.set(std::move(caption), levelColor(level));
    } catch (const std::exception& e) {
        m_status.set("日志记录错误: " + describeError(e), kRed);
    }
}

void EdtRunLog::appendPlain(std::string_view text) {
    appendToList(stamp(text));
}

void EdtRunLog::writeToFile(const std::string& line) {
    if (m_store.logFilePath.empty()) return;
    try {
        std::error_code ec;
        // Writing the header only when the file is absent lets a resumed count keep appending to
        // the file it already has.
        if (!fs::exists(m_store.logFilePath, ec)) writeTextFile(m_store.logFilePath, header());
        appendTextFile(m_store.logFilePath, line + kCrLf);
    } catch (const std::exception&) {
        // A log file that cannot be written must not end the step.
    }
}

void EdtRunLog::initFile() {
    if (m_store.folderPath.empty()) return;
    fs::path results = m_store.folderPath / pathFromUtf8(kResultsFolder);
    try {
        // A failure here is ignored; the writes below then fail as well and are ignored too.
        resultsFolder(m_store.folderPath);
    } catch (const std::exception&) {
    }
    // The path is recorded even if the folder could not be made, so later writes keep retrying.
    m_store.logFilePath = results / pathFromUtf8(kFileName);
    try {
        // This overwrites any existing file with a new header.
        writeTextFile(m_store.logFilePath, header());
    } catch (const std::exception&) {
    }
    if (m_bound) {
        try {
            // Lines shown before the file existed are copied in, so they stay in the file.
            appendTextFile(m_store.logFilePath, joinLines(lines()));
        } catch (const std::exception&) {
        }
    }
    write(LogLevel::Info, "日志文件初始化完成");
}

void EdtRunLog::clearDisplay() {
    // Only the on-screen list is emptied; the file keeps every line.
    clearList();
    write(LogLevel::Info, "日志显示已清空");
}

void EdtRunLog::exportFile(Dialogs& dialogs) {
    try {
        std::optional<std::string> answer = dialogs.input(
            {std::string("请输入导出路径和文件名：") + kCrLf + "例如：C:\\日志备份\\运行日志.txt",
             "导出日志", displayPath(m_store.logFilePath)});
        // Cancelling or entering nothing ends the export with no message.
        if (!answer || answer->empty()) return;
        fs::path target = pathFromUtf8(*answer);
        fs::path parent = target.parent_path();
        std::error_code ec;
        if (!parent.empty() && !fs::exists(parent, ec)) createFolder(parent);
        if (!m_store.logFilePath.empty() && fs::exists(m_store.logFilePath, ec)) {
            copyFile(m_store.logFilePath, target);
            write(LogLevel::Info, "日志文件已导出到: " + *answer);
            dialogs.info("日志文件导出成功！", "导出完成");
        } else {
            dialogs.warning("日志文件不存在，无法导出。", "导出失败");
        }
    } catch (const std::exception& e) {
        dialogs.error("导出日志文件时出错: " + describeError(e), "错误");
    }
}

// ---- 星锐 and count-sheet ----

BufferedRunLog::BufferedRunLog(Clock& clock, StoreState& store, std::string fileName)
    : RunLog(clock), m_store(store), m_fileName(std::move(fileName)) {}

std::string BufferedRunLog::header() {
    return stocktakeHeader("Corvelle-星锐 盘点表格处理管理系统 - 运行日志",
                           formatTimestamp(clock().now()), m_store);
}

// Nothing reaches the disk here; a line survives only if saveFile runs before clear().
void BufferedRunLog::write(std::string_view text) {
    countIfError(text);
    std::string line = stamp(text);
    appendToList(line);
    m_buffer += line;
    m_buffer += kCrLf;
}

void BufferedRunLog::clear() {
    clearList();
    m_buffer.clear();
}

void BufferedRunLog::saveFile() {
    if (m_store.folderPath.empty()) return;
    try {
        fs::path file = resultsFolder(m_store.folderPath) / pathFromUtf8(m_fileName);
        // The whole file is rewritten from the buffer on every save, with one extra CR LF after
        // it.
        writeTextFile(file, header() + m_buffer + kCrLf);
    } catch (const std::exception&) {
        // A log file that cannot be written must not end the step.
    }
}

void BufferedRunLog::restoreFromFile() {
    if (m_store.folderPath.empty()) return;
    const fs::path file =
        m_store.folderPath / pathFromUtf8(kResultsFolder) / pathFromUtf8(m_fileName);
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return;
    try {
        const std::string text = readTextFile(file);
        const std::string rule = std::string(50, '=') + kCrLf;
        // A file without the rule is treated as not ours and left unread.
        const size_t at = text.find(rule);
        if (at == std::string::npos) return;
        std::string body = text.substr(at + rule.size());
        // saveFile ends the file with one line end more than the buffer holds.
        if (body.ends_with(kCrLf)) body.resize(body.size() - 2);
        // Old lines go before the lines already logged in this run: with a buffer of "C\r\n" the
        // result is "A\r\nB\r\nC\r\n".
        m_buffer = std::move(body) + m_buffer;
    } catch (const std::exception&) {
        // An unreadable old log only means its lines are not carried on.
    }
}

// ---- archive ----

std::string ArchiveRunLog::header() {
    // This header differs from stocktakeHeader, so BufferedRunLog::restoreFromFile would not
    // recognise an archive file.
    std::string rule(52, '=');
    return joinLines({rule, "  门店商品档案数据处理系统运行日志",
                      "  开始时间：" + formatTimestamp(clock().now()), rule, ""});
}

void ArchiveRunLog::write(std::string_view text) {
    countIfError(text);
    appendToList(stamp(text));
}

void ArchiveRunLog::clear() {
    clearList();
}

// Either branch adds exactly one line to the list, a warning or a confirmation, and the file is
// never left half-written by a throw.
void ArchiveRunLog::initFile(const fs::path& file) {
    try {
        writeTextFile(file, header());
    } catch (const std::exception& e) {
        write("警告：初始化日志文件失败 - " + describeError(e));
        return;
    }
    write("日志文件初始化完成：" + displayPath(file));
}

void ArchiveRunLog::saveFile(const fs::path& file) {
    try {
        // Every line still in the list is appended, including lines from earlier steps that were
        // not cleared.
        appendTextFile(file, joinLines(lines()) + kCrLf);
    } catch (const std::exception& e) {
        write("错误：保存日志文件失败 - " + describeError(e));
        return;
    }
    write("日志已保存到：" + displayPath(file));
}

}  // namespace tandorel::frame
