#pragma once
// What a step gets: the ports, the drive-D root, the window's recorded store
// folder, its selector, log and status label, and a way to tell how far a long loop is.
// The recorded store folder lives in the Session, not in the window, so that it
// survives closing and re-opening the window.

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "frame/ports.h"
#include "frame/run_log.h"
#include "frame/store_selector.h"
#include "frame/window_kind.h"

namespace tandorel::frame {

// What step 1 of a window records; kept until step 1 succeeds again or the program ends.
struct StoreState {
    std::filesystem::path folderPath;  // the store folder; empty before step 1
    std::string folderName;
    std::string storeName;
    std::filesystem::path logFilePath;  // E店通 window only; set by its 初始化日志文件
};

// The drive-D root: real D:\ on Windows, else env TANDOREL_DRIVE_D, else ~/TandorelD.
std::filesystem::path defaultDriveD();

// One program run: the ports, the drive-D root and the per-window recorded state.
class Session {
public:
    Session(Dialogs& dialogs, Clock& clock, Shell& shell, Printer& printer,
            std::filesystem::path driveD)
        : m_dialogs(dialogs),
          m_clock(clock),
          m_shell(shell),
          m_printer(printer),
          m_driveD(std::move(driveD)) {}
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Dialogs& dialogs() { return m_dialogs; }
    Clock& clock() { return m_clock; }
    Shell& shell() { return m_shell; }
    Printer& printer() { return m_printer; }
    const std::filesystem::path& driveD() const { return m_driveD; }
    StoreState& store(WindowKind kind) { return m_stores[static_cast<size_t>(kind)]; }

private:
    Dialogs& m_dialogs;
    Clock& m_clock;
    Shell& m_shell;
    Printer& m_printer;
    std::filesystem::path m_driveD;
    std::array<StoreState, 4> m_stores;
};

struct StepContext {
    Dialogs& dialogs;
    Clock& clock;
    Shell& shell;
    Printer& printer;
    std::filesystem::path driveD;
    StoreState& store;
    StoreSelector& selector;
    // The archive window has no status label on screen; its label is never shown.
    StatusLabel& status;
    // Told how far a long loop is (`done` of `total` things, named by `what`); may be empty.
    std::function<void(std::string_view what, std::size_t done, std::size_t total)> onProgress;

    void setStatus(std::string text, std::uint32_t color) { status.set(std::move(text), color); }
    // For a window's progress bar. Cheap, but meant for once per file or per some hundred
    // rows; a runner without a screen ignores it.
    void progress(std::string_view what, std::size_t done, std::size_t total) const {
        if (onProgress) onProgress(what, done, total);
    }
};

struct EdtStepContext : StepContext {
    EdtRunLog& log;
};

// 星锐 and count-sheet windows.
struct BufferedStepContext : StepContext {
    BufferedRunLog& log;
};

struct ArchiveStepContext : StepContext {
    ArchiveRunLog& log;
};

}  // namespace tandorel::frame
