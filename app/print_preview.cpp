/*
 * Shows one page of a PrintDocument at a time, drawn into an image by the document's own paintPage
 * and set on a label inside a scroll area. The buttons and keys change m_page or m_zoom through
 * showPage and setZoom, which clamp the value and redraw. 打印 and 另存为PDF record a choice (and the
 * PDF name) and accept the dialog, and the caller reads them back. Fitting the page to the window
 * waits for the first show, when the viewport has its real size.
 */
#include "app/print_preview.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/ui_font.h"

namespace tandorel::app {

namespace {

// Each zoom step multiplies or divides by 1.25: four steps up from 1 give about 2.44, and the
// clamp stops zooming at 4 and at 0.25.
constexpr double kMinZoom = 0.25, kMaxZoom = 4, kZoomStep = 1.25;

QPushButton* button(const QString& caption, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    // The caption doubles as the object name, so a button can be found by its caption.
    b->setObjectName(caption);
    // Without auto-default, pressing Enter does not press whichever button has focus.
    b->setAutoDefault(false);
    b->setFont(uiFont());
    return b;
}

}  // namespace

PrintPreviewDialog::PrintPreviewDialog(const PrintDocument& document, const QString& title,
                                       const QString& printerName, const QString& suggestedPdf,
                                       PdfChooser choosePdf, QWidget* parent)
    : QDialog(parent),
      m_document(document),
      m_suggestedPdf(suggestedPdf),
      m_choosePdf(std::move(choosePdf)) {
    setObjectName(QStringLiteral("打印预览"));
    setWindowTitle(QStringLiteral("打印预览 - ") + title);
    setFont(uiFont());

    m_previous = button(QStringLiteral("上一页"), this);
    m_next = button(QStringLiteral("下一页"), this);
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("页码"));
    auto* zoomOut = button(QStringLiteral("缩小"), this);
    auto* zoomIn = button(QStringLiteral("放大"), this);
    auto* fit = button(QStringLiteral("适合页面"), this);
    auto* print = button(QStringLiteral("打印"), this);
    auto* pdf = button(QStringLiteral("另存为PDF"), this);
    auto* close = button(QStringLiteral("关闭"), this);
    // With no printer the button stays visible but disabled, so the choice Print can only come
    // with a printer name.
    if (printerName.isEmpty()) {
        print->setEnabled(false);
        print->setToolTip(QStringLiteral("没有安装打印机，可另存为PDF文件"));
    } else {
        print->setToolTip(QStringLiteral("打印到默认打印机：") + printerName);
    }

    auto* bar = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{m_previous, m_next, m_pageLabel})
        bar->addWidget(w);
    bar->addSpacing(16);
    for (QWidget* w : {zoomOut, zoomIn, fit}) bar->addWidget(w);
    bar->addStretch(1);
    for (QWidget* w : {print, pdf, close}) bar->addWidget(w);

    m_view = new QLabel;
    m_view->setAlignment(Qt::AlignCenter);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidget(m_view);
    m_scroll->setWidgetResizable(true);
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);
    if (!printerName.isEmpty()) {
        auto* where = new QLabel(QStringLiteral("打印机：") + printerName, this);
        layout->addWidget(where);
    }

    connect(m_previous, &QPushButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { showPage(m_page + 1); });
    connect(zoomIn, &QPushButton::clicked, this, [this] { setZoom(m_zoom * kZoomStep); });
    connect(zoomOut, &QPushButton::clicked, this, [this] { setZoom(m_zoom / kZoomStep); });
    connect(fit, &QPushButton::clicked, this, &PrintPreviewDialog::fitPage);
    connect(print, &QPushButton::clicked, this, [this] {
        m_choice = Choice::Print;
        accept();
    });
    connect(pdf, &QPushButton::clicked, this, &PrintPreviewDialog::savePdf);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // The width is at most 900 pixels, the height 90% of the available screen.
        resize(std::min(900, area.width() * 9 / 10), area.height() * 9 / 10);
    } else {
        resize(800, 900);
    }
    // Draws the first page at zoom 1; showEvent fits it to the window once the dialog appears.
    showPage(0);
}

