// Sprites: the rectangles a move uncovers, and a sprite drawn on its
// overlay by its owner's function, moved, not redrawn for a move to where
// it is, and going on without drawing once its overlay is gone.
#include "gui/views/usprite.h"

#include "gui/views/uoverlaywindow.h"
#include "overlaytesting.h"

namespace Kestrovan {
namespace {

using KestrovanTest::OverlayTest;
using KestrovanTest::text;

TEST(USpriteRects, TheUncoveredBandsAndTheRestCoverTheOldRect) {
    struct Case {
        URect o, n;
        const char *first, *second, *rest;
    };
    const Case cases[] = {
        {URect(0, 0, 10, 10), URect(3, 4, 13, 14), "(0, 0, 10, 4)", "(0, 4, 3, 10)",
         "(3, 4, 10, 10)"},
        {URect(0, 0, 10, 10), URect(20, 0, 30, 10), "(0, 0, 0, 0)", "(0, 0, 0, 0)",
         "(0, 0, 10, 10)"},
        {URect(0, 0, 10, 10), URect(10, 0, 20, 10), "(0, 0, 10, 0)", "(0, 0, 10, 10)",
         "(10, 0, 10, 10)"},
        {URect(0, 0, 10, 10), URect(0, 0, 10, 10), "(0, 0, 0, 0)", "(0, 0, 0, 0)",
         "(0, 0, 10, 10)"},
        {URect(10, 10, 20, 20), URect(6, 13, 16, 23), "(10, 10, 20, 13)", "(16, 13, 20, 20)",
         "(10, 13, 16, 20)"},
        {URect(10, 10, 20, 20), URect(12, 7, 22, 17), "(10, 17, 20, 20)", "(10, 10, 12, 17)",
         "(12, 10, 20, 17)"},
        {URect(10, 10, 20, 20), URect(8, 5, 18, 15), "(10, 15, 20, 20)", "(18, 10, 20, 15)",
         "(10, 10, 18, 15)"},
    };
    for (const Case& c : cases) {
        URect first, second, rest;
        USprite::getUncoveredRects(c.o, c.n, first, second, rest);
        EXPECT_EQ(text(first), c.first) << text(c.n);
        EXPECT_EQ(text(second), c.second) << text(c.n);
        EXPECT_EQ(text(rest), c.rest) << text(c.n);
        auto area = [](const URect& r) {
            return r.isEmpty() ? 0 : int64(r.getWidth()) * r.getHeight();
        };
        EXPECT_EQ(area(first) + area(second) + area(rest), area(c.o)) << text(c.n);
    }
}

int draws = 0;

void drawSquare(UDrawPort* port, USprite* sprite) {
    draws++;
    port->setBrush(UBrush(UColor(uint32(0xc02020))));
    port->paintRect(sprite->getRect());
}

using SpriteTest = OverlayTest;

TEST_F(SpriteTest, ASpriteMovesOverItsViewOnItsOverlay) {
    draws = 0;
    auto* sprite = new USprite(panel, URect(10, 10, 30, 30), 2, drawSquare, UPoint(15, 15), 1);
    UOverlayWindow* overlay = sprite->getOverlayWindow();
    ASSERT_NE(overlay, nullptr);
    EXPECT_TRUE(overlay->isOpen());
    sprite->show(nullptr, nullptr);
    EXPECT_EQ(draws, 1);
    // The panel lies at (20, 30): the sprite covers (30, 40) to (50, 60).
    EXPECT_GT(alphaAt(overlay, 40, 50), 0u);

    sprite->moveTo(nullptr, UPoint(75, 55));
    EXPECT_EQ(draws, 2);
    EXPECT_EQ(text(sprite->getRect()), "(70, 50, 90, 70)");
    EXPECT_EQ(alphaAt(overlay, 40, 50), 0u) << "the old place cleared";
    EXPECT_GT(alphaAt(overlay, 100, 90), 0u);
    sprite->moveTo(nullptr, UPoint(75, 55));
    EXPECT_EQ(draws, 2) << "the same position draws nothing";

    sprite->hide(nullptr);
    sprite->moveTo(nullptr, UPoint(5, 5));
    EXPECT_EQ(draws, 2) << "a hidden sprite moves without drawing";
    EXPECT_EQ(nsWindowOf(window)->pixelAt(60, 60) & 0xffffff, 0x2040c0u);

    overlay->closeWindow();  // goes before the sprite
    EXPECT_EQ(sprite->getOverlayWindow(), nullptr);
    sprite->show(nullptr, nullptr);
    EXPECT_TRUE(sprite->isShown());
    EXPECT_EQ(draws, 2);
    sprite->dropReference();
}

}  // namespace
}  // namespace Kestrovan
