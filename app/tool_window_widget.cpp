/*
 * Binds a tool window model to its designed Qt controls and runs each button's step on a dedicated
 * worker thread. Model observers, which may fire on that worker, only record changes into a
 * mutex-guarded Pending record. showPending drains that record on the GUI thread, at once for
 * GUI-thread changes and on every refresh tick while a step runs. A step goes runOnWorker,
 * StepWorker::post, the work, m_ended set under the same mutex, a queued takeWorkEnd, then
 * workEnded, which re-enables the controls, reports an escaped exception and carries out a
 * deferred close. The m_mirroring flag keeps the widget's own control updates from being fed back
 * to the model.
 */
#include "app/tool_window_widget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QThread>
#include <algorithm>
#include <condition_variable>
#include <utility>

#include "app/designed_window.h"
#include "app/gui_thread.h"
#include "app/help_window.h"
#include "app/log_list_model.h"
#include "app/qt_dialogs.h"
#include "frame/fs_util.h"
#include "frame/resume.h"

namespace tandorel::app {

namespace {

// Unpacks a 0xRRGGBB value: for 0x336699, red is 0x33, green 0x66 and blue 0x99; any top byte is
// dropped by the masks.
QColor rgb(std::uint32_t color) {
    return QColor((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}

// Runs `change` with the flag raised, restoring it even when it was already raised.
template <typename F>
void whileMirroring(bool& flag, F&& change) {
    const bool before = flag;
    flag = true;
    change();
    flag = before;
}

// A caption as one line: the step's number and name without the hint under it.
QString firstLine(const QString& caption) {
    // Section 0 is everything before the first newline, or the whole caption when it has none.
    return caption.section(QLatin1Char('\n'), 0, 0);
}

// Quick work shows no progress bar: it would only flicker.
constexpr qint64 kProgressAfterMs = 300;
// Some steps run longer than a worker thread's default stack on every platform allows
// for their deepest recursion; this is what the main thread of a Linux process gets.
constexpr uint kWorkerStack = 8u << 20;

}  // namespace

// The thread a window's steps run on: one piece of work at a time, handed over through a
// standard mutex (whose order ThreadSanitizer sees, unlike that of Qt's event queue).
class StepWorker : public QThread {
public:
    using QThread::QThread;

    // Hands over one piece of work. A second post before the thread has taken the first would
    // replace it, so callers post only while no step runs, as pressButton and resumeToday check.
    void post(std::function<void()> work) {
        {
            std::lock_guard lock(m_mutex);
            m_work = std::move(work);
        }
        // Notified after the lock is released, so the woken thread need not block on the mutex
        // again.
        m_wake.notify_one();
    }
    // Asks the loop to stop once any current work is done, and blocks until run has returned.
    void finish() {
        std::unique_lock lock(m_mutex);
        m_finish = true;
        m_wake.notify_one();
        // The thread says it is done through this mutex too, before QThread's own join.
        m_wake.wait(lock, [this] { return m_exited; });
        lock.unlock();
        // Joins the QThread itself; by now run has returned or is about to.
        wait();
    }

protected:
    // Waits for work or finish. Queued work is always run before finish is honoured, because the
    // loop exits only when the slot is empty.
    void run() override {
        for (;;) {
            std::function<void()> work;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_work || m_finish; });
                // Exits only when finish is set and nothing is queued; notify_all wakes finish(),
                // which waits on the same condition variable.
                if (!m_work) {
                    m_exited = true;
                    m_wake.notify_all();
                    return;
                }
                // Taking the work empties the slot so the next post is seen as new. The work then
                // runs outside the lock, so post and finish are not blocked by it.
                work = std::exchange(m_work, nullptr);
            }
            work();
        }
    }

private:
    // The mutex guards the three fields below. The condition variable serves both directions: the
    // worker waits on it for work, and finish() waits on it for m_exited.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::function<void()> m_work;
    bool m_finish = false;
    bool m_exited = false;
};

