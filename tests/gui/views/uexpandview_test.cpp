/*
 * Checks how a UExpandView opens and closes an expansion built from a template, and how its frame,
 * its value and its neighbours follow. A template double supplies a "Body" of known size and a
 * recording controller notes the messages, so the tests can work out exact frames and see when an
 * expansion is built again. Value changes reach a view only once deliverChanges() has run, whereas
 * setExpanded() acts at once. The group tests put three views below a container that answers the
 * grouping message and click their headers under different modifier keys.
 */
#include "gui/views/uexpandview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/updatehandler.h"
#include "components/fmessage.h"
#include "gui/core/ucontroller.h"
#include "gui/values/unumericvalue.h"
#include "gui/views/urowcolumn.h"
#include "support/deferredchanges.h"
#include "support/templatebuilderdouble.h"

using namespace Kestrovan;
using namespace KestrovanTest;
using KestrovanTest::RecordingBuilderController;
using KestrovanTest::ScopedTemplateBuilder;

namespace {

// A container that groups the expand views below it.
class AwareView : public UView {
public:
    AwareView() : UView(URect(0, 0, 200, 400), nullptr) {}
    int32 handleMessage(FMessage& message) override {
        // Answering 1 is all that marks this view as the group's container; other messages take
        // the normal route through UView.
        return message.isMessage("UExpandViewAware") ? 1 : UView::handleMessage(message);
    }
};

// The modifiers are state shared by the whole program, so they are cleared even when an assertion
// leaves the scope early. The destructor sets 0 and does not bring back an earlier value, so
// scopes must not be nested.
class ScopedModifiers {
public:
    explicit ScopedModifiers(uint32 bits) { UController::setKeyModifiers(bits); }
    ~ScopedModifiers() { UController::setKeyModifiers(0); }
};

class ExpandViewTest : public ::testing::Test {
protected:
    ExpandViewTest() {
        // The expansion is 100 high, so a 20 high header gives an open view of 120. The width of
        // 150 differs from that of the views tested, which shows whose width wins.
        templates.define("Body", 150, 100);
        builder = new RecordingBuilderController;
    }
    ~ExpandViewTest() override { builder->dropReference(); }

    ScopedTemplateBuilder templates;
    RecordingBuilderController* builder;
};

TEST_F(ExpandViewTest, OpeningAddsTheExpansionBelowTheHeaderAndClosingShrinksBack) {
    struct Case {
        uint32 style;
        bool reused;
    };
    // Style 0 throws the expansion away on closing and builds a new one next time; kStaticExpand
    // keeps the first one and puts it back.
    for (Case c : {Case{0, false}, Case{UExpandView::kStaticExpand, true}}) {
        SCOPED_TRACE(c.style);
        builder->messages.clear();
        templates.built.clear();
        auto* view = new UExpandView(URect(10, 30, 90, 50), c.style, nullptr, nullptr);
        view->setExpansion("Body", builder);
        EXPECT_FALSE(view->isExpanded());

        ASSERT_TRUE(view->setExpanded(true));
        UView* first = view->getExpansion();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->getParent(), view);
        // The expansion starts at the header's bottom, 20, and ends at 20 + 100 = 120. It is 80
        // wide like the view, not 150 like the template. The view's own bottom moves from 50 to
        // 150.
        EXPECT_TRUE(first->getFrame().isEqual(URect(0, 20, 80, 120)));  // the view's width
        EXPECT_TRUE(view->getFrame().isEqual(URect(10, 30, 90, 150)));

        ASSERT_TRUE(view->setExpanded(false));
        EXPECT_TRUE(view->getFrame().isEqual(URect(10, 30, 90, 50)));
        EXPECT_EQ(view->getChildCount(), 0);
        // A kept expansion stays inside the view for tree queries.
        EXPECT_EQ(view->containsView(first), c.reused);
        // The controller hears "Reset State" only when the expansion is really given up; a kept
        // one keeps its state.
        EXPECT_EQ(builder->count("Reset State"), c.reused ? 0 : 1);
        if (!c.reused) {
            EXPECT_EQ(builder->lastParent, view);
        }

        ASSERT_TRUE(view->setExpanded(true));
        EXPECT_EQ(templates.built.size(), c.reused ? 1u : 2u);
        if (c.reused) {
            EXPECT_EQ(view->getExpansion(), first);
        }
        EXPECT_EQ(templates.controllers.back(), builder);
        // A kept but detached expansion goes with the view as well.
        view->setExpanded(false);
        view->dropReference();
    }
}

