// .xlsx reading and writing at the size of a big export: 200,000 rows x 9 columns
// (item code, name, pack size, unit, quantity, price, amount, date, shelf).
//
// Side by side in one run:
//   read:  our reader            vs openpyxl read_only        (bench_xlsx.py read)
//          of two files with the same cells: texts inline in the cells (as our writer,
//          libxlsxwriter's constant-memory mode and openpyxl's write_only mode write
//          them) and texts in a shared-string table (as Excel writes them)
//   write: our writer            vs openpyxl write_only       (bench_xlsx.py write)
//                                vs libxlsxwriter called directly with the same cells
//   memory: peak resident size of `tandorel-cli sheet stat FILE` vs the file's size
// The python figures are python's own timing of the step, without interpreter start-up.
// A summary of the ratios follows the benchmark table, by wall-clock time and by CPU
// time (the fairer one on a machine busy with other work).

#include <benchmark/benchmark.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "sheet/io.h"
#include "sheet/model.h"

namespace {

namespace fs = std::filesystem;
using namespace tandorel::sheet;

constexpr int kRows = 200000;
constexpr int kCols = 9;

struct Seconds {
    double wall = 0, cpu = 0;
};
std::map<std::string, Seconds> g_seconds;  // step -> seconds per run
struct Input {
    fs::path file;
    double mib = 0;
    double peakMiB = -1;
};
Input g_inputs[2];  // 0 inline texts, 1 shared strings
double g_baseMiB = 0;
const char* const kInputNames[2] = {"inline", "shared"};

// Runs fn and returns its wall-clock and CPU time.
template <class Fn>
Seconds timed(Fn&& fn) {
    auto wall = std::chrono::steady_clock::now();
    std::clock_t cpu = std::clock();
    fn();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count(),
            static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC};
}

