/*
 * Checks twipsToPixels and the Launcher window. The twips cases pin the scale, the rounding and
 * the scaling with dpi. The launcher test checks the window's name, title, size, flags and exactly
 * four push buttons. For each button it checks the caption and geometry, then clicks it and checks
 * that the callback received exactly that button's WindowKind.
 */
#include "app/launcher.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <vector>

#include "app/designed_window.h"
#include "app/twips.h"

namespace tandorel::app {
namespace {

TEST(Twips, FifteenToAPixelAt96DpiAndScaledWithTheScreen) {
    struct Case {
        int twips;
        double dpi;
        int pixels;
    };
    // pixels = twips × dpi / 1440, rounded. 7 at 96 gives 0.47 → 0 and 8 gives 0.53 → 1. 2655 at
    // 144 gives 265.5 → 266, so a half rounds up. 1935 at 192 gives exactly 258.
    const Case cases[] = {
        {15, 96, 1}, {1440, 96, 96},   {7260, 96, 484},  {7, 96, 0},
        {8, 96, 1},  {1440, 120, 120}, {2655, 144, 266}, {1935, 192, 258},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(twipsToPixels(c.twips, c.dpi), c.pixels) << c.twips << " twips at " << c.dpi;
    }
}

TEST(Launcher, CaptionSizeAndFourButtonsInAGrid) {
    std::vector<frame::WindowKind> shown;
    Launcher launcher([&shown](frame::WindowKind k) { shown.push_back(k); });
    ASSERT_EQ(launcher.logicalDpiY(), 96) << "the expected pixels assume a 96-dpi screen";

    EXPECT_EQ(launcher.objectName(), QString::fromUtf8("Tandorel盘点工具"));
    EXPECT_EQ(launcher.windowTitle(), QString::fromUtf8("Tandorel盘点工具"));
    EXPECT_EQ(launcher.size(), QSize(484, 330));
    EXPECT_FALSE(launcher.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(launcher.windowFlags() & Qt::WindowCloseButtonHint);

    struct Expected {
        const char* name;
        const char* caption;
        QRect geometry;
        frame::WindowKind shows;
    };
    const Expected buttons[] = {
        {"E店通盘点", "E店通盘点", {24, 56, 177, 89}, frame::WindowKind::Edt},
        {"星锐盘点", "星锐盘点", {256, 56, 177, 89}, frame::WindowKind::Xr},
        {"库存盘点单处理", "星锐库存盘点单处理", {24, 200, 177, 89}, frame::WindowKind::CountSheet},
        {"门店商品档案处理", "门店商品档案处理", {256, 200, 177, 89}, frame::WindowKind::Archive},
    };
    // Exactly four buttons, so no extra button passes unnoticed.
    EXPECT_EQ(launcher.findChildren<QPushButton*>().size(), 4);
    for (const Expected& e : buttons) {
        auto* b = control<QPushButton>(&launcher, e.name);
        ASSERT_NE(b, nullptr) << e.name;
        EXPECT_EQ(b->text(), QString::fromUtf8(e.caption));
        EXPECT_EQ(b->geometry(), e.geometry) << e.name;
        // Cleared before each click, so the vector holds only the kind from this click.
        shown.clear();
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_EQ(shown, std::vector<frame::WindowKind>{e.shows}) << e.name;
    }
}

}  // namespace
}  // namespace tandorel::app
