/*
 * Converts twip measures to pixels at a given logical DPI, rounding each value on its own to the
 * nearest pixel.
 */
#include "app/twips.h"

#include <cmath>

namespace tandorel::app {

int twipsToPixels(int twips, double logicalDpi) {
    // At 96 dpi, 1935 twips gives 1935*96/1440 = 129 pixels; lround rounds halves away from zero.
    return static_cast<int>(std::lround(twips * logicalDpi / 1440.0));
}

QRect twipsToPixels(const TwipRect& r, double logicalDpi) {
    return {twipsToPixels(r.left, logicalDpi), twipsToPixels(r.top, logicalDpi),
            twipsToPixels(r.width, logicalDpi), twipsToPixels(r.height, logicalDpi)};
}

QSize twipsToPixels(int widthTwips, int heightTwips, double logicalDpi) {
    return {twipsToPixels(widthTwips, logicalDpi), twipsToPixels(heightTwips, logicalDpi)};
}

}  // namespace tandorel::app
