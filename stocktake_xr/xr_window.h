/*
 * Declares the 星锐 window: the names of its five buttons, the binding of a step to each of them,
 * and the buffered log and step context that all steps share.
 */
#pragma once
// The 星锐 stocktaking window `Corvelle星锐盘点软件`, without widgets.

#include <functional>
#include <string_view>

#include "frame/tool_window.h"

namespace tandorel::xr {

inline constexpr const char* kMakeFolderButton = "生成盘点文件夹";        // 1
inline constexpr const char* kMergePreCountButton = "预盘单合并处理";     // 2
inline constexpr const char* kShelfTableButton = "生成电子货架表";        // 3
inline constexpr const char* kDifferenceButton = "盘点报表盘点差异处理";  // 4
inline constexpr const char* kPackButton = "打包盘点文件";                // 5

class XrWindow : public frame::ToolWindow {
public:
    explicit XrWindow(frame::Session& session);

    static constexpr const char* kName = "Corvelle星锐盘点软件";
    static constexpr const char* kCaption = "Corvelle-星锐盘点软件v1.0";

    void startUp() override;
    frame::RunLog& runLog() override { return m_log; }
    frame::BufferedRunLog& log() { return m_log; }
    frame::BufferedStepContext& context() { return m_context; }

    void bindStep(std::string_view button, std::function<void(frame::BufferedStepContext&)> step);

private:
    // m_log is declared before m_context, so it is constructed first. The constructor hands it to
    // m_context, and swapping these two members would give m_context a log that is not yet
    // constructed.
    frame::BufferedRunLog m_log;
    frame::BufferedStepContext m_context;
};

}  // namespace tandorel::xr
