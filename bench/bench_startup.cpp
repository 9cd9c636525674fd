// Creating a tool window model and running its start-up actions (selector, run log,
// captions): what a user waits for between the launcher click and a usable window.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "archive/archive_window.h"
#include "countsheet_xr/countsheet_window.h"
#include "frame/step_context.h"
#include "frame/system_clock.h"
#include "stocktake_edt/edt_window.h"
#include "stocktake_xr/xr_window.h"

namespace {

using namespace tandorel;

// Answers every box with Ok and every input with nothing, so start-up never waits for a user.
struct QuietDialogs : frame::Dialogs {
    frame::BoxAnswer message(const frame::MessageBox&) override { return frame::BoxAnswer::Ok; }
    std::optional<std::string> input(const frame::InputBox&) override { return std::nullopt; }
};

// Every action does nothing, and the desktop folder is empty.
struct QuietShell : frame::Shell {
    std::filesystem::path desktopFolder() override { return {}; }
    void createShortcut(const frame::Shortcut&) override {}
    void openFolder(const std::filesystem::path&, bool) override {}
    void selectFile(const std::filesystem::path&) override {}
    void openUrl(const std::string&) override {}
    void openFile(const std::filesystem::path&) override {}
};

struct QuietPrinter : frame::Printer {
    frame::PrintOutcome printWorkbook(const std::filesystem::path&) override { return {}; }
    frame::PrintOutcome printText(const std::string&) override { return {}; }
};

// One session serves every iteration, while each iteration builds a fresh window and runs its
// start-up, so both construction and start-up are timed.
template <class Window>
void startUp(benchmark::State& state) {
    QuietDialogs dialogs;
    frame::SystemClock clock;
    QuietShell shell;
    QuietPrinter printer;
    // The drive folder is a path in the temp folder that nothing here creates.
    frame::Session session(dialogs, clock, shell, printer,
                           std::filesystem::temp_directory_path() / "tandorel-bench-no-drive");
    size_t lines = 0;
    for (auto _ : state) {
        Window window(session);
        window.startUp();
        // Summing the run log's line counts and passing the status text to DoNotOptimize keep the
        // compiler from dropping the start-up work.
        lines += window.runLog().lines().size();
        benchmark::DoNotOptimize(window.status().text());
    }
    benchmark::DoNotOptimize(lines);
}

// Each window type is registered under its own name, so the four results can be told apart.
BENCHMARK(startUp<edt::EdtWindow>)->Name("startup/edt")->Unit(benchmark::kMicrosecond);
BENCHMARK(startUp<xr::XrWindow>)->Name("startup/xr")->Unit(benchmark::kMicrosecond);
BENCHMARK(startUp<countsheet::CountSheetWindow>)
    ->Name("startup/countsheet")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(startUp<archive::ArchiveWindow>)->Name("startup/archive")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
