// A multi-pane view with three coloured panes under themed tabs in an X
// window. The first pane shows; a click through XTest on the third tab
// shows the third pane (the bound value follows) and draws that tab as the
// front one. Kept as "x11_multipane_first.png" and "x11_multipane.png" in
// the build folder.
#include <gtest/gtest.h>

#include "clickedwindowfixture.h"
#include "gui/graphics/ubrush.h"
#include "gui/values/unumericvalue.h"
#include "gui/views/udrawport.h"
#include "gui/views/uframe.h"
#include "gui/views/umultipane.h"
#include "x11pixels.h"

namespace Kestrovan {
namespace {

// A pane filled with one colour.
class ColourPane : public UView {
public:
    ColourPane(const char* title, uint32_t colour)
        : UView(URect(0, 0, 260, 120), title), colour(colour) {}
    void drawContent(const URect& region) override {
        {
            UDrawPort port(this);
            port.setBrush(UBrush(UColor(uint32(colour))));
            port.paintRect(getLocalRect());
        }
        UView::drawContent(region);
    }
    uint32_t colour;
};

class MultiPaneX11Test : public ClickedWindowX11Test {
protected:
    void TearDown() override {
        ClickedWindowX11Test::TearDown();
        if (value)
            value->dropReference();
    }

    UIntValue* value = nullptr;
};

TEST_F(MultiPaneX11Test, AClickOnATabShowsItsPane) {
    XTestFakeMotionEvent(backend->display(), -1, 5, 5, CurrentTime);
    pump(0.1);
    window = new UWindow(URect(160, 160, 480, 400), "panes", UWindow::kPanelStyle);
    auto* back = new UFrame(URect(0, 0, 320, 240), UFrame::kSolidRect, nullptr);
    window->addView(back);
    auto* panes = new UMultiPane(URect(10, 10, 310, 230), UMultiPane::kTabsTop);
    const char* titles[] = {"Red", "Green", "Blue"};
    for (int32 i = 0; i < 3; i++) panes->addView(new ColourPane(titles[i], kPaneColours[i]));
    value = new UIntValue(0, 0);
    panes->setValue(value);
    back->addView(panes);
    ASSERT_TRUE(window->open());
    pump();

    ASSERT_GT(panes->getTabWidth(), 0);
    EXPECT_EQ(value->getMax(), 2);
    const Point at(inWindow(panes).left, inWindow(panes).top);
    // A point inside the pane area, in window coordinates.
    const Point content(at.h + panes->getBounds().left + 40, at.v + panes->getBounds().top + 30);
    URect third;
    panes->getTabRect(2, third);
    third.offset(at.h, at.v);

    cairo_surface_t* before = shoot("x11_multipane_first.png");
    ASSERT_NE(before, nullptr);
    EXPECT_TRUE(near(pixelAt(before, content.h, content.v), kPaneColours[0], 8))
        << std::hex << pixelAt(before, content.h, content.v);
    int inked = 0;
    for (int y = third.top; y < third.bottom; y++)
        for (int x = third.left; x < third.right; x++) inked += dark(pixelAt(before, x, y));
    EXPECT_GT(inked, 10) << "the third tab shows its title";

    clickAt(Point((third.left + third.right) / 2, (third.top + third.bottom) / 2));
    EXPECT_EQ(panes->getActiveIndex(), 2);
    EXPECT_EQ(value->getValue(), 2);
    cairo_surface_t* after = shoot("x11_multipane.png");
    ASSERT_NE(after, nullptr);
    EXPECT_TRUE(near(pixelAt(after, content.h, content.v), kPaneColours[2], 8))
        << std::hex << pixelAt(after, content.h, content.v);
    // The front tab's face changed colour.
    const Point face(third.left + 4, (third.top + third.bottom) / 2);
    EXPECT_NE(pixelAt(before, face.h, face.v), pixelAt(after, face.h, face.v));
    // The frame's border lies outside the content, left of it.
    EXPECT_FALSE(near(pixelAt(after, at.h + 2, content.v), kPaneColours[2], 8));
    cairo_surface_destroy(before);
    cairo_surface_destroy(after);
}

}  // namespace
}  // namespace Kestrovan
