/*
 * Builds the E店通 window on the ToolWindow frame. The constructor declares the eight buttons, sets
 * up the run log and the step context that holds it, sends the store selector's messages to that
 * log, installs the resume action and binds the steps. startUp then gives three buttons two-line
 * captions, sets the blue prompt, binds the log and writes the start-up lines.
 */
#include "stocktake_edt/edt_window.h"

#include "frame/resume.h"
#include "stocktake_edt/edt_steps.h"

namespace tandorel::edt {

using frame::Button;

EdtWindow::EdtWindow(frame::Session& session)
    : ToolWindow(session, frame::WindowKind::Edt, kName, kCaption,
                 {Button{kMakeFolderButton, "1、生成盘点文件夹"},
                  Button{kMergePreCountButton, "2、预盘单合并处理"},
                  Button{kShelfTableButton, "3、生成电子货架表"},
                  Button{kFirstCountButton, "4、盘点报表盘点差异处理"},
                  Button{kRecountButton, "5、盘点报表-复盘差异处理"},
                  Button{kSelfCheckButton, "6、盘点结束店铺自查处理"},
                  Button{kPackButton, "7、打包压缩数据"}, Button{kAboutButton, "软件说明"}}),
      m_log(session.clock(), status(), store()),
      m_context{baseContext(), m_log} {
    status().set("日志执行记录显示", frame::kBlack);
    // The selector has its own log levels: Error stays an error, and every other level is logged
    // as Info.
    selector().log = [this](frame::SelectorLogLevel level, std::string_view text) {
        m_log.write(level == frame::SelectorLogLevel::Error ? frame::LogLevel::Error
                                                            : frame::LogLevel::Info,
                    text);
    };
    setResumeAction([this] { return frame::resumeEdt(m_context); });
    bindEdtSteps(*this);
}

void EdtWindow::bindStep(std::string_view button,
                         std::function<void(frame::EdtStepContext&)> step) {
    // The step is moved into the lambda. Every click passes it the same m_context, so store
    // details one step records are there for the next step.
    wire(button, [this, step = std::move(step)] { step(m_context); });
}

void EdtWindow::startUp() {
    selector().startUp();
    setCaption(kMergePreCountButton, "2、预盘单合并处理\r\n(导出文件到预盘单文件夹)");
    setCaption(kShelfTableButton, "3、生成电子货架表\r\n(导出文件到存货盘点单文件夹)");
    setCaption(kPackButton, "7、打包盘点文件\r\n(将结果文件打包)");
    status().set("请选择门店并点击生成按钮", frame::kBlue);
    m_log.bind();
    m_log.appendPlain("软件启动 - Corvelle-E店通 盘点表格处理管理系统");
    m_log.write(frame::LogLevel::Info, "程序初始化完成");
}

}  // namespace tandorel::edt
