// Steps 4, 5 and 6 of the E店通 window as a user runs them: one tandorel-cli process per
// step (step 1 first, which finds the store folder and keeps it), timed from start to
// exit. The store's exports are shaped like a real store's: every item code distinct,
// nearly every name distinct, the reports in another order than the shelf table, a
// shelf per 60 items, about a fifth of the differences zero.
//
// The runner is found next to the build tree's bench folder, or at $TANDOREL_CLI. With
// $TANDOREL_BENCH_KEEP set the generated store folders stay in the temp folder.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "frame/fs_util.h"
#include "sheet/io.h"

namespace {

using namespace tandorel;
namespace fs = std::filesystem;

fs::path cliPath() {
    if (const char* env = std::getenv("TANDOREL_CLI")) return env;
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "tandorel-cli";
}

std::string code(int item) {
    return std::to_string(6920000000000LL + 7919LL * item);
}

std::string name(int item) {
    static const char* kinds[] = {"可乐", "矿泉水", "薯片",   "纸巾",
                                  "牙刷", "饼干",   "方便面", "酸奶"};
    return std::string(kinds[item % 8]) + "-" + std::to_string(item * 37 % 100003) + "号";
}

void save(const sheet::Workbook& book, const fs::path& file) {
    fs::create_directories(file.parent_path());
    sheet::saveWorkbook(
        book, file, file.extension() == ".xlsx" ? sheet::FileFormat::Xlsx : sheet::FileFormat::Xls);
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
        auto at = [&](const char* relative) { return folder / frame::pathFromUtf8(relative); };
        fs::create_directories(at("系统导出/预盘单"));
        fs::create_directories(at("系统导出/存货盘点单"));
        fs::create_directories(at("处理结果/存货盘点单总和"));

        std::vector<int> order(items);
        for (int i = 0; i < items; ++i) order[i] = i;
        std::mt19937 random(items);
        std::shuffle(order.begin(), order.end(), random);
        auto difference = [](int item) { return item % 5 == 0 ? 0.0 : (item % 7) - 3.0; };

        {  // the electronic shelf table of step 3
            auto book = sheet::Workbook::create();
            sheet::Worksheet& ws = book->sheet(0);
            ws.setText(1, 1, "松林店 电子货架表");
            const char* header[] = {"序号", "位置", "货号", "品名", "规格", "单位"};
            for (int c = 0; c < 6; ++c) ws.setText(2, c + 1, header[c]);
            for (int i = 0; i < items; ++i) {
                ws.setNumber(i + 3, 1, i + 1);
                ws.setText(i + 3, 2, "A" + std::to_string(i / 60));
                ws.setText(i + 3, 3, code(i));
                ws.setText(i + 3, 4, name(i));
                ws.setText(i + 3, 5, "500ml");
                ws.setText(i + 3, 6, "瓶");
            }
            save(*book, at("处理结果/电子货架表.xlsx"));
        }
        {  // the warehouse summary of step 2
            auto book = sheet::Workbook::create();
            sheet::Worksheet& ws = book->sheet(0);
            const char* header[] = {"行号", "货号", "品名", "规格", "单位", "初盘数量"};
            for (int c = 0; c < 6; ++c) ws.setText(1, c + 1, header[c]);
            for (int i = 0; i < items; ++i) {
                ws.setNumber(i + 2, 1, i + 1);
                ws.setText(i + 2, 2, code(i));
                ws.setText(i + 2, 3, name(i));
                ws.setText(i + 2, 4, "500ml");
                ws.setText(i + 2, 5, "瓶");
                ws.setNumber(i + 2, 6, i % 23);
            }
            save(*book, at("处理结果/预盘单仓库总和/预盘单仓库总和.xls"));
        }
        {  // first-count difference report: twelve columns and two totals rows
            auto book = sheet::Workbook::create();
            sheet::Worksheet& ws = book->sheet(0);
            const char* header[] = {"序号", "货架",     "类别",     "部门",     "货号",     "品名",
                                    "单位", "系统库存", "盘点数量", "盈亏数量", "盈亏金额", "备注"};
            for (int c = 0; c < 12; ++c) ws.setText(1, c + 1, header[c]);
            for (int r = 0; r < items; ++r) {
                const int i = order[r];
                ws.setNumber(r + 2, 1, r + 1);
                ws.setText(r + 2, 3, i % 3 ? "饮料" : "日用");
                ws.setText(r + 2, 4, "门店");
                ws.setText(r + 2, 5, code(i));
                ws.setText(r + 2, 6, name(i));
                ws.setText(r + 2, 7, "瓶");
                ws.setNumber(r + 2, 8, i % 40);
                ws.setNumber(r + 2, 9, i % 40 + difference(i));
                ws.setNumber(r + 2, 10, difference(i));
                ws.setNumber(r + 2, 11, difference(i) * 2.5);
            }
            ws.setText(items + 2, 1, "合计");
            ws.setNumber(items + 2, 9, items);
            ws.setText(items + 3, 1, "打印人");
            ws.setText(items + 3, 9, "店长");
            save(*book, at("系统导出/盘点报表-盘点差异.xls"));
        }
        {  // recount difference report: nine columns
            auto book = sheet::Workbook::create();
            sheet::Worksheet& ws = book->sheet(0);
            const char* header[] = {"序号",     "类别",     "货号",     "品名",    "单位",
                                    "系统库存", "初盘数量", "复盘数量", "复盘差异"};
            for (int c = 0; c < 9; ++c) ws.setText(1, c + 1, header[c]);
            for (int r = 0; r < items; ++r) {
                const int i = order[r];
                ws.setNumber(r + 2, 1, r + 1);
                ws.setText(r + 2, 2, i % 3 ? "饮料" : "日用");
                ws.setText(r + 2, 3, code(i));
                ws.setText(r + 2, 4, name(i));
                ws.setText(r + 2, 5, "瓶");
                ws.setNumber(r + 2, 6, i % 40);
                ws.setNumber(r + 2, 7, i % 40 + difference(i));
                ws.setNumber(r + 2, 8, i % 40 + difference(i));
                ws.setNumber(r + 2, 9, difference(i));
            }
            save(*book, at("系统导出/盘点报表-复盘差异.xls"));
        }
        // difference handling sheets of this count and the previous one
        for (const char* file : {"系统导出/差异处理单.xls", "系统导出/上次差异处理单.xls"}) {
            const bool previous = std::string(file).find("上次") != std::string::npos;
            auto book = sheet::Workbook::create();
            sheet::Worksheet& ws = book->sheet(0);
            const char* header[] = {"行号",     "类别名称", "货号",     "品名",    "系统库存",
                                    "盘点数量", "盈亏数量", "盈亏金额", "差异原因"};
            for (int c = 0; c < 9; ++c) ws.setText(1, c + 1, header[c]);
            for (int r = 0; r < items; ++r) {
                const int i = order[previous ? items - 1 - r : r];
                const double d = previous ? difference(i + 1) : difference(i);
                ws.setNumber(r + 2, 1, r + 1);
                ws.setText(r + 2, 2, i % 3 ? "饮料" : "日用");
                ws.setText(r + 2, 3, code(i));
                ws.setText(r + 2, 4, name(i));
                ws.setNumber(r + 2, 5, i % 40);
                ws.setNumber(r + 2, 6, i % 40 + d);
                ws.setNumber(r + 2, 7, d);
                ws.setNumber(r + 2, 8, d * 2.5);
            }
            save(*book, at(file));
        }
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

// One whole tandorel-cli run: step 1 keeps the folder, the step declines printing.
void runStep(benchmark::State& state, const char* step) {
    Store& s = store(static_cast<int>(state.range(0)));
    const std::string cmd = "'" + cliPath().string() + "' edt 1 " + step +
                            " --store 松林店 --drive-d '" + s.drive.string() + "' --desktop '" +
                            (s.root / "Desktop").string() +
                            "' --now '2024-05-03 14:07:09' --answer yes --answer no >'" +
                            (s.root / "out.txt").string() + "' 2>&1";
    const double cpuBefore = childCpuSeconds();
    int runs = 0;
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0) {
            state.SkipWithError(
                ("tandorel-cli failed; see " + (s.root / "out.txt").string()).c_str());
            break;
        }
        ++runs;
    }
    state.counters["rows"] = static_cast<double>(state.range(0));
    // On a shared machine the wall time waits for other work too; the processor time
    // the runner itself used is reported beside it.
    if (runs > 0) state.counters["cpu_s"] = (childCpuSeconds() - cpuBefore) / runs;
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

BENCHMARK_MAIN();
