#pragma once
// 打印预览: the pages as they will print, one at a time, drawn by the same code that draws
// them on paper. Only the page shown is drawn, so a sheet of hundreds of pages opens at
// once. The user prints, saves the pages as a PDF or closes without printing.

#include <QDialog>
#include <QImage>
#include <functional>

#include "app/print_document.h"

class QLabel;
class QPushButton;
class QScrollArea;

namespace tandorel::app {

class PrintPreviewDialog : public QDialog {
    Q_OBJECT
public:
    enum class Choice { Close, Print, SavePdf };
    // Gets a suggested file name, returns the chosen one or an empty string.
    using PdfChooser = std::function<QString(QWidget* parent, const QString& suggested)>;

    // `printerName` empty: no printer installed, 打印 is off and the pages can only be
    // saved as a PDF.
    PrintPreviewDialog(const PrintDocument& document, const QString& title,
                       const QString& printerName, const QString& suggestedPdf,
                       PdfChooser choosePdf, QWidget* parent = nullptr);

    Choice choice() const { return m_choice; }
    QString pdf() const { return m_pdf; }
    int currentPage() const { return m_page; }
    void showPage(int index);
    // 1 shows the page at its printed size.
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    // The page as the preview drew it.
    QImage pageImage() const { return m_image; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fitPage();
    void render();
    void savePdf();

    const PrintDocument& m_document;
    QString m_suggestedPdf;
    PdfChooser m_choosePdf;
    Choice m_choice = Choice::Close;
    QString m_pdf;
    int m_page = 0;
    double m_zoom = 1;
    bool m_fitted = false;
    QImage m_image;

    QScrollArea* m_scroll = nullptr;
    QLabel* m_view = nullptr;
    QLabel* m_pageLabel = nullptr;
    QPushButton* m_previous = nullptr;
    QPushButton* m_next = nullptr;
};

}  // namespace tandorel::app
