#pragma once
// The run logs of the tool windows: timestamped lines shown in the window and kept
// in a text file in the store folder's 处理结果. Three designs:
//  - EdtRunLog: levelled lines driving a coloured status label, each line written to
//    the file the moment it is logged;
//  - BufferedRunLog (星锐 and count-sheet windows): plain lines kept in a buffer that a
//    step writes out as a whole;
//  - ArchiveRunLog: plain lines appended to the file as one block per step.
// Logging never ends a step: file failures are swallowed or turned into a log line.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/ports.h"

namespace tandorel::frame {

struct StoreState;

// "yyyy-mm-dd hh:nn:ss", 24-hour, two-digit fields.
std::string formatTimestamp(const LocalTime& t);
// "yyyy-mm-dd".
std::string formatDate(const LocalTime& t);
// "[" + timestamp + "] " + text.
std::string logLine(const LocalTime& t, std::string_view text);

// 24-bit colours of the status labels, 0xRRGGBB.
inline constexpr std::uint32_t kBlue = 0x0000FF;
inline constexpr std::uint32_t kGreen = 0x00FF00;
inline constexpr std::uint32_t kMagenta = 0xFF00FF;
inline constexpr std::uint32_t kRed = 0xFF0000;
inline constexpr std::uint32_t kBlack = 0x000000;

// The status label of a window, as plain data the GUI mirrors.
class StatusLabel {
public:
    explicit StatusLabel(std::string text = {}, std::uint32_t color = kBlack)
        : m_text(std::move(text)), m_color(color) {}
    void set(std::string text, std::uint32_t color);
    const std::string& text() const { return m_text; }
    std::uint32_t color() const { return m_color; }

    // Called after every set().
    std::function<void(const StatusLabel&)> onChanged;

private:
    std::string m_text;
    std::uint32_t m_color;
};

// The on-screen list every design shares. The newest line is always the selected one
// (the list scrolls to it), so the GUI needs only the appends and the clears.
class RunLog {
public:
    explicit RunLog(Clock& clock) : m_clock(clock) {}
    virtual ~RunLog() = default;
    RunLog(const RunLog&) = delete;
    RunLog& operator=(const RunLog&) = delete;

    const std::vector<std::string>& lines() const { return m_lines; }
    // Index of the selected line; -1 when the list is empty.
    int selectedLine() const { return static_cast<int>(m_lines.size()) - 1; }
    // Lines logged as errors since the window opened, also those cleared from the list
    // since: how a runner tells that a step ended in an error.
    size_t errorLines() const { return m_errorLines; }

    std::function<void(const std::string& line)> onAppended;
    std::function<void()> onCleared;

protected:
    std::string stamp(std::string_view text);  // a line with the clock's time
    void appendToList(const std::string& line);
    void clearList();
    void countError() { ++m_errorLines; }
    // The windows without levels mark an error line by its first word.
    void countIfError(std::string_view text) {
        if (text.starts_with("错误")) countError();
    }
    Clock& clock() { return m_clock; }

private:
    Clock& m_clock;
    std::vector<std::string> m_lines;
    size_t m_errorLines = 0;
};

// E店通 window.
enum class LogLevel { Info, Success, Warning, Error };
// "信息", "成功", "警告", "错误".
const char* levelName(LogLevel level);
std::uint32_t levelColor(LogLevel level);

class EdtRunLog : public RunLog {
public:
    // `store` is the window's recorded store folder, which outlives the window.
    EdtRunLog(Clock& clock, StatusLabel& status, StoreState& store);

    static constexpr const char* kFileName = "E店通软件运行日志.txt";

    // Binds the list to the log and empties it (the window's load does this); until
    // then lines reach only the file and the status label.
    void bind() {
        m_bound = true;
        clearList();
    }
    bool bound() const { return m_bound; }

    // 写入日志
    void write(LogLevel level, std::string_view text);
    // Appends "[now] text" to the list without touching file or status label (the
    // window's start line).
    void appendPlain(std::string_view text);
    // 写入日志文件: creates the file with its header when missing; failures ignored.
    void writeToFile(const std::string& line);
    // 初始化日志文件
    void initFile();
    // 清空日志显示
    void clearDisplay();
    // 导出日志文件
    void exportFile(Dialogs& dialogs);

    // The header of a new log file, each line followed by CR LF.
    std::string header();

private:
    StatusLabel& m_status;
    StoreState& m_store;
    bool m_bound = false;
};

// 星锐 and count-sheet windows.
class BufferedRunLog : public RunLog {
public:
    BufferedRunLog(Clock& clock, StoreState& store, std::string fileName);

    // 写入日志
    void write(std::string_view text);
    // 清空日志: the list and the buffer.
    void clear();
    // 保存日志文件: rewrites the window's log file with the header and the buffer;
    // nothing when no store folder is recorded; failures ignored.
    void saveFile();
    // Takes the lines of the window's saved log file (those under its header) back into
    // the buffer, so that a count resumed in a later run keeps them in its next save.
    // Nothing when no store folder is recorded or the file is missing or not ours.
    void restoreFromFile();

    // 日志缓冲: every line since the last clear(), each followed by CR LF.
    const std::string& buffer() const { return m_buffer; }
    const std::string& fileName() const { return m_fileName; }
    std::string header();

private:
    StoreState& m_store;
    std::string m_fileName;
    std::string m_buffer;
};

inline constexpr const char* kXrLogFileName = "星锐盘点软件运行日志.txt";
inline constexpr const char* kCountSheetLogFileName = "星锐库存盘点单处理软件运行日志.txt";

// Archive window.
class ArchiveRunLog : public RunLog {
public:
    explicit ArchiveRunLog(Clock& clock) : RunLog(clock) {}

    static constexpr const char* kFileName = "Doruzivivurir运行日志结果.txt";

    // 写入日志
    void write(std::string_view text);
    // 清空日志
    void clear();
    // 初始化日志文件(path): a new file with the archive header, then a log line either way.
    void initFile(const std::filesystem::path& file);
    // 保存日志文件(path): appends the shown lines as one block, then a log line either way.
    void saveFile(const std::filesystem::path& file);

    std::string header();
};

}  // namespace tandorel::frame
