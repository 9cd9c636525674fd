// Every step that saves, made to fail its save after a good run, the way a full disk or a
// folder in the output's place makes it fail: the results of the earlier run stay byte
// for byte, the step ends in its own failure texts and never in its success box, and the
// headless runner exits with 1 so that a script sees which store needs a look.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "frame/fs_util.h"
#include "support/python.h"

namespace tandorel::test {
namespace {

namespace fs = std::filesystem;

const char* const kNow = "2024-05-03 14:07:09";

// The exports of one window, written with xlwt: `x(relative path, rows)`, a row a list of
// numbers, texts and None; `at(n, {column: value})` is a row of n cells.
const char* const kWriter = R"(
import os, sys, xlwt
root = sys.argv[1]
def x(rel, rows):
    path = os.path.join(root, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    wb = xlwt.Workbook(encoding='utf-8')
    ws = wb.add_sheet('Sheet1')
    for r, row in enumerate(rows):
        for c, v in enumerate(row):
            if v is not None: ws.write(r, c, v)
    wb.save(path)
def at(n, cells):
    row = [None] * n
    for k, v in cells.items(): row[k] = v
    return row
)";

const char* const kEdtExports = R"(
x('系统导出/预盘单/A区.xls', [['行号', '货号', '品名', '规格', '单位', '初盘数量'],
    [1, '7001', '可乐', None, '瓶', 2], [2, 'B-9', '纸巾', None, '包', 7]])
x('系统导出/存货盘点单/存货盘点单（A01货架）.xls', [['序号', '位置', '货号', '品名'], [1, 'A01', '7001', '可乐']])
x('系统导出/存货盘点单/存货盘点单（饮料货架）.xls', [['序号', '位置', '货号', '品名'], [1, None, 'B-9', '纸巾']])
x('系统导出/盘点报表-盘点差异.xls', [['序号', '货架', '类别', '部门', '货号', '品名', '单位', '系统库存', '盘点数量', '盈亏数量'],
    [1, None, '日用', None, 'B-9', '纸巾', '包', 7, 6, -1], [2, None, '饮料', None, '7001', '可乐', '瓶', 2, 3, 1],
    ['合计', None, None, None, None, None, None, 9, 9, 0], ['打印人', None, None, None, None, None, None, None, '店长']])
x('系统导出/盘点报表-复盘差异.xls', [['序号', '类别', '货号', '品名', '单位', '系统库存', '初盘数量', '复盘数量', '复盘差异'],
    [1, '日用', 'B-9', '纸巾', '包', 7, 6, 6, -1]])
x('系统导出/差异处理单.xls', [['行号', '类别名称', '货号', '品名', '系统库存', '盘点数量', '盈亏数量', '盈亏金额', '差异原因'],
    [1, '饮料', '7001', '可乐', 2, 3, 1, 2.5], [2, '日用', 'B-9', '纸巾', 7, 6, -1, -1.2]])
)";

const char* const kXrExports = R"(
x('系统导出/预盘单/A区.xls', [['行号', '货号', '品名', '规格', '单位', '初盘数量', '复盘数量', '财务抽盘', '初复盘差异'],
    [1, '0123', '可乐', None, '瓶', 2, 2, 0, 0]])
x('系统导出/库存盘点单/库存盘点单A01.xls', [['行', '类别', '货号', '品名', '条码', '规格', '单位', '盘点数量', '金额', '备注'],
    [1, None, '0123', '可乐', None, None, '瓶', 5]])
x('系统导出/盘点差异0928132454.xls', [['盘点差异'], ['序号', '类别', '货号', '品名', '系统库存', '盘点数量', '差异数量'],
    [1, '饮料', '0123', '可乐', 2, 5, 3]])
)";

const char* const kCountSheetExports = R"(
x('系统导出/星锐库存盘点单/库存盘点单明细A01.xls', [['库存盘点单明细'],
    ['货号', '品名', '规格', '单位', '库存', '账面', '盘点数量', '差异', '备注'],
    ['0123', '可乐', '500ml', '瓶', 2, 2, 5, 3, None], ['合计', None, None, None, None, None, 5]])
)";

