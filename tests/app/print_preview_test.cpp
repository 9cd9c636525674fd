// 打印预览 and printing from a step's worker thread: the preview a 是 to the print question
// opens, its 关闭, 另存为PDF and the progress box's 取消.

#include "app/print_preview.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QFileDialog>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <fstream>
#include <thread>

#include "app/qt_printer.h"
#include "app/sheet_renderer.h"
#include "frame/fs_util.h"
#include "modal.h"
#include "sheet/io.h"
#include "sheet/ops.h"
#include "stocktake_edt/edt_window.h"
#include "stocktake_edt/review_sheet.h"
#include "support/harness.h"

namespace tandorel::app {
namespace {

namespace fs = std::filesystem;
using frame::BoxAnswer;

// Step 4's three inputs, `rows` items long, written with our own engine: what the step
// reads is not under test here, only how its sheet prints.
void writeFirstCountInputs(const fs::path& store, int rows) {
    using namespace sheet;
    auto report = Workbook::create();
    Worksheet& r = report->sheet(0);
    const char* header[] = {"序号", "货架",     "类别",     "部门",     "货号",     "品名",
                            "单位", "系统库存", "盘点数量", "盈亏数量", "盈亏金额", "备注"};
    for (int c = 1; c <= 12; ++c) r.setText(1, c, header[c - 1]);
    auto shelf = Workbook::create();
    Worksheet& s = shelf->sheet(0);
    s.setText(1, 1, "电子货架表");
    s.setText(2, 2, "位置");
    s.setText(2, 3, "货号");
    auto summary = Workbook::create();
    Worksheet& w = summary->sheet(0);
    w.setText(1, 2, "货号");
    w.setText(1, 6, "初盘数量");
    for (int i = 1; i <= rows; ++i) {
        const std::string code = std::to_string(6901234500000LL + i);
        r.setNumber(i + 1, 1, i);
        r.setText(i + 1, 3, "饮料");
        r.setText(i + 1, 5, code);
        r.setText(i + 1, 6, "农夫山泉饮用天然水550ml");
        r.setText(i + 1, 7, "瓶");
        for (int c = 8; c <= 10; ++c) r.setNumber(i + 1, c, i % 5 - 2);
        s.setText(i + 2, 2, "A" + std::to_string(i % 7));
        s.setText(i + 2, 3, code);
        w.setText(i + 1, 2, code);
        w.setNumber(i + 1, 6, i % 4);
    }
    r.setText(rows + 2, 1, "合计");
    r.setText(rows + 3, 1, "打印人");
    saveWorkbook(*report, store / "系统导出" / "盘点报表-盘点差异.xls", FileFormat::Xls);
    saveWorkbook(*shelf, store / "处理结果" / "电子货架表.xlsx", FileFormat::Xlsx);
    saveWorkbook(*summary, store / "处理结果" / "预盘单仓库总和" / "预盘单仓库总和.xls",
                 FileFormat::Xls);
}

// The session of a window whose printer is the desktop's: preview first, no printer
// installed, PDFs go where `pdf` says.
struct PreviewWindow {
    test::Harness h;
    QtPrinter printer{{}, {}, [] { return QString(); }};
    frame::Session session{h.dialogs, h.clock, h.shell, printer, h.drive()};
    edt::EdtWindow window{session};
    fs::path pdf;

