// Steps 4, 5 and 6 of the E店通 window as a user runs them: one tandorel-cli process per
// step (step 1 first, which finds the store folder and keeps it), timed from start to
// exit. The store's exports are written by xlwt (bench/edt_exports.py) and shaped like a
// real store's: every item code a distinct 13-digit text, nearly every name distinct, the
// reports in another order than the shelf table, a shelf per 60 items, about a fifth of
// the differences zero.
//
// The runner is found next to the build tree's bench folder, or at $TANDOREL_CLI. With
// $TANDOREL_BENCH_KEEP set the generated store folders stay in the temp folder.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "frame/fs_util.h"

namespace {

using namespace tandorel;
namespace fs = std::filesystem;

fs::path cliPath() {
    if (const char* env = std::getenv("TANDOREL_CLI")) return env;
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "tandorel-cli";
}

// The exports and the earlier steps' outputs of a store with `items` items.
struct Store {
    fs::path root;
    fs::path drive;

    explicit Store(int items) {
        root = fs::temp_directory_path() / ("tandorel-bench-review-" + std::to_string(::getpid()) +
                                            "-" + std::to_string(items));
        drive = root / "D";
        const fs::path folder = drive / frame::pathFromUtf8("松林店 2024-05-03 盘点");
        fs::create_directories(folder / frame::pathFromUtf8("系统导出/预盘单"));
        fs::create_directories(folder / frame::pathFromUtf8("系统导出/存货盘点单"));

        const std::string cmd = std::string("/usr/bin/python3 '") + TANDOREL_SOURCE_DIR +
                                "/bench/edt_exports.py' review '" + folder.string() + "' " +
                                std::to_string(items);
        if (std::system(cmd.c_str()) != 0) throw std::runtime_error("writing the exports failed");
    }
    ~Store() {
        // Kept on request, to profile a single step by hand.
        if (std::getenv("TANDOREL_BENCH_KEEP")) return;
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

Store& store(int items) {
    static std::map<int, std::unique_ptr<Store>> stores;
    auto& s = stores[items];
    if (!s) s = std::make_unique<Store>(items);
    return *s;
}

// User and system time of the finished child processes, in seconds.
double childCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// What each step's runs gave, for the summary rows: the median wall time (the figure
// judged, on an idle machine), the mean processor time beside it, or why it failed.
struct StepResult {
    std::vector<double> walls;
    double cpu = 0;
    std::string failure;
};
std::map<std::pair<std::string, int>, StepResult> g_results;

// One whole tandorel-cli run: step 1 keeps the folder, the step declines printing.
void runStep(benchmark::State& state, const char* step) {
    Store& s = store(static_cast<int>(state.range(0)));
    const std::string cmd = "'" + cliPath().string() + "' edt 1 " + step +
                            " --store 松林店 --drive-d '" + s.drive.string() + "' --desktop '" +
                            (s.root / "Desktop").string() +
                            "' --now '2024-05-03 14:07:09' --answer yes --answer no >'" +
                            (s.root / "out.txt").string() + "' 2>&1";
    StepResult& result = g_results[{step, static_cast<int>(state.range(0))}];
    const double cpuBefore = childCpuSeconds();
    int runs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int status = std::system(cmd.c_str());
        result.walls.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (status != 0) {
            result.failure = "tandorel-cli failed; see " + (s.root / "out.txt").string();
            state.SkipWithError(result.failure.c_str());
            break;
        }
        ++runs;
    }
    state.counters["rows"] = static_cast<double>(state.range(0));
    // On a shared machine the wall time waits for other work too; the processor time
    // the runner itself used is reported beside it.
    if (runs > 0) {
        result.cpu = (childCpuSeconds() - cpuBefore) / runs;
        state.counters["cpu_s"] = result.cpu;
    }
}

// Steps 4 to 6 finish within 1 s at 20,000 rows and 2 s at 60,000.
void printRows() {
    for (auto& [key, r] : g_results) {
        const auto& [step, rows] = key;
        if (step.empty()) continue;  // step 1 alone: the start-up every run includes
        const double target = rows >= 60000 ? 2 : 1;
        std::printf("ROW\tE店通 step %s, whole process (%d rows)\t", step.c_str(), rows);
        if (!r.failure.empty() || r.walls.empty()) {
            std::printf("failed: %s\t-\t-\twall < %.0f s\tNO\n", r.failure.c_str(), target);
            continue;
        }
        std::sort(r.walls.begin(), r.walls.end());
        const double wall = r.walls[r.walls.size() / 2];
        std::printf("wall %.3f s (cpu %.3f s), median of %zu\t-\t-\twall < %.0f s\t%s\n", wall,
                    r.cpu, r.walls.size(), target, wall < target ? "yes" : "NO");
    }
}

void BM_Step1Only(benchmark::State& state) {
    runStep(state, "");
}
void BM_Step4FirstCountReview(benchmark::State& state) {
    runStep(state, "4");
}
void BM_Step5RecountSheet(benchmark::State& state) {
    runStep(state, "5");
}
void BM_Step6SelfCheckSheet(benchmark::State& state) {
    runStep(state, "6");
}

#define REVIEW_BENCH(fn)                \
    BENCHMARK(fn)                       \
        ->Arg(20000)                    \
        ->Arg(60000)                    \
        ->Unit(benchmark::kMillisecond) \
        ->UseRealTime()                 \
        ->Iterations(3)
REVIEW_BENCH(BM_Step1Only);
REVIEW_BENCH(BM_Step4FirstCountReview);
REVIEW_BENCH(BM_Step5RecountSheet);
REVIEW_BENCH(BM_Step6SelfCheckSheet);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printRows();
    return 0;
}
