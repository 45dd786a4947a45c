// Keyboard focus traversal over view trees: Tab in tree order with wrapping,
// arrows inside a group of controls, the geometric modes, navigators that
// take over, and where the focus starts without a focus view.
#include "gui/views/ufocusnavigator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"
#include "support/scopeddesktop.h"

using namespace Kestrovan;
using KestrovanTest::ScopedDesktop;

namespace {

constexpr UKeyCode kTab(0, UFocusTraversal::kTab, 0);
constexpr UKeyCode kShiftTab(0, UFocusTraversal::kTab, UKeyCode::kShift);
constexpr UKeyCode kCommandTab(0, UFocusTraversal::kTab, UKeyCode::kCommand);
constexpr UKeyCode kRight(0, UFocusTraversal::kRightArrow, 0);
constexpr UKeyCode kLeft(0, UFocusTraversal::kLeftArrow, 0);

// A control as far as the traversal asks ("UControl" with bases).
class ControlView : public UView {
public:
    ControlView(const URect& frame, const char* name) : UView(frame, name) { setWantsFocus(true); }
    bool isOfClass(const char* name, bool bases) const override {
        return (bases && name && std::strcmp(name, "UControl") == 0) ||
               UView::isOfClass(name, bases);
    }
};

// A container that steers the focus: answers a fixed view (or nothing).
class NavigatingView : public UView, public IFocusNavigator {
public:
    explicit NavigatingView(const URect& frame) : UView(frame, "navigator") {}
    int32 getInterface(const FUID& iid, void** obj) override {
        if (iid == IFocusNavigator::iid) {
            addReference();
            *obj = static_cast<IFocusNavigator*>(this);
            return kResultOk;
        }
        return UView::getInterface(iid, obj);
    }
    int32 addReference() override { return UView::addReference(); }
    int32 dropReference() override { return UView::dropReference(); }
    UView* navigate(UView*, bool, bool, int32) override {
        asked++;
        return answer;
    }
    UView* answer = nullptr;
    int asked = 0;
};

class TypedWindow : public UWindow {
public:
    TypedWindow(int32 type, const URect& frame) : UWindow(frame), type(type) { attachHeadless(); }
    int32 getWindowType() const override { return type; }
    int32 type;
};

class FocusTraversal : public ::testing::Test {
protected:
    void TearDown() override {
        // The windows leave the desktop's order as they go.
        for (UWindow* w : order) w->dropReference();
    }
    UDesktop* desktop() { return scoped.get(); }
    // A new window in front of the others.
    UWindow* window(int32 type = UWindow::kDocumentWindow) {
        auto* w = new TypedWindow(type, URect(100, 50, 500, 350));
        order.push_back(w);
        desktop()->addWindow(w);
        return w;
    }
    // A focusable view in parent, named for the checks.
    UView* field(UView* parent, const char* name, const URect& frame) {
        auto* v = new UView(frame, name);
        v->setWantsFocus(true);
        parent->addView(v);
        names[v] = name;
        return v;
    }
    UView* control(UView* parent, const char* name, const URect& frame) {
        auto* v = new ControlView(frame, name);
        parent->addView(v);
        names[v] = name;
        return v;
    }
    std::string focusName() {
        UView* f = desktop()->getFocusView();
        return f ? names[f] : "none";
    }
    ScopedDesktop scoped;
    std::vector<UWindow*> order;
    std::map<UView*, std::string> names;
};

}  // namespace

