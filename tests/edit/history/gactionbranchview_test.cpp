// The Edit History branch view in its scroll view over an offscreen window:
// the placing of boxes in rows of branches, the view's size, the pixels of
// boxes, bands and the zigzag over a hidden action, and the clicks and keys
// that choose branches.
#include "edit/history/gactionbranchview.h"

#include "edit/history/gactionprocessorcontroller.h"
#include "gui/controls/uscrollview.h"
#include "gui/graphics/ucolor.h"
#include "historyfixture.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

constexpr uint32_t kBand = 0xCAD6EC;

uint32_t named(int32 index) {
    return UColor(index).getRGB() & 0xffffff;
}

class BranchViewTest : public HistoryFixture {
protected:
    void TearDown() override {
        window.removeAllViews();
        if (controller)
            controller->dropReference();
        HistoryFixture::TearDown();
    }
    void open(CmObjectFilter* filter = nullptr) {
        controller = new GActionProcessorController(processor, filter);
        UView* made = controllerView(controller, "branches", Rect(0, 0, 300, 150));
        ASSERT_NE(made, nullptr);
        scroll = static_cast<UScrollView*>(made);
        window.addView(scroll);
        branches = static_cast<GActionBranchView*>(scroll->getContentView());
        ASSERT_NE(branches, nullptr);
    }
    // "row:column" of each placed box, breadth first.
    std::string placed() {
        std::string text;
        std::vector<GActionBranchView::GActionTreeNode*> queue{branches->getRoot()};
        for (size_t i = 0; i < queue.size(); i++) {
            for (auto& child : queue[i]->children) queue.push_back(child.get());
            if (queue[i]->action)
                text += std::string(text.empty() ? "" : " ") +
                        queue[i]->action->getName().chars8() + "@" + std::to_string(queue[i]->row) +
                        ":" + std::to_string(queue[i]->column) + (queue[i]->skipped ? "~" : "");
        }
        return text;
    }
    void draw() { branches->drawRect(branches->getLocalRect()); }
    // A pixel of the view in window coordinates.
    uint32_t at(int x, int y) {
        Point p(x, y);
        branches->localToWindowPoint(p);
        return pixel(p.h, p.v);
    }

    GActionProcessorController* controller = nullptr;
    UScrollView* scroll = nullptr;
    GActionBranchView* branches = nullptr;
};

TEST_F(BranchViewTest, AnEmptyHistoryDrawsNothingAndTakesTheParentsSize) {
    open();
    EXPECT_TRUE(placed().empty());
    EXPECT_TRUE(branches->getRowBranches().empty());
    UView* client = branches->getParent();
    EXPECT_EQ(branches->getWidth(), std::max(45, client->getWidth()));
    EXPECT_EQ(branches->getHeight(), std::max(30, client->getHeight()));
    draw();
    EXPECT_NE(at(10, 10), kBand) << "no band";
}

TEST_F(BranchViewTest, BranchesArePlacedInRowsWithForksAndNumbersOfTheProcessor) {
    for (const char* letter : {"A", "B", "C"}) record(letter);
    open();
    EXPECT_EQ(placed(), "A@0:0 B@0:1 C@0:2");
    for (const char* letter : {"D", "E", "F"}) record(letter);
    processor->undo();
    processor->undo();
    record("G");
    EXPECT_EQ(placed(), "A@0:0 B@0:1 C@0:2 D@0:3 E@0:4 G@1:4 F@0:5");
    EXPECT_EQ(branches->getRowBranches(), (std::vector<int32>{0, 1}));
    processor->undo();
    processor->undo();
    processor->undo();
    record("H");  // after B: a third row
    EXPECT_EQ(branches->getRowBranches(), (std::vector<int32>{0, 1, 2}));
    EXPECT_EQ(processor->getActiveBranch(), 2);
    // 40 × the largest column + 45 by 40 × the last row + 30, at least the
    // client's size.
    EXPECT_EQ(branches->getWidth(), std::max(40 * 5 + 45, branches->getParent()->getWidth()));
    EXPECT_EQ(branches->getHeight(), std::max(40 * 2 + 30, branches->getParent()->getHeight()));
}

TEST_F(BranchViewTest, ALongHistoryIsPlacedAndReleasedWithoutDeepRecursion) {
    // One chain as deep as the history: placing and releasing it must not
    // take a stack frame per action.
    constexpr int32 kActions = 100000;
    for (int32 i = 0; i < kActions; i++) {
        GAction* action = newEditAction(model, {std::to_string(i)}, "X");
        processor->performAction(action);
        action->dropReference();
    }
    open();
    EXPECT_EQ(branches->getRowBranches(), std::vector<int32>{0});
    EXPECT_EQ(branches->getWidth(), 40 * (kActions - 1) + 45);
    window.removeAllViews();
}