TEST_F(ExpandViewTest, WithoutBuilderOrTemplateTheViewStaysClosed) {
    UExpandView lone(URect(0, 0, 50, 20), 0, nullptr, nullptr);
    EXPECT_FALSE(lone.setExpanded(true));
    // No template of this name is defined, so the build fails although there is a builder now. The
    // view must then keep its closed height.
    lone.setExpansion("Missing", builder);
    EXPECT_FALSE(lone.setExpanded(true));
    EXPECT_FALSE(lone.isExpanded());
    EXPECT_EQ(lone.getHeight(), 20);
    // A second expansion is ignored: the first name stays.
    lone.setExpansion("Body", builder);
    EXPECT_EQ(std::string(lone.getTemplateName().chars8()), "Missing");
    EXPECT_FALSE(lone.setExpanded(true));
    // Closing what is closed answers the state it is in.
    EXPECT_TRUE(lone.setExpanded(false));
}

TEST_F(ExpandViewTest, StartExpandOpensAsSoonAsTheExpansionIsSet) {
    // The constructor has no template yet, so the opening waits for setExpansion(). The height is
    // then 20 + 100 = 120.
    UExpandView view(URect(0, 0, 50, 20), UExpandView::kStartExpand, nullptr, nullptr);
    EXPECT_FALSE(view.isExpanded());
    view.setExpansion("Body", builder);
    EXPECT_TRUE(view.isExpanded());
    EXPECT_EQ(view.getHeight(), 120);
    // Hiding and showing the view is not closing and opening it.
    view.close();
    EXPECT_FALSE(view.getFlags() & UView::kOpen);
    EXPECT_TRUE(view.isExpanded());
    view.open();
    EXPECT_TRUE(view.getFlags() & UView::kOpen);
    EXPECT_EQ(view.getHeight(), 120);
}

TEST_F(ExpandViewTest, TheValueMirrorsTheStateBothWays) {
    auto* value = new UIntValue(0, 10);
    {
        UExpandView view(URect(0, 0, 50, 20), 0, nullptr, value);
        view.setExpansion("Body", builder);
        // Any value above 0 means open. The 5 opens the view, and the view then writes back its
        // own state as 1.
        value->setValue(5);
        deliverChanges();
        EXPECT_TRUE(view.isExpanded());
        EXPECT_EQ(value->getValue(), 1);  // the view's own change writes 1
        value->setValue(0);
        deliverChanges();
        EXPECT_FALSE(view.isExpanded());
        view.setExpanded(true);
        EXPECT_EQ(value->getValue(), 1);
        view.setExpanded(false);
        EXPECT_EQ(value->getValue(), 0);
        // The value going away: the view forgets it and keeps working.
        view.objectUpdated(value, UValue::kDestroyed);
        EXPECT_EQ(view.getValue(), nullptr);
        value->setValue(3);
        deliverChanges();
        EXPECT_FALSE(view.isExpanded());
    }
    value->dropReference();
}

