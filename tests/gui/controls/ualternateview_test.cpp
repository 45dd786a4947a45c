// Alternate views show the child their value selects; visibility switches
// report their own opening and closing into their value.
#include "gui/controls/ualternateview.h"

#include <gtest/gtest.h>

#include <string>

#include "components/fmessage.h"
#include "gui/app/controllerfixture.h"
#include "gui/values/uvalue.h"
#include "gui/values/valuetesting.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"

using namespace Kestrovan;
using KestrovanTest::deliverChanges;

namespace {

// A child that answers messages with its number.
class Page : public UView {
public:
    Page(const URect& frame, int32 number) : UView(frame, nullptr), number(number) {}
    int32 handleMessage(FMessage&) override { return number; }
    int32 number;
};

class AlternateViewTest : public KestrovanTest::ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        window.attachHeadless();
    }
    void TearDown() override {
        // The desktop is reached through instance() and is no member of the fixture, so a focus
        // set by a test is taken back here, before the base class tears down its part.
        UDesktop::instance()->setFocusView(nullptr);
        ControllerFixture::TearDown();
    }
    // Builds a view whose pages answer with 100 plus their position, and puts it into the window.
    // The value is set before the view exists, so the child shown at the start does not depend on
    // a delivered change.
    UAlternateView* make(int32 min, int32 max, int32 value, int32 pages, int32 style) {
        auto* bound = new UIntValue(min, max);
        bound->setValue(value);
        auto* view = new UAlternateView(URect(0, 0, 220, 40), bound, style);
        bound->dropReference();
        for (int32 i = 0; i < pages; i++) view->addView(new Page(URect(0, 0, 220, 22), 100 + i));
        window.addView(view);
        return view;
    }
    // One letter per child in child order, "o" for open and "-" for closed: "-o-" means the second
    // of three is shown.
    static std::string shown(UAlternateView* view) {
        std::string out;
        for (UView* child = view->getFirstChild(); child; child = view->getChildAfter(child))
            out += (child->getFlags() & UView::kOpen) ? "o" : "-";
        return out;
    }
    UWindow window{URect(0, 0, 300, 200)};
};

// The child's position is the value less the minimum: in 5..10 a value of 6 shows position 1. A
// value of 7 with three children shows none, unless kLimitLast falls back to the last one; without
// children kLimitLast has nothing to open.
TEST_F(AlternateViewTest, ShowsTheChildTheValueSelects) {
    struct Case {
        int32 min, max, value, pages, style;
        const char* shown;
    } cases[] = {
        {0, 1, 1, 2, 0, "-o"},
        {0, 1, 0, 2, 0, "o-"},
        {5, 10, 6, 3, 0, "-o-"},
        {0, 10, 7, 3, 0, "---"},
        {0, 10, 7, 3, UAlternateView::kLimitLast, "--o"},
        {0, 10, 0, 0, UAlternateView::kLimitLast, ""},
    };
    for (const Case& c : cases) {
        UAlternateView* view = make(c.min, c.max, c.value, c.pages, c.style);
        EXPECT_EQ(shown(view), c.shown) << c.min << " " << c.value << " " << c.style;
        window.removeView(view);
        view->dropReference();
    }
    // A change of the value switches the child.
    UAlternateView* view = make(0, 1, 0, 2, 0);
    view->getValue()->setValue(1);
    deliverChanges();
    EXPECT_EQ(shown(view), "-o");
    EXPECT_TRUE(view->getFirstChild()->getFlags() & UView::kDisabled);
}

TEST_F(AlternateViewTest, MessagesGoToTheChildAtTheValueAndTheWheelIsRefused) {
    UAlternateView* view = make(5, 10, 6, 7, 0);
    FMessage message("Anything");
    EXPECT_EQ(view->handleMessage(message), 106);  // position 6, not 6 - 5
    // No deliverChanges follows, so the routing of messages goes by the value itself and not by
    // the child last switched to.
    view->getValue()->setValue(8);
    EXPECT_EQ(view->handleMessage(message), 0);  // no ninth child: the control's answer
    FMessage wheel("Wheel");
    wheel.setInt("Axis", 1);
    wheel.setInt("Distance", 1);
    // The value of 8 has room on both sides in 5..10, so a step by the wheel in either direction
    // would show in the next check.
    EXPECT_EQ(view->handleMessage(wheel), 0);
    EXPECT_EQ(view->getValue()->getValue(), 8);
}

