// A 2,000-row shelf table to PDF: in process (read, lay out, draw, write) and as a user
// runs it, `tandorel-cli sheet pdf` as a whole process. Every item code and nearly every
// name is distinct, as in a store's export. Target: under 2 s.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <QGuiApplication>
#include <filesystem>
#include <string>
#include <vector>

#include "app/sheet_renderer.h"
#include "sheet/io.h"
#include "sheet/ops.h"

extern char** environ;

namespace {

using namespace tandorel;
namespace fs = std::filesystem;

// Built once per process by the static initializer, so both benchmarks share one file and the
// build cost falls outside every timed loop (each calls this before its loop). The file sits in
// the temp folder and is rewritten by each new process.
const fs::path& shelfTable() {
    static const fs::path file = [] {
        const fs::path dir = fs::temp_directory_path() / "tandorel-bench-pdf";
        fs::create_directories(dir);
        const fs::path f = dir / "电子货架表.xlsx";
        using namespace sheet;
        constexpr int kItems = 2000;
        const char* goods[] = {"康师傅", "农夫山泉", "统一", "旺旺",   "乐事",
                               "德芙",   "蒙牛",     "青岛", "奥利奥", "可口可乐"};
        const char* kinds[] = {"红烧牛肉面",     "饮用天然水", "冰红茶",   "雪饼",     "薯片原味",
                               "丝滑牛奶巧克力", "纯牛奶",     "啤酒经典", "夹心饼干", "零度"};
        auto book = Workbook::create();
        Worksheet& ws = book->sheet(0);
        const char* headers[] = {"序号", "位置",     "货号",     "品名",   "规格",
                                 "单位", "系统库存", "初盘数量", "零售价", "备注"};
        const double widths[] = {5, 15, 12, 20, 15, 6, 10, 10, 10, 15};
        for (int c = 1; c <= 10; ++c) {
            ws.setColumnWidth(c, widths[c - 1]);
            ws.setText(2, c, headers[c - 1]);
        }
        ws.setText(1, 1, "松林店 2024-05-03 13:24 生成电子货架表");
        // Row 1 holds the merged title, row 2 the headers, and item i goes to row i + 2, so the
        // 2,000 items fill rows 3 to 2002 and `last` is 2002.
        for (int i = 1; i <= kItems; ++i) {
            const int r = i + 2;
            ws.setNumber(r, 1, i);
            // Gives 37 distinct shelves, and every eleventh item gets a second location; for
            // example, i = 22 gives "A22/B07".
            ws.setText(r, 2, "A" + std::to_string(i % 37) + (i % 11 == 0 ? "/B07" : ""));
            // Each i gets its own 13-digit code, since 7919 * i grows with i; for example, i = 1
            // gives 6901234007919. It is stored as text.
            ws.setText(r, 3, std::to_string(6901234000000LL + i * 7919LL));
            // For example, i = 12 gives 统一 + 饮用天然水 + "12" + "克家庭装", because 12 % 3 == 0.
            ws.setText(r, 4,
                       std::string(goods[i % 10]) + kinds[(i / 10) % 10] + std::to_string(i % 97) +
                           (i % 3 == 0 ? "克家庭装" : "g"));
            ws.setText(r, 5, std::to_string(100 + i % 400) + "g*" + std::to_string(1 + i % 24));
            ws.setText(r, 6, i % 2 ? "袋" : "瓶");
            ws.setNumber(r, 7, i % 50);
            ws.setNumber(r, 8, i % 47);
            ws.setNumber(r, 9, 1.5 + i % 30);
        }
        const int last = kItems + 2;
        mergeCells(ws, Range{1, 1, 1, 10});
        setBorders(ws, Range{1, 1, last, 10}, Border{BorderStyle::Thin}, kAllBorders);
        setFont(ws, Range{3, 1, last, 10}, {.name = "宋体", .size = 10.0});
        setAlignment(ws, Range{2, 1, last, 10}, HAlign::Center, VAlign::Center);
        setWrap(ws, Range{3, 1, last, 10}, true);
        // Fills the odd rows from 3 on, so every other item row is shaded, starting with the first
        // item.
        for (int r = 3; r <= last; r += 2)
            setFill(ws, Range{r, 1, r, 10}, Fill::solidColor(0xADD8E6));
        // Runs after the font and wrap are set on the item rows.
        autoFitRows(ws, 2, last);
        PageSetup& ps = ws.pageSetup;
        // Rows 1 and 2 repeat on every printed page; fitWidth 1 with fitHeight 0 asks for one page
        // wide and as many pages tall as the rows need.
        ps.printTitleRows = std::make_pair(1, 2);
        ps.footer = composeHeaderFooter({"制表人:", "第 &P 页共 &N 页", "日期:2024-05-03"});
        ps.fitToPage = true;
        ps.fitWidth = 1;
        ps.fitHeight = 0;
        ps.marginLeft = ps.marginRight = ps.marginTop = 0.2;
        ps.marginBottom = 0.59;
        ps.centerHorizontally = true;
        ps.printArea = Range{1, 1, last, 10};
        saveWorkbook(*book, f, FileFormat::Xlsx);
        return f;
    }();
    return file;
}

// Each iteration rewrites the same PDF, so the loop times workbookToPdf alone.
void inProcess(benchmark::State& state) {
    const fs::path in = shelfTable();
    const QString out = QString::fromStdString((in.parent_path() / "in_process.pdf").string());
    for (auto _ : state) app::workbookToPdf(in, out);
}
BENCHMARK(inProcess)->Unit(benchmark::kMillisecond)->Iterations(3);

void wholeProcess(benchmark::State& state) {
    const fs::path in = shelfTable();
    std::error_code ec;
    // The runner is looked for in the parent of this binary's folder.
    const fs::path cli =
        fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "tandorel-cli";
    std::vector<std::string> args{cli.string(), "sheet", "pdf", in.string(),
                                  (in.parent_path() / "whole.pdf").string()};
    // The pointers point into `args`, which stays alive for the whole function.
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto _ : state) {
        pid_t pid = 0;
        // A spawn failure or a nonzero exit ends the benchmark at once with an error, not with a
        // time.
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("tandorel-cli not found beside the benchmarks");
            return;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("tandorel-cli sheet pdf failed");
            return;
        }
    }
}
// Real time is used because the work happens in the child process, outside this process's
// processor time.
BENCHMARK(wholeProcess)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // The offscreen platform lets the benchmark run without a display; a platform already set by
    // the caller is kept, and spawned runners inherit it through `environ`.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    // Qt takes its own options out of argc and argv first, so the unrecognized-argument check sees
    // only the rest.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