const char* const kArchiveExports = R"(
H = ['行号', '货号', '品名']
x('系统导出/预盘单/预盘单（A01）.xls', [H, [1, 'C1', '可乐'], [2, 'C2', '雪碧'], [None, '合计']])
x('系统导出/批发销售单/批发销售单（B01）.xls', [H, [1, 'W1', '毛巾'], [2, 'C1'], [None, '合计']])
x('系统导出/库存查询-出入库明细.xls', [['单据号', '仓库', '货号', '品名', '数量', '金额', '单据类型'],
    ['PI-1', '总仓', 'R1', '收货', 1, 1, '(PI)采购收货单']])
x('系统导出/商品信息.xls', [at(20, {1: '货号'}), at(20, {1: 'C1', 3: '可乐'}), at(20, {1: 'C2'})])
x('系统导出/门店商品信息.xls', [at(7, {5: '货号', 6: '售价'}), at(7, {5: 'C1', 6: '3.5'}), at(7, {5: 'W1', 6: '9'})])
x('系统导出/组合商品查询.xls', [at(17, {16: '货号'}), at(17, {16: 'C1', 6: '6901234567892'})])
x('系统导出/商品档案（翻译）.xls', [[None, None, '货号', None, '英文名称']])
x('系统导出/供应商.xls', [['编码', '名称'], ['S1', '甲']])
x('系统导出/商品（商品门店价格）.xls', [['门店'], ['表头'], at(7, {0: '0002', 1: 'C1', 2: 2, 3: 3})])
x('系统导出/库存查询-实时库存.xls', [['h'], at(8, {2: 'C1', 7: 5})])
x('系统导出/商品.xls', [['t'], ['h'], at(23, {0: 'C1', 17: '0'})])
)";

// One window's good run: where its exports go, which buttons make every output.
struct Window {
    const char* name;     // the runner's window name
    const char* folder;   // the store folder on drive D
    const char* exports;  // python, see kWriter
    // The good run: before the exports exist (makes the folder), then over them. "{D}"
    // stands for the drive's folder.
    std::string firstRun;
    std::string secondRun;
    bool showsCode;  // its failure texts give the system's error code beside the reason
};

// How the save is made to fail.
enum class Fault {
    FullDisk,       // no file may grow: every write fails, as on a full disk
    FolderInPlace,  // a folder stands where the named output goes
};

enum class Reason { AsTheWindowShows, WithoutCode, NotShown };

struct FailedSave {
    const Window* window;
    const char* button;
    Fault fault;
    const char* blocked;       // FolderInPlace: the output replaced by a folder
    const char* logLine;       // the failure line the step logs (its beginning); null: none
    const char* box;           // the failure box: "box <icon> ok \"<title>\"\n  <text beginning>"
    const char* saved;         // the text that says the step saved its output: never shown
    const char* answers = "";  // what the failing run is asked before it fails
    // What the failing run says of the system's reason: packing gives no code whatever the
    // window, and 星锐 packing tells nothing but its box.
    Reason reason = Reason::AsTheWindowShows;
};

void PrintTo(const FailedSave& row, std::ostream* os) {
    *os << row.window->name << " " << row.button << " "
        << (row.logLine != nullptr ? row.logLine : "(no log line)");
}

// Packing asks where the archive goes: the folder it offers.
const char* const kPackHere = " --answer '{D}/盘点数据打包/'";

const Window kEdt{"edt",
                  "松林店 2024-05-03 盘点",
                  kEdtExports,
                  "",
                  "1 2 3 4 5 6 7 --answer yes --answer no --answer no --answer no --answer "
                  "'{D}/盘点数据打包/' --answer no",
                  true};
const Window kXr{"xr",
                 "松林店 2024-05-03 盘点",
                 kXrExports,
                 "1 --answer no",
                 "--resume 2 3 4 5 --answer no --answer '{D}/盘点数据打包/' --answer no",
                 true};
