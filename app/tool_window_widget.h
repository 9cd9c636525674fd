#pragma once
// A tool window on screen: the controls of its design, bound to its window model. The model
// holds every bit of state (selector, name box, log lines, status label, button captions);
// this widget mirrors it and forwards the user's picks, typing, focus and clicks.
//
// Steps run on the window's own worker thread, so the window moves, repaints and resizes
// while one runs. The model's observers may then fire on that thread: they only note what
// changed, and the widget shows it on its own thread, log lines in batches. While a step
// runs the buttons and the selector are disabled and a click on a button is answered in the
// status strip; the session's ports must be safe to call from the worker (app/gui_ports.h).

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/window_designs.h"
#include "frame/tool_window.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QMenu;
class QProgressBar;
class QPushButton;
class QStatusBar;

namespace tandorel::app {

class LogListModel;
class StepWorker;

class ToolWindowWidget : public QWidget {
    Q_OBJECT
public:
    // Builds the window and runs the model's start-up actions.
    explicit ToolWindowWidget(std::unique_ptr<frame::ToolWindow> model, QWidget* parent = nullptr);
    ~ToolWindowWidget() override;

    // The model, for reading while no step runs (a running step owns it).
    frame::ToolWindow& model() { return *m_model; }
    // From a click until its step has ended and the window shows all it did.
    bool stepRunning() const { return m_running; }
    // The window's context menu as a right click would show it now: "继续今天的盘点",
    // enabled when today's folder of the selected store exists.
    QMenu* buildContextMenu();

    // Given, the context menu offers "打开主界面", which calls it.
    void setLauncherOpener(std::function<void()> open) { m_openLauncher = std::move(open); }

    // The strip under the designed controls: the store folder the window works in, what
    // runs and how far it is, refusals.
    QStatusBar* statusStrip() const { return m_strip; }
    // How often the log view is brought up to date while a step runs.
    static constexpr int kRefreshMs = 50;

signals:
    // The user closed the window; it goes away now.
    void closed(ToolWindowWidget* window);
    // A step (or the context menu's action) ended and the window shows all it did.
    void stepFinished();

protected:
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // What the model reported since the widget last showed it, from whichever thread.
    struct SelectorState {
        std::vector<std::string> entries;
        int selected = -1;
        std::string text;
        frame::NameBox box;
    };
    struct ProgressState {
        std::string what;
        std::size_t done = 0;
        std::size_t total = 0;
    };
    struct Pending {
        bool cleared = false;  // the list was emptied before `lines`
        std::vector<std::string> lines;
        std::optional<std::pair<std::string, std::uint32_t>> status;
        std::optional<SelectorState> selector;
        std::vector<std::pair<std::string, std::string>> captions;  // button, caption
        std::optional<ProgressState> progress;
    };

    void buildStrip();
    void connectModel();
    void connectControls();
    template <typename F>
    void note(F&& change);
    void showPending();
    void pressButton(QPushButton* button);
    void resumeToday();
    void runOnWorker(const QString& what, std::function<void()> work);
    Q_INVOKABLE void takeWorkEnd();
    void workEnded(const std::optional<std::string>& failure);
    void setBusy(bool busy);
    void refuse(const QPushButton* button);
    void showStripState();
    QString idleStripText() const;
    SelectorState selectorState() const;
    void mirrorSelector();
    void mirrorStatus(const std::string& text, std::uint32_t color);
    void mirrorCaption(const std::string& button, const std::string& caption);
    void appendLogLines(std::vector<std::string> lines);

    std::unique_ptr<frame::ToolWindow> m_model;
    const WindowDesign& m_design;
    QComboBox* m_selector = nullptr;
    QLineEdit* m_nameBox = nullptr;
    QListView* m_logView = nullptr;
    LogListModel* m_logLines = nullptr;
    QLabel* m_statusLabel = nullptr;
    std::vector<QPushButton*> m_buttons;
    QStatusBar* m_strip = nullptr;
    QLabel* m_stripText = nullptr;
    QLabel* m_progressText = nullptr;
    QProgressBar* m_progressBar = nullptr;
    bool m_mirroring = false;  // our own changes to the controls are not user actions
    SelectorState m_shownSelector;

    std::mutex m_pendingMutex;
    Pending m_pending;
    QTimer m_refresh;

    StepWorker* m_worker = nullptr;  // started at the first step
    // Set by the worker (under m_pendingMutex) when its work has ended.
    std::optional<std::optional<std::string>> m_ended;
    bool m_running = false;
    QString m_runningWhat;  // the caption of what runs
    QString m_refusal;      // the last refused click, shown until the step ends
    QElapsedTimer m_runClock;
    std::optional<ProgressState> m_progress;
    bool m_closeWhenDone = false;  // the user chose to close once the step has ended
    bool m_destroying = false;
    std::function<void()> m_openLauncher;
};

}  // namespace tandorel::app
