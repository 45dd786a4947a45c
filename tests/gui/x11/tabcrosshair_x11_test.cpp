// A tab view and a cross-hair view in an X window. A click through XTest on
// the second tab selects it (the bound value follows) and redraws the
// first two tabs only; moving the pointer into the cross-hair view shows a
// black vertical and horizontal line through the pointer over grey mask
// bands on the view's green content (only there). Kept as "x11_tabs_first.png",
// "x11_tabs_second.png" and "x11_crosshair.png" in the build folder.
#include <gtest/gtest.h>

#include "clickedwindowfixture.h"
#include "gui/graphics/ubrush.h"
#include "gui/values/unumericvalue.h"
#include "gui/views/ucrosshaircursor.h"
#include "gui/views/udrawport.h"
#include "gui/views/uframe.h"
#include "gui/views/utabview.h"

namespace Kestrovan {
namespace {

constexpr uint32_t kCrosshairGreen = 0x00c000;

// A cross-hair view on green content.
class GreenCrossHairView : public UCrossHairView {
public:
    using UCrossHairView::UCrossHairView;
    void drawContent(const URect& region) override {
        {
            UDrawPort port(this);
            port.setBrush(UBrush(UColor(uint32(kCrosshairGreen))));
            port.paintRect(getLocalRect());
        }
        UCrossHairView::drawContent(region);
    }
};

class TabCrossHairX11Test : public ClickedWindowX11Test {
protected:
    void SetUp() override {
        ClickedWindowX11Test::SetUp();
        settings = UCrossHairCursor::settings();
        UCrossHairCursor::settings() = UCrossHairCursor::defaultSettings();
    }
    void TearDown() override {
        ClickedWindowX11Test::TearDown();
        if (value)
            value->dropReference();
        UCrossHairCursor::settings() = settings;
    }
    // A checksum of the pixels of the rectangle.
    static uint64_t sumOf(cairo_surface_t* png, const Rect& r) {
        uint64_t sum = 0;
        for (int y = r.top; y < r.bottom; y++)
            for (int x = r.left; x < r.right; x++) sum = sum * 31 + pixelAt(png, x, y);
        return sum;
    }

    UIntValue* value = nullptr;
    UCrossHairCursor::Settings settings;
};

TEST_F(TabCrossHairX11Test, AClickSelectsATabAndThePointerShowsTheCrossHair) {
    // The pointer away from where the window opens.
    XTestFakeMotionEvent(backend->display(), -1, 5, 5, CurrentTime);
    pump(0.1);
    window = new UWindow(URect(150, 150, 470, 390), "tabs", UWindow::kPanelStyle);
    auto* back = new UFrame(URect(0, 0, 320, 240), UFrame::kSolidRect, nullptr);
    window->addView(back);
    auto* tabs = new UTabView(URect(10, 10, 310, 40), 0);
    for (const char* title : {"One", "Two", "Three"})
        tabs->addView(new UView(URect(0, 0, 10, 10), title));
    value = new UIntValue(0, 0);
    tabs->setValue(value);
    back->addView(tabs);
    auto* cross = new GreenCrossHairView(URect(10, 60, 310, 230));
    back->addView(cross);
    ASSERT_TRUE(window->open());
    pump();

    ASSERT_GT(tabs->getTabWidth(), 0);
    EXPECT_EQ(value->getMax(), 2);
    URect tab[3];
    for (int32 i = 0; i < 3; i++) {
        tabs->getTabRect(i, tab[i]);
        tab[i].offset(inWindow(tabs).left, inWindow(tabs).top);
    }
    cairo_surface_t* before = shoot("x11_tabs_first.png");
    ASSERT_NE(before, nullptr);
    for (int32 i = 0; i < 3; i++) {
        int inked = 0;
        for (int y = tab[i].top; y < tab[i].bottom; y++)
            for (int x = tab[i].left; x < tab[i].right; x++) inked += dark(pixelAt(before, x, y));
        EXPECT_GT(inked, 10) << "tab " << i << " shows its title";
    }

    clickAt(Point((tab[1].left + tab[1].right) / 2, (tab[1].top + tab[1].bottom) / 2));
    EXPECT_EQ(tabs->getActiveIndex(), 1);
    EXPECT_EQ(value->getValue(), 1);
    cairo_surface_t* after = shoot("x11_tabs_second.png");
    ASSERT_NE(after, nullptr);
    EXPECT_NE(sumOf(before, tab[0]), sumOf(after, tab[0])) << "the first tab is plain now";
    EXPECT_NE(sumOf(before, tab[1]), sumOf(after, tab[1])) << "the second is selected";
    EXPECT_EQ(sumOf(before, tab[2]), sumOf(after, tab[2]));
    cairo_surface_destroy(before);
    cairo_surface_destroy(after);

    // The pointer into the cross-hair view.
    const Rect area = inWindow(cross);
    const Point at(area.left + 120, area.top + 70);
    moveTo(Point(at.h - 30, at.v - 20));
    moveTo(at);
    UCrossHairCursor* cursor = cross->getCrossHair();
    ASSERT_TRUE(cursor->isShown());
    EXPECT_EQ(cursor->getPosition(), Point(120, 70));
    cairo_surface_t* png = shoot("x11_crosshair.png");
    ASSERT_NE(png, nullptr);
    const uint32_t mask = UCrossHairCursor::getMaskColor();
    EXPECT_TRUE(dark(pixelAt(png, at.h, area.top + 10))) << "the vertical line";
    EXPECT_TRUE(dark(pixelAt(png, area.left + 10, at.v))) << "the horizontal line";
    EXPECT_TRUE(near(pixelAt(png, at.h + 1, area.top + 10), mask, 40)) << "its mask";
    EXPECT_TRUE(near(pixelAt(png, area.left + 10, at.v + 1), mask, 40));
    EXPECT_TRUE(near(pixelAt(png, at.h + 20, at.v + 20), kCrosshairGreen, 30)) << "the content";
    EXPECT_TRUE(near(pixelAt(png, at.h - 30, area.top + 10), kCrosshairGreen, 30)) << "no old line";
    cairo_surface_destroy(png);
}

}  // namespace
}  // namespace Kestrovan
