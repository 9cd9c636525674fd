/*
 * Tests that QtDialogs shows frame message and input boxes as Qt dialogs with the expected icon,
 * buttons, title and text, and maps the user's answer back. Each test registers a handler with
 * test::onNextModal before the call that opens the modal dialog. The handler inspects the dialog
 * and answers it, and the call's return value is then compared with the expected answer.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

#include "app/modal.h"
#include "app/qt_dialogs.h"

namespace tandorel::app {
namespace {

using frame::BoxAnswer;
using frame::BoxButtons;
using frame::BoxIcon;

// One table row: the box handed to QtDialogs, what Qt should show for it, the button to press, and
// the answer QtDialogs should return.
struct BoxCase {
    const char* what;
    frame::MessageBox box;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton press;  // NoButton: the user presses Escape
    BoxAnswer answer;
    const char* title;
    const char* text;
};

// The cases show three rules. An empty title becomes the program's title, \r\n in the text arrives
// as \n, and Escape answers Cancel when a Cancel button exists and No otherwise.
TEST(QtDialogs, MessageBoxesShowIconButtonsTitleAndLines) {
    const BoxCase cases[] = {
        {"information with the program's title",
         {BoxIcon::Information, BoxButtons::Ok, "路径: D:\\x\r\n\r\n完成", ""},
         QMessageBox::Information,
         QMessageBox::Ok,
         QMessageBox::Ok,
         BoxAnswer::Ok,
         "Tandorel盘点工具",
         "路径: D:\\x\n\n完成"},
        {"warning with its own title",
         {BoxIcon::Warning, BoxButtons::Ok, "请选择门店！", "提示"},
         QMessageBox::Warning,
         QMessageBox::Ok,
         QMessageBox::Ok,
         BoxAnswer::Ok,
         "提示",
         "请选择门店！"},
        {"error",
         {BoxIcon::Error, BoxButtons::Ok, "D盘不存在，请检查！", "错误"},
         QMessageBox::Critical,
         QMessageBox::Ok,
         QMessageBox::Ok,
         BoxAnswer::Ok,
         "错误",
         "D盘不存在，请检查！"},
        {"yes/no answered no",
         {BoxIcon::Question, BoxButtons::YesNo, "是否覆盖？", "确认覆盖"},
         QMessageBox::Question,
         QMessageBox::Yes | QMessageBox::No,
         QMessageBox::No,
         BoxAnswer::No,
         "确认覆盖",
         "是否覆盖？"},
        {"yes/no answered yes",
         {BoxIcon::Question, BoxButtons::YesNo, "是否覆盖？", ""},
         QMessageBox::Question,
         QMessageBox::Yes | QMessageBox::No,
         QMessageBox::Yes,
         BoxAnswer::Yes,
         "Tandorel盘点工具",
         "是否覆盖？"},
        {"yes/no/cancel answered cancel",
         {BoxIcon::Question, BoxButtons::YesNoCancel, "文件夹已存在！", "文件夹已存在"},
         QMessageBox::Question,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
         QMessageBox::Cancel,
         BoxAnswer::Cancel,
         "文件夹已存在",
         "文件夹已存在！"},
        {"yes/no/cancel closed with escape",
         {BoxIcon::Question, BoxButtons::YesNoCancel, "?", ""},
         QMessageBox::Question,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
         QMessageBox::NoButton,
         BoxAnswer::Cancel,
         "Tandorel盘点工具",
         "?"},
        {"yes/no closed with escape",
         {BoxIcon::Question, BoxButtons::YesNo, "?", ""},
         QMessageBox::Question,
         QMessageBox::Yes | QMessageBox::No,
         QMessageBox::NoButton,
         BoxAnswer::No,
         "Tandorel盘点工具",
         "?"},
    };
    QtDialogs dialogs;
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The handler is registered before dialogs.message below, because that call does not
        // return until this handler closes the dialog.
        test::onNextModal([&c](QWidget* w) {
            auto* mb = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(mb, nullptr);
            EXPECT_EQ(mb->windowTitle(), QString::fromUtf8(c.title));
            EXPECT_EQ(mb->text(), QString::fromUtf8(c.text));
            EXPECT_EQ(mb->textFormat(), Qt::PlainText);
            EXPECT_EQ(mb->icon(), c.icon);
            EXPECT_EQ(mb->standardButtons(), c.buttons);
            // Escape is tested by sending a key event straight to the box, with no button clicked.
            if (c.press == QMessageBox::NoButton) {
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(mb, &esc);
            } else {
                // c.press is always one of c.buttons, so button() finds a button to click.
                mb->button(c.press)->click();
            }
        });
        EXPECT_EQ(dialogs.message(c.box), c.answer);
    }
}

TEST(QtDialogs, InputBoxShowsPromptLinesAndDefaultAndReturnsTheAnswer) {
    QtDialogs dialogs;
    // The prompt uses \r\n, which the dialog's label is expected to show as \n.
    const frame::InputBox box{"请输入导出路径和文件名：\r\n例如：C:\\日志备份\\运行日志.txt",
                              "导出日志", "D:\\a\\E店通软件运行日志.txt"};

    test::onNextModal([](QWidget* w) {
        auto* dlg = qobject_cast<QInputDialog*>(w);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->windowTitle(), QString::fromUtf8("导出日志"));
        EXPECT_EQ(dlg->labelText(),
                  QString::fromUtf8("请输入导出路径和文件名：\n例如：C:\\日志备份\\运行日志.txt"));
        EXPECT_EQ(dlg->textValue(), QString::fromUtf8("D:\\a\\E店通软件运行日志.txt"));
        dlg->setTextValue(QString::fromUtf8("D:\\备份\\日志.txt"));
        dlg->accept();
    });
    // input returns the text the handler set, not the default shown at first.
    EXPECT_EQ(dialogs.input(box), std::optional<std::string>("D:\\备份\\日志.txt"));

    test::onNextModal([](QWidget* w) {
        auto* dlg = qobject_cast<QInputDialog*>(w);
        ASSERT_NE(dlg, nullptr);
        // An accepted empty text returns an empty string, not nullopt; only reject gives nullopt.
        dlg->setTextValue(QString());
        dlg->accept();
    });
    EXPECT_EQ(dialogs.input(box), std::optional<std::string>(""));

    test::onNextModal([](QWidget* w) {
        auto* dlg = qobject_cast<QInputDialog*>(w);
        ASSERT_NE(dlg, nullptr);
        // The box below has an empty title, so the program's title is expected.
        EXPECT_EQ(dlg->windowTitle(), QString::fromUtf8("Tandorel盘点工具"));
        dlg->reject();
    });
    EXPECT_EQ(dialogs.input({"?", "", "x"}), std::nullopt);
}

// Store staff read Chinese: the standard buttons carry Qt's Chinese texts, and the
// underlined letters still answer a question from the keyboard.
TEST(QtDialogs, StandardButtonsInChineseWithTheirKeys) {
    QtDialogs dialogs;
    QStringList texts;
    test::onNextModal([&texts](QWidget* w) {
        auto* mb = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(mb, nullptr);
        for (auto b : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
            texts << mb->button(b)->text();
        // N is the keyboard key of 否(&N), so the box answers No without a mouse click.
        QTest::keyClick(mb, Qt::Key_N);
        // The box presses the button with an animated click: let it finish.
        QTest::qWait(400);
    });
    // The handler fills texts during this call, so it is compared only afterwards.
    EXPECT_EQ(dialogs.message({BoxIcon::Question, BoxButtons::YesNoCancel, "?", ""}), BoxAnswer::No);
    EXPECT_EQ(texts, (QStringList{QString::fromUtf8("是(&Y)"), QString::fromUtf8("否(&N)"),
                                  QString::fromUtf8("取消")}));

    test::onNextModal([](QWidget* w) {
        QTest::keyClick(w, Qt::Key_Y);
        QTest::qWait(400);
    });
    EXPECT_EQ(dialogs.message({BoxIcon::Question, BoxButtons::YesNo, "?", ""}), BoxAnswer::Yes);

    QString ok;
    test::onNextModal([&ok](QWidget* w) {
        auto* mb = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(mb, nullptr);
        ok = mb->button(QMessageBox::Ok)->text();
        mb->button(QMessageBox::Ok)->click();
    });
    // info shows a single Ok button, whose text is captured before it is clicked.
    dialogs.info("完成");
    EXPECT_EQ(ok, QString::fromUtf8("确定"));
}

}  // namespace
}  // namespace tandorel::app