void PrintPreviewDialog::showPage(int index) {
    const int pages = m_document.pageCount();
    // The upper bound is never below 0, so a document of no pages still leaves m_page at 0 and
    // both page buttons off.
    m_page = std::clamp(index, 0, std::max(0, pages - 1));
    m_pageLabel->setText(QStringLiteral("第 %1/%2 页").arg(m_page + 1).arg(pages));
    m_previous->setEnabled(m_page > 0);
    m_next->setEnabled(m_page + 1 < pages);
    render();
}

void PrintPreviewDialog::setZoom(double zoom) {
    m_zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    render();
}

void PrintPreviewDialog::fitPage() {
    const QSizeF paper = m_document.pageLayout().fullRect(QPageLayout::Point).size();
    // Sixteen pixels are kept free so a fitted page shows no scroll bars.
    const QSize room = m_scroll->viewport()->size() - QSize(16, 16);
    const double perPoint = logicalDpiX() / 72.0;
    // Nothing is changed while the viewport or paper has no size.
    if (paper.isEmpty() || room.isEmpty()) return;
    // A4 at 96 dpi is about 794 × 1123 pixels; in a 868 × 700 room the height gives 700 / 1123 ≈
    // 0.62, the smaller ratio, so the whole page shows.
    setZoom(std::min(room.width() / (paper.width() * perPoint),
                     room.height() / (paper.height() * perPoint)));
}

void PrintPreviewDialog::render() {
    // Painting would have no page to draw, so the old image stays.
    if (m_document.pageCount() <= 0) return;
    const QSizeF paper = m_document.pageLayout().fullRect(QPageLayout::Point).size();
    const double k = m_zoom * logicalDpiX() / 72.0;  // image pixels per point
    // The image is made in physical pixels, ratio times the logical ones: at zoom 1, 96 dpi and
    // ratio 2, k is 1.333 and A4 becomes 1588 pixels wide.
    const qreal ratio = devicePixelRatioF();
    QImage image(QSize(static_cast<int>(std::ceil(paper.width() * k * ratio)),
                       static_cast<int>(std::ceil(paper.height() * k * ratio))),
                 QImage::Format_RGB32);
    // Fonts are sized by the image's resolution, as on a printer.
    const int dotsPerMeter = static_cast<int>(std::lround(k * ratio * 72 / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    {
        // The painter is scoped so it has finished before the image is copied.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        m_document.paintPage(m_page, painter, k * ratio);
    }
    m_image = image;
    QPixmap pixmap = QPixmap::fromImage(image);
    // Marking the pixmap with the ratio makes it display at its logical size, sharp on a
    // high-density screen.
    pixmap.setDevicePixelRatio(ratio);
    m_view->setPixmap(pixmap);
}

void PrintPreviewDialog::savePdf() {
    const QString chosen = m_choosePdf ? m_choosePdf(this, m_suggestedPdf) : QString();
    // An empty name, or no chooser at all, keeps the dialog open.
    if (chosen.isEmpty()) return;  // back to the preview
    m_pdf = chosen;
    m_choice = Choice::SavePdf;
    accept();
}

void PrintPreviewDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_PageDown:
            showPage(m_page + 1);
            return;
        case Qt::Key_PageUp:
            showPage(m_page - 1);
            return;
        case Qt::Key_Home:
            showPage(0);
            return;
        case Qt::Key_End:
            // showPage clamps, so End on an empty document stays on page 0.
            showPage(m_document.pageCount() - 1);
            return;
        default:
            QDialog::keyPressEvent(event);
    }
}

void PrintPreviewDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Fitted only once, so a zoom the user set survives the dialog being hidden and shown again.
    if (!m_fitted) {
        m_fitted = true;
        fitPage();
    }
}

}  // namespace tandorel::app
