// The help window: layout, the keys it answers wherever the focus is, and a text box that
// never shows its text selected.

#include "app/help_window.h"

#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "app/designed_window.h"
#include "app/launcher.h"
#include "app/window_manager.h"
#include "frame/help_text.h"
#include "support/harness.h"

namespace tandorel::app {
namespace {

// Each test gets a fresh Harness and window. The window is shown, exposed and activated before the
// test body runs, so keys and clicks reach it.
class HelpWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(window.logicalDpiY(), 96) << "the expected pixels assume a 96-dpi screen";
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        text = window.textBox();
    }
    QPushButton* button(const char* name) { return control<QPushButton>(&window, name); }
    // Requires both no selection and the cursor at position 0, so a collapsed cursor left
    // elsewhere also fails.
    bool noSelection() const {
        return !text->textCursor().hasSelection() && text->textCursor().position() == 0;
    }

    test::Harness h;
    HelpWindow window{h.dialogs, h.printer, h.shell};
    QPlainTextEdit* text = nullptr;
};

TEST_F(HelpWindowTest, LayoutAndContent) {
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8("Corvelle-E店通 盘点系统使用说明"));
    EXPECT_EQ(window.size(), QSize(600, 567));
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(text->objectName(), QString::fromUtf8("txt说明"));
    EXPECT_EQ(text->geometry(), QRect(13, 13, 573, 460));
    EXPECT_TRUE(text->isReadOnly());
    EXPECT_EQ(text->font().pointSize(), 10);
    EXPECT_FALSE(text->font().bold());
    QString expected = QString::fromStdString(frame::manualText());
    // The box's plain text uses "\n" line ends, so the manual's "\r\n" breaks are folded before
    // comparing.
    expected.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    EXPECT_EQ(text->toPlainText(), expected);
    // On first show the text starts unselected, with the cursor at the top.
    EXPECT_TRUE(noSelection());

    struct Expected {
        const char* name;
        const char* caption;
        QRect geometry;
    } buttons[] = {{"cmd打印", "打印(&P)", {387, 487, 80, 27}},
                   {"cmd关闭", "关闭(&C)", {480, 487, 80, 27}}};
    for (const Expected& e : buttons) {
        QPushButton* b = button(e.name);
        ASSERT_NE(b, nullptr) << e.name;
        EXPECT_EQ(b->text(), QString::fromUtf8(e.caption));
        EXPECT_EQ(b->geometry(), e.geometry) << e.name;
    }
}

TEST_F(HelpWindowTest, BoxedLinesLineUpInTheTextBoxFont) {
    // A Chinese character must draw exactly two columns wide, or the right edges wander.
    const QFontMetricsF metrics(text->font());
    const double column = metrics.horizontalAdvance(QLatin1Char('-'));
    int boxed = 0;
    for (const QString& line : text->toPlainText().split(QLatin1Char('\n'))) {
        if (!line.startsWith(QStringLiteral("  +")) && !line.startsWith(QStringLiteral("  |")))
            continue;
        ++boxed;
        // Each line starting "  +" or "  |" must measure kManualBoxColumns widths of '-' within
        // 0.5 px. If '-' were 7 px and the box 70 columns, every such line must fall between 489.5
        // and 490.5 px.
        EXPECT_NEAR(metrics.horizontalAdvance(line), frame::kManualBoxColumns * column, 0.5)
            << line.toStdString();
    }
    // Guards against a pass with no boxed lines checked at all.
    EXPECT_GT(boxed, 0);
}

