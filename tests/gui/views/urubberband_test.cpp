// Rubber bands: how tracking moves the edges, turns the band over, moves it
// within its limits and draws lines, and the overlay window shared by the
// bands of one window, on recording platform windows. What a band draws on
// its overlay is tested with the platform layer's windows (mac).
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

}  // namespace
}  // namespace Kestrovan