// m_model is declared before m_design, so it has already been moved in when kind() picks the
// design; the model must not be null.
ToolWindowWidget::ToolWindowWidget(std::unique_ptr<frame::ToolWindow> model, QWidget* parent)
    : QWidget(parent), m_model(std::move(model)), m_design(toolWindowDesign(m_model->kind())) {
    buildWindow(this, m_design);
    // The selector, name box and log view are required by the assert below; the status label
    // exists only where the design names one.
    m_selector = control<QComboBox>(this, m_design.selector);
    m_nameBox = control<QLineEdit>(this, m_design.nameBox);
    m_logView = control<QListView>(this, m_design.logList);
    if (m_design.statusLabel != nullptr)
        m_statusLabel = control<QLabel>(this, m_design.statusLabel);
    Q_ASSERT(m_selector && m_nameBox && m_logView);
    // A typed store name is taken as typed: no completion from the entries.
    m_selector->setCompleter(nullptr);
    // The log model is parented to the view, so Qt deletes it with the view.
    m_logLines = new LogListModel(m_logView);
    m_logView->setModel(m_logLines);
    // These are the push buttons built from the design; the strip added afterwards holds only
    // labels and a progress bar.
    const QList<QPushButton*> buttons = findChildren<QPushButton*>();
    m_buttons.assign(buttons.begin(), buttons.end());
    buildStrip();

    // Captions are shown before the observers are connected; later changes arrive through
    // onButtonChanged.
    for (const frame::Button& b : m_model->buttons()) mirrorCaption(b.name, b.caption);
    connectModel();
    connectControls();
    mirrorStatus(m_model->status().text(), m_model->status().color());

    // Started and stopped by setBusy, so it ticks only while a step runs.
    m_refresh.setInterval(kRefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, [this] { showPending(); });

    // The manual is one key away from every tool window.
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] {
        showHelpWindow(m_model->session().dialogs(), m_model->session().printer(),
                       m_model->session().shell());
    });

    // startUp runs on this thread before any worker exists, so its observer calls reach note on
    // the GUI thread and show at once.
    m_model->startUp();
    // The selector is read afresh after startUp and shown, whatever the observers noted during it.
    m_shownSelector = selectorState();
    mirrorSelector();
    showStripState();
}

// m_destroying makes workEnded skip the error box and the deferred close.
ToolWindowWidget::~ToolWindowWidget() {
    m_destroying = true;
    if (m_running) {
        // Only when the program ends under a running step: its calls to this thread (a
        // box, a print dialog) are still served while it finishes.
        QEventLoop untilDone;
        // The nested loop returns when workEnded emits stepFinished.
        connect(this, &ToolWindowWidget::stepFinished, &untilDone, &QEventLoop::quit);
        untilDone.exec();
    }
    // finish is called only after any step has ended, so the worker is idle and exits at once.
    if (m_worker != nullptr) m_worker->finish();
    // The controls outlive the model by a moment (QWidget deletes them after this body), so
    // every path between the two is cut here.
    m_nameBox->removeEventFilter(this);
    for (QPushButton* b : m_buttons) b->removeEventFilter(this);
    // Cuts every child's signal connections to this widget's slots and lambdas.
    for (QObject* child : findChildren<QObject*>()) child->disconnect(this);
    // From here on, the model's call-backs reach nothing in this widget.
    m_model->onButtonChanged = nullptr;
    m_model->onProgress = nullptr;
    m_model->selector().onChanged = nullptr;
    m_model->status().onChanged = nullptr;
    m_model->runLog().onAppended = nullptr;
    m_model->runLog().onCleared = nullptr;
}

// Adds a status strip below the designed area and grows the window by the strip's height.
void ToolWindowWidget::buildStrip() {
    m_strip = new QStatusBar(this);
    m_strip->setObjectName(QStringLiteral("运行状态"));
    m_strip->setSizeGripEnabled(false);
    m_strip->setContentsMargins(6, 0, 6, 0);
    m_stripText = new QLabel(m_strip);
    m_stripText->setTextFormat(Qt::PlainText);
    m_strip->addWidget(m_stripText, 1);
    m_progressText = new QLabel(m_strip);
    m_progressText->setTextFormat(Qt::PlainText);
    m_strip->addPermanentWidget(m_progressText);
    m_progressBar = new QProgressBar(m_strip);
    // The range 0..1000 gives tenth-of-a-percent steps; showStripState scales done/total onto it.
    m_progressBar->setRange(0, 1000);
    m_progressBar->setTextVisible(false);
    m_progressBar->setFixedWidth(160);
    m_strip->addPermanentWidget(m_progressBar);
    // Both stay hidden until a step has run kProgressAfterMs with a known total.
    m_progressText->hide();
    m_progressBar->hide();

    // The strip goes under the designed area, which keeps its size and places.
    const QSize designed = size();
    const int stripHeight = m_strip->sizeHint().height();
    const QSize whole(designed.width(), designed.height() + stripHeight);
    // Windows whose design allows maximizing stay resizable; the others are fixed at the grown
    // size.
    if (m_design.maximizeBox) {
        resize(whole);
    } else {
        setFixedSize(whole);
    }
    // Example: a designed area of 500×400 with a strip 22 high gives a 500×422 window, with the
    // strip at y=400.
    m_strip->setGeometry(0, designed.height(), designed.width(), stripHeight);
}

