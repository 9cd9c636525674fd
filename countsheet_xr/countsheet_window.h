/*
 * Declares the count-sheet window and the control names its steps are bound to. The trailing
 * numbers are the step numbers on the captions, and the back-office button carries none. bindStep
 * and bindClose wrap a step so it runs against the window's own context.
 */
#pragma once
// The 星锐 count-sheet conversion window `星锐库存盘点单处理`, without widgets.

#include <functional>
#include <string_view>

#include "frame/tool_window.h"

namespace tandorel::countsheet {

inline constexpr const char* kMakeFolderButton = "生成处理文件夹";  // 1
inline constexpr const char* kOpenBackOfficeButton = "打开星锐后台";
inline constexpr const char* kConvertButton = "星锐库存盘点单处理";  // 2

class CountSheetWindow : public frame::ToolWindow {
public:
    explicit CountSheetWindow(frame::Session& session);

    static constexpr const char* kName = "星锐库存盘点单处理";
    static constexpr const char* kCaption = "Corvelle-星锐库存盘点单数据处理盘点软件v1.0";

    void startUp() override;
    frame::RunLog& runLog() override { return m_log; }
    frame::BufferedRunLog& log() { return m_log; }
    frame::BufferedStepContext& context() { return m_context; }

    void bindStep(std::string_view button, std::function<void(frame::BufferedStepContext&)> step);
    // What runs when the window closes.
    void bindClose(std::function<void(frame::BufferedStepContext&)> action);

private:
    // Declared before m_context, which is built from it, so it is constructed first.
    frame::BufferedRunLog m_log;
    frame::BufferedStepContext m_context;
};

}  // namespace tandorel::countsheet
