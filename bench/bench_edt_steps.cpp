// Steps 2 and 3 of the E店通 window on a store's worth of exports: 20 pre-count sheets
// of 3,000 rows into the warehouse summary, 50 stock-count sheets of 1,000 rows into the
// electronic shelf table. Each run reads every export, writes the output and its log.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "frame/fs_util.h"
#include "frame/step_context.h"
#include "sheet/io.h"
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

std::string itemCode(int n) {
    return std::to_string(6900000000000LL + n);
}

void writeExport(const fs::path& file, int rows, int firstCode, bool preCount) {
    auto book = sheet::Workbook::create();
    sheet::Worksheet& ws = book->sheet(0);
    const char* preHeader[] = {"行号",     "货号",     "品名",     "规格",      "单位",
                               "初盘数量", "复盘数量", "财务抽盘", "初复盘差异"};
    const char* countHeader[] = {"序号", "位置",     "货号",     "品名",   "规格",
                                 "单位", "系统库存", "初盘数量", "零售价", "备注"};
    const int cols = preCount ? 9 : 10;
    for (int c = 1; c <= cols; ++c)
        ws.setText(1, c, preCount ? preHeader[c - 1] : countHeader[c - 1]);
    for (int r = 2; r <= rows + 1; ++r) {
        const int n = firstCode + r;
        ws.setNumber(r, 1, r - 1);
        if (preCount) {
            ws.setText(r, 2, itemCode(n % 12000));
            ws.setText(r, 3, "商品" + std::to_string(n));
            ws.setText(r, 4, "500ml");
            ws.setText(r, 5, "瓶");
            for (int c = 6; c <= 9; ++c) ws.setNumber(r, c, (n * c) % 17);
        } else {
            ws.setText(r, 2, "A");
            ws.setNumber(r, 3, static_cast<double>(6900000000000LL + n % 30000));
            ws.setText(r, 4, "商品" + std::to_string(n));
            ws.setText(r, 5, "500ml");
            ws.setText(r, 6, "瓶");
            ws.setNumber(r, 7, n % 40);
            ws.setNumber(r, 8, n % 37);
            ws.setNumber(r, 9, (n % 500) / 10.0);
        }
    }
    sheet::saveWorkbook(*book, file, sheet::FileFormat::Xls);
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
        const fs::path folder = window.store().folderPath;
        for (int f = 0; f < 20; ++f)
            writeExport(
                folder / frame::pathFromUtf8("系统导出/预盘单/预盘单" + std::to_string(f) + ".xls"),
                3000, f * 1000, true);
        for (int f = 0; f < 50; ++f)
            writeExport(folder / frame::pathFromUtf8("系统导出/存货盘点单/存货盘点单（A" +
                                                     std::to_string(f) + "货架）.xls"),
                        1000, f * 700, false);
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