TEST_F(FocusTraversal, TabWalksTheTreeAndWraps) {
    UWindow* w = window();
    UView* a = field(w, "a", URect(0, 0, 50, 20));
    auto* group = new UView(URect(0, 30, 200, 80), "group");
    w->addView(group);
    field(group, "b", URect(0, 0, 50, 20));
    field(group, "c", URect(60, 0, 110, 20));
    field(w, "d", URect(0, 100, 50, 120));
    auto* hidden = new UView(URect(0, 0, 0, 0), "hidden");  // empty: never a candidate
    hidden->setWantsFocus(true);
    w->addView(hidden);

    desktop()->setFocusView(a);
    std::string walk;
    for (int i = 0; i < 5; i++) {
        ASSERT_TRUE(UFocusTraversal::handleFocusKey(kTab));
        walk += focusName();
    }
    EXPECT_EQ(walk, "bcdab");
    walk.clear();
    for (int i = 0; i < 3; i++) {
        ASSERT_TRUE(UFocusTraversal::handleFocusKey(kShiftTab));
        walk += focusName();
    }
    EXPECT_EQ(walk, "adc");
    EXPECT_FALSE(UFocusTraversal::handleFocusKey(kCommandTab));
    EXPECT_FALSE(UFocusTraversal::handleFocusKey(UKeyCode('x', 0, 0)));
    EXPECT_EQ(focusName(), "c");
}

TEST_F(FocusTraversal, ArrowsStayInsideTheGroupOfControls) {
    UWindow* w = window();
    UView* outside = field(w, "outside", URect(0, 0, 50, 20));
    auto* group = new UView(URect(0, 30, 300, 80), "group");
    w->addView(group);
    control(group, "x", URect(0, 0, 50, 20));
    control(group, "y", URect(60, 0, 110, 20));
    UView* z = control(group, "z", URect(120, 0, 170, 20));
    control(w, "after", URect(0, 100, 50, 120));

    desktop()->setFocusView(z);
    ASSERT_TRUE(UFocusTraversal::handleFocusKey(kRight));
    EXPECT_EQ(focusName(), "x");  // wrapped inside the group
    ASSERT_TRUE(UFocusTraversal::handleFocusKey(kLeft));
    EXPECT_EQ(focusName(), "z");
    // A focused view that is no control does not move with the arrows.
    desktop()->setFocusView(outside);
    EXPECT_FALSE(UFocusTraversal::handleFocusKey(kRight));
    EXPECT_EQ(focusName(), "outside");
}

TEST_F(FocusTraversal, WithoutFocusTheModalDialogComesFirst) {
    UWindow* document = window(UWindow::kDocumentWindow);
    field(document, "doc", URect(0, 0, 50, 20));
    // Without a dialog the front document window's first candidate.
    ASSERT_TRUE(UFocusTraversal::handleFocusKey(kTab));
    EXPECT_EQ(focusName(), "doc");

    desktop()->setFocusView(UDesktop::noFocus());
    UWindow* dialog = window(UWindow::kModalDialog);
    field(dialog, "ok", URect(0, 0, 50, 20));
    EXPECT_FALSE(UFocusTraversal::advanceFocus(true, true, 0));  // controls only: nothing
    ASSERT_TRUE(UFocusTraversal::handleFocusKey(kTab));
    EXPECT_EQ(focusName(), "ok");

    // A window without candidates in front still answers true; the focus
    // stays none.
    desktop()->setFocusView(UDesktop::noFocus());
    window(UWindow::kModalDialog);  // in front of the other dialog
    EXPECT_TRUE(UFocusTraversal::advanceFocus(true, false, 0));
    EXPECT_EQ(focusName(), "none");
}

TEST_F(FocusTraversal, GeometricModesPickTheNearestWhollyOnTheSide) {
    UWindow* w = window();
    auto* grid = new UView(URect(0, 0, 400, 300), "grid");
    w->addView(grid);
    UView* focus = field(grid, "focus", URect(100, 100, 140, 120));
    field(grid, "right-far", URect(200, 100, 240, 120));
    field(grid, "right-up", URect(150, 80, 190, 100));     // first of two at equal distance
    field(grid, "right-down", URect(150, 120, 190, 140));  // the same distance, collected later
    field(grid, "overlap", URect(130, 100, 170, 120));     // overlaps horizontally: never
    field(grid, "above-far", URect(100, 20, 140, 40));
    field(grid, "above-near", URect(100, 90, 140, 100));  // its bottom on the focus top

    desktop()->setFocusView(focus);
    ASSERT_TRUE(UFocusTraversal::advanceFocus(true, false, UFocusTraversal::kHorizontal));
    EXPECT_EQ(focusName(), "right-up");
    desktop()->setFocusView(focus);
    EXPECT_FALSE(UFocusTraversal::advanceFocus(false, false, UFocusTraversal::kHorizontal));
    // Mode 2 backwards: wholly above (bottom <= focus top) and nearest.
    ASSERT_TRUE(UFocusTraversal::advanceFocus(false, false, UFocusTraversal::kVertical));
    EXPECT_EQ(focusName(), "above-near");
    desktop()->setFocusView(focus);
    // Any other mode: nothing qualifies.
    EXPECT_FALSE(UFocusTraversal::advanceFocus(true, false, 7));
}