    PreviewWindow() {
        printer.setPreview([this](QWidget*, const QString&) {
            return QString::fromStdString(frame::pathToUtf8(pdf));
        });
        printer.setShowProgress(true);
        window.startUp();
        h.dialogs.answer(BoxAnswer::No);  // no desktop shortcut
        EXPECT_TRUE(window.press(window.findButton("1")->name));
    }
    fs::path store() const { return h.drive() / frame::pathFromUtf8("松林店 2024-05-03 盘点"); }
    fs::path sheet() const { return store() / "处理结果" / "1、店铺初盘-复查打印表.xls"; }
    std::vector<std::string> log() {
        std::vector<std::string> out;
        for (const std::string& line : window.runLog().lines())
            out.push_back(line.substr(line.find("] ") + 2));
        return out;
    }
};

QPushButton* buttonIn(QWidget* w, const char* name) {
    return w->findChild<QPushButton*>(QString::fromUtf8(name));
}

TEST(PrintPreview, YesToThePrintQuestionPreviewsTheSheetAndClosingPrintsNothing) {
    PreviewWindow p;
    writeFirstCountInputs(p.store(), 120);
    p.h.dialogs.answer(BoxAnswer::Yes);  // print now
    QString pageLabel, pageLabelAfterNext;
    bool wasPreview = false;
    test::onNextModal([&](QWidget* w) {
        auto* preview = qobject_cast<PrintPreviewDialog*>(w);
        wasPreview = preview != nullptr;
        if (!preview) return;
        if (const char* shot = std::getenv("TANDOREL_SCREENSHOT")) preview->grab().save(shot);
        pageLabel = preview->findChild<QLabel*>(QStringLiteral("页码"))->text();
        buttonIn(w, "下一页")->click();
        pageLabelAfterNext = preview->findChild<QLabel*>(QStringLiteral("页码"))->text();
        EXPECT_FALSE(buttonIn(w, "打印")->isEnabled()) << "no printer installed";
        buttonIn(w, "关闭")->click();
    });
    ASSERT_TRUE(p.window.press(p.window.findButton("4")->name));

    ASSERT_TRUE(wasPreview);
    const int pages = SheetDocument(p.sheet()).pageCount();
    ASSERT_GE(pages, 3);
    EXPECT_EQ(pageLabel, QStringLiteral("第 1/%1 页").arg(pages));
    EXPECT_EQ(pageLabelAfterNext, QStringLiteral("第 2/%1 页").arg(pages));
    // Ended as a No ends it: the sheet handed to the user, the step a success.
    const std::vector<std::string> log = p.log();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(log.end() - 3, log.end()),
              (std::vector<std::string>{std::string(edt::kPrintSkipped),
                                        "用户取消打印，保持文件打开", "盘点报表盘点差异处理完成"}));
    EXPECT_EQ(p.h.dialogs.last().text, "文件已打开，请手动操作。");
    ASSERT_EQ(p.h.shell.requests.size(), 1u);
    EXPECT_EQ(p.h.shell.requests[0].what, "openFile");
}

// As a step calls it: from a worker thread, the GUI thread only showing the boxes.
frame::PrintOutcome printOnWorker(QtPrinter& printer, const fs::path& file) {
    frame::PrintOutcome outcome;
    std::exception_ptr failure;
    QEventLoop loop;
    std::thread worker([&] {
        try {
            outcome = printer.printWorkbook(file);
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    if (failure) std::rethrow_exception(failure);
    return outcome;
}

TEST(PrintPreview, PdfFromTheWorkerIsWholeOrNotThere) {
    test::TempDir dir;
    PreviewWindow p;
    writeFirstCountInputs(p.store(), 2000);
    p.h.dialogs.answer(BoxAnswer::No);
    ASSERT_TRUE(p.window.press(p.window.findButton("4")->name));
    const fs::path sheet = p.sheet();
    p.pdf = dir / "复查表.pdf";
    auto saveAsPdf = [](QWidget* w) {
        if (QPushButton* b = buttonIn(w, "另存为PDF")) b->click();
    };

    // 取消 in the progress box: no PDF under the name, none half-written beside it.
    QString progressText;
    test::onNextModal([&](QWidget* w) {
        saveAsPdf(w);
        test::onNextModal([&](QWidget* progress) {
            auto* d = qobject_cast<QProgressDialog*>(progress);
            if (!d) return;
            progressText = d->labelText();
            for (QPushButton* b : d->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("取消")) b->click();
        });
    });
    const frame::PrintOutcome stopped = printOnWorker(p.printer, sheet);
    EXPECT_TRUE(progressText.contains(QRegularExpression(QStringLiteral("第 \\d+/\\d+ 页"))))
        << progressText.toStdString();
    EXPECT_EQ(stopped.kind, frame::PrintOutcome::Kind::Skipped);
    EXPECT_TRUE(fs::is_empty(dir.path())) << "a cancelled PDF leaves nothing";

    // Let run, the PDF is there, complete, and reported as a PDF.
    test::onNextModal(saveAsPdf);
    const frame::PrintOutcome saved = printOnWorker(p.printer, sheet);
    EXPECT_EQ(saved.kind, frame::PrintOutcome::Kind::SavedAsPdf);
    EXPECT_EQ(saved.pdf, p.pdf);
    ASSERT_TRUE(fs::exists(p.pdf));
    EXPECT_EQ(fs::directory_iterator(dir.path())->path(), p.pdf) << "only the PDF";
}

// The dialog 另存为PDF opens where the platform has none of its own speaks Chinese only:
// its labels, buttons, column heads, kinds and dates.
TEST(PrintPreview, TheSavePdfDialogSpeaksChinese) {
    test::TempDir dir;
    fs::create_directory(dir / "处理结果");
    std::ofstream(dir / "旧复查表.pdf") << "x";
    QStringList shown;
    bool found = false;
    test::onNextModal([&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (!dialog) return;
        found = true;
        if (const char* shot = std::getenv("TANDOREL_SCREENSHOT"))
            dialog->grab().save(QString::fromUtf8(shot) + QStringLiteral(".dialog.png"));
        for (QLabel* l : dialog->findChildren<QLabel*>())
            if (l->isVisible()) shown << l->text();
        for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>())
            if (b->isVisible() && !b->text().isEmpty()) shown << b->text();
        auto* view = dialog->findChild<QTreeView*>();
        ASSERT_NE(view, nullptr);
        QAbstractItemModel* model = view->model();
        for (int c = 0; c < model->columnCount(view->rootIndex()); ++c)
            shown << model->headerData(c, Qt::Horizontal).toString();
        // The folder is listed once the file system model has read it.
        for (int i = 0; i < 200 && model->rowCount(view->rootIndex()) < 2; ++i)
            QTest::qWait(10);
        EXPECT_GE(model->rowCount(view->rootIndex()), 2);
        for (int r = 0; r < model->rowCount(view->rootIndex()); ++r)
            for (int c = 1; c < model->columnCount(view->rootIndex()); ++c)
                shown << model->index(r, c, view->rootIndex()).data().toString();
        dialog->reject();
    });
    EXPECT_TRUE(chooseSavePdf(nullptr, QString::fromStdString((dir / "复查表.pdf").string()))
                    .isEmpty());
    ASSERT_TRUE(found) << "no file dialog";
    EXPECT_TRUE(shown.contains(QStringLiteral("文件夹")));
    // English words ("Folder", "Dec", "Save", "Cancel") but not file suffixes or "PDF".
    static const QRegularExpression english(QStringLiteral("\\b[A-Za-z][a-z]{2,}\\b"));
    for (const QString& text : shown)
        EXPECT_FALSE(text.contains(english)) << text.toStdString();
}

}  // namespace
}  // namespace tandorel::app
