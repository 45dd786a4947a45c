// The feedback of viewers drawn on overlays of the platform windows over
// the offscreen window system: a drag's outline and label are painted on the
// overlay window and wiped by hide; the drawn-feedback hook paints its text
// labels on the overlay, wipes their union at every move and only wipes at
// the end; a refused text paints nothing; a label sits 15 right of the
// position and its height plus 2 below it, 10 wider than its text.
#include <gtest/gtest.h>

#include "appkit/nswindow.h"
#include "edit/viewers/gdragfeedback.h"
#include "edit/viewers/gmanipulationhook.h"
#include "edit/viewers/gmanipulator.h"
#include "frame/mac/cocoawindow.h"
#include "gui/views/uscheme.h"
#include "gui/graphics/uphysicaldrawdevice.h"
#include "gui/views/udrawport.h"
#include "support/dragfixture.h"

namespace Kestrovan {
namespace {

class GDragFeedbackTest : public KestrovanTest::DragFixture {
protected:
    GDragFeedbackTest() : DragFixture(createCocoaPlatformWindow) {}
    // The overlay's alpha at a point of the viewer.
    static uint32 alphaAt(GDragFeedback& feedback, UView* view, int32 h, int32 v) {
        UWindow* overlay = feedback.getOverlay().getOverlayWindow();
        if (!overlay)
            return 0;
        Point p(h, v);
        view->localToWindowPoint(p);
        return static_cast<NSWindow*>(overlay->getNativeWindow())->pixelAt(p.h, p.v) >> 24;
    }
};

TEST_F(GDragFeedbackTest, TheOutlineAndLabelArePaintedOnTheOverlayAndWiped) {
    viewer->label = String(u"Move here");
    startAt(viewer, 50, 35);
    GDragFeedback feedback(viewer, pack);
    feedback.show(pack, viewer);
    feedback.move(pack, viewer, at(100, 100));

    URect label;
    ASSERT_TRUE(feedback.getLabelRect(label));
    URect text;
    UScheme* scheme = UScheme::getCurrent(UScheme::mainScheme);
    measureStringRect(scheme ? scheme->getFont(5) : UFont(0, 10), u"Move here", text);
    EXPECT_EQ(label.left, 105);
    EXPECT_EQ(label.bottom, 97);
    EXPECT_EQ(label.getWidth(), text.getWidth() + 10);
    EXPECT_EQ(label.getHeight(), text.getHeight());

    URect outline;
    feedback.drawOutline(pack, outline, false);
    EXPECT_EQ(outline, Rect(90, 95, 130, 115));
    EXPECT_GT(alphaAt(feedback, viewer, 90, 105), 0xc0u) << "the border";
    uint32 inside = alphaAt(feedback, viewer, 110, 105);
    EXPECT_GT(inside, 0x30u) << "the translucent fill";
    EXPECT_LT(inside, 0xc0u);
    EXPECT_EQ(alphaAt(feedback, viewer, 140, 105), 0u) << "beside the outline";
    EXPECT_EQ(alphaAt(feedback, viewer, label.left + 3, label.top + 3), 0xffu) << "the label";
    EXPECT_EQ(alphaAt(feedback, viewer, 52, 40), 0u) << "the first outline was wiped";
    URect drawn(feedback.getDrawnArea());
    EXPECT_TRUE(drawn.contains(label));

    feedback.hide(pack, viewer);
    EXPECT_EQ(alphaAt(feedback, viewer, 90, 105), 0u);
    EXPECT_EQ(alphaAt(feedback, viewer, label.left + 3, label.top + 3), 0u);
}

class TextFeedback : public IStringFeedback {
public:
    explicit TextFeedback(const char16* text) : text(text) {}
    bool getFeedbackText(UView*, const UPoint&, String& out, URect&) override {
        if (!text)
            return false;
        out = String(text);
        return true;
    }
    const char16* text;
};

class HookTest : public KestrovanTest::DragFixture {
protected:
    HookTest() : DragFixture(createCocoaPlatformWindow) {}
    // The overlay's alpha at a point of the window.
    static uint32 alphaAt(GManipulator& manipulator, int32 h, int32 v) {
        UWindow* overlay = manipulator.getOverlay().getOverlayWindow();
        return overlay ? static_cast<NSWindow*>(overlay->getNativeWindow())->pixelAt(h, v) >> 24
                       : 0;
    }
    // The label's box for the text at the position (window coordinates).
    URect labelFor(const char16* text, const UPoint& position) {
        UDrawPort port(viewer);
        UScheme* scheme =
            viewer->getScheme() ? viewer->getScheme() : UScheme::getCurrent(UScheme::mainScheme);
        port.setFont(scheme ? scheme->getFont(5) : UFont(0, 10));
        URect measured;
        port.getStringRect(text, measured);
        Point p(position);
        viewer->localToWindowPoint(p);
        int32 h = measured.getHeight();
        return URect(p.h + 15, p.v + 2 + h, p.h + 15 + measured.getWidth() + 10, p.v + 2 + 2 * h);
    }
};

TEST_F(HookTest, TheDrawnFeedbackHookWipesTheUnionOfItsLabelsAtEveryMove) {
    GManipulator manipulator(viewer, UPoint(10, 10), nullptr);
    auto* hook = new GDrawFeedbackManipHook(new TextFeedback(u"first"), true);
    hook->addFeedback(new TextFeedback(u"second, longer"), true);
    hook->addFeedback(new TextFeedback(nullptr), true);
    manipulator.addHook(hook);
    EXPECT_TRUE(manipulator.hasHookOfKind(0));

    manipulator.setState(UPoint(100, 50), GManipulator::kStarted, false);
    URect first = labelFor(u"first", UPoint(100, 50));
    URect second = labelFor(u"second, longer", UPoint(100, 50));
    URect both(first);
    both.join(second);
    EXPECT_EQ(first.left, 20 + 100 + 15);
    EXPECT_EQ(hook->getDrawn(), both) << "the refused text added nothing";
    EXPECT_EQ(alphaAt(manipulator, first.left + 3, first.top + 3), 0xffu);

    manipulator.setState(UPoint(10, 120), GManipulator::kMoving, false);
    EXPECT_EQ(alphaAt(manipulator, second.right - 3, second.top + 3), 0u) << "the old label went";
    URect moved = labelFor(u"second, longer", UPoint(10, 120));
    EXPECT_EQ(alphaAt(manipulator, moved.left + 3, moved.top + 3), 0xffu);

    manipulator.setState(UPoint(10, 120), GManipulator::kFinished, false);
    EXPECT_TRUE(hook->getDrawn().isEmpty());
    EXPECT_EQ(alphaAt(manipulator, moved.left + 3, moved.top + 3), 0u);

    // A copy of the manipulator has hooks of its own that own none of the
    // feedbacks: each feedback is deleted once.
    CmObject* copy = manipulator.clone();
    ASSERT_EQ(static_cast<GManipulator*>(copy)->getHooks().getCount(), 1);
    auto* copied =
        static_cast<GDrawFeedbackManipHook*>(static_cast<GManipulator*>(copy)->getHooks().at(0));
    EXPECT_NE(copied, hook);
    copy->dropReference();
}

TEST_F(HookTest, RedrawingAroundAScrollTouchesTheDrawnFeedbackAlone) {
    GManipulator manipulator(viewer, UPoint(10, 10), nullptr);
    auto* drawn = new GDrawFeedbackManipHook(new TextFeedback(u"label"), true);
    auto* cross = new GCrossHairCursorManipHook(1, 1);
    manipulator.addHook(drawn);
    manipulator.addHook(cross);
    manipulator.setState(UPoint(40, 40), GManipulator::kMoving, false);
    ASSERT_FALSE(drawn->getDrawn().isEmpty());
    viewer->removeCrossHair(false);
    manipulator.redrawDrawFeedback(false, UPoint(40, 40));
    EXPECT_TRUE(drawn->getDrawn().isEmpty());
    EXPECT_EQ(viewer->getCrossHair(), nullptr) << "the cross-hair hook was not asked";
    manipulator.redrawDrawFeedback(true, UPoint(40, 40));
    EXPECT_FALSE(drawn->getDrawn().isEmpty());
    EXPECT_EQ(manipulator.getState(), GManipulator::kMoving);
}

}  // namespace
}  // namespace Kestrovan
