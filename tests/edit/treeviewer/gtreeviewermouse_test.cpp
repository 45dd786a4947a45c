// The outline's clicks: a plain click selects the row alone, Command adds
// and removes, Shift selects the range of rows at the clicked depth, a
// second click on the only selected title starts a rename (or, with several
// selected and informer flag 0x20, selects that one alone), a click below
// the rows clears the selection, and hovering tells the informer.
#include <gtest/gtest.h>

#include "gui/core/ucontroller.h"
#include "treeviewerfixture.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

using Titles = std::vector<std::u16string>;
using V = GTreeViewerBase;

// Notes what the pointer is over.
class HoverInformer : public ScriptedTreeInformer {
public:
    using ScriptedTreeInformer::ScriptedTreeInformer;
    void mouseOverCell(GTreeEntry* entry, int32 row, int32 column) override {
        over.push_back({entry, row, column});
    }
    struct Over {
        GTreeEntry* entry;
        int32 row, column;
    };
    std::vector<Over> over;
};

class TreeViewerMouse : public TreeViewerFixture {
protected:
    void TearDown() override {
        UController::setKeyModifiers(0);
        TreeViewerFixture::TearDown();
    }
    // A press on the entry's title (within the text), with the modifiers.
    bool press(GTreeEntry* entry, uint32 modifiers = 0) {
        GTreeRowInfo info;
        info.entry = entry;
        URect rect;
        EXPECT_TRUE(viewer->getEntryRowRect(info, rect));
        UController::setKeyModifiers(modifiers);
        bool handled = viewer->onMouseDown(Point(rect.right - 3, rect.top + 8));
        UController::setKeyModifiers(0);
        deliver();
        return handled;
    }
};

TEST_F(TreeViewerMouse, ClicksSelectAloneAddRemoveAndClear) {
    open(V::kMultiSelect);
    tree->setExpanded(alpha, true);
    EXPECT_TRUE(press(a1));
    EXPECT_EQ(selected(), (Titles{u"a1"}));
    EXPECT_TRUE(press(a3, UKeyCode::kCommand));
    EXPECT_EQ(selected(), (Titles{u"a1", u"a3"}));
    EXPECT_TRUE(press(a1, UKeyCode::kCommand));
    EXPECT_EQ(selected(), (Titles{u"a3"})) << "Command on a selected entry removes it";
    EXPECT_TRUE(press(a2));
    EXPECT_EQ(selected(), (Titles{u"a2"}));
    EXPECT_FALSE(viewer->onMouseDown(Point(40, 190))) << "below the rows";
    EXPECT_TRUE(selected().empty());
    EXPECT_EQ(viewer->getFocusEntry(), nullptr);
}

TEST_F(TreeViewerMouse, ShiftSelectsTheRangeAtTheClickedDepth) {
    open(V::kMultiSelect);
    tree->setExpanded(alpha, true);
    tree->setExpanded(beta, true);
    press(a2);
    press(b1, UKeyCode::kShift);
    EXPECT_EQ(selected(), (Titles{u"a2", u"a3", u"b1"})) << "Beta lies at another depth";
    informer->setFlags(GTreeInformer::kFreeSelections);
    viewer->selectAll(false);
    press(a3);
    press(b1, UKeyCode::kShift);
    EXPECT_EQ(selected(), (Titles{u"a3", u"Beta", u"b1"}));
}

TEST_F(TreeViewerMouse, ASecondClickOnTheTitleRenamesOrNarrowsTheSelection) {
    open(V::kMultiSelect);
    tree->setExpanded(alpha, true);
    press(a1);
    EXPECT_EQ(viewer->getEditControl(), nullptr);
    press(a1);
    EXPECT_NE(viewer->getEditControl(), nullptr) << "the only selected title";
    EXPECT_EQ(viewer->getEditEntry(), a1);
    viewer->setEditControl(nullptr);

    informer->setFlags(GTreeInformer::kReselectOnClick);
    press(a2, UKeyCode::kCommand);
    ASSERT_EQ(selected(), (Titles{u"a1", u"a2"}));
    press(a2);
    EXPECT_EQ(selected(), (Titles{u"a2"}));
    EXPECT_EQ(viewer->getEditControl(), nullptr);
}

TEST_F(TreeViewerMouse, HoveringTellsTheInformerWhatIsUnderThePointer) {
    auto* hover = new HoverInformer(tree, 0);
    auto* own = new GTreeViewer(URect(0, 0, kWidth, kHeight), hover, V::kMouseOver);
    window.addView(own);
    EXPECT_TRUE(own->onMouseMove(Point(40, 30)));
    EXPECT_TRUE(own->onMouseExit(Point(40, 30)));
    ASSERT_EQ(hover->over.size(), 2u);
    EXPECT_EQ(hover->over[0].entry, alpha);
    EXPECT_EQ(hover->over[0].row, 1);
    EXPECT_EQ(hover->over[1].entry, nullptr);
    EXPECT_EQ(hover->over[1].row, -1);
    window.removeView(own);
    own->dropReference();
    hover->dropReference();
}

}  // namespace
