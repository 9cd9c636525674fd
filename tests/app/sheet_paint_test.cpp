// Cell formats that only show in the drawing (fill patterns, shrink to fit, rotated text),
// checked on a page painted into an image.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>

#include "app/sheet_renderer.h"
#include "sheet/font_metrics.h"
#include "sheet/page_layout.h"

namespace tandorel::app {
namespace {

using namespace sheet;

constexpr double kPixelsPerPoint = 3;

struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    int count = 0;
};

// Pixels matching `want` inside the cell's rectangle widened by `grow` points on each side,
// the cell's own border lines left out.
template <class Want>
Box pixels(const QImage& img, const Page& page, int row, int col, Want want, double grow = 0) {
    const PageRow* r = nullptr;
    const PageColumn* c = nullptr;
    for (const auto& pr : page.rows)
        if (pr.row == row) r = &pr;
    for (const auto& pc : page.columns)
        if (pc.col == col) c = &pc;
    Box box;
    if (!r || !c) return box;
    const int x0 = static_cast<int>((c->x - grow) * kPixelsPerPoint) + 2;
    const int x1 = static_cast<int>((c->x + c->width + grow) * kPixelsPerPoint) - 2;
    const int y0 = static_cast<int>(r->y * kPixelsPerPoint) + 2;
    const int y1 = static_cast<int>((r->y + r->height) * kPixelsPerPoint) - 2;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            if (!want(img.pixelColor(x, y))) continue;
            ++box.count;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    return box;
}

bool ink(const QColor& c) {
    return c.lightness() < 100;
}

TEST(SheetPaint, PatternsShrinkToFitAndRotation) {
    auto book = Workbook::create();
    Worksheet& ws = book->sheet(0);
    ws.setColumnWidth(1, 10);
    ws.setColumnWidth(2, 10);
    ws.setColumnWidth(3, 10);

    Style pattern;  // 50% grey: blue dots on yellow
    pattern.fill = {2, 0x0000FF, 0xFFFF00};
    ws.setText(1, 1, "");
    ws.setStyle(1, 1, pattern);

    const std::string longText = "康师傅红烧牛肉面五连包家庭装";
    Style shrink;
    shrink.shrink = true;
    ws.setText(2, 1, longText);
    ws.setStyle(2, 1, shrink);
    ws.setText(3, 1, longText);  // the same text without shrinking runs on over B3:C3

    Style turned;
    turned.rotation = 90;
    turned.hAlign = HAlign::Center;
    ws.setText(4, 2, "旋转文字测试");
    ws.setStyle(4, 2, turned);
    ws.setRowHeight(4, 100);

    const PageLayout layout = layoutPages(ws, systemFonts(), {});
    ASSERT_EQ(layout.pages.size(), 1u);
    const Page& page = layout.pages[0];
    QImage img(static_cast<int>(layout.paperWidth * kPixelsPerPoint),
               static_cast<int>(layout.paperHeight * kPixelsPerPoint), QImage::Format_RGB32);
    // Fonts are sized by the device's resolution, as on a printer.
    const int dotsPerMeter = static_cast<int>(std::lround(kPixelsPerPoint * 72 / 0.0254));
    img.setDotsPerMeterX(dotsPerMeter);
    img.setDotsPerMeterY(dotsPerMeter);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        paintPage(ws, layout, 0, p, kPixelsPerPoint);
    }

    const Box blue = pixels(img, page, 1, 1, [](const QColor& c) {
        return c.blue() > 150 && c.red() < 100 && c.green() < 100;
    });
    const Box yellow = pixels(img, page, 1, 1, [](const QColor& c) {
        return c.red() > 200 && c.green() > 200 && c.blue() < 100;
    });
    EXPECT_GT(blue.count, 50) << "pattern colour";
    EXPECT_GT(yellow.count, 50) << "background colour";

    // The shrunk text stays in A2; unshrunk it runs on past A3's right edge.
    const Box shrunk = pixels(img, page, 2, 1, ink, 200);
    const Box full = pixels(img, page, 3, 1, ink, 200);
    const double aRight = (page.columns[0].x + page.columns[0].width) * kPixelsPerPoint;
    ASSERT_GT(shrunk.count, 0);
    EXPECT_LE(shrunk.right, aRight);
    EXPECT_GT(full.right, aRight + 20);

    // Turned a quarter, the six characters run down the 100 pt row inside column B.
    const Box down = pixels(img, page, 4, 2, ink);
    ASSERT_GT(down.count, 0);
    EXPECT_GT(down.bottom - down.top, 50 * kPixelsPerPoint);
    EXPECT_LT(down.right - down.left, 20 * kPixelsPerPoint);
}

}  // namespace
}  // namespace tandorel::app