fs::path workDir() {
    static fs::path dir = [] {
        fs::path d =
            fs::temp_directory_path() / ("tandorel-bench-xlsx-" + std::to_string(getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

std::string hanText(std::mt19937& rng, int chars) {
    std::uniform_int_distribution<int> cp(0x4E00, 0x9FA5);
    std::string out;
    for (int i = 0; i < chars; ++i) {
        int c = cp(rng);
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return out;
}

const Workbook& sourceBook() {
    static std::unique_ptr<Workbook> book = [] {
        auto b = Workbook::create();
        Worksheet& ws = b->sheet(0);
        std::mt19937 rng(7);
        std::vector<std::string> specs, shelves;
        for (int i = 0; i < 300; ++i)
            specs.push_back(std::to_string(50 + i * 5) + "ml*" + std::to_string(1 + i % 24));
        for (int i = 0; i < 800; ++i)
            shelves.push_back(std::string(1, static_cast<char>('A' + i % 12)) + "-" +
                              std::to_string(i / 12) + "-" + std::to_string(i % 7));
        const char* units[] = {"个", "瓶", "盒", "袋", "包", "条"};
        Style header;
        header.font.bold = true;
        Style price;
        price.numFmt = "0.00";
        Style date;
        date.numFmt = "yyyy-mm-dd";
        uint32_t hs = b->styles().intern(header), ps = b->styles().intern(price),
                 ds = b->styles().intern(date);
        const char* titles[] = {"商品编码", "商品名称", "规格", "单位", "数量",
                                "单价",     "金额",     "日期", "货架"};
        for (int c = 1; c <= kCols; ++c) {
            ws.setText(1, c, titles[c - 1]);
            ws.setStyleId(1, c, hs);
        }
        std::uniform_int_distribution<int> qty(0, 400), cents(50, 99999), day(45000, 45500),
            pick(0, 1 << 30);
        for (int r = 2; r <= kRows + 1; ++r) {
            ws.setText(r, 1, "69" + std::to_string(10000000000LL + r * 7919LL));
            // One name per item code, as in a store's export: nearly every name distinct.
            ws.setText(r, 2, hanText(rng, 3 + r % 8));
            ws.setText(r, 3, specs[pick(rng) % specs.size()]);
            ws.setText(r, 4, units[pick(rng) % 6]);
            int q = qty(rng);
            double p = cents(rng) / 100.0;
            ws.setNumber(r, 5, q);
            ws.setNumber(r, 6, p);
            ws.setStyleId(r, 6, ps);
            ws.setNumber(r, 7, q * p);
            ws.setStyleId(r, 7, ps);
            ws.setNumber(r, 8, day(rng));
            ws.setStyleId(r, 8, ds);
            ws.setText(r, 9, shelves[pick(rng) % shelves.size()]);
        }
        return b;
    }();
    return *book;
}

// The source workbook saved once per kind of input. Our writer uses libxlsxwriter's
// normal mode, which writes a shared-string table, when a sheet has merged cells: one
// merge below the data makes the second kind.
const Input& sourceFile(int kind) {
    static bool made[2] = {false, false};
    Input& in = g_inputs[kind];
    if (!made[kind]) {
        made[kind] = true;
        in.file = workDir() / (std::string("source-") + kInputNames[kind] + ".xlsx");
        if (kind == 0) {
            saveWorkbook(sourceBook(), in.file, FileFormat::Xlsx);
        } else {
            auto book = openWorkbook(sourceFile(0).file);
            book->sheet(0).merge({kRows + 3, 1, kRows + 3, 2});
            saveWorkbook(*book, in.file, FileFormat::Xlsx);
        }
        in.mib = static_cast<double>(fs::file_size(in.file)) / (1 << 20);
    }
    return in;
}

std::string runCapture(const std::string& cmd) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

// Seconds python reported; negative when it failed.
Seconds python(const std::string& args) {
    std::string cmd = "/usr/bin/python3 " + std::string(TANDOREL_SOURCE_DIR) +
                      "/bench/bench_xlsx.py " + args + " 2>/dev/null";
    std::istringstream out(runCapture(cmd));
    Seconds s{-1, -1};
    out >> s.wall >> s.cpu;
    return s;
}

void record(const char* name, benchmark::State& state, Seconds total) {
    const double n = static_cast<double>(state.iterations());
    g_seconds[name] = {total.wall / n, total.cpu / n};
    state.counters["cpu_s"] = total.cpu / n;
}

void BM_ReadOurs(benchmark::State& state) {
    const fs::path& f = sourceFile(static_cast<int>(state.range(0))).file;
    Seconds total;
    for (auto _ : state) {
        Seconds s = timed([&] {
            auto book = openWorkbook(f);
            benchmark::DoNotOptimize(book->sheet(0).cellCount());
        });
        total.wall += s.wall;
        total.cpu += s.cpu;
    }
    record(state.range(0) ? "read ours shared" : "read ours inline", state, total);
}

// Runs one python step per iteration, timed by python itself.
void pythonBenchmark(benchmark::State& state, const std::string& args, const char* name) {
    Seconds total;
    for (auto _ : state) {
        Seconds s = python(args);
        if (s.wall < 0) {
            state.SkipWithError("/usr/bin/python3 with openpyxl is not available");
            return;
        }
        state.SetIterationTime(s.wall);
        total.wall += s.wall;
        total.cpu += s.cpu;
    }
    record(name, state, total);
}

void BM_ReadOpenpyxlReadOnly(benchmark::State& state) {
    const fs::path& f = sourceFile(static_cast<int>(state.range(0))).file;
    pythonBenchmark(state, "read '" + f.string() + "'",
                    state.range(0) ? "read openpyxl shared" : "read openpyxl inline");
}

void BM_WriteOurs(benchmark::State& state) {
    const Workbook& book = sourceBook();
    fs::path out = workDir() / "ours.xlsx";
    Seconds total;
    for (auto _ : state) {
        Seconds s = timed([&] { saveWorkbook(book, out, FileFormat::Xlsx); });
        total.wall += s.wall;
        total.cpu += s.cpu;
    }
    record("write ours", state, total);
}

void BM_WriteOpenpyxlWriteOnly(benchmark::State& state) {
    const fs::path& f = sourceFile(0).file;
    pythonBenchmark(state,
                    "write '" + f.string() + "' '" + (workDir() / "openpyxl.xlsx").string() + "'",
                    "write openpyxl");
}

// The same cells, formats and options, through libxlsxwriter's C API from plain arrays.
struct PlainCell {
    bool text;
    double number;
    const char* str;
    int format;  // 0 none-needed default, 1 header, 2 price, 3 date
};

void BM_WritePlainLibxlsxwriter(benchmark::State& state) {
    const Workbook& book = sourceBook();
    const Worksheet& ws = book.sheet(0);
    std::vector<std::vector<PlainCell>> rows(ws.rawRows().size());
    for (size_t r = 0; r < rows.size(); ++r)
        for (const Cell& c : ws.rawRows()[r])
            rows[r].push_back(
                {c.type == CellType::Text, c.number,
                 c.type == CellType::Text ? book.strings().get(c.text).data() : nullptr,
                 r == 0                     ? 1
                 : c.col == 6 || c.col == 7 ? 2
                 : c.col == 8               ? 3
                                            : 0});
    fs::path out = workDir() / "plain.xlsx";
    const bool constantMemory = state.range(0) != 0;
    Seconds total;
    bool failed = false;
    for (auto _ : state) {
        Seconds s = timed([&] {
            lxw_workbook_options options{};
            options.constant_memory = constantMemory ? LXW_TRUE : LXW_FALSE;
            lxw_workbook* wb = workbook_new_opt(out.string().c_str(), &options);
            lxw_worksheet* sheet = workbook_add_worksheet(wb, "Sheet1");
            lxw_format* formats[4];
            for (auto*& f : formats) {
                f = workbook_add_format(wb);
                format_set_font_name(f, "宋体");
                format_set_font_size(f, 11);
            }
            format_set_bold(formats[1]);
            format_set_num_format(formats[2], "0.00");
            format_set_num_format(formats[3], "yyyy-mm-dd");
            worksheet_set_margins(sheet, 0.7, 0.7, 0.75, 0.75);
            worksheet_set_paper(sheet, 9);
            for (size_t r = 0; r < rows.size(); ++r) {
                lxw_col_t col = 0;
                for (const PlainCell& c : rows[r]) {
                    if (c.text)
                        worksheet_write_string(sheet, static_cast<lxw_row_t>(r), col, c.str,
                                               formats[c.format]);
                    else
                        worksheet_write_number(sheet, static_cast<lxw_row_t>(r), col, c.number,
                                               formats[c.format]);
                    ++col;
                }
            }
            failed = workbook_close(wb) != LXW_NO_ERROR;
        });
        if (failed) {
            state.SkipWithError("libxlsxwriter failed");
            return;
        }
        total.wall += s.wall;
        total.cpu += s.cpu;
    }
    record(constantMemory ? "write libxlsxwriter constant_memory" : "write libxlsxwriter normal",
           state, total);
}

// Peak resident size of a separate process that reads the file: the reader's whole
// cost, input bytes and the program itself included. GNU time measures it: a child
// forked from this (large) benchmark would carry the benchmark's own size in its peak.
double peakMiBOfStat(const fs::path& file) {
    std::string cli =
        (fs::canonical("/proc/self/exe").parent_path().parent_path() / "tandorel-cli").string();
    fs::path report = workDir() / "peak.txt";
    std::string cmd = "/usr/bin/time -f %M -o '" + report.string() + "' '" + cli +
                      "' sheet stat '" + file.string() + "' >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0) return -1;
    std::ifstream in(report);
    double kib = -1;
    in >> kib;
    return kib < 0 ? -1 : kib / 1024;
}

void BM_ReadPeakMemory(benchmark::State& state) {
    fs::path tiny = workDir() / "tiny.xlsx";
    auto small = Workbook::create();
    small->sheet(0).setNumber(1, 1, 1);
    saveWorkbook(*small, tiny, FileFormat::Xlsx);
    for (auto _ : state) {
        g_baseMiB = peakMiBOfStat(tiny);
        for (int kind = 0; kind < 2; ++kind) {
            Input& in = g_inputs[kind];
            sourceFile(kind);
            in.peakMiB = peakMiBOfStat(in.file);
            if (in.peakMiB < 0 || g_baseMiB < 0) {
                state.SkipWithError(
                    "needs /usr/bin/time and tandorel-cli built beside the benchmarks");
                return;
            }
            state.counters[std::string("peak/file ") + kInputNames[kind]] = in.peakMiB / in.mib;
        }
    }
}

// The same number of runs on every side: a figure is their mean.
constexpr int kRuns = 3;
BENCHMARK(BM_ReadOurs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(kRuns);
BENCHMARK(BM_ReadOpenpyxlReadOnly)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kRuns)
    ->UseManualTime();
BENCHMARK(BM_WriteOurs)->Unit(benchmark::kMillisecond)->Iterations(kRuns);
BENCHMARK(BM_WritePlainLibxlsxwriter)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kRuns);
BENCHMARK(BM_WriteOpenpyxlWriteOnly)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kRuns)
    ->UseManualTime();
BENCHMARK(BM_ReadPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// One summary row per target: the processor-time ratio of the reference to ours, judged
// unrounded (wall time beside it); a side that did not run is a failed row.
void ratioRow(const char* what, const char* slow, const char* fast, double target) {
    auto a = g_seconds.find(slow), b = g_seconds.find(fast);
    if (a == g_seconds.end() || b == g_seconds.end()) {
        std::printf("ROW\t%s\tfailed: %s did not run\t-\t-\t>= %.0fx (cpu)\tNO\n", what,
                    a == g_seconds.end() ? slow : fast, target);
        return;
    }
    const double ratio = a->second.cpu / b->second.cpu;
    std::printf(
        "ROW\t%s\tcpu %.3f s (wall %.3f s)\t%s cpu %.3f s (wall %.3f s)\t%.2fx\t>= %.0fx "
        "(cpu)\t%s\n",
        what, b->second.cpu, b->second.wall, slow, a->second.cpu, a->second.wall, ratio, target,
        ratio >= target ? "yes" : "NO");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf(
        "\n%d rows x %d columns; files: %.1f MiB with inline texts, %.1f MiB with shared strings\n",
        kRows, kCols, g_inputs[0].mib, g_inputs[1].mib);
    ratioRow(".xlsx read inline strings, openpyxl read_only / ours", "read openpyxl inline",
             "read ours inline", 10);
    ratioRow(".xlsx read shared strings, openpyxl read_only / ours", "read openpyxl shared",
             "read ours shared", 10);
    ratioRow(".xlsx write, openpyxl write_only / ours", "write openpyxl", "write ours", 10);
    ratioRow(".xlsx write, libxlsxwriter (constant_memory) / ours",
             "write libxlsxwriter constant_memory", "write ours", 1);
    ratioRow(".xlsx write, libxlsxwriter (normal) / ours", "write libxlsxwriter normal",
             "write ours", 1);
    for (int kind = 0; kind < 2; ++kind) {
        const Input& in = g_inputs[kind];
        if (in.peakMiB > 0)
            std::printf(
                "ROW\t.xlsx read %s, peak memory\t%.1f MiB\tfile %.1f MiB\t%.2fx\t<= 5x\t%s\n",
                kInputNames[kind], in.peakMiB, in.mib, in.peakMiB / in.mib,
                in.peakMiB / in.mib <= 5 ? "yes" : "NO");
        else
            std::printf("ROW\t.xlsx read %s, peak memory\tfailed: not measured\t-\t-\t<= 5x\tNO\n",
                        kInputNames[kind]);
    }
    std::error_code ec;
    fs::remove_all(workDir(), ec);
    return 0;
}
