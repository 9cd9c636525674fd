// Steps 2 and 3 of the E店通 window on a store's worth of exports: 20 pre-count sheets
// of 3,000 rows into the warehouse summary, 50 stock-count sheets of 1,000 rows into the
// electronic shelf table, written by xlwt, every item code distinct. Each run reads every
// export, writes the output and its log.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

#include "frame/fs_util.h"
#include "frame/step_context.h"
#include "stocktake_edt/edt_window.h"

namespace {

using namespace tandorel;
namespace fs = std::filesystem;

class QuietDialogs : public frame::Dialogs {
public:
    frame::BoxAnswer message(const frame::MessageBox& box) override {
        return box.buttons == frame::BoxButtons::Ok ? frame::BoxAnswer::Ok : frame::BoxAnswer::No;
    }
    std::optional<std::string> input(const frame::InputBox&) override { return std::nullopt; }
};

class FixedClock : public frame::Clock {
public:
    frame::LocalTime now() override { return {2024, 5, 3, 14, 7, 9}; }
};

class NoShell : public frame::Shell {
public:
    fs::path desktopFolder() override { return fs::temp_directory_path(); }
    void createShortcut(const frame::Shortcut&) override {}
    void openFolder(const fs::path&, bool) override {}
    void selectFile(const fs::path&) override {}
    void openUrl(const std::string&) override {}
    void openFile(const fs::path&) override {}
};

class NoPrinter : public frame::Printer {
public:
    frame::PrintOutcome printWorkbook(const fs::path&) override { return {}; }
    frame::PrintOutcome printText(const std::string&) override { return {}; }
};

// The exports as the back office writes them (xlwt), every item code distinct.
void writeExports(const fs::path& folder) {
    const std::string cmd = std::string("/usr/bin/python3 '") + TANDOREL_SOURCE_DIR +
                            "/bench/edt_exports.py' steps '" + folder.string() + "'";
    if (std::system(cmd.c_str()) != 0) throw std::runtime_error("writing the exports failed");
}

struct Store {
    fs::path root = fs::temp_directory_path() /
                    ("tandorel-bench-edt-" + std::to_string(std::random_device{}()));
    QuietDialogs dialogs;
    FixedClock clock;
    NoShell shell;
    NoPrinter printer;
    frame::Session session{dialogs, clock, shell, printer, root};
    edt::EdtWindow window{session};

    Store() {
        fs::create_directories(root);
        window.startUp();
        window.press(edt::kMakeFolderButton);
        writeExports(window.store().folderPath);
    }
    ~Store() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

Store& store() {
    static Store s;
    return s;
}

void BM_PreCountMerge_20x3000(benchmark::State& state) {
    Store& s = store();
    for (auto _ : state) s.window.press(edt::kMergePreCountButton);
    if (s.window.status().color() != frame::kGreen)
        state.SkipWithError(s.window.status().text().c_str());
}
BENCHMARK(BM_PreCountMerge_20x3000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ShelfTable_50x1000(benchmark::State& state) {
    Store& s = store();
    for (auto _ : state) s.window.press(edt::kShelfTableButton);
    if (s.window.status().color() != frame::kGreen)
        state.SkipWithError(s.window.status().text().c_str());
}
BENCHMARK(BM_ShelfTable_50x1000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