const Window kCountSheet{"countsheet",
                         "松林店2024-05-03星锐库存盘点单处理上传E店通",
                         kCountSheetExports,
                         "1 --answer no",
                         "--resume 2 --answer no",
                         false};
const Window kArchive{"archive",
                      "松林店 2024-05-03 门店商品档案数据处理",
                      kArchiveExports,
                      "1",
                      "采购入库单处理 2 3 4 5 6 7 8 9 10 11 12 13 14 --answer no --answer no "
                      "--answer no --answer no",
                      false};

const FailedSave kFailedSaves[] = {
    {&kEdt, "2", Fault::FullDisk, "", "执行增强合并失败: ",
     "box error ok \"Tandorel盘点工具\"\n  汇总过程中出错：", "结果文件保存成功"},
    {&kEdt, "3", Fault::FullDisk, "", "生成电子货架表失败: ",
     "box error ok \"错误\"\n  生成电子货架表时发生错误：", "电子货架表保存成功"},
    {&kEdt, "4", Fault::FullDisk, "",
     "盘点报表盘点差异处理失败: ", "box error ok \"错误\"\n  发生错误：", "文件保存成功"},
    {&kEdt, "4", Fault::FolderInPlace, "处理结果/2、复盘单导入做单货号.txt",
     "盘点报表盘点差异处理失败: ", "box error ok \"错误\"\n  发生错误：", "货号导出成功"},
    {&kEdt, "5", Fault::FullDisk, "", "复盘差异处理失败: 发生错误：",
     "box error ok \"错误\"\n  发生错误：", "文件保存成功"},
    {&kEdt, "6", Fault::FullDisk, "", "盘点结束店铺自查处理失败: 发生错误：",
     "box error ok \"错误\"\n  发生错误：", "文件保存成功"},
    {&kEdt, "7", Fault::FullDisk, "", "打包失败",
     "box warning ok \"提示\"\n  打包失败，请尝试手动复制文件。", "打包完成", kPackHere,
     Reason::WithoutCode},
    {&kXr, "2", Fault::FullDisk, "", "合并过程错误：",
     "box error ok \"Tandorel盘点工具\"\n  汇总过程中出错：", "合并完成"},
    {&kXr, "3", Fault::FullDisk, "", "错误：生成电子货架表时发生错误：",
     "box error ok \"错误\"\n  生成电子货架表时发生错误：", "电子货架表保存成功"},
    {&kXr, "4", Fault::FullDisk, "", "错误：", "box error ok \"错误\"\n  发生错误：", "保存文件："},
    {&kXr, "4", Fault::FolderInPlace, "处理结果/2、复盘单导入做单货号.txt", "错误：",
     "box error ok \"错误\"\n  发生错误：", "导出货号到文本文件"},
    {&kXr, "5", Fault::FullDisk, "", nullptr,
     "box warning ok \"提示\"\n  打包失败，请尝试手动复制文件。", "打包完成", kPackHere,
     Reason::NotShown},
    {&kCountSheet, "2", Fault::FullDisk, "", "保存文件失败：",
     "box warning ok \"错误\"\n  保存文件失败：", "生成TXT文件："},
    {&kArchive, "2", Fault::FullDisk, "", "错误：保存文本文件时出错 - ",
     "box error ok \"错误\"\n  保存文本文件时出错：", "货号文件保存成功"},
    {&kArchive, "3", Fault::FullDisk, "", "错误：保存文本文件时出错 - ",
     "box error ok \"错误\"\n  保存文本文件时出错：", "批发销售单货号提取完成"},
    {&kArchive, "4", Fault::FullDisk, "", "错误：保存合并文件时出错 - ",
     "box error ok \"错误\"\n  保存合并文件时出错：", "合并货号文件保存成功"},
    {&kArchive, "5", Fault::FullDisk, "", "错误：保存电子货架表时出错 - ",
     "box error ok \"错误\"\n  保存电子货架表时出错：", "电子货架表生成完成"},
    {&kArchive, "6", Fault::FullDisk, "", "错误：保存完整商品表格时出错 - ",
     "box error ok \"错误\"\n  保存完整商品表格时出错：", "完整商品表格生成完成"},
    {&kArchive, "7", Fault::FullDisk, "", "错误：保存门店查找档案商品表格时出错 - ",
     "box error ok \"错误\"\n  保存门店查找档案商品表格时出错：", "门店查找档案商品表格生成完成"},
    {&kArchive, "8", Fault::FullDisk, "", "错误：保存店长核对商品供应商表格时出错 - ",
     "box error ok \"错误\"\n  保存店长核对商品供应商表格时出错：",
     "店长核对商品供应商表格生成完成"},
    {&kArchive, "9", Fault::FullDisk, "", "错误：保存供应商资料表格时出错 - ",
     "box error ok \"错误\"\n  保存供应商资料表格时出错：", "供应商资料处理完成"},
    {&kArchive, "10", Fault::FullDisk, "", "错误：处理商品组合关系时出错 - ",
     "box error ok \"错误\"\n  处理商品组合关系时出错：", "商品组合关系处理完成"},
    {&kArchive, "11", Fault::FullDisk, "", "错误：处理商品门店价格时出错 - ",
     "box error ok \"错误\"\n  处理商品门店价格时出错：", "商品门店价格处理完成"},
    {&kArchive, "12", Fault::FullDisk, "", "错误：处理商品供应商关系时出错 - ",
     "box error ok \"错误\"\n  处理商品供应商关系时出错：", "商品供应商关系处理完成"},
    {&kArchive, "13", Fault::FullDisk, "", "错误：处理商品初始库存时出错 - ",
     "box error ok \"错误\"\n  处理商品初始库存时出错：", "商品初始库存处理完成"},
    {&kArchive, "14", Fault::FullDisk, "", "错误：处理商品档案上传时出错 - ",
     "box error ok \"错误\"\n  处理商品档案上传时出错：", "商品档案上传处理完成"},
    {&kArchive, "采购入库单处理", Fault::FullDisk, "", "错误：处理采购入库单时出错 - ",
     "box error ok \"错误\"\n  处理采购入库单时出错：", "采购入库单处理完成"},
};

