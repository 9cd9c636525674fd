// .xls speed and memory on a generated 60,000-row x 9-column sheet, side by side in one
// run: our reader against xlrd and against just reading the file's bytes, our writer
// against xlwt (both build the rows and save the file), and the reader's peak heap against
// the file size. Every item code and every name is distinct, as in a store's export.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "sheet/io.h"

namespace {

namespace fs = std::filesystem;
using namespace tandorel;

constexpr int kRows = 60000;
// Every figure is the best of this many runs, ours and the reference alike.
constexpr int kRuns = 3;

// Heap accounting for the peak-memory figure.
std::atomic<size_t> g_heapNow{0}, g_heapPeak{0};

double g_ourRead = 1e9, g_bytesRead = 1e9, g_ourWrite = 1e9;

// The same values bench_xls_reference.py gives xlwt.
std::unique_ptr<sheet::Workbook> generate() {
    auto book = std::make_unique<sheet::Workbook>();
    sheet::Worksheet& ws = book->addSheet("数据");
    char code[32];
    for (int r = 0; r < kRows; ++r) {
        std::snprintf(code, sizeof code, "69%010lld",
                      (static_cast<long long>(r) * 7919) % 10000000000LL);
        ws.setText(r + 1, 1, code);
        ws.setText(r + 1, 2, "商品" + std::to_string(r));  // one name per item code
        ws.setText(r + 1, 3, "类别" + std::to_string(r % 37));
        ws.setNumber(r + 1, 4, r % 200);
        ws.setNumber(r + 1, 5, ((r * 37) % 100000) / 100.0);
        ws.setNumber(r + 1, 6, ((r * 37) % 100000) * 8 / 1000.0);
        ws.setNumber(r + 1, 7, 45000 + r % 365);
        ws.setText(r + 1, 8, "货架" + std::to_string(r % 120));
        ws.setNumber(r + 1, 9, r * 1.25);
    }
    return book;
}

const fs::path& benchFile() {
    static const fs::path file = [] {
        fs::path f = fs::temp_directory_path() / "tandorel-bench-60000x9.xls";
        sheet::saveWorkbook(*generate(), f, sheet::FileFormat::Xls);
        return f;
    }();
    return file;
}

std::string readBytes(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    std::string s(fs::file_size(f), '\0');
    in.read(s.data(), static_cast<std::streamsize>(s.size()));
    return s;
}

// Processor time of this process: the machine is shared, and wall time would charge us
// for other people's work. The python side measures the same way.
double cpuSeconds() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

template <class Fn, class After = void (*)()>
void timed(
    benchmark::State& state, double& best, Fn&& fn, After after = [] {}) {
    for (auto _ : state) {
        double t0 = cpuSeconds();
        fn();
        best = std::min(best, cpuSeconds() - t0);
        state.PauseTiming();
        after();
        state.ResumeTiming();
    }
}

void BM_ReadFileBytes(benchmark::State& state) {
    const fs::path& f = benchFile();
    timed(state, g_bytesRead, [&] { benchmark::DoNotOptimize(readBytes(f)); });
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * fs::file_size(f)));
}
BENCHMARK(BM_ReadFileBytes)->Unit(benchmark::kMillisecond)->Iterations(kRuns);

void BM_XlsRead(benchmark::State& state) {
    const fs::path& f = benchFile();
    // Like xlrd's timing, the workbook is freed outside the measured part.
    std::unique_ptr<sheet::Workbook> book;
    timed(
        state, g_ourRead, [&] { book = sheet::openWorkbook(f); }, [&] { book.reset(); });
    state.SetItemsProcessed(state.iterations() * kRows * 9);
}
BENCHMARK(BM_XlsRead)->Unit(benchmark::kMillisecond)->Iterations(kRuns);

// Like for like with xlwt's side: the rows are built and the file is saved.
void BM_XlsWrite(benchmark::State& state) {
    const fs::path out = fs::temp_directory_path() / "tandorel-bench-write.xls";
    timed(state, g_ourWrite,
          [&] { sheet::saveWorkbook(*generate(), out, sheet::FileFormat::Xls); });
    state.SetItemsProcessed(state.iterations() * kRows * 9);
    std::error_code ec;
    fs::remove(out, ec);
}
BENCHMARK(BM_XlsWrite)->Unit(benchmark::kMillisecond)->Iterations(kRuns);

