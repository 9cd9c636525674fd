#include <gtest/gtest.h>

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyleOptionButton>
#include <QTest>
#include <QTimer>
#include <set>

#include "app/designed_window.h"
#include "app/launcher.h"
#include "app/window_manager.h"
#include "app/wrapped_text.h"
#include "frame/fs_util.h"
#include "frame/resume.h"
#include "stocktake_edt/edt_window.h"
#include "support/harness.h"

namespace tandorel::app {
namespace {

using frame::WindowKind;

struct ButtonAt {
    const char* name;
    const char* caption;  // after start-up
    QPoint pos;           // in the window, pixels at 96 dpi
};

struct WindowCase {
    WindowKind kind;
    const char* name;
    const char* caption;
    QSize size;
    bool maximizeBox;
    std::vector<ButtonAt> buttons;
};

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

QString q(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QStringList comboEntries(const QComboBox* combo) {
    QStringList entries;
    for (int i = 0; i < combo->count(); ++i) entries << combo->itemText(i);
    return entries;
}

const char* nameBoxOf(WindowKind kind) {
    return kind == WindowKind::Archive ? "自定义门店名称" : "自定义门店名称输入";
}

// Picks an entry of the selector the way the keyboard does (each Down press is a pick).
void pickEntry(QComboBox* combo, int index) {
    QTest::keyClick(combo, Qt::Key_Home, Qt::ControlModifier);
    while (combo->currentIndex() > index) QTest::keyClick(combo, Qt::Key_Up);
    while (combo->currentIndex() < index) QTest::keyClick(combo, Qt::Key_Down);
}

// Types text the way a keyboard or input method delivers it (QTest's key clicks are ASCII).
void typeInto(QWidget* w, const QString& text) {
    for (const QChar ch : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(w, &release);
    }
}

class ToolWindows : public testing::Test {
protected:
    test::Harness h;
    WindowManager windows{h.session};

    void TearDown() override {
        for (WindowKind k :
             {WindowKind::Edt, WindowKind::Xr, WindowKind::CountSheet, WindowKind::Archive}) {
            if (ToolWindowWidget* w = windows.window(k)) w->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST_F(ToolWindows, CaptionSizeAndEveryButtonWithItsCaptionAndPlace) {
    for (const WindowCase& c : windowCases()) {
        SCOPED_TRACE(c.name);
        ToolWindowWidget* w = windows.show(c.kind);
        ASSERT_EQ(w->logicalDpiY(), 96) << "the expected pixels assume a 96-dpi screen";
        EXPECT_EQ(w->objectName(), q(c.name));
        EXPECT_EQ(w->windowTitle(), q(c.caption));
        EXPECT_EQ(w->size(), c.size);
        EXPECT_EQ(bool(w->windowFlags() & Qt::WindowMaximizeButtonHint), c.maximizeBox);

        std::set<QString> expectedNames;
        for (const ButtonAt& b : c.buttons) {
            auto* button = control<QPushButton>(w, b.name);
            ASSERT_NE(button, nullptr) << b.name;
            expectedNames.insert(q(b.name));
            EXPECT_EQ(button->text(), q(b.caption)) << b.name;
            EXPECT_EQ(button->mapTo(w, QPoint(0, 0)), b.pos) << b.name;
            EXPECT_EQ(button->size(), QSize(129, 49)) << b.name;
        }
        std::set<QString> shownNames;
        for (auto* button : w->findChildren<QPushButton*>())
            shownNames.insert(button->objectName());
        EXPECT_EQ(shownNames, expectedNames);
        // The model knows every button by the same name, so every click reaches it.
        std::set<QString> modelNames;
        for (const frame::Button& b : w->model().buttons()) modelNames.insert(q(b.name.c_str()));
        EXPECT_EQ(modelNames, expectedNames);
    }
}

// Characters of a line that are not punctuation or blanks: a line with one of them
// alone reads as a stray character.
int lettersIn(const QString& line) {
    int n = 0;
    for (const QChar c : line)
        if (!c.isPunct() && !c.isSpace() && !c.isSymbol()) ++n;
    return n;
}

QString withoutBlanks(QString s) {
    s.remove(QRegularExpression(QStringLiteral("\\s")));
    return s;
}

// Our fallback UI font is wider than the one the buttons were drawn for. Every caption,
// as its button lays it out, is measured here: each line inside the button's contents
// with a few pixels to spare on either side, all lines within its height, the caption
// complete, no character alone on the last line of a paragraph (a closing bracket is no
// company), and a font no smaller than 8 pt.
TEST_F(ToolWindows, EveryCaptionFitsItsButtonWithRoomToSpare) {
    constexpr qreal kSpare = 3;  // pixels free at each side of the contents
    // The stray character is recognised behind a bracket too.
    const QString merge = q("2、预盘单合并处理\n(导出文件到预盘单文件夹)");
    const QFont base = QApplication::font();
    const qreal tight = QFontMetricsF(base).horizontalAdvance(q("(导出文件到预盘单文件")) + 1;
    ASSERT_TRUE(leavesLoneCharacter(merge, base, tight));

    Launcher launcher([](WindowKind) {}, {});
    std::vector<QWidget*> all = {&launcher};
    for (const WindowCase& c : windowCases()) all.push_back(windows.show(c.kind));
    int measured = 0;
    for (QWidget* w : all) {
        SCOPED_TRACE(w->objectName().toStdString());
        for (auto* button : w->findChildren<WrappedButton*>()) {
            const std::string name = button->objectName().toStdString();
            QStyleOptionButton option;
            option.initFrom(button);
            const QRect contents =
                button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            const CaptionLayout caption = button->captionLayout();
            const QFontMetricsF metrics(caption.font);
            const int em = QFontInfo(caption.font).pixelSize();
            EXPECT_GE(QFontInfo(caption.font).pointSizeF(), 7.9) << name;
            EXPECT_LE(caption.lines.size() * em, contents.height()) << name;
            EXPECT_EQ(withoutBlanks(caption.lines.join(QString())), withoutBlanks(button->text()))
                << name;
            const QString shown = caption.lines.join(QLatin1Char('|'));
            for (const QString& line : caption.lines) {
                const qreal width = metrics.horizontalAdvance(line);
                // Centred in the caption's area, as painted.
                const qreal left = caption.area.left() + (caption.area.width() - width) / 2;
                EXPECT_GE(left - contents.left(), kSpare) << name << ": " << shown.toStdString();
                EXPECT_GE(contents.right() + 1 - (left + width), kSpare)
                    << name << ": " << shown.toStdString();
            }
            // Paragraph by paragraph: the lines that make up each one.
            qsizetype next = 0;
            for (const QString& paragraph : button->text().split(QLatin1Char('\n'))) {
                const QString whole = withoutBlanks(paragraph);
                QString built;
                qsizetype lines = 0;
                while (built.size() < whole.size() && next < caption.lines.size()) {
                    built += withoutBlanks(caption.lines[next++]);
                    ++lines;
                }
                ASSERT_EQ(built, whole) << name;
                if (lines > 1) {
                    EXPECT_GE(lettersIn(caption.lines[next - 1]), 2)
                        << name << ": " << shown.toStdString();
                }
            }
            ++measured;
        }
    }
    EXPECT_EQ(measured, 4 + 8 + 5 + 3 + 15);
}

// The status line stays one line: a longer status is cut short with the whole of it as
// the tool tip, and a short one has none.
TEST_F(ToolWindows, LongStatusIsElidedWithItsTextAsToolTip) {
    auto* xr = windows.show(WindowKind::Xr);
    auto* status = qobject_cast<ElidedLabel*>(control<QLabel>(xr, "StatusLabel"));
    ASSERT_NE(status, nullptr);
    const QString long_ =
        q("正在处理盘点差异表，请稍候：松林店 2024-05-03 盘点\\处理结果\\"
          "1、店铺初盘-复查打印表.xls 已保存，正在导出货号");
    status->setText(long_);
    status->grab();  // painted as on screen
    const QString shown = status->shownText();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_LE(QFontMetrics(status->font()).horizontalAdvance(shown),
              status->contentsRect().width());
    EXPECT_EQ(status->toolTip(), long_);

    status->setText(q("处理完成"));
    status->grab();
    EXPECT_EQ(status->shownText(), q("处理完成"));
    EXPECT_TRUE(status->toolTip().isEmpty());
}

TEST_F(ToolWindows, LabelsFramesAndLogControlsSitWhereDesigned) {
    auto* edt = windows.show(WindowKind::Edt);
    auto* label2 = control<QLabel>(edt, "Label2");
    ASSERT_NE(label2, nullptr);
    EXPECT_EQ(label2->text(),
              q("★注意：第4步/第5步如果现场初盘数量保证100%正确，可以不用现场复盘找数量") +
                  QString(25, QLatin1Char(' ')) + q("或者只对差异数量较大的进行查找"));
    EXPECT_EQ(label2->parentWidget()->objectName(), q("Frame2"));
    EXPECT_EQ(label2->mapTo(edt, QPoint(0, 0)), QPoint(32, 296));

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
        EXPECT_EQ(QRect(c->mapTo(w, QPoint(0, 0)), c->size()), p.inWindow) << p.name;
        EXPECT_EQ(c->parentWidget()->objectName(), p.frame ? q(p.frame) : w->objectName())
            << p.name;
    }
}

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
        EXPECT_EQ(w->focusWidget(), box);
        EXPECT_EQ(box->text(), QString());

        typeInto(box, q("  新店 "));
        EXPECT_EQ(w->model().selector().nameBox().text, "  新店 ");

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
    combo->lineEdit()->selectAll();
    typeInto(combo->lineEdit(), q("湖畔店"));
    EXPECT_EQ(w->model().selector().text(), "湖畔店");
    EXPECT_EQ(w->model().selector().selectedIndex(), -1);
    EXPECT_EQ(combo->currentText(), q("湖畔店"));
}

TEST_F(ToolWindows, StartUpLogAndStatusLabel) {
    ToolWindowWidget* edt = windows.show(WindowKind::Edt);
    auto* list = control<QListWidget>(edt, "运行日志记录显示");
    auto* status = control<QLabel>(edt, "日志执行显示");
    ASSERT_TRUE(list && status);
    ASSERT_EQ(list->count(), 2);
    EXPECT_TRUE(
        list->item(0)->text().endsWith(q("] 软件启动 - Corvelle-E店通 盘点表格处理管理系统")));
    EXPECT_TRUE(list->item(1)->text().endsWith(q("] 程序初始化完成")));
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(status->text(), q("信息: 程序初始化完成"));
    EXPECT_EQ(status->palette().color(QPalette::WindowText), QColor(0, 0, 255));

    ToolWindowWidget* xr = windows.show(WindowKind::Xr);
    auto* xrStatus = control<QLabel>(xr, "StatusLabel");
    auto* xrList = control<QListWidget>(xr, "日志显示框");
    ASSERT_TRUE(xrStatus && xrList);
    EXPECT_EQ(xrStatus->text(), q("请选择门店并点击生成按钮"));
    EXPECT_EQ(xrStatus->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    ASSERT_EQ(xrList->count(), 2);
    EXPECT_EQ(xrList->currentRow(), 1);

    // Every line the model logs later shows up and becomes the selected one.
    ToolWindowWidget* archive = windows.show(WindowKind::Archive);
    auto* archiveList = control<QListWidget>(archive, "运行日志显示");
    ASSERT_NE(archiveList, nullptr);
    ASSERT_EQ(archiveList->count(), 3);
    EXPECT_EQ(archiveList->item(2)->text().right(42), QString(42, QLatin1Char('=')));
    EXPECT_EQ(archiveList->currentRow(), 2);
}

TEST_F(ToolWindows, TheModelsEventHookLetsPendingEventsRun) {
    ToolWindowWidget* w = windows.show(WindowKind::CountSheet);
    bool ran = false;
    QTimer::singleShot(0, [&ran] { ran = true; });
    ASSERT_TRUE(w->model().processEvents);
    w->model().processEvents();
    EXPECT_TRUE(ran);
}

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

TEST_F(ToolWindows, ClosingAndReopeningStartsAfreshButKeepsTheRecordedStore) {
    for (WindowKind kind :
         {WindowKind::Edt, WindowKind::Xr, WindowKind::CountSheet, WindowKind::Archive}) {
        QPointer<ToolWindowWidget> first = windows.show(kind);
        SCOPED_TRACE(first->objectName().toStdString());
        const auto startLines = first->model().runLog().lines();
        pickEntry(control<QComboBox>(first.data(), "门店选择"), 1);
        ASSERT_EQ(first->model().selector().text(), "枫桥店");
        first->model().store().storeName = "枫桥店";  // as step 1 records it
        first->model().store().folderPath = h.drive() / "枫桥店 2024-05-03 盘点";

        first->close();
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

TEST_F(ToolWindows, AClickRunsTheStepAndTheWindowShowsWhatItLogged) {
    ToolWindowWidget* w = windows.show(WindowKind::Edt);
    h.dialogs.answer(frame::BoxAnswer::No);  // no desktop shortcut
    QTest::mouseClick(control<QPushButton>(w, edt::kMakeFolderButton), Qt::LeftButton);

    EXPECT_TRUE(std::filesystem::is_directory(h.drive() / "松林店 2024-05-03 盘点" / "处理结果"));
    auto* list = control<QListWidget>(w, "运行日志记录显示");
    QStringList shown;
    for (int i = 0; i < list->count(); ++i) shown << list->item(i)->text();
    EXPECT_TRUE(shown.contains(q("[2024-05-03 14:07:09] 开始执行第一步：生成盘点文件夹")))
        << shown.join('\n').toStdString();
    EXPECT_EQ(list->count(), static_cast<int>(w->model().runLog().lines().size()));
    EXPECT_EQ(list->currentRow(), list->count() - 1);
    auto* status = control<QLabel>(w, "日志执行显示");
    EXPECT_EQ(status->text().toStdString(), w->model().status().text());
    EXPECT_EQ(status->palette().color(QPalette::WindowText), QColor(0, 255, 0));
}

TEST_F(ToolWindows, ClosingAWindowWhileItsStepRunsWaitsForTheStep) {
    QPointer<ToolWindowWidget> w = windows.show(WindowKind::Edt);
    auto& model = static_cast<edt::EdtWindow&>(w->model());
    bool stepEnded = false;
    model.bindStep(edt::kRecountButton, [&](frame::EdtStepContext& ctx) {
        w->close();  // the user closes the window while the step lets events through
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ctx.letEventsRun();
        EXPECT_FALSE(w.isNull());
        ctx.log.write(frame::LogLevel::Info, "仍在运行");
        stepEnded = true;
    });
    QTest::mouseClick(control<QPushButton>(w.data(), edt::kRecountButton), Qt::LeftButton);
    EXPECT_TRUE(stepEnded);
    EXPECT_EQ(windows.window(WindowKind::Edt), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
}

TEST_F(ToolWindows, ContextMenuContinuesTodaysFolderOfTheSelectedStore) {
    for (WindowKind kind : {WindowKind::Edt, WindowKind::Xr, WindowKind::CountSheet}) {
        ToolWindowWidget* w = windows.show(kind);
        SCOPED_TRACE(w->objectName().toStdString());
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
        EXPECT_EQ(w->model().store().folderPath, folder);
        EXPECT_EQ(
            control<QListWidget>(w, kind == WindowKind::Edt ? "运行日志记录显示" : "日志显示框")
                ->count(),
            static_cast<int>(w->model().runLog().lines().size()));
        delete menu;
        std::filesystem::remove_all(folder);  // the stocktaking windows share folder names
    }
}

TEST_F(ToolWindows, ClosingTheLauncherLeavesToolWindowsOpen) {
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