// Keeps the strip on the bottom edge, at its own height and across the full width, whenever the
// window changes size.
void ToolWindowWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Guards resize events that arrive before buildStrip has run.
    if (m_strip == nullptr) return;
    const int h = m_strip->height();
    m_strip->setGeometry(0, height() - h, width(), h);
}

// Returns a snapshot by value, so a copy taken on the worker can be shown on the GUI thread
// without touching the model there.
ToolWindowWidget::SelectorState ToolWindowWidget::selectorState() const {
    const frame::StoreSelector& sel = m_model->selector();
    return {sel.entries(), sel.selectedIndex(), sel.text(), sel.nameBox()};
}

// Records a change under m_pendingMutex from any thread; change runs synchronously and must edit
// only the Pending it is given.
template <typename F>
void ToolWindowWidget::note(F&& change) {
    {
        std::lock_guard lock(m_pendingMutex);
        change(m_pending);
    }
    // On the worker the refresh timer shows it; on this thread (start-up, the user's picks)
    // it shows at once.
    if (onGuiThread()) showPending();
}

void ToolWindowWidget::connectModel() {
    m_model->onButtonChanged = [this](const frame::Button& b) {
        // Captions accumulate in order, so when one button changes twice, the later caption is
        // applied last.
        note([&](Pending& p) { p.captions.emplace_back(b.name, b.caption); });
    };
    m_model->onProgress = [this](std::string_view what, std::size_t done, std::size_t total) {
        // Only the latest progress is kept.
        note([&](Pending& p) { p.progress = ProgressState{std::string(what), done, total}; });
    };
    m_model->selector().onChanged = [this] {
        SelectorState state = selectorState();
        // The snapshot is taken outside the lock on the calling thread, then moved in; a later
        // change replaces it.
        note([&](Pending& p) { p.selector = std::move(state); });
    };
    m_model->status().onChanged = [this](const frame::StatusLabel& s) {
        // Overwrites any earlier status that has not been shown yet.
        note([&](Pending& p) { p.status.emplace(s.text(), s.color()); });
    };
    m_model->runLog().onAppended = [this](const std::string& line) {
        note([&](Pending& p) { p.lines.push_back(line); });
    };
    m_model->runLog().onCleared = [this] {
        // Lines noted before the clear are dropped, since they would be wiped anyway. Lines
        // appended after it stay in p.lines and are shown after the clear.
        note([](Pending& p) {
            p.cleared = true;
            p.lines.clear();
        });
    };
    // Lines logged before the observers were set are shown now.
    appendLogLines(m_model->runLog().lines());
}

void ToolWindowWidget::connectControls() {
    for (QPushButton* button : m_buttons) {
        connect(button, &QPushButton::clicked, this, [this, button] { pressButton(button); });
        button->installEventFilter(this);
    }
    // activated fires only on a user's choice. A pick during a step is ignored, and setBusy also
    // disables the selector then.
    connect(m_selector, &QComboBox::activated, this, [this](int index) {
        if (!m_mirroring && !m_running) m_model->selector().pick(index);
    });
    // textEdited, unlike textChanged, is not emitted for setEditText, so only typing reaches
    // typeText.
    connect(m_selector->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!m_mirroring && !m_running) m_model->selector().typeText(text.toStdString());
    });
    connect(m_nameBox, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!m_mirroring && !m_running) m_model->selector().typeName(text.toStdString());
    });
    m_nameBox->installEventFilter(this);
}