TEST_F(BranchViewTest, ExecutedAndUndoneBoxesAndTheBandsHaveTheirColours) {
    recordTwoBranches();  // row 0: A B C (B, C undone); row 1: D (active)
    open();
    draw();
    // Box corners, clear of the number: A executed, B undone, D executed.
    EXPECT_EQ(at(19, 7), named(20)) << "A";
    EXPECT_EQ(at(59, 7), named(6)) << "B";
    EXPECT_EQ(at(59, 47), named(20)) << "D";
    // The active branch's band (row 1) with its grey frame; row 0 has none.
    EXPECT_EQ(at(10, 50), kBand);
    EXPECT_EQ(at(150, 42), named(7)) << "the frame";
    EXPECT_NE(at(10, 10), kBand);
    // The fork from A down to row 1 runs at x = 29.
    EXPECT_EQ(at(29, 35), named(10));

    // Another branch selected: its band grey, the active one still marked.
    controller->setSelectedBranch(0);
    draw();
    EXPECT_EQ(at(10, 10), named(5));
    EXPECT_EQ(at(10, 50), kBand);
}

TEST_F(BranchViewTest, AHiddenActionLeavesAZigzagInTheFollowersColour) {
    for (const char* letter : {"A", "B", "C"}) record(letter);
    open(new LetterFilter("AC"));
    EXPECT_EQ(placed(), "A@0:0 C@0:1~");
    draw();
    // The zigzag before C's box: executed B before it makes it blue.
    int blue = 0;
    for (int y = 10; y < 21; y++)
        for (int x = 41; x < 58; x++) blue += at(x, y) == named(20) ? 1 : 0;
    EXPECT_GT(blue, 4);
    processor->undo();
    processor->undo();
    draw();
    blue = 0;
    int grey = 0;
    for (int y = 10; y < 21; y++)
        for (int x = 41; x < 58; x++) {
            blue += at(x, y) == named(20) ? 1 : 0;
            grey += at(x, y) == named(10) ? 1 : 0;
        }
    EXPECT_EQ(blue, 0);
    EXPECT_GT(grey, 4);
}

TEST_F(BranchViewTest, ClicksAndKeysChooseBranches) {
    recordTwoBranches();
    open();
    // Above the first row counts as row 0.
    EXPECT_TRUE(branches->onMouseDown(Point(100, 1)));
    EXPECT_EQ(controller->getSelectedBranch(), 0);
    // The active branch's row clears the selection, also on a double click.
    platform.doubleClickAnswer = true;
    EXPECT_TRUE(branches->onMouseDown(Point(100, 45)));
    EXPECT_EQ(controller->getSelectedBranch(), -1);
    EXPECT_EQ(processor->getActiveBranch(), 1);
    // Below the last row counts as the last row.
    platform.doubleClickAnswer = false;
    branches->onMouseDown(Point(100, 140));
    EXPECT_EQ(controller->getSelectedBranch(), -1);

    // Up from the active row, Up again stays, Down back to the active one.
    EXPECT_TRUE(branches->onKeyDown(UKeyCode(0, 12, 0)));
    EXPECT_EQ(controller->getSelectedBranch(), 0);
    EXPECT_TRUE(branches->onKeyDown(UKeyCode(0, 12, 0)));
    EXPECT_EQ(controller->getSelectedBranch(), 0);
    EXPECT_TRUE(branches->onKeyDown(UKeyCode(0, 14, 0)));
    EXPECT_EQ(controller->getSelectedBranch(), -1);
    EXPECT_TRUE(branches->onKeyDown(UKeyCode(0, 14, 0)));
    EXPECT_EQ(controller->getSelectedBranch(), -1) << "Down on the last row";
    EXPECT_FALSE(branches->onKeyDown(UKeyCode(u'x', 0, 0)));

    // A modified Return activates the selected branch; a double click on
    // another row makes its branch active.
    controller->setSelectedBranch(0);
    EXPECT_TRUE(branches->onKeyDown(UKeyCode(0, 4, UKeyCode::kCommand)));
    EXPECT_EQ(processor->getActiveBranch(), 0);
    EXPECT_EQ(undoName(), "C");
    platform.doubleClickAnswer = true;
    branches->onMouseDown(Point(100, 45));
    EXPECT_EQ(processor->getActiveBranch(), 1);
    EXPECT_EQ(undoName(), "D");
}

}  // namespace
