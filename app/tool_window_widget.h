#pragma once
// A tool window on screen: the controls of its design, bound to its window model. The model
// holds every bit of state (selector, name box, log lines, status label, button captions);
// this widget mirrors it and forwards the user's picks, typing, focus and clicks. Steps run
// on this thread; while one runs the model lets pending events through, so the log repaints.

#include <QWidget>
#include <memory>

#include "app/window_designs.h"
#include "frame/tool_window.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;

namespace tandorel::app {

class ToolWindowWidget : public QWidget {
    Q_OBJECT
public:
    // Builds the window and runs the model's start-up actions.
    explicit ToolWindowWidget(std::unique_ptr<frame::ToolWindow> model, QWidget* parent = nullptr);
    ~ToolWindowWidget() override;

    frame::ToolWindow& model() { return *m_model; }
    // The window's context menu as a right click would show it now: "继续今天的盘点",
    // enabled when today's folder of the selected store exists.
    QMenu* buildContextMenu();

signals:
    // The user closed the window; it goes away as soon as no step of it runs.
    void closed(ToolWindowWidget* window);

protected:
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectModel();
    void connectControls();
    void pressButton(const std::string& name);
    void resumeToday();
    void mirrorSelector();
    void mirrorStatus();
    void mirrorButton(const frame::Button& button);
    void appendLogLine(const std::string& line);

    std::unique_ptr<frame::ToolWindow> m_model;
    const WindowDesign& m_design;
    QComboBox* m_selector = nullptr;
    QLineEdit* m_nameBox = nullptr;
    QListWidget* m_logList = nullptr;
    QLabel* m_statusLabel = nullptr;
    bool m_mirroring = false;       // our own changes to the controls are not user actions
    bool m_deleteWhenIdle = false;  // closed while a step ran
};

}  // namespace tandorel::app
