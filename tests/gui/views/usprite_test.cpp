// Sprites: the rectangles a move uncovers. A sprite drawn on its overlay is
// tested with the platform layer's windows (mac).
#include "gui/views/usprite.h"

#include "overlaytesting.h"

namespace Kestrovan {
namespace {

using KestrovanTest::text;

// For a move from o to n, the old rect splits into a full-width band above or below the overlap, a
// side band in the overlap's rows, and the overlap as rest. The first case gives areas of 40 + 18
// + 42 = 100.
TEST(USpriteRects, TheUncoveredBandsAndTheRestCoverTheOldRect) {
    struct Case {
        URect o, n;
        const char *first, *second, *rest;
    };
    // Rects that lie apart, like equal ones, leave both bands empty and make rest the whole old
    // rect. In the touching case the second band takes the whole old rect and rest has no width.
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
        // A gap between the parts lowers this sum and an overlap raises it.
        EXPECT_EQ(area(first) + area(second) + area(rest), area(c.o)) << text(c.n);
    }
}

}  // namespace
}  // namespace Kestrovan
