// Cell grids: the cells' geometry in row and column order, and the popup
// that answers the cell under the mouse when the button changes state.
#include "gui/popups/usubrectview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "popupfixture.h"

using namespace Kestrovan;

namespace {

class RecordingGrid : public USubRectView {
public:
    RecordingGrid(int16 order) : USubRectView(4, 10, 16, 12, order) {}
    void drawCell(int32 index, bool highlighted) override {
        drawn.push_back(std::to_string(index) + (highlighted ? "+" : "-"));
    }
    std::vector<std::string> drawn;
};

TEST(USubRectView, CellsFillRowsOrColumnsAndTheViewIsTheGridsSize) {
    struct Case {
        int16 order;
        int32 index;
        URect cell;
    } cases[] = {
        {0, 5, URect(16, 12, 32, 24)}, {0, 1, URect(16, 0, 32, 12)}, {0, 9, URect(16, 24, 32, 36)},
        {1, 5, URect(16, 12, 32, 24)}, {1, 1, URect(0, 12, 16, 24)}, {1, 9, URect(32, 12, 48, 24)},
    };
    for (const Case& c : cases) {
        RecordingGrid grid(c.order);
        URect cell;
        EXPECT_EQ(grid.getSubRect(cell, c.index), c.cell) << c.order << "/" << c.index;
    }
    RecordingGrid rows(0), columns(1);
    EXPECT_EQ(rows.getFrame(), URect(0, 0, 64, 36));
    EXPECT_EQ(columns.getFrame(), URect(0, 0, 48, 48));
    rows.drawContent(rows.getLocalRect());
    EXPECT_EQ(rows.drawn.size(), 10u);
    EXPECT_EQ(rows.drawn.front(), "0-");
}

class SubRectPopupTest : public KestrovanTest::PopupFixture {};

TEST_F(SubRectPopupTest, TheReleaseAnswersTheCellUnderTheMouse) {
    struct Case {
        Point atRelease;  // in the grid
        int32 answer;
    } cases[] = {{Point(40, 20), 6}, {Point(200, 200), -1}};
    for (const Case& c : cases) {
        auto* grid = new RecordingGrid(0);
        // Held at the press; the mouse moves over cell 1, then to the
        // release point, where the button comes up.
        platform.buttons = 1;
        int32 pass = 0;
        URect popupFrame;
        platform.onTrack = [&] {
            UWindow* popup = grid->getWindow();
            ASSERT_NE(popup, nullptr);
            popupFrame = popup->getFrame();
            const Point at = pass == 0 ? Point(20, 2) : c.atRelease;
            platform.mouse = Point(popupFrame.left + at.h, popupFrame.top + at.v);
            if (pass++ == 2)
                platform.buttons = 0;
        };
        EXPECT_EQ(USubRectView::trackPopup(grid, UPoint(980, 100)), c.answer);
        platform.onTrack = nullptr;
        // Shifted left to lie inside the desktop.
        EXPECT_EQ(popupFrame, URect(1000 - 64, 100, 1000, 136));
        // The first plain drawing is asked for no cell (-1).
        ASSERT_GE(grid->drawn.size(), 2u);
        EXPECT_EQ(grid->drawn[0], "-1-");
        EXPECT_EQ(grid->drawn[1], "1+");
        EXPECT_EQ(grid->drawn.back(), c.answer < 0 ? "1-" : "6+");
        EXPECT_EQ(grid->getParent(), nullptr);
        EXPECT_EQ(grid->getReferenceCount(), 1);
        grid->dropReference();
    }
}

TEST_F(SubRectPopupTest, OpenedWithTheButtonUpTheNextPressChooses) {
    EXPECT_EQ(USubRectView::trackPopup(nullptr, UPoint(10, 10)), -1);
    auto* grid = new RecordingGrid(1);
    // Released when the popup opens: hovering changes the highlight, the
    // press over cell 5 ends the popup with that cell.
    platform.buttons = 0;
    int32 pass = 0;
    platform.onTrack = [&] {
        const URect& popup = grid->getWindow()->getFrame();
        const Point at = pass == 0 ? Point(3, 3) : Point(20, 15);
        platform.mouse = Point(popup.left + at.h, popup.top + at.v);
        if (pass++ == 2)
            platform.buttons = 1;
    };
    EXPECT_EQ(USubRectView::trackPopup(grid, UPoint(50, 60)), 5);
    platform.onTrack = nullptr;
    ASSERT_GE(grid->drawn.size(), 3u);
    EXPECT_EQ(grid->drawn[1], "0+");
    EXPECT_EQ(grid->drawn[2], "0-");
    EXPECT_EQ(grid->drawn.back(), "5+");
    EXPECT_EQ(grid->getParent(), nullptr);
    grid->dropReference();
}

}  // namespace
