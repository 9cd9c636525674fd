// The desktop program: the launcher and, from it, the four tool windows.

#include <QApplication>
#include <QCommandLineParser>

#include "app/gui_ports.h"
#include "app/help_window.h"
#include "app/launcher.h"
#include "app/qt_dialogs.h"
#include "app/qt_printer.h"
#include "app/translations.h"
#include "app/ui_font.h"
#include "app/window_manager.h"
#include "frame/fs_util.h"
#include "frame/shell_real.h"
#include "frame/step_context.h"
#include "frame/system_clock.h"

int main(int argc, char** argv) {
    using namespace tandorel;
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromUtf8(frame::kAppTitle));
    // Closing the launcher leaves the tool windows open; the last window ends the program.
    QApplication::setQuitOnLastWindowClosed(true);
    app::installUiFont();
    app::installChineseTranslations(application);

    QCommandLineParser options;
    const QCommandLineOption driveD(QStringLiteral("drive-d"),
                                    QStringLiteral("Folder that stands for drive D:."),
                                    QStringLiteral("DIR"));
    options.addOption(driveD);
    options.addHelpOption();
    options.process(application);
    const std::filesystem::path driveRoot =
        options.isSet(driveD) ? frame::pathFromUtf8(options.value(driveD).toStdString())
                              : frame::defaultDriveD();

    // Steps run on worker threads; boxes, the shell and the printer are reached on this one.
    app::QtDialogs qtDialogs;
    app::GuiThreadDialogs dialogs(qtDialogs);
    frame::SystemClock clock;
    frame::RealShell realShell;
    app::GuiThreadShell shell(realShell);
    // The printer shows its preview, file dialog and progress on this thread itself and
    // draws the pages on the step's worker.
    app::QtPrinter printer({}, app::askSaveAsPdf);
    printer.setPreview(app::chooseSavePdf);
    printer.setShowProgress(true);
    frame::Session session(dialogs, clock, shell, printer, driveRoot);

    app::WindowManager windows(session);
    windows.setLauncherFactory([&windows, &session] {
        auto* launcher = new app::Launcher(
            [&windows](frame::WindowKind kind) { windows.show(kind); },
            [&session] {
                app::showHelpWindow(session.dialogs(), session.printer(), session.shell());
            });
        launcher->setAttribute(Qt::WA_DeleteOnClose);
        return launcher;
    });
    windows.showLauncher();

    const int result = QApplication::exec();
    // Windows closed last are still waiting for their deferred deletion; they use the session.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return result;
}
