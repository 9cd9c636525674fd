/*
 * Holds the fixed control layouts, in twips, of the launcher and the four tool windows, and
 * returns them by window kind. Small constexpr helpers build ControlDesign entries, each giving a
 * kind, object name, caption, rectangle and, optionally, the frame it belongs to. Three of the
 * tool designs get the shared store-selector trio placed first by withStoreSelector.
 * toolWindowDesign indexes kToolWindows directly with the WindowKind value, so that array's order
 * must match the enum.
 */
#include "app/window_designs.h"

#include <initializer_list>
#include <vector>

namespace tandorel::app {

namespace {

using K = ControlKind;

// Every step button of the tool windows has the same size.
constexpr int kStepW = 1935;
constexpr int kStepH = 735;

// All step buttons are 1935×735 twips, which is 129×49 pixels at 96 dpi.
constexpr ControlDesign step(const char* name, const char* caption, int left, int top,
                             const char* in = nullptr) {
    return {K::Button, name, caption, {left, top, kStepW, kStepH}, in};
}

constexpr ControlDesign frameBox(const char* name, const char* title, TwipRect r) {
    return {K::Frame, name, title, r, nullptr};
}

constexpr ControlDesign label(const char* name, const char* text, TwipRect r,
                              const char* in = nullptr) {
    return {K::Label, name, text, r, in};
}

// List boxes take no caption, and here every one of them names a frame.
constexpr ControlDesign list(const char* name, TwipRect r, const char* in) {
    return {K::ListBox, name, "", r, in};
}

// The store selector of the E店通, 星锐 and count-sheet windows.
constexpr ControlDesign kStoreSelector[] = {
    label("请选择门店", "请选择门店：", {360, 600, 1455, 375}),
    {K::ComboBox, "门店选择", "请选择门店", {2040, 600, 2415, 300}, nullptr},
    {K::TextBox, "自定义门店名称输入", "请输入自定义门店名称", {4800, 600, 2295, 270}, nullptr},
};

// Shared by the first frames of two tool windows.
constexpr const char* kNote3Steps = "★注意：此处3步骤为后面表格处理所必须依赖的文件";

// The selector trio comes first, then the window's own controls in the order given; the vectors
// built with it are filled during static initialization.
std::vector<ControlDesign> withStoreSelector(std::initializer_list<ControlDesign> controls) {
    std::vector<ControlDesign> all(std::begin(kStoreSelector), std::end(kStoreSelector));
    all.insert(all.end(), controls);
    return all;
}

// clang-format off
constexpr ControlDesign kLauncher[] = {
    {K::Button, "E店通盘点", "E店通盘点", {360, 840, 2655, 1335}, nullptr},
    {K::Button, "星锐盘点", "星锐盘点", {3840, 840, 2655, 1335}, nullptr},
    {K::Button, "库存盘点单处理", "星锐库存盘点单处理", {360, 3000, 2655, 1335}, nullptr},
    {K::Button, "门店商品档案处理", "门店商品档案处理", {3840, 3000, 2655, 1335}, nullptr},
};

const std::vector<ControlDesign> kEdt = withStoreSelector({
    frameBox("Frame1", "生成数据", {120, 1080, 7455, 1935}),
    label("Label1", kNote3Steps, {1200, 1440, 4815, 375}, "Frame1"),
    step("生成盘点文件夹", "1、生成盘点文件夹", 360, 1440),
    step("预盘单合并处理", "2、预盘单合并处理", 2760, 1440),
    step("生成电子货架表", "3、生成电子货架表", 5400, 1440),
    frameBox("Frame2", "表格处理", {120, 3240, 7455, 1815}),
    label("Label2",
          "★注意：第4步/第5步如果现场初盘数量保证100%正确，可以不用现场复盘找数量"
          "                         "  // 25 blanks
          "或者只对差异数量较大的进行查找",
          {360, 1200, 6855, 375}, "Frame2"),
    step("盘点报表盘点差异处理", "4、盘点报表盘点差异处理", 360, 3600),
    step("复盘差异处理", "5、盘点报表-复盘差异处理", 2760, 3600),
    step("盘点结束店铺自查处理", "6、盘点结束店铺自查处理", 5160, 3600),
    frameBox("数据打包提示", "打包数据", {120, 5280, 7455, 1935}),
    step("打包盘点文件", "7、打包压缩数据", 240, 480, "数据打包提示"),
    step("软件说明", "软件说明", 2760, 5760),
    frameBox("运行日志", "运行日志", {120, 7440, 7455, 2535}),
    label("日志执行显示", "日志执行记录显示", {360, 360, 6855, 375}, "运行日志"),
    list("运行日志记录显示", {120, 840, 7215, 1500}, "运行日志"),
});

const std::vector<ControlDesign> kXr = withStoreSelector({
    frameBox("Frame1", "生成数据", {120, 1080, 7455, 1935}),
    label("Label1", kNote3Steps, {1320, 1440, 4815, 375}, "Frame1"),
    step("生成盘点文件夹", "1、生成盘点文件夹", 360, 1440),
    step("预盘单合并处理", "2、预盘单合并处理", 2760, 1440),
    step("生成电子货架表", "3、生成电子货架表", 5280, 1440),
    frameBox("Frame2", "表格处理", {120, 3240, 7455, 1815}),
    step("打包盘点文件", "5、打包压缩数据", 2640, 360, "Frame2"),
    step("盘点报表盘点差异处理", "4、盘点报表盘点差异处理", 360, 3600),
    frameBox("运行日志", "运行日志", {120, 5280, 7455, 2055}),
    label("StatusLabel", "", {960, 240, 5295, 375}, "运行日志"),
    list("日志显示框", {120, 600, 7215, 1140}, "运行日志"),
});

// Here the status label sits outside any frame, above the selector row.
const std::vector<ControlDesign> kCountSheet = withStoreSelector({
    label("StatusLabel", "", {1800, 240, 6855, 255}),
    frameBox("Frame1", "生成数据", {120, 1080, 7455, 1935}),
    label("Label1", "★注意：打开后台需要在库存盘点单导出所有单据到系统导出/星锐库存盘点单文件夹",
          {240, 1440, 6975, 375}, "Frame1"),
    step("生成处理文件夹", "1、生成处理文件夹", 360, 1560),
    step("打开星锐后台", "打开星锐库存盘点单", 2760, 1560),
    step("星锐库存盘点单处理", "2、处理星锐库存盘点单", 5160, 1560),
    frameBox("运行日志", "运行日志", {120, 3000, 7455, 2055}),
    list("日志显示框", {120, 240, 7215, 1500}, "运行日志"),
});

// Builds its own selector row instead of using withStoreSelector, with other positions and a name
// box called 自定义门店名称, the name its design entry below also gives.
constexpr ControlDesign kArchive[] = {
    label("Label1", "门店选择：", {1440, 600, 1215, 255}),
    {K::ComboBox, "门店选择", "选择门店", {2880, 480, 3615, 300}, nullptr},
    {K::TextBox, "自定义门店名称", "Text1", {6840, 480, 1815, 375}, nullptr},
    step("采购入库单处理", "补单、入库单处理", 8520, 720),
    frameBox("店铺检查", "店铺检查档案信息", {240, 1080, 10695, 2655}),
    step("生成处理数据文件夹", "1、生成处理数据文件夹", 720, 1560),
    step("预盘单导出货号", "2、预盘单导出货号", 3240, 1560),
    step("批发销售单导出货号", "3、批发销售单导出货号", 5880, 1560),
    step("所有货号合并整理", "4、所有货号合并整理", 8520, 1560),
    step("生成电子货架表", "5、生成所有电子货架表", 720, 2640),
    step("生成完整商品表格", "6、生成完整商品表格", 3240, 2640),
    step("门店查找档案商品", "7、门店查找档案商品", 5880, 2640),
    step("店长核对商品供应商", "8、店长核对商品供应商", 8520, 2640),
    frameBox("生成上传新系统资料", "生成上传新系统资料", {120, 3840, 10695, 2535}),
    step("供应商资料处理", "9、供应商资料处理", 480, 480, "生成上传新系统资料"),
    step("商品组合关系处理", "10、商品（组合关系）", 3240, 4440),
    step("商品门店价格处理", "11、商品（商品门店价格）", 5760, 4440),
    step("商品供应商关系处理", "12、商品（供应商商品关系）", 8520, 4440),
    step("商品初始库存处理", "13、商品（商品初始库存）", 720, 5520),
    step("商品档案上传处理", "14、商品档案上传处理", 3240, 5520),
    frameBox("日志记录", "日志记录", {240, 6600, 10695, 2295}),
    list("运行日志显示", {360, 360, 9975, 1680}, "日志记录"),
};

// The launcher gives no selector, name box, log or status-label names, so those fields keep their
// defaults.
const WindowDesign kLauncherWindow{
    "Tandorel盘点工具", "Tandorel盘点工具", 7260, 4950, false, kLauncher};

// In the order of frame::WindowKind.
const WindowDesign kToolWindows[] = {
    {"E店通盘点软件", "Corvelle-E店通盘点软件v1.0", 7680, 10140, false, kEdt,
     "门店选择", "自定义门店名称输入", "运行日志记录显示", "日志执行显示"},
    {"Corvelle星锐盘点软件", "Corvelle-星锐盘点软件v1.0", 7710, 7425, true, kXr,
     "门店选择", "自定义门店名称输入", "日志显示框", "StatusLabel"},
    {"星锐库存盘点单处理", "Corvelle-星锐库存盘点单数据处理盘点软件v1.0", 7710, 5085, true, kCountSheet,
     "门店选择", "自定义门店名称输入", "日志显示框", "StatusLabel"},
    {"E店通门店商品档案整理", "E店通门店商品档案整理", 11175, 9015, false, kArchive,
     "门店选择", "自定义门店名称", "运行日志显示", nullptr},
};
// clang-format on

}  // namespace

const WindowDesign& launcherDesign() {
    return kLauncherWindow;
}

// Checks the first and last kinds against the array's ends: Edt at 0 and Archive at 3.
static_assert(static_cast<int>(frame::WindowKind::Edt) == 0 &&
              static_cast<int>(frame::WindowKind::Archive) == 3);

// kind must be one of the four listed kinds, and its value is the index. The reference is to a
// static array, so a widget may keep it, as m_design does.
const WindowDesign& toolWindowDesign(frame::WindowKind kind) {
    return kToolWindows[static_cast<int>(kind)];
}

}  // namespace tandorel::app