bool ToolWindowWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_nameBox && !m_mirroring && !m_running &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        const bool focused = event->type() == QEvent::FocusIn;
        // Only a change from what the model already holds is reported.
        if (m_model->selector().nameBox().focused != focused) {
            m_model->selector().nameBoxFocusChanged(focused);
        }
    }
    // A disabled button still hears the mouse first: a click during a step is answered,
    // not swallowed.
    if (m_running && (event->type() == QEvent::MouseButtonPress ||
                      event->type() == QEvent::MouseButtonDblClick)) {
        if (auto* button = qobject_cast<QPushButton*>(watched)) {
            refuse(button);
            // Returning true swallows the press, so the button never sees it.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ToolWindowWidget::pressButton(QPushButton* button) {
    if (m_running) {
        refuse(button);
        return;
    }
    const std::string name = button->objectName().toStdString();
    // A button the model does not wire does nothing and starts no step.
    if (!m_model->wired(name)) return;
    // The name is copied into the lambda because the work runs after this call returns.
    runOnWorker(firstLine(button->text()), [this, name] { m_model->press(name); });
}

// The message names the refused button's first caption line and the step that is running.
// runOnWorker clears it, and an idle strip never shows it.
void ToolWindowWidget::refuse(const QPushButton* button) {
    m_refusal = QStringLiteral("未运行“%1”：“%2”还在运行，请等它完成后再按。")
                    .arg(firstLine(button->text()), m_runningWhat);
    QApplication::beep();
    showStripState();
}

void ToolWindowWidget::runOnWorker(const QString& what, std::function<void()> work) {
    if (m_worker == nullptr) {
        m_worker = new StepWorker(this);
        m_worker->setObjectName(QStringLiteral("steps of ") + objectName());
        // The stack size must be set before start for it to take effect.
        m_worker->setStackSize(kWorkerStack);
        m_worker->start();
    }
    // State is set before posting, so the GUI thread treats the step as running even before the
    // worker picks up the work.
    m_running = true;
    m_runningWhat = what;
    m_refusal.clear();
    m_progress.reset();
    m_runClock.start();
    setBusy(true);
    // Capturing this is sound here because the destructor waits for a running step before the
    // widget goes away.
    m_worker->post([this, work = std::move(work)] {
        std::optional<std::string> failure;
        try {
            work();
        } catch (const std::exception& e) {
            // Steps report their own failures; one that escapes still must not take the
            // program down with it.
            failure = e.what();
        } catch (...) {
            failure = "未知错误";
        }
        {
            std::lock_guard lock(m_pendingMutex);
            // An outer optional holding an empty inner one marks a clean end. It is written under
            // the same mutex the GUI thread reads it with.
            m_ended = failure;
        }
        // Queued by name through Q_INVOKABLE, so the end is handled on this widget's thread.
        QMetaObject::invokeMethod(this, "takeWorkEnd", Qt::QueuedConnection);
    });
}

void ToolWindowWidget::takeWorkEnd() {
    std::optional<std::string> failure;
    {
        std::lock_guard lock(m_pendingMutex);
        // A queued call that finds m_ended already taken does nothing.
        if (!m_ended) return;
        failure = *std::exchange(m_ended, std::nullopt);
    }
    workEnded(failure);
}

void ToolWindowWidget::workEnded(const std::optional<std::string>& failure) {
    // Drains what the step noted last before m_running is cleared, so the log and strip show its
    // final state.
    showPending();
    m_running = false;
    m_progress.reset();
    setBusy(false);
    // While destroying, no box is shown and no close is attempted; the destructor's loop only
    // waits for stepFinished.
    if (m_destroying) {
        emit stepFinished();
        return;
    }
    // Only an exception that escaped the work produces this box, carrying its what() text or the
    // unknown-error text.
    if (failure) m_model->session().dialogs().error(*failure, "错误");
    emit stepFinished();
    // A close the user asked for during the step happens now, and closeEvent then finds m_running
    // false.
    if (m_closeWhenDone) close();
}

void ToolWindowWidget::setBusy(bool busy) {
    for (QPushButton* b : m_buttons) b->setEnabled(!busy);
    m_selector->setEnabled(!busy);
    // Re-mirrors the selector so the name box's enabled state and focus follow m_running.
    mirrorSelector();
    if (busy) {
        setCursor(Qt::BusyCursor);
        // The timer drains pending changes and advances the elapsed-seconds text.
        m_refresh.start();
    } else {
        unsetCursor();
        m_refresh.stop();
    }
    showStripState();
}

QMenu* ToolWindowWidget::buildContextMenu() {
    auto* menu = new QMenu(this);
    // The menu deletes itself once it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* resume = menu->addAction(QString::fromUtf8(frame::kResumeCaption));
    // Disabled while a step runs or when the model reports nothing to resume.
    resume->setEnabled(!m_running && m_model->canResume());
    connect(resume, &QAction::triggered, this, [this] { resumeToday(); });
    if (m_openLauncher) {
        QAction* launcher = menu->addAction(QStringLiteral("打开主界面"));
        connect(launcher, &QAction::triggered, this, [this] { m_openLauncher(); });
    }
    return menu;
}

void ToolWindowWidget::contextMenuEvent(QContextMenuEvent* event) {
    buildContextMenu()->popup(event->globalPos());
}

void ToolWindowWidget::resumeToday() {
    // A menu built before a step started may still be triggered; the trigger is ignored while the
    // step runs.
    if (m_running) return;
    runOnWorker(QString::fromUtf8(frame::kResumeCaption), [this] { m_model->resume(); });
}

// Takes the whole pending record in one swap, so changes noted meanwhile wait for the next round.
void ToolWindowWidget::showPending() {
    Pending p;
    {
        std::lock_guard lock(m_pendingMutex);
        p = std::exchange(m_pending, Pending{});
    }
    // The clear is applied before the append, because cleared means the emptying came before the
    // batched lines.
    if (p.cleared) m_logLines->clear();
    appendLogLines(std::move(p.lines));
    if (p.status) mirrorStatus(p.status->first, p.status->second);
    for (const auto& [button, caption] : p.captions) mirrorCaption(button, caption);
    if (p.selector) {
        m_shownSelector = std::move(*p.selector);
        mirrorSelector();
    }
    // Progress stays as last reported when nothing new arrived.
    if (p.progress) m_progress = std::move(p.progress);
    // Idle, a pick may have changed the folder the window works in.
    if (m_running || p.selector) showStripState();
}

void ToolWindowWidget::showStripState() {
    if (!m_running) {
        m_stripText->setText(idleStripText());
        m_progressText->hide();
        m_progressBar->hide();
        return;
    }
    QString text;
    if (!m_refusal.isEmpty()) {
        text = m_refusal;
    } else {
        // Elapsed time is shown in whole seconds: 12 700 ms shows as 12.
        text = QStringLiteral("正在运行：%1（%2 秒）")
                   .arg(m_runningWhat)
                   .arg(m_runClock.elapsed() / 1000);
    }
    if (m_closeWhenDone) text += QStringLiteral("  完成后关闭窗口");
    m_stripText->setText(text);
    // Progress shows only with a positive total, which also keeps the division below from dividing
    // by zero, and only once kProgressAfterMs has passed.
    if (m_progress && m_progress->total > 0 && m_runClock.elapsed() >= kProgressAfterMs) {
        // done is clamped to total, so done 7 of total 4 shows a full bar and 4/4.
        const std::size_t done = std::min(m_progress->done, m_progress->total);
        // done 250 of total 1000 gives 250*1000/1000 = 250, a quarter of the bar.
        m_progressBar->setValue(static_cast<int>(done * 1000 / m_progress->total));
        m_progressText->setText(QStringLiteral("%1 %2/%3")
                                    .arg(QString::fromStdString(m_progress->what))
                                    .arg(done)
                                    .arg(m_progress->total));
        m_progressText->show();
        m_progressBar->show();
    }
}

QString ToolWindowWidget::idleStripText() const {
    // The selector may name another store than the folder step 1 recorded: say which
    // folder the next step works in.
    const std::optional<std::filesystem::path> folder = m_model->workingFolder();
    if (!folder) return QStringLiteral("门店文件夹：尚未生成（请先按第1步）");
    QString text =
        QStringLiteral("门店文件夹：") + QString::fromStdString(frame::displayPath(*folder));
    // With the error_code overload, a folder that cannot be checked reads as not yet created
    // instead of throwing.
    std::error_code ec;
    if (!std::filesystem::is_directory(*folder, ec)) text += QStringLiteral("（尚未生成）");
    return text;
}

void ToolWindowWidget::mirrorSelector() {
    const SelectorState& sel = m_shownSelector;
    whileMirroring(m_mirroring, [&] {
        QStringList entries;
        for (const std::string& e : sel.entries) entries << QString::fromStdString(e);
        QStringList shown;
        for (int i = 0; i < m_selector->count(); ++i) shown << m_selector->itemText(i);
        // The list is rebuilt only when its entries differ; the index and edit text are then set
        // again below.
        if (shown != entries) {
            m_selector->clear();
            m_selector->addItems(entries);
        }
        if (m_selector->currentIndex() != sel.selected) m_selector->setCurrentIndex(sel.selected);
        const QString text = QString::fromStdString(sel.text);
        // The edit text is set after the index, since choosing an item replaces the edit text.
        if (m_selector->currentText() != text) m_selector->setEditText(text);

        const frame::NameBox& box = sel.box;
        const QString boxText = QString::fromStdString(box.text);
        if (m_nameBox->text() != boxText) m_nameBox->setText(boxText);
        // The name box is disabled during a step, whatever the model says.
        m_nameBox->setEnabled(box.enabled && !m_running);
        QPalette palette = m_nameBox->palette();
        // White when the model asks for it, otherwise the palette's button colour.
        palette.setColor(QPalette::Base, box.background == frame::NameBoxBackground::White
                                             ? QColor(Qt::white)
                                             : palette.color(QPalette::Button));
        m_nameBox->setPalette(palette);
        m_nameBox->setVisible(box.visible);
        // Focus is given only when idle and not already there.
        if (box.focused && !m_running && !m_nameBox->hasFocus())
            m_nameBox->setFocus(Qt::OtherFocusReason);
    });
}

// Windows without a status label ignore status changes.
void ToolWindowWidget::mirrorStatus(const std::string& text, std::uint32_t color) {
    if (m_statusLabel == nullptr) return;
    m_statusLabel->setText(QString::fromStdString(text));
    QPalette palette = m_statusLabel->palette();
    palette.setColor(QPalette::WindowText, rgb(color));
    m_statusLabel->setPalette(palette);
}

// A caption for a button that the design lacks is ignored.
void ToolWindowWidget::mirrorCaption(const std::string& button, const std::string& caption) {
    if (auto* b = control<QPushButton>(this, button.c_str())) b->setText(toDisplayText(caption));
}

// Lines are taken by value so batches are moved in. An empty batch does nothing and leaves the
// selection as it is.
void ToolWindowWidget::appendLogLines(std::vector<std::string> lines) {
    if (lines.empty()) return;
    std::vector<QString> shown;
    shown.reserve(lines.size());
    for (const std::string& line : lines) shown.push_back(QString::fromStdString(line));
    m_logLines->append(std::move(shown));
    // The newest line is the selected one, as after every line; the view is told once.
    const QModelIndex last = m_logLines->index(m_logLines->rowCount() - 1);
    m_logView->setCurrentIndex(last);
    m_logView->scrollTo(last);
}

// A close during a step is refused. A yes to the question sets m_closeWhenDone, which workEnded
// acts on.
void ToolWindowWidget::closeEvent(QCloseEvent* event) {
    if (m_running) {
        event->ignore();
        // Once the user has agreed, further close attempts return without asking again.
        if (m_closeWhenDone) return;
        const frame::BoxAnswer answer = m_model->session().dialogs().ask(
            "“" + m_runningWhat.toStdString() + "”还在运行。\r\n" +
            "选“是”：等它完成后关闭窗口（不会留下写了一半的文件）；选“否”：不关闭。");
        if (answer != frame::BoxAnswer::Yes) return;
        // The box runs its own event loop, so the step may have ended while it was open.
        if (m_running) {
            m_closeWhenDone = true;
            showStripState();
        } else {
            // It ended while the question was up.
            QTimer::singleShot(0, this, &QWidget::close);
        }
        return;
    }
    // When idle, the model closes, listeners hear closed, and the widget deletes itself later.
    m_model->close();
    event->accept();
    emit closed(this);
    // deleteLater rather than delete, because the widget is still inside its own event handler.
    deleteLater();
}

}  // namespace tandorel::app
