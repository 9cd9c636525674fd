// tandorel-sheet-pdf IN OUT.pdf [--sheet NAME]: one sheet of a workbook as a PDF, with its
// page setup. A program of its own so that tandorel-cli starts without Qt; `tandorel-cli
// sheet pdf` runs it.

#include <QGuiApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "app/sheet_renderer.h"
#include "frame/fs_util.h"
#include "frame/ports.h"
#include "frame/program.h"
#include "sheet/io.h"

int main(int argc, char** argv) {
    using namespace tandorel;
#ifndef _WIN32
    // Nothing is shown: no display is needed, only fonts and the PDF writer.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    const std::vector<std::string> args = frame::utf8Arguments(argc, argv);
    std::string in, out, sheetName;
    bool ok = true;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--sheet" && i + 1 < args.size()) {
            sheetName = args[++i];
        } else if (in.empty() && !a.starts_with("--")) {
            in = a;
        } else if (out.empty() && !a.starts_with("--")) {
            out = a;
        } else {
            ok = false;
        }
    }
    if (!ok || in.empty() || out.empty()) {
        std::fputs("usage: tandorel-sheet-pdf IN OUT.pdf [--sheet NAME]\n", stderr);
        return 2;
    }
    // Qt's notes about the environment (no runtime folder, no display) are not the user's
    // business; failures come back as exceptions.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& msg) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", msg.toUtf8().constData());
    });
    int qtArgc = 1;
    QGuiApplication application(qtArgc, argv);
    try {
        app::workbookToPdf(frame::pathFromUtf8(in), QString::fromStdString(out), sheetName);
    } catch (const sheet::FileError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    } catch (const frame::PortError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
