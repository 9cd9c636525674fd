#pragma once
// The window designs are measured in twips (1440 to the logical inch). At 96 dpi one pixel is
// 15 twips; on a screen with another logical DPI every position and size scales with it, the
// way the fonts do.

#include <QRect>
#include <QSize>

namespace tandorel::app {

struct TwipRect {
    int left = 0, top = 0, width = 0, height = 0;
};

int twipsToPixels(int twips, double logicalDpi);
QRect twipsToPixels(const TwipRect& r, double logicalDpi);
QSize twipsToPixels(int widthTwips, int heightTwips, double logicalDpi);

}  // namespace tandorel::app