PyResult runCli(const TempDir& dir, const Window& w, std::string args,
                const std::string& before = "") {
    for (size_t at; (at = args.find("{D}")) != std::string::npos;)
        args.replace(at, 3, (dir / "D").string());
    return runCommand(before + "exec '" + std::string(TANDOREL_CLI) + "' " + w.name + " " + args +
                      " --store 松林店 --drive-d '" + (dir / "D").string() + "' --desktop '" +
                      (dir / "Desktop").string() + "' --now '" + kNow + "' 2>&1");
}

// Every file on drive D by its path, with its bytes; run logs left out, since every
// step, failed or not, adds to them.
std::map<fs::path, std::string> driveContents(const fs::path& drive) {
    std::map<fs::path, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(drive)) {
        if (!e.is_regular_file()) continue;
        if (frame::pathToUtf8(e.path().filename()).find("日志") != std::string::npos) continue;
        files[fs::relative(e.path(), drive)] = fileBytes(e.path());
    }
    return files;
}

std::string fileList(const std::map<fs::path, std::string>& files) {
    std::string s;
    for (const auto& [path, bytes] : files)
        s += frame::pathToUtf8(path) + " (" + std::to_string(bytes.size()) + " bytes)\n";
    return s;
}

class FailedSaveTest : public ::testing::TestWithParam<FailedSave> {};

