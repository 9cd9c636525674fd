// Time from a launcher click to a usable tool window: the window model, its widgets, its
// start-up actions (selector, run log, captions) and the first show, on the offscreen platform.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <filesystem>

#include "app/qt_dialogs.h"
#include "app/qt_printer.h"
#include "app/ui_font.h"
#include "app/window_manager.h"
#include "frame/shell_real.h"
#include "frame/step_context.h"
#include "frame/system_clock.h"

namespace {

using namespace tandorel;

struct Ports {
    app::QtDialogs dialogs;
    frame::SystemClock clock;
    frame::RealShell shell;
    app::QtPrinter printer;
    frame::Session session{dialogs, clock, shell, printer,
                           std::filesystem::temp_directory_path() / "tandorel-bench-d"};
};

void windowStartUp(benchmark::State& state, frame::WindowKind kind) {
    Ports ports;
    for (auto _ : state) {
        auto* w = new app::ToolWindowWidget(app::makeWindowModel(kind, ports.session));
        w->show();
        QCoreApplication::processEvents();
        state.PauseTiming();
        delete w;
        state.ResumeTiming();
    }
}

// The very first window also pays for loading the fonts; registered first so it runs first.
BENCHMARK_CAPTURE(windowStartUp, edt_first_in_process, frame::WindowKind::Edt)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(windowStartUp, edt, frame::WindowKind::Edt)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(windowStartUp, xr, frame::WindowKind::Xr)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(windowStartUp, countsheet, frame::WindowKind::CountSheet)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(windowStartUp, archive, frame::WindowKind::Archive)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    app::installUiFont();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
