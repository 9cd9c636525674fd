/*
 * Drives the tool windows through a WindowManager built on the test harness session, using real
 * widgets and synthetic keyboard and mouse events. Some tests check captions, sizes and control
 * positions against designed pixel values, which assume a 96-dpi screen. Others press buttons
 * whose steps run on a worker thread, then use waitForStep, which keeps the event loop turning
 * until results posted back reach the window. Several tests bind their own step bodies to hold the
 * worker and inspect the window mid-step. The fixture's TearDown closes every open window and
 * flushes deferred deletes, so each test starts with none open.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include "app/designed_window.h"
#include "app/launcher.h"
#include "app/window_manager.h"
#include "app/wrapped_text.h"
#include "archive/archive_window.h"
#include "frame/fs_util.h"
#include "frame/resume.h"
#include "frame/text_file.h"
#include "stocktake_edt/edt_window.h"
#include "stocktake_xr/xr_window.h"
#include "support/harness.h"

namespace tandorel::app {
namespace {

using frame::WindowKind;

// One expected push button, located by object name, with its position mapped into the window's own
// coordinates rather than its parent frame's.
struct ButtonAt {
    const char* name;
    const char* caption;  // after start-up
    QPoint pos;           // in the window, pixels at 96 dpi
};

// Expected look of one window kind; size is the designed area only, and the status strip's height
// is added to it when the window size is checked.
struct WindowCase {
    WindowKind kind;
    const char* name;
    const char* caption;
    QSize size;
    bool maximizeBox;
    std::vector<ButtonAt> buttons;
};

// Built once on first call as a function-local static, so every test that loops over the cases
// sees the same four entries in the same order.
const std::vector<WindowCase>& windowCases() {
    static const std::vector<WindowCase> cases{
        {WindowKind::Edt,
         "E店通盘点软件",
         "Corvelle-E店通盘点软件v1.0",
         {512, 676},
         false,
         {
             {"生成盘点文件夹", "1、生成盘点文件夹", {24, 96}},
             {"预盘单合并处理", "2、预盘单合并处理\n(导出文件到预盘单文件夹)", {184, 96}},
             {"生成电子货架表", "3、生成电子货架表\n(导出文件到存货盘点单文件夹)", {360, 96}},
             {"盘点报表盘点差异处理", "4、盘点报表盘点差异处理", {24, 240}},
             {"复盘差异处理", "5、盘点报表-复盘差异处理", {184, 240}},
             {"盘点结束店铺自查处理", "6、盘点结束店铺自查处理", {344, 240}},
             {"打包盘点文件", "7、打包盘点文件\n(将结果文件打包)", {24, 384}},
             {"软件说明", "软件说明", {184, 384}},
         }},
        {WindowKind::Xr,
         "Corvelle星锐盘点软件",
         "Corvelle-星锐盘点软件v1.0",
         {514, 495},
         true,
         {
             {"生成盘点文件夹", "1、生成盘点文件夹", {24, 96}},
             {"预盘单合并处理", "2、预盘单合并处理\n(导出文件到预盘单文件夹)", {184, 96}},
             {"生成电子货架表", "3、生成电子货架表\n(导出文件到库存盘点单文件夹)", {352, 96}},
             {"盘点报表盘点差异处理", "4、盘点报表盘点差异处理", {24, 240}},
             {"打包盘点文件", "5、打包盘点文件\n(将结果文件打包)", {184, 240}},
         }},
        {WindowKind::CountSheet,
         "星锐库存盘点单处理",
         "Corvelle-星锐库存盘点单数据处理盘点软件v1.0",
         {514, 339},
         true,
         {
             {"生成处理文件夹", "1、生成处理文件夹", {24, 104}},
             {"打开星锐后台", "打开星锐库存盘点单", {184, 104}},
             {"星锐库存盘点单处理", "2、处理星锐库存盘点单", {344, 104}},
         }},
        {WindowKind::Archive,
         "E店通门店商品档案整理",
         "E店通门店商品档案整理",
         {745, 601},
         false,
         {
             {"采购入库单处理", "补单、入库单处理", {568, 48}},
             {"生成处理数据文件夹", "1、生成处理数据文件夹", {48, 104}},
             {"预盘单导出货号", "2、预盘单导出货号", {216, 104}},
             {"批发销售单导出货号", "3、批发销售单导出货号", {392, 104}},
             {"所有货号合并整理", "4、所有货号合并整理", {568, 104}},
             {"生成电子货架表", "5、生成所有电子货架表", {48, 176}},
             {"生成完整商品表格", "6、生成完整商品表格", {216, 176}},
             {"门店查找档案商品", "7、门店查找档案商品", {392, 176}},
             {"店长核对商品供应商", "8、店长核对商品供应商", {568, 176}},
             {"供应商资料处理", "9、供应商资料处理", {40, 288}},
             {"商品组合关系处理", "10、商品（组合关系）", {216, 296}},
             {"商品门店价格处理", "11、商品（商品门店价格）", {384, 296}},
             {"商品供应商关系处理", "12、商品（供应商商品关系）", {568, 296}},
             {"商品初始库存处理", "13、商品（商品初始库存）", {48, 368}},
             {"商品档案上传处理", "14、商品档案上传处理", {216, 368}},
         }},
    };
    return cases;
}

// The literals in this file are UTF-8 bytes; decoding them explicitly keeps comparisons with
// widget text independent of the compiler's execution character set.
QString q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Copies item texts in index order, so comparing with a QStringList checks the order as well as
// the contents.
QStringList comboEntries(const QComboBox* combo) {
    QStringList entries;
    for (int i = 0; i < combo->count(); ++i) entries << combo->itemText(i);
    return entries;
}

// The archive window gives its custom-name box a different object name from the three stocktaking
// windows.
const char* nameBoxOf(WindowKind kind) {
    return kind == WindowKind::Archive ? "自定义门店名称" : "自定义门店名称输入";
}

// Picks an entry of the selector the way the keyboard does (each Down press is a pick).
void pickEntry(QComboBox* combo, int index) {
    // Ctrl+Home is sent first; the loops then step one entry at a time from whatever index
    // results. Picking index 4 from index 0 takes four Down presses, each of which selects an
    // intermediate entry.
    QTest::keyClick(combo, Qt::Key_Home, Qt::ControlModifier);
    while (combo->currentIndex() > index) QTest::keyClick(combo, Qt::Key_Up);
    while (combo->currentIndex() < index) QTest::keyClick(combo, Qt::Key_Down);
}

// Types text the way a keyboard or input method delivers it (QTest's key clicks are ASCII).
void typeInto(QWidget* w, const QString& text) {
    // Each character goes as a press and release pair with Key_unknown and the character as event
    // text, so the widget inserts the text instead of acting on a key code.
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &release);
    }
}

// Waits until the window's step has ended and the window shows all it did.
[[nodiscard]] bool waitForStep(const QPointer<ToolWindowWidget>& w, int timeoutMs = 60000) {
    // Polls every 5 ms through qWait, which processes events, so the worker's posted results are
    // delivered while waiting. A deleted window counts as finished, and going past timeoutMs
    // returns false, so a hung step fails its ASSERT instead of blocking the run.
    QElapsedTimer clock;
    clock.start();
    while (!w.isNull() && w->stepRunning()) {
        if (clock.elapsed() > timeoutMs) return false;
        QTest::qWait(5);
    }
    return true;
}

// Reads the display text of column 0 for every row of whatever model the list view currently
// shows.
QStringList shownLines(const QListView* list) {
    QStringList lines;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        lines << list->model()->index(row, 0).data().toString();
    return lines;
}

// Looks up the log list by the name the window design gives for that kind, so callers need not
// know each kind's control name.
QListView* logViewOf(ToolWindowWidget* w) {
    return control<QListView>(w, toolWindowDesign(w->model().kind()).logList);
}

// The harness provides the session, the fake drive, the scripted dialogs and the clock. Because
// windows is declared after h, it is built after the harness and destroyed before it.
class ToolWindows : public testing::Test {
protected:
    test::Harness h;
    WindowManager windows{h.session};

    // Closing alone only schedules deletion; sending the posted DeferredDelete events destroys the
    // windows before the manager and harness go away.
    void TearDown() override {
        for (WindowKind k :
             {WindowKind::Edt, WindowKind::Xr, WindowKind::CountSheet, WindowKind::Archive}) {
            if (ToolWindowWidget* w = windows.window(k)) w->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// All four kinds are shown through one manager, and SCOPED_TRACE tags each failure with the window
// being checked.
TEST_F(ToolWindows, CaptionSizeAndEveryButtonWithItsCaptionAndPlace) {
    for (const WindowCase& c : windowCases()) {
        SCOPED_TRACE(c.name);
        ToolWindowWidget* w = windows.show(c.kind);
        // ASSERT rather than EXPECT, because every pixel comparison that follows is meaningless at
        // any other dpi.
        ASSERT_EQ(w->logicalDpiY(), 96) << "the expected pixels assume a 96-dpi screen";
        EXPECT_EQ(w->objectName(), q(c.name));
        EXPECT_EQ(w->windowTitle(), q(c.caption));
        // The designed area, with the status strip under it.
        const QStatusBar* strip = w->statusStrip();
        // The expected size is the designed height plus the strip; for example, the first window's
        // 512x676 area with a strip 22 pixels high must measure 512x698.
        EXPECT_EQ(w->size(), c.size + QSize(0, strip->height()));
        EXPECT_EQ(strip->geometry(), QRect(0, c.size.height(), c.size.width(), strip->height()));
        EXPECT_GT(strip->height(), 10);
        EXPECT_EQ(bool(w->windowFlags() & Qt::WindowMaximizeButtonHint), c.maximizeBox);

        // Set equality fails both when a listed button is missing and when the window holds a
        // button the case does not list.
        std::set<QString> expectedNames;
        for (const ButtonAt& b : c.buttons) {
            auto* button = control<QPushButton>(w, b.name);
            ASSERT_NE(button, nullptr) << b.name;
            expectedNames.insert(q(b.name));
            EXPECT_EQ(button->text(), q(b.caption)) << b.name;
            EXPECT_EQ(button->mapTo(w, QPoint(0, 0)), b.pos) << b.name;
            // Every button in every window shares one 129x49 size.
            EXPECT_EQ(button->size(), QSize(129, 49)) << b.name;
        }
        std::set<QString> shownNames;
        for (auto* button : w->findChildren<QPushButton*>())
            shownNames.insert(button->objectName());
        EXPECT_EQ(shownNames, expectedNames);
        // The model knows every button by the same name, so every click reaches it.
        std::set<QString> modelNames;
        // The model's names are std::string, so they are converted through q so both sets compare
        // as QString.
        for (const frame::Button& b : w->model().buttons()) modelNames.insert(q(b.name.c_str()));
        EXPECT_EQ(modelNames, expectedNames);
    }
}

// Our fallback UI font is wider than the one the buttons were drawn for: a caption may
// not end with one character alone on its last line.
TEST_F(ToolWindows, NoCaptionLeavesOneCharacterAlone) {
    // Checks fitCaption directly before checking real buttons, using a caption that is known to
    // need help at a chosen width.
    const QString caption = q("4、盘点报表盘点差异处理");
    const QFont base = QApplication::font();
    // A width that holds all but the last character leaves 理 alone.
    const qreal tight = QFontMetricsF(base).horizontalAdvance(caption.chopped(1)) + 1;
    ASSERT_TRUE(leavesLoneCharacter(caption, base, tight));
    const CaptionFit tightFit = fitCaption(caption, base, tight);
    // The fit must avoid the lone character, keep the font at 7.5 points or more, and never widen
    // the area beyond the width it was given.
    EXPECT_FALSE(leavesLoneCharacter(caption, tightFit.font, tightFit.width));
    EXPECT_GE(QFontInfo(tightFit.font).pointSizeF(), 7.5);
    EXPECT_LE(tightFit.width, tight);

    for (const WindowCase& c : windowCases()) {
        SCOPED_TRACE(c.name);
        ToolWindowWidget* w = windows.show(c.kind);
        for (auto* button : w->findChildren<WrappedButton*>()) {
            // Measures the contents rectangle the style leaves inside the button, which is the
            // width the caption really wraps in, not the button width.
            QStyleOptionButton option;
            option.initFrom(button);
            const int width = button->style()
                                  ->subElementRect(QStyle::SE_PushButtonContents, &option, button)
                                  .width();
            const CaptionFit fit = fitCaption(button->text(), button->font(), width);
            // On failure, the message shows the caption and its wrapped lines joined by '|', so
            // the bad break is visible in the output.
            EXPECT_FALSE(leavesLoneCharacter(button->text(), fit.font, fit.width))
                << button->text().toStdString() << ": "
                << wrappedLines(button->text(), fit.font, fit.width)
                       .join(QLatin1Char('|'))
                       .toStdString();
            EXPECT_EQ(button->size(), QSize(129, 49)) << button->objectName().toStdString();
        }
    }
}

TEST_F(ToolWindows, LabelsFramesAndLogControlsSitWhereDesigned) {
    auto* edt = windows.show(WindowKind::Edt);
    auto* label2 = control<QLabel>(edt, "Label2");
    ASSERT_NE(label2, nullptr);
    // The expected text is two sentences joined by exactly 25 spaces.
    EXPECT_EQ(label2->text(),
              q("★注意：第4步/第5步如果现场初盘数量保证100%正确，可以不用现场复盘找数量") +
                  QString(25, QLatin1Char(' ')) + q("或者只对差异数量较大的进行查找"));
    EXPECT_EQ(label2->parentWidget()->objectName(), q("Frame2"));
    // mapTo gives the label's place in window coordinates even though it sits inside Frame2.
    EXPECT_EQ(label2->mapTo(edt, QPoint(0, 0)), QPoint(32, 296));

    // A control with its expected parent frame and its rectangle in window coordinates; a null
    // frame means the window itself is the parent.
    struct Placed {
        WindowKind kind;
        const char* name;
        const char* frame;  // nullptr: on the window
        QRect inWindow;
    };
    const Placed placed[] = {
        {WindowKind::Edt, "运行日志记录显示", "运行日志", {16, 552, 481, 100}},
        {WindowKind::Edt, "日志执行显示", "运行日志", {32, 520, 457, 25}},
        {WindowKind::Xr, "日志显示框", "运行日志", {16, 392, 481, 76}},
        {WindowKind::Xr, "StatusLabel", "运行日志", {72, 368, 353, 25}},
        {WindowKind::CountSheet, "日志显示框", "运行日志", {16, 216, 481, 100}},
        {WindowKind::CountSheet, "StatusLabel", nullptr, {120, 16, 457, 17}},
        {WindowKind::Archive, "运行日志显示", "日志记录", {40, 464, 665, 112}},
        {WindowKind::Archive, "门店选择", nullptr, {192, 32, 241, 20}},
        {WindowKind::Edt, "门店选择", nullptr, {136, 40, 161, 20}},
    };
    for (const Placed& p : placed) {
        ToolWindowWidget* w = windows.show(p.kind);
        auto* c = control<QWidget>(w, p.name);
        ASSERT_NE(c, nullptr) << p.name;
        // Position and size are compared as one rectangle, so a wrong width and a wrong offset
        // fail alike.
        EXPECT_EQ(QRect(c->mapTo(w, QPoint(0, 0)), c->size()), p.inWindow) << p.name;
        // The parent is identified by object name: the named frame, or the window's own name when
        // frame is null.
        EXPECT_EQ(c->parentWidget()->objectName(), p.frame ? q(p.frame) : w->objectName())
            << p.name;
    }
}

// Every selector is editable, starts on the first store, and has its custom-name box hidden and
// empty. The archive window has only three entries, with a differently worded custom entry.
TEST_F(ToolWindows, SelectorEntriesInOrderWithTheFirstSelectedAndNoNameBox) {
    const struct {
        WindowKind kind;
        QStringList entries;
    } cases[] = {
        {WindowKind::Edt,
         {q("松林店"), q("枫桥店"), q("柳岸店"), q("石桥店"), q("自定义门店名称")}},
        {WindowKind::Xr, {q("松林店"), q("枫桥店"), q("柳岸店"), q("石桥店"), q("自定义门店名称")}},
        {WindowKind::CountSheet,
         {q("松林店"), q("枫桥店"), q("柳岸店"), q("石桥店"), q("自定义门店名称")}},
        {WindowKind::Archive, {q("松林店"), q("枫桥店"), q("自定义门店输入")}},
    };
    for (const auto& c : cases) {
        ToolWindowWidget* w = windows.show(c.kind);
        SCOPED_TRACE(w->objectName().toStdString());
        auto* combo = control<QComboBox>(w, "门店选择");
        ASSERT_NE(combo, nullptr);
        EXPECT_TRUE(combo->isEditable());
        EXPECT_EQ(comboEntries(combo), c.entries);
        EXPECT_EQ(combo->currentIndex(), 0);
        EXPECT_EQ(combo->currentText(), q("松林店"));
        auto* box = control<QLineEdit>(w, nameBoxOf(c.kind));
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->isVisible());
        EXPECT_EQ(box->text(), QString());
    }
}

// Covers only the three stocktaking windows, where the custom entry is the fifth of five entries,
// at index 4.
TEST_F(ToolWindows, CustomEntryShowsAWhiteFocusedNameBoxAndAPresetHidesIt) {
    for (WindowKind kind : {WindowKind::Edt, WindowKind::Xr, WindowKind::CountSheet}) {
        ToolWindowWidget* w = windows.show(kind);
        SCOPED_TRACE(w->objectName().toStdString());
        auto* combo = control<QComboBox>(w, "门店选择");
        auto* box = control<QLineEdit>(w, "自定义门店名称输入");
        ASSERT_TRUE(combo && box);

        pickEntry(combo, 4);
        EXPECT_EQ(w->model().selector().text(), "自定义门店名称");
        EXPECT_TRUE(box->isVisible());
        EXPECT_TRUE(box->isEnabled());
        EXPECT_EQ(box->palette().color(QPalette::Active, QPalette::Base), QColor(Qt::white));
        // The box must take keyboard focus as soon as it appears.
        EXPECT_EQ(w->focusWidget(), box);
        EXPECT_EQ(box->text(), QString());

        // The leading and trailing spaces reach the model unchanged, so nothing between the box
        // and the model trims the text.
        typeInto(box, q("  新店 "));
        EXPECT_EQ(w->model().selector().nameBox().text, "  新店 ");

        // Moving back to a preset hides and disables the box and empties it.
        pickEntry(combo, 1);
        EXPECT_EQ(w->model().selector().text(), "枫桥店");
        EXPECT_FALSE(box->isVisible());
        EXPECT_FALSE(box->isEnabled());
        EXPECT_EQ(box->text(), QString());
        // Disabled boxes draw grey whatever their palette; the colour set is the active one.
        EXPECT_EQ(box->palette().color(QPalette::Active, QPalette::Base),
                  box->palette().color(QPalette::Active, QPalette::Button));
    }
}

TEST_F(ToolWindows, TextTypedIntoTheSelectorReachesTheModel) {
    ToolWindowWidget* w = windows.show(WindowKind::Edt);
    auto* combo = control<QComboBox>(w, "门店选择");
    // Selecting all first makes the typed name replace the current entry instead of being appended
    // to it.
    combo->lineEdit()->selectAll();
    typeInto(combo->lineEdit(), q("湖畔店"));
    EXPECT_EQ(w->model().selector().text(), "湖畔店");
    // A typed name that matches no entry leaves the model with no selected index (-1), while still
    // holding the text.
    EXPECT_EQ(w->model().selector().selectedIndex(), -1);
    EXPECT_EQ(combo->currentText(), q("湖畔店"));
}

// Each window starts with two log lines, the last one selected. Lines are matched with endsWith
// because each begins with a bracketed timestamp. Both status labels are pure blue.
TEST_F(ToolWindows, StartUpLogAndStatusLabel) {
    ToolWindowWidget* edt = windows.show(WindowKind::Edt);
    auto* list = control<QListView>(edt, "运行日志记录显示");
    auto* status = control<QLabel>(edt, "日志执行显示");
    ASSERT_TRUE(list && status);
    const QStringList lines = shownLines(list);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(q("] 软件启动 - Corvelle-E店通 盘点表格处理管理系统")));
    EXPECT_TRUE(lines[1].endsWith(q("] 程序初始化完成")));
    EXPECT_EQ(list->currentIndex().row(), 1);
    EXPECT_EQ(status->text(), q("信息: 程序初始化完成"));
    EXPECT_EQ(status->palette().color(QPalette::WindowText), QColor(0, 0, 255));

    ToolWindowWidget* xr = windows.show(WindowKind::Xr);
    auto* xrStatus = control<QLabel>(xr, "StatusLabel");
    auto* xrList = control<QListView>(xr, "日志显示框");
    ASSERT_TRUE(xrStatus && xrList);
    EXPECT_EQ(xrStatus->text(), q("请选择门店并点击生成按钮"));
    EXPECT_EQ(xrStatus->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    ASSERT_EQ(shownLines(xrList).size(), 2);
    EXPECT_EQ(xrList->currentIndex().row(), 1);

    // Every line the model logs later shows up and becomes the selected one.
    ToolWindowWidget* archive = windows.show(WindowKind::Archive);
    auto* archiveList = control<QListView>(archive, "运行日志显示");
    ASSERT_NE(archiveList, nullptr);
    const QStringList archiveLines = shownLines(archiveList);
    // The archive window starts with three lines, the third ending in a run of 42 '=' characters.
    ASSERT_EQ(archiveLines.size(), 3);
    EXPECT_EQ(archiveLines[2].right(42), QString(42, QLatin1Char('=')));
    EXPECT_EQ(archiveList->currentIndex().row(), 2);
}

// Showing an already open but minimized window restores that same widget. Exactly one visible
// top-level window carries its object name afterwards.
TEST_F(ToolWindows, ShowingAnOpenWindowAgainBringsBackTheSameOne) {
    ToolWindowWidget* first = windows.show(WindowKind::Edt);
    first->showMinimized();
    ToolWindowWidget* second = windows.show(WindowKind::Edt);
    EXPECT_EQ(first, second);
    EXPECT_FALSE(second->isMinimized());
    EXPECT_TRUE(second->isVisible());
    int open = 0;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->objectName() == q("E店通盘点软件")) ++open;
    }
    EXPECT_EQ(open, 1);
}

// For every kind, closing and reopening gives a fresh widget with the first store selected, the
// name box hidden and only the start-up log. The recorded store name and folder survive the
// widget's deletion.
TEST_F(ToolWindows, ClosingAndReopeningStartsAfreshButKeepsTheRecordedStore) {
    for (WindowKind kind :
         {WindowKind::Edt, WindowKind::Xr, WindowKind::CountSheet, WindowKind::Archive}) {
        // Held in a QPointer so the test can see when deferred deletion has actually destroyed the
        // widget.
        QPointer<ToolWindowWidget> first = windows.show(kind);
        SCOPED_TRACE(first->objectName().toStdString());
        const auto startLines = first->model().runLog().lines();
        pickEntry(control<QComboBox>(first.data(), "门店选择"), 1);
        ASSERT_EQ(first->model().selector().text(), "枫桥店");
        // The store record is written directly instead of running step 1.
        first->model().store().storeName = "枫桥店";  // as step 1 records it
        first->model().store().folderPath = h.drive() / "枫桥店 2024-05-03 盘点";

        first->close();
        // The manager forgets the window as soon as it closes, before the deferred delete runs.
        EXPECT_EQ(windows.window(kind), nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(first.isNull());

        ToolWindowWidget* again = windows.show(kind);
        auto* combo2 = control<QComboBox>(again, "门店选择");
        EXPECT_EQ(combo2->currentText(), q("松林店"));
        EXPECT_EQ(again->model().selector().text(), "松林店");
        EXPECT_FALSE(control<QLineEdit>(again, nameBoxOf(kind))->isVisible());
        EXPECT_EQ(again->model().runLog().lines(), startLines);
        EXPECT_EQ(again->model().store().storeName, "枫桥店");
        EXPECT_EQ(again->model().store().folderPath, h.drive() / "枫桥店 2024-05-03 盘点");
    }
}

// Pressing the first stocktaking step on the worker creates the store folder on the fake drive.
// The window's log then mirrors the model's log line for line, with the last line selected.
TEST_F(ToolWindows, AClickRunsTheStepAndTheWindowShowsWhatItLogged) {
    ToolWindowWidget* w = windows.show(WindowKind::Edt);
    // Step 1 asks one question; this queues the No answer for it.
    h.dialogs.answer(frame::BoxAnswer::No);  // no desktop shortcut
    QTest::mouseClick(control<QPushButton>(w, edt::kMakeFolderButton), Qt::LeftButton);
    ASSERT_TRUE(waitForStep(w));

    EXPECT_TRUE(std::filesystem::is_directory(h.drive() / "松林店 2024-05-03 盘点" / "处理结果"));
    auto* list = control<QListView>(w, "运行日志记录显示");
    const QStringList shown = shownLines(list);
    // The expected line's timestamp comes from the harness clock, which is fixed.
    EXPECT_TRUE(shown.contains(q("[2024-05-03 14:07:09] 开始执行第一步：生成盘点文件夹")))
        << shown.join('\n').toStdString();
    QStringList logged;
    for (const std::string& line : w->model().runLog().lines()) logged << q(line.c_str());
    EXPECT_EQ(shown, logged);
    EXPECT_EQ(list->currentIndex().row(), shown.size() - 1);
    auto* status = control<QLabel>(w, "日志执行显示");
    EXPECT_EQ(status->text().toStdString(), w->model().status().text());
    // After this step succeeds, the status label is pure green.
    EXPECT_EQ(status->palette().color(QPalette::WindowText), QColor(0, 255, 0));
}

// Holds a step on the worker until the test lets it go (or long enough for a test that
// would otherwise hang to fail instead).
void holdUntil(const std::atomic<bool>& release) {
    // Returns as soon as release is set, or after about 20000 one-millisecond sleeps, roughly 20
    // seconds.
    for (int i = 0; i < 20000 && !release; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Only visible labels count, so messages the strip has hidden do not match.
QString stripText(const ToolWindowWidget* w) {
    QStringList texts;
    for (const QLabel* label : w->statusStrip()->findChildren<QLabel*>())
        if (label->isVisible()) texts << label->text();
    return texts.join(QLatin1Char(' '));
}

// The bound step logs 2000 lines on the worker and then holds. While it holds, the window must
// keep painting, show every line, disable its controls, and refuse a second click with a note in
// the strip.
TEST_F(ToolWindows, WhileAStepRunsTheWindowRepaintsShowsItsLinesAndAnswersOtherClicks) {
    QPointer<ToolWindowWidget> w = windows.show(WindowKind::Edt);
    // The cast gives access to bindStep, which replaces the body run for a button.
    auto& model = static_cast<edt::EdtWindow&>(w->model());
    std::atomic<bool> release{false};
    std::atomic<bool> otherRan{false};
    model.bindStep(edt::kRecountButton, [&](frame::EdtStepContext& ctx) {
        for (int i = 0; i < 2000; ++i)
            ctx.log.write(frame::LogLevel::Info, "第 " + std::to_string(i) + " 行");
        holdUntil(release);
    });
    model.bindStep(edt::kSelfCheckButton, [&](frame::EdtStepContext&) { otherRan = true; });

    // A timer asks for a repaint every 20 ms; paints only happen while this thread is free.
    struct PaintCounter : QObject {
        int paints = 0;
        // Counts paint events without consuming them, since it returns false.
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint) ++paints;
            return false;
        }
    } counter;
    w->installEventFilter(&counter);
    QTimer repaint;
    // The timer's context object is the window, so the connection is dropped if the window is
    // destroyed.
    QObject::connect(&repaint, &QTimer::timeout, w.data(), [&w] { w->update(); });
    repaint.start(20);

    auto* list = control<QListView>(w.data(), "运行日志记录显示");
    auto* other = control<QPushButton>(w.data(), edt::kSelfCheckButton);
    QTest::mouseClick(control<QPushButton>(w.data(), edt::kRecountButton), Qt::LeftButton);
    // The click must return while the step is still held on the worker; if it blocked until the
    // end, stepRunning would already be false.
    ASSERT_TRUE(w->stepRunning()) << "the click returned only when the step had ended";
    const int paintsAtStart = counter.paints;
    QElapsedTimer clock;
    clock.start();
    // Waits up to 15 seconds for the 2002 rows (2 start-up lines plus 2000 logged) and for at
    // least five paints after the click.
    while ((list->model()->rowCount() < 2002 || counter.paints < paintsAtStart + 5) &&
           clock.elapsed() < 15000)
        QTest::qWait(10);
    EXPECT_TRUE(w->stepRunning());
    EXPECT_GE(counter.paints - paintsAtStart, 5) << "no repaint while the step ran";
    EXPECT_EQ(list->model()->rowCount(), 2002) << "the lines logged so far are shown";
    EXPECT_EQ(list->currentIndex().row(), 2001);
    // The status label shows the last logged line, with the info prefix.
    EXPECT_EQ(control<QLabel>(w.data(), "日志执行显示")->text(), q("信息: 第 1999 行"));

    // Busy: nothing to press or pick, a busy cursor, and a click is answered.
    EXPECT_FALSE(other->isEnabled());
    EXPECT_FALSE(control<QComboBox>(w.data(), "门店选择")->isEnabled());
    EXPECT_EQ(w->cursor().shape(), Qt::BusyCursor);
    EXPECT_TRUE(stripText(w).contains(q("正在运行：5、盘点报表-复盘差异处理")))
        << stripText(w).toStdString();
    // The refused click is reported in the strip by the caption of the step it did not run.
    QTest::mouseClick(other, Qt::LeftButton);
    EXPECT_TRUE(stripText(w).contains(q("未运行“6、盘点结束店铺自查处理”")))
        << stripText(w).toStdString();

    release = true;
    ASSERT_TRUE(waitForStep(w));
    // The refused click must not have been queued to run after the held step.
    EXPECT_FALSE(otherRan) << "a click refused during a step must not run later";
    EXPECT_TRUE(other->isEnabled());
    EXPECT_TRUE(control<QComboBox>(w.data(), "门店选择")->isEnabled());
    EXPECT_EQ(w->cursor().shape(), Qt::ArrowCursor);
    EXPECT_FALSE(stripText(w).contains(q("未运行")));
    QTest::mouseClick(other, Qt::LeftButton);
    ASSERT_TRUE(waitForStep(w));
    EXPECT_TRUE(otherRan) << "the button works again once the step has ended";
}

// The step clears the log and then writes 40000 lines. The view must receive one reset and then
// the lines in fewer than 400 insertions, about a hundred lines or more per batch on average.
TEST_F(ToolWindows, FortyThousandLinesReachTheViewInBatches) {
    QPointer<ToolWindowWidget> w = windows.show(WindowKind::Archive);
    auto& model = static_cast<archive::ArchiveWindow&>(w->model());
    auto* list = logViewOf(w.data());
    const QAbstractItemModel* lines = list->model();
    int insertions = 0;
    QObject::connect(lines, &QAbstractItemModel::rowsInserted, [&] { ++insertions; });
    int resets = 0;
    QObject::connect(lines, &QAbstractItemModel::modelReset, [&] { ++resets; });
    model.bindStep("预盘单导出货号", [](frame::ArchiveStepContext& ctx) {
        ctx.log.clear();
        for (int i = 0; i < 40000; ++i) ctx.log.write("货号 " + std::to_string(i));
    });
    QTest::mouseClick(control<QPushButton>(w.data(), "预盘单导出货号"), Qt::LeftButton);
    ASSERT_TRUE(waitForStep(w));
    ASSERT_EQ(lines->rowCount(), 40000);
    EXPECT_EQ(resets, 1) << "the clear reached the view once, before the new lines";
    // Each row still carries its timestamp prefix, ending in "] ".
    EXPECT_TRUE(lines->index(0, 0).data().toString().endsWith(q("] 货号 0")));
    EXPECT_TRUE(lines->index(39999, 0).data().toString().endsWith(q("] 货号 39999")));
    EXPECT_EQ(list->currentIndex().row(), 39999);
    EXPECT_LT(insertions, 400) << "the view was told line by line";
}

// The step reports progress 1, 2 and 3 of 4 and then holds. The strip must show a progress bar and
// a "3/4" label while the step runs, and hide the bar once it ends.
TEST_F(ToolWindows, ALongStepShowsHowFarItIsInTheStatusStrip) {
    QPointer<ToolWindowWidget> w = windows.show(WindowKind::Xr);
    auto& model = static_cast<xr::XrWindow&>(w->model());
    std::atomic<bool> release{false};
    model.bindStep(xr::kShelfTableButton, [&](frame::BufferedStepContext& ctx) {
        for (std::size_t i = 1; i <= 3; ++i) ctx.progress("库存盘点单", i, 4);
        holdUntil(release);
    });
    auto* bar = w->statusStrip()->findChild<QProgressBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isVisible());
    QTest::mouseClick(control<QPushButton>(w.data(), xr::kShelfTableButton), Qt::LeftButton);
    QElapsedTimer clock;
    clock.start();
    while (!bar->isVisible() && clock.elapsed() < 10000) QTest::qWait(10);
    EXPECT_TRUE(bar->isVisible());
    // Cross-multiplying checks three quarters whatever scale the bar uses; for example, maximum
    // 100 and value 75 give 300 on both sides.
    EXPECT_EQ(bar->value() * 4, bar->maximum() * 3);
    EXPECT_TRUE(stripText(w).contains(q("库存盘点单 3/4"))) << stripText(w).toStdString();
    release = true;
    ASSERT_TRUE(waitForStep(w));
    EXPECT_FALSE(bar->isVisible());
}

// Runs once with No and once with Yes to the close question. In both cases the window stays until
// the step finishes. With Yes it then goes away on its own; with No it stays usable and closes
// without asking.
TEST_F(ToolWindows, ClosingDuringAStepAsksAndClosesOnlyOnceTheStepHasEnded) {
    for (const frame::BoxAnswer answer : {frame::BoxAnswer::No, frame::BoxAnswer::Yes}) {
        const bool yes = answer == frame::BoxAnswer::Yes;
        SCOPED_TRACE(yes ? "是" : "否");
        QPointer<ToolWindowWidget> w = windows.show(WindowKind::Edt);
        auto& model = static_cast<edt::EdtWindow&>(w->model());
        std::atomic<bool> release{false};
        const std::filesystem::path out = h.drive() / "结果.txt";
        // Removing the output first keeps the previous iteration's file from satisfying the check
        // below.
        std::filesystem::remove(out);
        // The step writes its file only after being released, so finding the file proves the step
        // ran to its end despite the close.
        model.bindStep(edt::kRecountButton, [&](frame::EdtStepContext& ctx) {
            holdUntil(release);
            frame::writeTextFile(out, "完整");
            ctx.log.write(frame::LogLevel::Info, "仍在运行");
        });
        QTest::mouseClick(control<QPushButton>(w.data(), edt::kRecountButton), Qt::LeftButton);
        ASSERT_TRUE(w->stepRunning());

        h.dialogs.answer(answer);
        w->close();
        // The question offers Yes and No, and its text starts with the caption of the running
        // step.
        EXPECT_EQ(h.dialogs.last().buttons, frame::BoxButtons::YesNo);
        EXPECT_TRUE(h.dialogs.last().text.starts_with("“5、盘点报表-复盘差异处理”还在运行。"))
            << h.dialogs.last().text;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(w.isNull());
        EXPECT_TRUE(w->isVisible()) << "the window stays while its step runs";
        EXPECT_EQ(windows.window(WindowKind::Edt), w.data());

        release = true;
        ASSERT_TRUE(waitForStep(w));
        EXPECT_EQ(frame::readTextFile(out), "完整");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (yes) {
            EXPECT_TRUE(w.isNull());
            EXPECT_EQ(windows.window(WindowKind::Edt), nullptr);
        } else {
            ASSERT_FALSE(w.isNull());
            EXPECT_TRUE(w->isVisible());
            EXPECT_TRUE(control<QPushButton>(w.data(), edt::kRecountButton)->isEnabled());
            w->close();  // idle now: closes without asking
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(w.isNull());
        }
        // Every scripted answer must have been used, and no question may be left unanswered.
        EXPECT_TRUE(h.dialogs.scriptUsedUp());
    }
}

// For each stocktaking window, the single context-menu action stays disabled until today's folder
// for the selected store exists. Triggering it then records that folder and shows the model's log
// in full.
TEST_F(ToolWindows, ContextMenuContinuesTodaysFolderOfTheSelectedStore) {
    for (WindowKind kind : {WindowKind::Edt, WindowKind::Xr, WindowKind::CountSheet}) {
        ToolWindowWidget* w = windows.show(kind);
        SCOPED_TRACE(w->objectName().toStdString());
        // The expected folder name is built by the same storeFolderName helper, from the kind, the
        // first store and the harness clock.
        const std::filesystem::path folder =
            h.drive() / frame::pathFromUtf8(frame::storeFolderName(kind, "松林店", h.clock.now()));
        QMenu* menu = w->buildContextMenu();
        ASSERT_EQ(menu->actions().size(), 1);
        QAction* resume = menu->actions().front();
        EXPECT_EQ(resume->text(), q("继续今天的盘点"));
        EXPECT_FALSE(resume->isEnabled());
        delete menu;

        std::filesystem::create_directories(folder);
        menu = w->buildContextMenu();
        resume = menu->actions().front();
        EXPECT_TRUE(resume->isEnabled());
        resume->trigger();
        ASSERT_TRUE(waitForStep(w));
        EXPECT_EQ(w->model().store().folderPath, folder);
        EXPECT_EQ(shownLines(logViewOf(w)).size(),
                  static_cast<int>(w->model().runLog().lines().size()));
        delete menu;
        std::filesystem::remove_all(folder);  // the stocktaking windows share folder names
    }
}

TEST_F(ToolWindows, TheStatusStripNamesTheFolderTheStepsWorkIn) {
    // The stocktaking windows work in the folder step 1 recorded, whatever the selector
    // shows afterwards.
    ToolWindowWidget* edt = windows.show(WindowKind::Edt);
    // Before step 1 has run, the strip says no folder has been made yet.
    EXPECT_EQ(stripText(edt), q("门店文件夹：尚未生成（请先按第1步）"));
    h.dialogs.answer(frame::BoxAnswer::No);  // no desktop shortcut
    QTest::mouseClick(control<QPushButton>(edt, edt::kMakeFolderButton), Qt::LeftButton);
    ASSERT_TRUE(waitForStep(edt));
    const QString songlin =
        q("门店文件夹：") + q(frame::displayPath(h.drive() / "松林店 2024-05-03 盘点").c_str());
    EXPECT_EQ(stripText(edt), songlin);
    pickEntry(control<QComboBox>(edt, "门店选择"), 1);
    EXPECT_EQ(stripText(edt), songlin);

    // The archive window finds the folder of the selected store at every press.
    ToolWindowWidget* archive = windows.show(WindowKind::Archive);
    // Builds the strip text expected for a store's archive folder, named after the store and the
    // harness date.
    const auto archiveFolder = [this](const char* store) {
        return q("门店文件夹：") +
               q(frame::displayPath(h.drive() /
                                    (std::string(store) + " 2024-05-03 门店商品档案数据处理"))
                     .c_str());
    };
    // The suffix marks a folder that does not exist yet; creating the folder for the second store
    // removes it.
    EXPECT_EQ(stripText(archive), archiveFolder("松林店") + q("（尚未生成）"));
    std::filesystem::create_directories(h.drive() / "枫桥店 2024-05-03 门店商品档案数据处理");
    pickEntry(control<QComboBox>(archive, "门店选择"), 1);
    EXPECT_EQ(stripText(archive), archiveFolder("枫桥店"));
}

// Each launcher the factory builds deletes itself on close, and built counts the builds. After the
// first launcher is closed, the tool window's context menu brings up a second one.
TEST_F(ToolWindows, TheContextMenuBringsBackAClosedLauncher) {
    int built = 0;
    windows.setLauncherFactory([&built, this] {
        ++built;
        auto* launcher = new Launcher([this](WindowKind k) { windows.show(k); });
        launcher->setAttribute(Qt::WA_DeleteOnClose);
        return launcher;
    });
    QPointer<QWidget> first = windows.showLauncher();
    ToolWindowWidget* w = windows.show(WindowKind::Xr);
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(first.isNull());

    QMenu* menu = w->buildContextMenu();
    QAction* open = nullptr;
    for (QAction* a : menu->actions())
        if (a->text() == q("打开主界面")) open = a;
    ASSERT_NE(open, nullptr);
    open->trigger();
    delete menu;
    QPointer<QWidget> again = windows.showLauncher();
    ASSERT_FALSE(again.isNull());
    EXPECT_TRUE(again->isVisible());
    EXPECT_EQ(again->objectName(), q("Tandorel盘点工具"));
    // Two builds: one for the first call, and one after the first launcher was destroyed.
    EXPECT_EQ(built, 2) << "built afresh once, then shown again";
    again->close();
}

TEST_F(ToolWindows, ClosingTheLauncherLeavesToolWindowsOpen) {
    // The launcher's callback opens windows through the fixture's manager. Closing the launcher
    // leaves them open, and the windows have no parent, so the launcher's deletion does not take
    // them with it.
    auto* launcher = new Launcher([this](WindowKind k) { windows.show(k); });
    launcher->setAttribute(Qt::WA_DeleteOnClose);
    launcher->show();
    QTest::mouseClick(control<QPushButton>(launcher, "星锐盘点"), Qt::LeftButton);
    QTest::mouseClick(control<QPushButton>(launcher, "门店商品档案处理"), Qt::LeftButton);
    ToolWindowWidget* xr = windows.window(WindowKind::Xr);
    ToolWindowWidget* archive = windows.window(WindowKind::Archive);
    ASSERT_TRUE(xr && archive);

    launcher->close();
    EXPECT_TRUE(xr->isVisible());
    EXPECT_TRUE(archive->isVisible());
    EXPECT_EQ(xr->parentWidget(), nullptr);
}

}  // namespace
}  // namespace tandorel::app