// The column stacks its views without a gap: below starts at 20 + 100 = 120 while top is open, and
// at 20 when it is closed.
TEST_F(ExpandViewTest, AnExpansionThatGrowsGrowsTheViewAndItsColumn) {
    URowColumn column(URect(0, 0, 100, 0), 2);
    auto* top = new UExpandView(URect(0, 0, 100, 20), 0, nullptr, nullptr);
    auto* below = new UView(URect(0, 0, 100, 10), nullptr);
    column.addView(top);
    column.addView(below);
    top->setExpansion("Body", builder);
    top->setExpanded(true);
    EXPECT_EQ(below->getFrame().top, 120);
    UView* body = top->getExpansion();
    // The body asks to end at 60 instead of 120. The view takes its new height from that bottom
    // edge, header included, and the column moves the next view up to 60.
    ASSERT_TRUE(top->onChildSizeRequest(body, URect(0, 20, 100, 60), true));
    EXPECT_EQ(top->getHeight(), 60);
    EXPECT_EQ(below->getFrame().top, 60);
    top->setExpanded(false);
    EXPECT_EQ(below->getFrame().top, 20);
}

// Three header-toggled views below an aware container; clicks in the header.
class ExpandGroupTest : public ExpandViewTest {
protected:
    ExpandGroupTest() {
        for (int i = 0; i < 3; i++) {
            auto* view =
                new UExpandView(URect(0, 0, 100, 20), UExpandView::kTitleExpand, nullptr, nullptr);
            view->setExpansion("Body", builder);
            group.addView(view);
            views.push_back(view);
        }
    }
    // One character per view in the order added, '1' for open, so "101" means that the middle one
    // is closed.
    std::string states() const {
        std::string s;
        for (UExpandView* v : views) s += v->isExpanded() ? '1' : '0';
        return s;
    }
    AwareView group;
    std::vector<UExpandView*> views;
};

TEST_F(ExpandGroupTest, HeaderClicksFollowTheModifierRules) {
    struct Case {
        uint32 modifiers;
        const char* before;
        int clicked;
        const char* after;
    };
    // A plain click that opens a view closes the others. With kOption all views take the clicked
    // one's new state: clicking 2 in "111" closes it and so all three. With kCommand the others
    // stay as they are.
    const Case cases[] = {
        {0, "101", 1, "010"},                      // exclusive
        {0, "010", 1, "000"},                      // closing: only this one
        {UController::kOption, "000", 0, "111"},   // all open
        {UController::kOption, "111", 2, "000"},   // all close
        {UController::kCommand, "100", 2, "101"},  // only the clicked one
        {UController::kCommand, "101", 0, "001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " click " + std::to_string(c.clicked));
        // setExpanded() leaves the siblings alone, so any starting pattern can be set up, whatever
        // the case before left behind. The modifiers are set afterwards and hold only for the
        // click.
        for (size_t i = 0; i < views.size(); i++) views[i]->setExpanded(c.before[i] == '1');
        ScopedModifiers held(c.modifiers);
        // A y of 5 lies within the 20 high header; the x plays no part in which view is hit, since
        // the view is called directly.
        EXPECT_TRUE(views[c.clicked]->onMouseDown(Point(50, 5)));
        EXPECT_EQ(states(), c.after);
    }
    EXPECT_TRUE(views[0]->hasGroupSiblings());
    EXPECT_EQ(views[0]->findAwareParent(), &group);
}

TEST_F(ExpandGroupTest, AClickBelowTheHeaderOrWithoutTitleExpandDoesNotToggle) {
    views[0]->setExpanded(true);
    // The open view reaches down to 120, so y 60 is inside it but past the header. The answer
    // false leaves the click to others.
    EXPECT_FALSE(views[0]->onMouseDown(Point(50, 60)));  // inside the expansion
    EXPECT_TRUE(views[0]->isExpanded());

    // Style 0 lacks kTitleExpand, so even a click in the header is left alone; opening from code
    // still works.
    UExpandView plain(URect(0, 0, 100, 20), 0, nullptr, nullptr);
    plain.setExpansion("Body", builder);
    EXPECT_FALSE(plain.onMouseDown(Point(50, 5)));
    EXPECT_FALSE(plain.isExpanded());
    // Without an aware ancestor a view is a group of its own.
    EXPECT_FALSE(plain.hasGroupSiblings());
    plain.expandExclusive();
    EXPECT_TRUE(plain.isExpanded());
}

}  // namespace
