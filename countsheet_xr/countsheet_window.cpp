/*
 * Builds the count-sheet window. The base ToolWindow gets the three buttons; a buffered run log is
 * tied to the session clock and the store. One step context over that log is shared by every step,
 * the resume action and the close action. Selector messages go into the same log, which startUp
 * clears before writing its greeting lines.
 */
#include "countsheet_xr/countsheet_window.h"

#include "countsheet_xr/countsheet_steps.h"
#include "frame/resume.h"

namespace tandorel::countsheet {

using frame::Button;

CountSheetWindow::CountSheetWindow(frame::Session& session)
    : ToolWindow(session, frame::WindowKind::CountSheet, kName, kCaption,
                 {Button{kMakeFolderButton, "1、生成处理文件夹"},
                  Button{kOpenBackOfficeButton, "打开星锐库存盘点单"},
                  Button{kConvertButton, "2、处理星锐库存盘点单"}}),
      m_log(session.clock(), store(), frame::kCountSheetLogFileName),
      m_context{baseContext(), m_log} {
    // The selector's log level is ignored; every message becomes a plain log line.
    selector().log = [this](frame::SelectorLogLevel, std::string_view text) { m_log.write(text); };
    setResumeAction([this] { return frame::resumeBuffered(m_context); });
    bindCountSheetSteps(*this);
}

void CountSheetWindow::bindStep(std::string_view button,
                                std::function<void(frame::BufferedStepContext&)> step) {
    wire(button, [this, step = std::move(step)] { step(m_context); });
}

void CountSheetWindow::bindClose(std::function<void(frame::BufferedStepContext&)> action) {
    setCloseAction([this, action = std::move(action)] { action(m_context); });
}

void CountSheetWindow::startUp() {
    selector().startUp();
    status().set("请选择门店并点击生成按钮", frame::kBlue);
    m_log.clear();
    m_log.write("Corvelle-星锐 盘点表格处理管理系统 启动完成");
    m_log.write("请选择门店并点击生成处理文件夹按钮开始");
}

}  // namespace tandorel::countsheet