TEST_F(FocusTraversal, PartlyAboveIsNotAbove) {
    UWindow* w = window();
    auto* grid = new UView(URect(0, 0, 400, 300), "grid");
    w->addView(grid);
    UView* focus = field(grid, "focus", URect(100, 100, 140, 120));
    field(grid, "far", URect(100, 20, 140, 40));
    field(grid, "partly", URect(100, 85, 140, 105));
    desktop()->setFocusView(focus);
    ASSERT_TRUE(UFocusTraversal::advanceFocus(false, false, UFocusTraversal::kVertical));
    EXPECT_EQ(focusName(), "far");
    // A view without parent has no neighbours.
    UView lone(URect(0, 0, 10, 10), "lone");
    EXPECT_EQ(UFocusTraversal::findCandidate(&lone, true, false, UFocusTraversal::kVertical),
              nullptr);
}

TEST_F(FocusTraversal, NavigatorsAnswerBeforeTheTree) {
    UWindow* w = window();
    auto* outer = new NavigatingView(URect(0, 0, 300, 200));
    w->addView(outer);
    auto* inner = new NavigatingView(URect(0, 0, 200, 100));
    outer->addView(inner);
    UView* one = field(inner, "one", URect(0, 0, 50, 20));
    field(inner, "two", URect(60, 0, 110, 20));
    UView* chosen = field(w, "chosen", URect(0, 250, 50, 270));

    // The inner one has no answer; the outer one's answer wins over "two".
    outer->answer = chosen;
    desktop()->setFocusView(one);
    ASSERT_TRUE(UFocusTraversal::handleFocusKey(kTab));
    EXPECT_EQ(focusName(), "chosen");
    EXPECT_EQ(inner->asked, 1);
    EXPECT_EQ(outer->asked, 1);

    // Nobody: the focus (and the same temporary focus view) is cleared.
    inner->answer = UFocusTraversal::noFocus();
    desktop()->setFocusView(one);
    desktop()->setTemporaryFocusView(one);
    ASSERT_TRUE(UFocusTraversal::advanceFocus(true, false, 0));
    EXPECT_EQ(desktop()->getFocusView(), nullptr);
    EXPECT_EQ(desktop()->getTemporaryFocusView(), nullptr);
    EXPECT_EQ(outer->asked, 1);
}

TEST_F(FocusTraversal, TheTemporaryFocusViewsParentGetsTheKeyFirst) {
    class KeyTaker : public UView {
    public:
        KeyTaker() : UView(URect(0, 0, 200, 100), "taker") {}
        bool onKeyDown(const UKeyCode& key) override {
            keys.push_back(key.virtualKey);
            return true;
        }
        std::vector<int> keys;
    };
    UWindow* w = window();
    auto* taker = new KeyTaker;
    w->addView(taker);
    UView* edit = field(taker, "edit", URect(0, 0, 50, 20));
    field(taker, "next", URect(60, 0, 110, 20));
    desktop()->setFocusView(edit);
    desktop()->setTemporaryFocusView(edit);
    EXPECT_TRUE(UFocusTraversal::handleFocusKey(kTab));
    EXPECT_EQ(focusName(), "edit");
    // Right Arrow is not offered to the parent (and "edit" is no control).
    EXPECT_FALSE(UFocusTraversal::handleFocusKey(kRight));
    EXPECT_EQ(taker->keys, std::vector<int>{UFocusTraversal::kTab});
}
