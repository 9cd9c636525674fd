#include "app/tool_window_widget.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>

#include "app/designed_window.h"
#include "app/help_window.h"
#include "app/qt_dialogs.h"
#include "frame/resume.h"

namespace tandorel::app {

namespace {

QColor rgb(std::uint32_t color) {
    return QColor((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}

void letEventsRun() {
    QCoreApplication::processEvents();
}

// Runs `change` with the flag raised, restoring it even when it was already raised.
template <typename F>
void whileMirroring(bool& flag, F&& change) {
    const bool before = flag;
    flag = true;
    change();
    flag = before;
}

}  // namespace

ToolWindowWidget::ToolWindowWidget(std::unique_ptr<frame::ToolWindow> model, QWidget* parent)
    : QWidget(parent), m_model(std::move(model)), m_design(toolWindowDesign(m_model->kind())) {
    buildWindow(this, m_design);
    m_selector = control<QComboBox>(this, m_design.selector);
    m_nameBox = control<QLineEdit>(this, m_design.nameBox);
    m_logList = control<QListWidget>(this, m_design.logList);
    if (m_design.statusLabel != nullptr)
        m_statusLabel = control<QLabel>(this, m_design.statusLabel);
    Q_ASSERT(m_selector && m_nameBox && m_logList);
    // A typed store name is taken as typed: no completion from the entries.
    m_selector->setCompleter(nullptr);

    for (const frame::Button& b : m_model->buttons()) mirrorButton(b);
    connectModel();
    connectControls();
    mirrorStatus();

    // The manual is one key away from every tool window.
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, [this] {
        showHelpWindow(m_model->session().dialogs(), m_model->session().printer(),
                       m_model->session().shell());
    });

    m_model->startUp();
    mirrorSelector();
}

ToolWindowWidget::~ToolWindowWidget() {
    // The controls outlive the model by a moment (QWidget deletes them after this body), so
    // every path between the two is cut here.
    m_nameBox->removeEventFilter(this);
    for (QObject* child : findChildren<QObject*>()) child->disconnect(this);
    m_model->processEvents = nullptr;
    m_model->onButtonChanged = nullptr;
    m_model->selector().onChanged = nullptr;
    m_model->status().onChanged = nullptr;
    m_model->runLog().onAppended = nullptr;
    m_model->runLog().onCleared = nullptr;
    m_model->runLog().processEvents = nullptr;
}

void ToolWindowWidget::connectModel() {
    m_model->processEvents = letEventsRun;
    if (!m_model->runLog().processEvents) m_model->runLog().processEvents = letEventsRun;
    m_model->onButtonChanged = [this](const frame::Button& b) { mirrorButton(b); };
    m_model->selector().onChanged = [this] { mirrorSelector(); };
    m_model->status().onChanged = [this](const frame::StatusLabel&) { mirrorStatus(); };
    m_model->runLog().onAppended = [this](const std::string& line) { appendLogLine(line); };
    m_model->runLog().onCleared = [this] { m_logList->clear(); };
    for (const std::string& line : m_model->runLog().lines()) appendLogLine(line);
}

void ToolWindowWidget::connectControls() {
    for (QPushButton* button : findChildren<QPushButton*>()) {
        const std::string name = button->objectName().toStdString();
        connect(button, &QPushButton::clicked, this, [this, name] { pressButton(name); });
    }
    connect(m_selector, &QComboBox::activated, this, [this](int index) {
        if (!m_mirroring) m_model->selector().pick(index);
    });
    connect(m_selector->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!m_mirroring) m_model->selector().typeText(text.toStdString());
    });
    connect(m_nameBox, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!m_mirroring) m_model->selector().typeName(text.toStdString());
    });
    m_nameBox->installEventFilter(this);
}

bool ToolWindowWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_nameBox && !m_mirroring &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        const bool focused = event->type() == QEvent::FocusIn;
        if (m_model->selector().nameBox().focused != focused) {
            m_model->selector().nameBoxFocusChanged(focused);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ToolWindowWidget::pressButton(const std::string& name) {
    try {
        m_model->press(name);
    } catch (const std::exception& e) {
        // Steps report their own failures; one that escapes still must not take the
        // program down with it.
        m_model->session().dialogs().error(e.what(), "错误");
    }
    if (m_deleteWhenIdle && !m_model->busy()) deleteLater();
}

QMenu* ToolWindowWidget::buildContextMenu() {
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* resume = menu->addAction(QString::fromUtf8(frame::kResumeCaption));
    resume->setEnabled(!m_model->busy() && m_model->canResume());
    connect(resume, &QAction::triggered, this, [this] { resumeToday(); });
    return menu;
}

void ToolWindowWidget::contextMenuEvent(QContextMenuEvent* event) {
    buildContextMenu()->popup(event->globalPos());
}

void ToolWindowWidget::resumeToday() {
    try {
        m_model->resume();
    } catch (const std::exception& e) {
        m_model->session().dialogs().error(e.what(), "错误");
    }
    if (m_deleteWhenIdle && !m_model->busy()) deleteLater();
}

void ToolWindowWidget::mirrorSelector() {
    const frame::StoreSelector& sel = m_model->selector();
    whileMirroring(m_mirroring, [&] {
        QStringList entries;
        for (const std::string& e : sel.entries()) entries << QString::fromStdString(e);
        QStringList shown;
        for (int i = 0; i < m_selector->count(); ++i) shown << m_selector->itemText(i);
        if (shown != entries) {
            m_selector->clear();
            m_selector->addItems(entries);
        }
        if (m_selector->currentIndex() != sel.selectedIndex()) {
            m_selector->setCurrentIndex(sel.selectedIndex());
        }
        const QString text = QString::fromStdString(sel.text());
        if (m_selector->currentText() != text) m_selector->setEditText(text);

        const frame::NameBox& box = sel.nameBox();
        const QString boxText = QString::fromStdString(box.text);
        if (m_nameBox->text() != boxText) m_nameBox->setText(boxText);
        m_nameBox->setEnabled(box.enabled);
        QPalette palette = m_nameBox->palette();
        palette.setColor(QPalette::Base, box.background == frame::NameBoxBackground::White
                                             ? QColor(Qt::white)
                                             : palette.color(QPalette::Button));
        m_nameBox->setPalette(palette);
        m_nameBox->setVisible(box.visible);
        if (box.focused && !m_nameBox->hasFocus()) m_nameBox->setFocus(Qt::OtherFocusReason);
    });
}

void ToolWindowWidget::mirrorStatus() {
    if (m_statusLabel == nullptr) return;
    const frame::StatusLabel& status = m_model->status();
    m_statusLabel->setText(QString::fromStdString(status.text()));
    QPalette palette = m_statusLabel->palette();
    palette.setColor(QPalette::WindowText, rgb(status.color()));
    m_statusLabel->setPalette(palette);
}

void ToolWindowWidget::mirrorButton(const frame::Button& button) {
    if (auto* b = control<QPushButton>(this, button.name.c_str())) {
        b->setText(toDisplayText(button.caption));
    }
}

void ToolWindowWidget::appendLogLine(const std::string& line) {
    m_logList->addItem(QString::fromStdString(line));
    m_logList->setCurrentRow(m_logList->count() - 1);
    m_logList->scrollToBottom();
}

void ToolWindowWidget::closeEvent(QCloseEvent* event) {
    m_model->close();
    event->accept();
    emit closed(this);
    // A step of this window may still be on the stack (the close came through its event
    // processing); the model must live until it returns.
    if (m_model->busy()) {
        m_deleteWhenIdle = true;
    } else {
        deleteLater();
    }
}

}  // namespace tandorel::app