// One summary row: figure, ours, reference, ratio, target, met.
void row(const std::string& figure, const std::string& ours, const std::string& reference,
         const std::string& ratio, const char* target, bool met) {
    std::printf("ROW\t%s\t%s\t%s\t%s\t%s\t%s\n", figure.c_str(), ours.c_str(), reference.c_str(),
                ratio.c_str(), target, met ? "yes" : "NO");
}

std::string format(const char* pattern, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, v);
    return buf;
}
std::string ms(double seconds) {
    return format("%.1f ms", seconds * 1e3);
}
std::string mb(double bytes) {
    return format("%.1f MB", bytes / 1e6);
}
std::string times(double ratio) {
    return format("%.2fx", ratio);
}

double python(const std::string& args) {
    std::string cmd = "/usr/bin/python3 " + std::string(TANDOREL_SOURCE_DIR) +
                      "/bench/bench_xls_reference.py " + args + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    double secs = -1;
    if (std::fscanf(p, "%lf", &secs) != 1) secs = -1;
    pclose(p);
    return secs;
}

void reportComparison() {
    const fs::path& f = benchFile();
    const double size = static_cast<double>(fs::file_size(f));
    g_heapPeak = g_heapNow.load();
    const size_t before = g_heapNow.load();
    { auto book = sheet::openWorkbook(f); }
    const double peak = static_cast<double>(g_heapPeak.load() - before);

    std::printf("\n.xls, %d rows x 9 columns, file %.1f MB\n", kRows, size / 1e6);
    if (g_ourRead > 1e8) return;  // the benchmarks were filtered out
    // Every target as a summary row, judged on the unrounded figures (best processor time
    // of the same number of runs on both sides).
    if (g_bytesRead < 1e8) {
        const double ratio = g_ourRead / g_bytesRead;
        row(".xls read against reading the bytes", ms(g_ourRead), "bytes " + ms(g_bytesRead),
            times(ratio), "<= 10x", ratio <= 10);
    }
    row(".xls read, peak heap", mb(peak), "file " + mb(size), times(peak / size), "<= 5x",
        peak / size <= 5);
    const double xlrd = python("read " + f.string() + " " + std::to_string(kRuns));
    if (xlrd > 0)
        row(".xls read against xlrd (cpu)", ms(g_ourRead), "xlrd " + ms(xlrd),
            times(xlrd / g_ourRead), ">= 30x", xlrd / g_ourRead >= 30);
    else
        row(".xls read against xlrd (cpu)", ms(g_ourRead), "xlrd failed", "-", ">= 30x", false);
    fs::path xlwtFile = fs::temp_directory_path() / "tandorel-bench-xlwt.xls";
    const double xlwt = python("write " + xlwtFile.string() + " " + std::to_string(kRows) + " " +
                               std::to_string(kRuns));
    if (xlwt > 0 && g_ourWrite < 1e8)
        row(".xls write, build + save (60000 rows x 9) (cpu)", ms(g_ourWrite), "xlwt " + ms(xlwt),
            times(xlwt / g_ourWrite), ">= 20x", xlwt / g_ourWrite >= 20);
    else
        row(".xls write, build + save (60000 rows x 9) (cpu)", ms(g_ourWrite), "xlwt failed", "-",
            ">= 20x", false);
    std::error_code ec;
    fs::remove(xlwtFile, ec);
}

}  // namespace

void* operator new(size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    size_t now = g_heapNow += malloc_usable_size(p);
    size_t peak = g_heapPeak.load();
    while (now > peak && !g_heapPeak.compare_exchange_weak(peak, now)) {
    }
    return p;
}
// These replace the global allocation functions, so malloc/free underneath is the match.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept {
    if (!p) return;
    g_heapNow -= malloc_usable_size(p);
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    operator delete(p);
}

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    reportComparison();
    std::error_code ec;
    fs::remove(benchFile(), ec);
    benchmark::Shutdown();
    return 0;
}
