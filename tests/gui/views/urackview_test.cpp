/*
 * Exercises a rack that stacks expandable views and controls which of them are open, by stepping,
 * exclusive choice, name, bit set, mouse click, saved attributes and messages. The fixture builds
 * a fresh rack of three views for each test. Most checks read the open views back as a string of
 * ones and zeros in rack order. Views belong to the rack once added, so a test drops one only
 * after removing it.
 */
#include "gui/views/urackview.h"

#include <gtest/gtest.h>

#include <string>

#include "base/bitset.h"
#include "components/fmessage.h"
#include "containers/fattributes.h"
#include "gui/core/ucontroller.h"
#include "gui/values/unumericvalue.h"
#include "gui/views/uexpandview.h"
#include "support/templatebuilderdouble.h"

using namespace Kestrovan;
using KestrovanTest::RecordingBuilderController;
using KestrovanTest::ScopedTemplateBuilder;

namespace {

// A rack of expand views "A", "B", "C", each 20 high with a 50-high body.
class RackTest : public ::testing::Test {
protected:
    // The template and the builder come before the loop because add() names the one and passes the
    // other. The rack already exists here through its member initializer.
    RackTest() {
        templates.define("Body", 100, 50);
        builder = new RecordingBuilderController;
        for (const char* name : {"A", "B", "C"}) add(name);
    }
    ~RackTest() override {
        rack->dropReference();
        builder->dropReference();
    }
    // The returned pointer is borrowed: addView() takes over the new view's reference, so callers
    // must not drop it.
    UExpandView* add(const char* name) {
        auto* view =
            new UExpandView(URect(0, 0, 100, 20), UExpandView::kTitleExpand, nullptr, nullptr);
        view->setExpansion("Body", builder);
        view->setName(name);
        rack->addView(view);
        return view;
    }
    UExpandView* at(int32 i) const { return rack->getExpandView(i); }
    std::string states() const {
        std::string s;
        for (int32 i = 0; i < rack->countExpandViews(); i++) s += at(i)->isExpanded() ? '1' : '0';
        return s;
    }

    ScopedTemplateBuilder templates;
    RecordingBuilderController* builder;
    URackView* rack = new URackView(URect(0, 0, 100, 0), nullptr);
};

TEST_F(RackTest, ExpandsNextPreviousAndExclusivelyAndLaysItsViewsOut) {
    EXPECT_TRUE(rack->getFlags() & UView::kStateSaved);
    EXPECT_EQ(rack->getLayoutFlags(), 2u);
    EXPECT_EQ(rack->countExpandViews(), 3);
    EXPECT_TRUE(rack->isAllCollapsed());
    // Two collapsed headers of 20 lie above C.
    EXPECT_EQ(at(2)->getFrame().top, 40);

    // B now takes 20 + 50 from its top at 20, which puts C at 90.
    at(1)->setExpanded(true);
    EXPECT_EQ(at(2)->getFrame().top, 90);  // re-laid out below the open body
    // Stepping moves the single open view and wraps at both ends: from B to C, on to A, back to C,
    // then to B.
    rack->expandNext();
    EXPECT_EQ(states(), "001");
    rack->expandNext();
    EXPECT_EQ(states(), "100");
    rack->expandPrevious();
    EXPECT_EQ(states(), "001");
    rack->expandPrevious();
    EXPECT_EQ(states(), "010");
    EXPECT_EQ(rack->getExpandedIndex(), 1);
    EXPECT_EQ(at(2)->getFrame().top, 90);

    rack->setAllExpanded(true);
    EXPECT_EQ(states(), "111");
    EXPECT_EQ(rack->getHeight(), 3 * 70);
    EXPECT_TRUE(rack->expandExclusively(at(2), true));
    EXPECT_EQ(states(), "001");
    EXPECT_TRUE(rack->expandExclusively(at(2), false));
    EXPECT_EQ(states(), "000");
    EXPECT_FALSE(rack->expandExclusively(nullptr, true));

    // With false as the last argument the others keep their state, so B and C are open together
    // until the call for A passes true and closes both.
    EXPECT_TRUE(rack->setExpandedByName("B", true, false));
    EXPECT_TRUE(rack->setExpandedByName("C", true, false));
    EXPECT_EQ(rack->isExpanded("B"), 1);
    EXPECT_TRUE(rack->setExpandedByName("A", true, true));
    EXPECT_EQ(states(), "100");
    EXPECT_FALSE(rack->setExpandedByName("b", true, true));  // names are case-sensitive
    EXPECT_EQ(rack->isExpanded("missing"), 0);

    // Bit i stands for view i. A is open beforehand, so its clear bit 0 must collapse it.
    BitSet bits(2);
    bits.setBit(1);
    rack->setExpandedStates(bits);
    EXPECT_EQ(states(), "010");  // bit 2 lies beyond the set: clear
}

TEST_F(RackTest, AHeaderClickInARackIsExclusive) {
    at(0)->setExpanded(true);
    at(2)->setExpanded(true);
    UController::setKeyModifiers(0);
    // The point at height 5 falls in B's 20-high header, and A and C, open until now, must both
    // close.
    EXPECT_TRUE(at(1)->onMouseDown(Point(10, 5)));
    EXPECT_EQ(states(), "010");
    EXPECT_EQ(at(1)->findAwareParent(), rack);
}

TEST_F(RackTest, TheStatesAreSavedAndLoadedByName) {
    at(0)->setExpanded(true);
    FAttributes saved;
    EXPECT_TRUE(rack->saveAttributes(saved));
    // Starting at -1 tells a stored 0 from a value that was never written.
    int64 a = -1, b = -1;
    EXPECT_TRUE(saved.getInt64("A", a));
    EXPECT_TRUE(saved.getInt64("B", b));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);

