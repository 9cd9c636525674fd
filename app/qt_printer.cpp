/*
 * Prints through Qt in two stages. chooseTarget, always run on the GUI thread, picks where the
 * pages go: a fixed PDF output, the preview's choice, the default printer, or a PDF named through
 * the no-printer question. print then draws the pages on the calling thread into a QPrinter or
 * through writePdf, asking a PageProgress before each page, which shows progress and carries the
 * user's cancel back to the drawing.
 */
#include "app/qt_printer.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QMessageBox>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <atomic>
#include <memory>

#include "app/gui_thread.h"
#include "app/print_preview.h"
#include "app/sheet_renderer.h"
#include "frame/fs_util.h"
#include "sheet/io.h"

namespace tandorel::app {

namespace {

using frame::PrintOutcome;

// "第 N/M 页" with 取消 while pages are drawn: the box lives on the GUI thread, the
// drawing asks it before each page from whichever thread draws.
class PageProgress {
public:
    PageProgress(bool show, const QString& what, int pages) : m_what(what), m_pages(pages) {
        // Only a widget application can show the box; without one the progress never stops the
        // drawing.
        if (!show || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
        // The flag is shared, so the canceled handler keeps it alive on its own whichever of the
        // dialog and this object goes first.
        auto cancel = m_cancel;
        m_dialog = callOnGuiThread([&] {
            auto* d = new QProgressDialog(what, QStringLiteral("取消"), 0, pages,
                                          QApplication::activeWindow());
            d->setObjectName(QStringLiteral("打印进度"));
            d->setWindowTitle(QString::fromUtf8(frame::kAppTitle));
            d->setWindowModality(Qt::ApplicationModal);
            d->setAutoClose(false);
            d->setAutoReset(false);
            // A page or two goes by without a box flashing up.
            d->setMinimumDuration(300);
            QObject::connect(d, &QProgressDialog::canceled, [cancel] { cancel->store(true); });
            return d;
        });
    }
    ~PageProgress() {
        // The dialog was made on the GUI thread and is deleted there too.
        if (m_dialog) runOnGuiThread([d = m_dialog] { delete d; });
    }
    PageProgress(const PageProgress&) = delete;
    PageProgress& operator=(const PageProgress&) = delete;

    // Before page `index`: false once the user pressed 取消.
    bool operator()(int index) {
        if (!m_dialog) return true;
        const QString label = m_what + QStringLiteral("\n第 %1/%2 页").arg(index + 1).arg(m_pages);
        auto update = [d = m_dialog, index, label] {
            d->setLabelText(label);
            d->setValue(index);
        };
        // On the GUI thread the drawing blocks the event loop, so events are processed here to
        // repaint the box and deliver a click on 取消.
        if (onGuiThread()) {
            update();
            QCoreApplication::processEvents();
        } else {
            // Queued to the dialog's thread; the returned flag may lag behind a click by a page.
            QMetaObject::invokeMethod(m_dialog, update, Qt::QueuedConnection);
        }
        return !m_cancel->load();
    }

private:
    QString m_what;
    int m_pages;
    std::shared_ptr<std::atomic<bool>> m_cancel = std::make_shared<std::atomic<bool>>(false);
    QProgressDialog* m_dialog = nullptr;  // deleted only here, on the GUI thread
};

// The columns of Qt's file dialog speak the system's language, not the program's: sizes,
// kinds and dates in Chinese.
class ChineseFileColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override {
        // Only a file-system source gets the Chinese columns; any other model, role or index is
        // passed through unchanged.
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const QLocale chinese(QLocale::Chinese, QLocale::China);
        // Columns 1, 2 and 3 of QFileSystemModel are size, kind and date modified; the name column
        // passes through.
        switch (index.column()) {
            case 1:
                if (files->isDir(source)) return QString();
                return chinese.formattedDataSize(files->size(source));
            case 2: {
                if (files->isDir(source)) return QStringLiteral("文件夹");
                const QString suffix = files->fileInfo(source).suffix().toUpper();
                // A file named a.pdf shows as "PDF 文件"; one without a suffix as 文件.
                return suffix.isEmpty() ? QStringLiteral("文件") : suffix + QStringLiteral(" 文件");
            }
            case 3:
                return chinese.toString(files->lastModified(source),
                                        QStringLiteral("yyyy/M/d H:mm"));
            default:
                return QIdentityProxyModel::data(index, role);
        }
    }
};

}  // namespace

struct QtPrinter::Target {
    // A default Target is Skip: nothing is printed.
    enum class Kind { Skip, Printer, Pdf } kind = Kind::Skip;
    QString name;  // the printer or the PDF file
};

void QtPrinter::setPreview(std::function<QString(QWidget*, const QString&)> savePdf) {
    m_preview = true;
    m_previewPdf = std::move(savePdf);
}

QtPrinter::Target QtPrinter::chooseTarget(const PrintDocument& document, const QString& title,
                                          const QString& suggestedPdf) {
    // A fixed PDF output wins over the preview and the printer lookup.
    if (!m_pdfOutput.isEmpty()) return {Target::Kind::Pdf, m_pdfOutput};
    // m_findDefault, when set, replaces the lookup of the system's default printer.
    const QString name =
        m_findDefault ? m_findDefault() : QPrinterInfo::defaultPrinter().printerName();
    if (m_preview) {
        PrintPreviewDialog preview(document, title, name, suggestedPdf, m_previewPdf,
                                   QApplication::activeWindow());
        preview.exec();
        switch (preview.choice()) {
            case PrintPreviewDialog::Choice::Print:
                // The preview enables 打印 only when name is not empty.
                return {Target::Kind::Printer, name};
            case PrintPreviewDialog::Choice::SavePdf:
                return {Target::Kind::Pdf, preview.pdf()};
            case PrintPreviewDialog::Choice::Close:
                return {};
        }
    }
    if (!name.isEmpty()) return {Target::Kind::Printer, name};
    // With no printer and no question to ask, printing fails instead of being skipped.
    if (!m_noPrinter) throw frame::PortError("没有可用的默认打印机");
    const QString pdf = m_noPrinter(suggestedPdf);
    // No, or a cancelled file choice, skips the print.
    if (pdf.isEmpty()) return {};
    return {Target::Kind::Pdf, pdf};
}

PrintOutcome QtPrinter::print(const PrintDocument& document, const QString& title,
                              const QString& suggestedPdf) {
    const Target target =
        callOnGuiThread([&] { return chooseTarget(document, title, suggestedPdf); });
    if (target.kind == Target::Kind::Skip) return {PrintOutcome::Kind::Skipped, {}};
    const bool toPrinter = target.kind == Target::Kind::Printer;
    PageProgress progress(m_showProgress,
                          toPrinter ? QStringLiteral("正在打印：") + title
                                    : QStringLiteral("正在保存PDF文件：") + target.name,
                          document.pageCount());
    // Captures progress by reference; both live until this call returns.
    const auto beforePage = [&progress](int index) { return progress(index); };
    if (toPrinter) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName(target.name);
        // The name came from the system or the preview, but the printer may have gone or be
        // unusable since.
        if (!printer.isValid())
            throw frame::PortError("默认打印机不可用：" + target.name.toStdString());
        printer.setDocName(title);
        printer.setCreator(QString::fromUtf8(frame::kAppTitle));
        // A cancel from the progress box ends as a skip, not an error.
        if (!printDocument(document, printer, beforePage)) return {PrintOutcome::Kind::Skipped, {}};
        return {PrintOutcome::Kind::Printed, {}};
    }
    const std::filesystem::path pdf = frame::pathFromUtf8(target.name.toStdString());
    // A stop leaves no PDF behind and counts as skipped as well.
    if (!writePdf(document, pdf, beforePage)) return {PrintOutcome::Kind::Skipped, {}};
    return {PrintOutcome::Kind::SavedAsPdf, pdf};
}

