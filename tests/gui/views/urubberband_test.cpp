// Rubber bands: how tracking moves the edges, turns the band over, moves it
// within its limits and draws lines; drawing only once the band is more
// than a point; the overlay window shared by the bands of one window; and
// the whole overlay cleared after the scroll view scrolled.
#include "gui/views/urubberband.h"

#include "containers/cmlinkedlist.h"
#include "gui/views/uoverlaywindow.h"
#include "overlaytesting.h"

namespace Kestrovan {
namespace {

using KestrovanTest::OverlayTest;
using KestrovanTest::text;

using RubberBandTest = OverlayTest;

TEST_F(RubberBandTest, TrackingMovesTurnsAndLimitsTheBand) {
    struct Step {
        UPoint mouse;
        const char* rect;
        uint16 flags;
    };
    struct Case {
        const char* what;
        URect start;
        UPoint grab;
        uint16 flags;
        URect limits;
        std::vector<Step> steps;
    };
    const URect none(-2147483647, -2147483647, 2147483647, 2147483647);
    const Case cases[] = {
        {"selection turns over and back",
         URect(100, 100, 100, 100),
         UPoint(100, 100),
         URubberBand::kSelection,
         none,
         {{UPoint(50, 150), "(50, 100, 100, 150)", 0x8024},
          {UPoint(200, 80), "(100, 80, 200, 100)", 0x8018}}},
        {"an edge that may not cross stops at the other",
         URect(100, 100, 150, 150),
         UPoint(150, 120),
         URubberBand::kRightEdge,
         none,
         {{UPoint(50, 0), "(100, 100, 100, 150)", 0x0008}}},
        {"moving stays inside the limits",
         URect(0, 0, 100, 50),
         UPoint(0, 0),
         URubberBand::kMove,
         URect(0, 0, 300, 200),
         {{UPoint(280, 190), "(200, 150, 300, 200)", 0x0002},
          {UPoint(-40, 20), "(0, 20, 100, 70)", 0x0002}}},
        {"a line ignores the limits",
         URect(10, 10, 10, 10),
         UPoint(10, 10),
         URubberBand::kLine,
         URect(0, 0, 20, 20),
         {{UPoint(150, 90), "(10, 10, 150, 90)", 0x0001}}},
    };
    for (const Case& c : cases) {
        URubberBand band(panel, c.start, c.grab, c.flags);
        band.setLimits(c.limits);
        for (const Step& step : c.steps) {
            band.track(step.mouse);
            URect rect;
            band.getRect(rect);
            EXPECT_EQ(text(rect), step.rect) << c.what;
            EXPECT_EQ(band.getFlags(), step.flags) << c.what;
            EXPECT_TRUE(band.isShown()) << c.what;
        }
    }
}

TEST_F(RubberBandTest, ABandIsDrawnOnceItIsMoreThanAPointAndOnlyOnTheOverlay) {
    URubberBand band(panel, URect(20, 20, 20, 20), UPoint(20, 20), URubberBand::kSelection);
    band.show();
    EXPECT_FALSE(band.isShown()) << "a single point stays undrawn";
    UOverlayWindow* overlay = band.getOverlayWindow();
    ASSERT_NE(overlay, nullptr);
    band.track(UPoint(80, 60));
    ASSERT_TRUE(band.isShown());
    ASSERT_TRUE(overlay->isOpen());
    // The panel lies at (20, 30) in its window: the band covers (40, 50) to
    // (100, 90) of the overlay.
    uint32 inside = alphaAt(overlay, 70, 70);
    EXPECT_GE(inside, 30u);
    EXPECT_LE(inside, 45u) << "a translucent fill";
    EXPECT_GT(alphaAt(overlay, 40, 70), 90u) << "the black edge";
    EXPECT_LT(nsWindowOf(overlay)->pixelAt(40, 70) & 0xff, 0x20u);
    EXPECT_EQ(alphaAt(overlay, 120, 70), 0u);
    EXPECT_EQ(nsWindowOf(window)->pixelAt(70, 70) & 0xffffff, 0x2040c0u) << "content untouched";

    // The same point again draws nothing; after a hide it shows again.
    overlay->drawBackground(overlay->getLocalRect());
    band.track(UPoint(80, 60));
    EXPECT_EQ(alphaAt(overlay, 70, 70), 0u);
    band.hide();
    EXPECT_FALSE(band.isShown());
    band.track(UPoint(80, 60));
    EXPECT_TRUE(band.isShown());
    EXPECT_GE(alphaAt(overlay, 70, 70), 30u);
    band.hide();
    EXPECT_EQ(alphaAt(overlay, 70, 70), 0u) << "hiding erases";
    EXPECT_EQ(alphaAt(overlay, 40, 70), 0u);
}

TEST_F(RubberBandTest, BandsOfOneWindowShareOneOverlay) {
    CmLinkedList& registry = TransWindowConnection::registry();
    int32 entries = registry.getCount();
    auto* first = new URubberBand(panel, URect(0, 0, 10, 10), UPoint(0, 0), 0x8028);
    auto* second = new URubberBand(window, URect(5, 5, 6, 6), UPoint(5, 5), 0x0001);
    UOverlayWindow* overlay = first->getOverlayWindow();
    EXPECT_EQ(second->getOverlayWindow(), overlay);
    EXPECT_EQ(overlay->getReferenceCount(), 2);
    EXPECT_EQ(registry.getCount(), entries + 1);
    // Only the registry's entry hears when the overlay goes: no copies.
    EXPECT_EQ(TransWindowConnection::find(window)->clone(), nullptr);
    first->track(UPoint(30, 30));
    first->dropReference();
    EXPECT_EQ(overlay->getReferenceCount(), 1);
    EXPECT_TRUE(overlay->isOpen());
    EXPECT_NE(TransWindowConnection::find(window), nullptr);
    second->dropReference();
    EXPECT_EQ(TransWindowConnection::find(window), nullptr);
    EXPECT_EQ(registry.getCount(), entries);
}

TEST_F(RubberBandTest, AfterTheScrollViewScrolledTheWholeOverlayIsCleared) {
    auto* scroll = new KestrovanTest::UScrollView(URect(0, 140, 280, 200));
    window->addView(scroll);
    auto* inner = new KestrovanTest::PaintedView(URect(0, 0, 200, 50), 0x20a020);
    scroll->addView(inner);
    URubberBand band(inner, URect(5, 5, 5, 5), UPoint(5, 5), URubberBand::kSelection);
    band.track(UPoint(40, 30));
    EXPECT_FALSE(band.willEraseAll());
    UOverlayWindow* overlay = band.getOverlayWindow();
    // Something else left on the overlay, far from the band.
    {
        UDrawPort port(static_cast<UView*>(overlay));
        port.setBrush(UBrush(UColor(uint32(0xff0000))));
        port.paintRect(URect(250, 10, 260, 20));
    }
    EXPECT_GT(alphaAt(overlay, 255, 15), 0u);
    band.track(UPoint(45, 35));
    EXPECT_GT(alphaAt(overlay, 255, 15), 0u) << "only the band's area is erased";

    scroll->vertical.setValue(20);
    UpdateHandler::instance()->deliverDeferredChanges(nullptr);
    EXPECT_TRUE(band.willEraseAll());
    band.track(UPoint(50, 35));
    EXPECT_FALSE(band.willEraseAll());
    EXPECT_EQ(alphaAt(overlay, 255, 15), 0u) << "the whole overlay was cleared";
    EXPECT_GT(alphaAt(overlay, 30, 165), 0u) << "and the band drawn again";
}

}  // namespace
}  // namespace Kestrovan