TEST_P(FailedSaveTest, KeepsTheEarlierResultsAndEndsInTheFailureTexts) {
    TANDOREL_REQUIRE_CODECS();
    const FailedSave& row = GetParam();
    const Window& w = *row.window;
    TempDir dir;
    const fs::path drive = dir / "D";
    const fs::path store = drive / frame::pathFromUtf8(w.folder);
    fs::create_directories(drive);
    fs::create_directories(dir / "Desktop");

    // The good run.
    if (!w.firstRun.empty()) {
        const PyResult first = runCli(dir, w, w.firstRun);
        ASSERT_EQ(first.exitCode, 0) << first.out;
    }
    const PyResult written =
        runPython(std::string(kWriter) + w.exports, {frame::pathToUtf8(store)});
    ASSERT_EQ(written.exitCode, 0) << written.out;
    const PyResult good = runCli(dir, w, w.secondRun);
    ASSERT_EQ(good.exitCode, 0) << good.out;

    std::string before;
    fs::path blocked;
    if (row.fault == Fault::FullDisk) {
        // The signal would end the runner; ignored, every write fails with EFBIG instead.
        before = "trap '' XFSZ; ulimit -f 0; ";
    } else {
        blocked = store / frame::pathFromUtf8(row.blocked);
        ASSERT_TRUE(fs::is_regular_file(blocked)) << "the good run wrote " << row.blocked << "\n"
                                                  << good.out;
        fs::remove(blocked);
        fs::create_directory(blocked);
    }
    const std::map<fs::path, std::string> earlier = driveContents(drive);

    const PyResult failed =
        runCli(dir, w, std::string("--resume ") + row.button + row.answers, before);
    const std::string& out = failed.out;

    // The runner tells a script that the step failed.
    EXPECT_EQ(failed.exitCode, 1) << out;
    // The step's own failure line and box; no success box, no question a finished step
    // asks (printing, opening, showing the archive).
    if (row.logLine != nullptr) {
        EXPECT_NE(out.find(std::string("] ") + row.logLine), std::string::npos) << out;
    }
    const size_t box = out.find(row.box);
    ASSERT_NE(box, std::string::npos) << row.box << "\n" << out;
    if (row.fault == Fault::FullDisk && row.reason != Reason::NotShown) {
        // The reason and its code as the system gives them, in the box or just before it.
        const std::string shown = out.substr(0, out.find("\n[", box));
        EXPECT_NE(shown.find(std::strerror(EFBIG)), std::string::npos) << out;
        if (w.showsCode && row.reason == Reason::AsTheWindowShows) {
            EXPECT_TRUE(std::regex_search(
                shown, std::regex("错误代码(：|: ?)" + std::to_string(EFBIG) + "\\b")))
                << out;
        }
    }
    EXPECT_EQ(out.find(row.saved), std::string::npos) << row.saved << "\n" << out;
    EXPECT_EQ(out.find("box information"), std::string::npos) << out;
    EXPECT_EQ(out.find("box question"), std::string::npos) << out;

    // Every earlier result as it was; no new file, no temporary file left beside them.
    const std::map<fs::path, std::string> after = driveContents(drive);
    EXPECT_EQ(fileList(after), fileList(earlier));
    for (const auto& [path, bytes] : earlier) {
        auto it = after.find(path);
        if (it != after.end()) {
            EXPECT_TRUE(it->second == bytes) << frame::pathToUtf8(path) << " changed";
        }
    }
    if (row.fault == Fault::FolderInPlace) {
        EXPECT_TRUE(fs::is_directory(blocked));
        EXPECT_TRUE(fs::is_empty(blocked));
    }
}

std::string rowName(const ::testing::TestParamInfo<FailedSave>& info) {
    std::string button = info.param.button;
    if (button.find_first_not_of("0123456789") != std::string::npos) button = "Receipts";
    return std::string(info.param.window->name) + "Step" + button +
           (info.param.fault == Fault::FullDisk ? "FullDisk" : "FolderInPlace") +
           std::to_string(info.index);
}

INSTANTIATE_TEST_SUITE_P(EverySavingStep, FailedSaveTest, ::testing::ValuesIn(kFailedSaves),
                         rowName);

}  // namespace
}  // namespace tandorel::test