PrintOutcome QtPrinter::printWorkbook(const std::filesystem::path& file) {
    std::filesystem::path suggested = file;
    // The suggested PDF keeps the workbook's folder and stem with the .pdf extension.
    suggested.replace_extension(".pdf");
    // Read and laid out on the calling thread: a long sheet does not hold up the window.
    std::unique_ptr<SheetDocument> document;
    try {
        document = std::make_unique<SheetDocument>(file);
    } catch (const sheet::FileError& e) {
        // A file that cannot be read becomes a PortError carrying the same message.
        throw frame::PortError(e.what());
    }
    return print(*document, QString::fromStdString(frame::pathToUtf8(file.filename())),
                 QString::fromStdString(frame::pathToUtf8(suggested)));
}

PrintOutcome QtPrinter::printText(const std::string& text) {
    // The manual's boxes are set in columns, a Chinese character two of them.
    const TextDocument document(text);
    return print(document, QStringLiteral("使用说明"),
                 QDir::home().filePath(QStringLiteral("使用说明.pdf")));
}

QString chooseSavePdf(QWidget* parent, const QString& suggested) {
    const QString title = QStringLiteral("另存为PDF");
    const QString filter = QStringLiteral("PDF 文件 (*.pdf)");
    QString chosen;
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
    // The system's own dialog, in the system's language.
    chosen = QFileDialog::getSaveFileName(parent, title, suggested, filter);
#else
    // Qt's own dialog, opened in the suggested file's folder with its name selected; only this
    // non-native dialog takes the Chinese locale and the proxy model.
    QFileDialog dialog(parent, title, QFileInfo(suggested).absolutePath(), filter);
    dialog.setObjectName(QStringLiteral("另存为PDF"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    dialog.setLocale(QLocale(QLocale::Chinese, QLocale::China));
    dialog.setProxyModel(new ChineseFileColumns(&dialog));
    dialog.selectFile(QFileInfo(suggested).fileName());
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        chosen = dialog.selectedFiles().constFirst();
#endif
    // A name without the suffix gets one: 报表 becomes 报表.pdf, while a.PDF stays as it is.
    if (!chosen.isEmpty() && !chosen.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        chosen += QStringLiteral(".pdf");
    return chosen;
}

QString askSaveAsPdf(const QString& suggested) {
    const auto answer =
        QMessageBox::question(QApplication::activeWindow(), QString::fromUtf8(frame::kAppTitle),
                              QStringLiteral("没有安装打印机。是否将要打印的内容另存为PDF文件？"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    // No gives an empty name, which chooseTarget takes as skipping the print.
    if (answer != QMessageBox::Yes) return {};
    return chooseSavePdf(QApplication::activeWindow(), suggested);
}

}  // namespace tandorel::app