    // A tree without "B" collapses B; "C" at 2 counts as expanded.
    FAttributes loaded;
    loaded.setInt64("A", 0);
    loaded.setInt64("C", 2);
    rack->setAllExpanded(true);
    EXPECT_TRUE(rack->loadAttributes(loaded));
    EXPECT_EQ(states(), "001");

    // Through the window's view states of the rack's parent.
    UView holder(URect(0, 0, 100, 300), nullptr);
    // The holder takes over this extra reference and removeView() hands it back, so the fixture's
    // own reference survives for its destructor.
    rack->addReference();
    holder.addView(rack);
    FAttributes tree;
    holder.saveViewStates(tree);
    // Collapsing everything first means the open C can only come from the saved tree.
    rack->setAllExpanded(false);
    holder.restoreViewStates(tree);
    EXPECT_EQ(states(), "001");
    holder.removeView(rack);
    rack->dropReference();
}

TEST_F(RackTest, ExpandStateChangedResetsTheBoundValue) {
    FMessage changed("expandStateChanged");
    EXPECT_EQ(rack->handleMessage(changed), 1);  // no value: nothing else
    auto* value = new UIntValue(0, 5);
    // A value other than 0 makes the reset visible.
    value->setValue(4);
    auto* bound = new URackView(URect(0, 0, 10, 10), value);
    EXPECT_EQ(bound->handleMessage(changed), 1);
    EXPECT_EQ(value->getValue(), 0);
    FMessage aware("UExpandViewAware");
    EXPECT_EQ(bound->handleMessage(aware), 1);
    FMessage other("Other");
    EXPECT_EQ(bound->handleMessage(other), 0);
    bound->dropReference();
    value->dropReference();
}

TEST_F(RackTest, ARemovedExpandViewLeavesTheRack) {
    UExpandView* middle = at(1);
    EXPECT_TRUE(rack->removeView(middle));
    middle->dropReference();  // gone: the rack must not visit it again
    EXPECT_EQ(rack->countExpandViews(), 2);
    rack->expandNext();
    rack->expandNext();
    rack->setAllExpanded(true);
    EXPECT_EQ(states(), "11");
    EXPECT_EQ(rack->findExpandView("B"), nullptr);
    FAttributes saved;
    rack->saveAttributes(saved);
    EXPECT_FALSE(saved.contains("B"));
    // Only exact expand views join, and each once.
    auto* plain = new UView(URect(0, 0, 10, 10), nullptr);
    rack->addView(plain);
    EXPECT_EQ(rack->countExpandViews(), 2);
}

}  // namespace