TEST_F(HelpWindowTest, CtrlPAsksToPrintWhereverTheFocusIsButCtrlShiftPDoesNot) {
    // The same key checks run with focus in the text box and then on the close button.
    for (QWidget* focus : {static_cast<QWidget*>(text), static_cast<QWidget*>(button("cmd关闭"))}) {
        h.dialogs.clear();
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(focus, Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
        // Ctrl+Shift+P and Ctrl+Alt+P raise no box at all.
        EXPECT_TRUE(h.dialogs.boxes().empty());
        // Yes is queued for the print question, so plain Ctrl+P gives two boxes: the question
        // first, then the one shown after printing.
        h.dialogs.answer(frame::BoxAnswer::Yes);
        QTest::keyClick(focus, Qt::Key_P, Qt::ControlModifier);
        ASSERT_EQ(h.dialogs.boxes().size(), 2u);
        EXPECT_EQ(h.dialogs.boxes()[0].title, "打印说明");
        EXPECT_EQ(h.dialogs.last().title, "打印完成");
    }
    ASSERT_EQ(h.printer.texts.size(), 2u);
    // One print per focus. The printed text is the manual with a trailing "\r\n".
    EXPECT_EQ(h.printer.texts[0], frame::manualText() + "\r\n");

    h.dialogs.clear();
    // With No queued, the print button shows only the question, prints nothing and leaves the
    // window open.
    h.dialogs.answer(frame::BoxAnswer::No);
    QTest::mouseClick(button("cmd打印"), Qt::LeftButton);
    EXPECT_EQ(h.dialogs.boxes().size(), 1u);
    EXPECT_EQ(h.printer.texts.size(), 2u) << "No prints nothing";
    EXPECT_TRUE(window.isVisible());
}

TEST_F(HelpWindowTest, EscAndTheCloseButtonCloseTheWindow) {
    button("cmd打印")->setFocus();
    // Esc hides the window even when the print button has focus.
    QTest::keyClick(button("cmd打印"), Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());

    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::mouseClick(button("cmd关闭"), Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    // Closing raises no box, either by Esc or by the close button.
    EXPECT_TRUE(h.dialogs.boxes().empty());
}

TEST_F(HelpWindowTest, FocusByTabOrClickLeavesNothingSelected) {
    button("cmd打印")->setFocus();
    text->selectAll();
    ASSERT_TRUE(text->textCursor().hasSelection());
    QTest::keyClick(button("cmd打印"), Qt::Key_Tab);  // tab order: 打印 comes last, then the text
    // If the first Tab stops elsewhere, one more Tab is sent from whatever widget then has focus.
    if (!text->hasFocus()) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(text->hasFocus());
    EXPECT_TRUE(noSelection());

    button("cmd关闭")->setFocus();
    text->selectAll();
    // A click moves the cursor to where it lands, so only the absence of a selection is checked,
    // not position 0.
    QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, QPoint(200, 100));
    ASSERT_TRUE(text->hasFocus());
    EXPECT_FALSE(text->textCursor().hasSelection());
}

// The open help windows, top-level.
std::vector<HelpWindow*> openHelpWindows() {
    // Only visible top-level HelpWindows count, so a closed one waiting for deletion is not found.
    std::vector<HelpWindow*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* help = qobject_cast<HelpWindow*>(w); help && help->isVisible())
            found.push_back(help);
    return found;
}

TEST(HelpWindowAccess, F1InEveryToolWindowAndTheLauncherMenuOpenTheManual) {
    test::Harness h;
    WindowManager windows{h.session};
    for (frame::WindowKind kind : {frame::WindowKind::Edt, frame::WindowKind::Xr,
                                   frame::WindowKind::CountSheet, frame::WindowKind::Archive}) {
        ToolWindowWidget* w = windows.show(kind);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        w->activateWindow();
        QApplication::setActiveWindow(w);
        QTest::keyClick(w, Qt::Key_F1);
        const std::vector<HelpWindow*> open = openHelpWindows();
        ASSERT_EQ(open.size(), 1u) << w->model().name();
        // With WA_DeleteOnClose, close plus the DeferredDelete flush destroys the help window, so
        // the next kind starts from zero open.
        EXPECT_TRUE(open[0]->testAttribute(Qt::WA_DeleteOnClose));
        open[0]->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        w->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    int opened = 0;
    // The second callback is what the menu's one action must call, exactly once.
    Launcher launcher([](frame::WindowKind) {}, [&opened] { ++opened; });
    QMenu* menu = launcher.buildContextMenu();
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), QString::fromUtf8("使用说明"));
    menu->actions()[0]->trigger();
    EXPECT_EQ(opened, 1);
    delete menu;
    // The callback only counts, so triggering the action must not create a help window by itself.
    EXPECT_TRUE(openHelpWindows().empty()) << "no control of the windows opened one on its own";
}

}  // namespace
}  // namespace tandorel::app