TEST_F(AlternateViewTest, AChangeClearsAFocusInsideEvenOnTheShownChild) {
    UAlternateView* view = make(0, 1, 1, 2, 0);
    UView* field = new UView(URect(0, 0, 50, 20), nullptr);
    field->setWantsFocus(true);
    view->getLastChild()->addView(field);
    UDesktop::instance()->setFocusView(field);
    window.setFocusView(field);
    // The change is signalled while the value stays at 1: the shown child remains the same, and
    // the focus inside it must go all the same.
    view->getValue()->signalChange(UValue::kChanged);
    deliverChanges();
    EXPECT_EQ(UDesktop::instance()->getFocusView(), nullptr);
    EXPECT_EQ(window.getFocusView(), nullptr);
    EXPECT_EQ(shown(view), "-o");
}

TEST_F(AlternateViewTest, ResizesAroundItsShownChildAndParentsOnlyWhenAsked) {
    auto* holder = new UView(URect(0, 0, 280, 150), nullptr);
    window.addView(holder);
    auto* bound = new UIntValue(0, 1);
    auto* view = new UAlternateView(URect(0, 0, 220, 100), bound,
                                    UAlternateView::kResizeParents);  // without resizeToChild
    bound->dropReference();
    holder->addView(view);
    view->addView(new Page(URect(0, 0, 120, 22), 1));
    EXPECT_EQ(view->getFrame(), URect(0, 0, 220, 100));

    view->addStyle(UAlternateView::kResizeToChild);
    // Adding the second page brings the new style into play, but the size comes from the shown
    // first page, 120 x 22, and not from the added 60 x 30.
    view->addView(new Page(URect(0, 0, 60, 30), 2));
    EXPECT_EQ(view->getFrame().getWidth(), 120);
    EXPECT_EQ(view->getFrame().getHeight(), 22);
    // The holder takes over the width itself: 280 less the 100 that the view lost would be 180.
    EXPECT_EQ(holder->getFrame().getWidth(), 120);
}

TEST_F(AlternateViewTest, AVisibilitySwitchReportsItsOpeningAndClosing) {
    KestrovanTest::RecordingTarget target;
    struct Case {
        const char* words;
        int32 start;
        int32 afterClose, afterOpen;
        int32 edits;
    } cases[] = {
        {"show-on", 0, 0, 1, 1},  {"show-on show-off", 0, 0, 1, 1},  // show-on wins
        {"show-off", 1, 1, 0, 1}, {"hide-on", 0, 1, 1, 1},
        {"hide-off", 1, 0, 0, 1}, {"", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        target.calls.clear();
        auto* value = new UIntValue(0, 1);
        value->setValue(c.start);
        value->setTarget(&target, 1, false);
        auto* control = new UVisibiltySwitchControl(URect(0, 0, 1, 1), value,
                                                    UVisibiltySwitchControl::parseStyle(c.words));
        // Closing comes first, so the "hide" words act here and the "show" words at the open
        // below: hide-on takes 0 to 1 now, while show-off keeps its 1 until the open makes it 0.
        control->close();
        EXPECT_EQ(value->getValue(), c.afterClose) << c.words;
        control->open();
        // A repeated report would leave the value as it is; the count of edits is what would
        // reveal it.
        control->open();  // already open: nothing more
        EXPECT_EQ(value->getValue(), c.afterOpen) << c.words;
        EXPECT_EQ(target.edits(), c.edits) << c.words;
        value->setTarget(nullptr, 0, false);
        value->dropReference();
        control->dropReference();
    }
    EXPECT_EQ(UAlternateView::parseStyle("resizeToChild, limitLast"),
              UAlternateView::kResizeToChild | UAlternateView::kLimitLast);
}

}  // namespace
