/*
 * Checks how a UExtensibleView adds a template-built extension beside its base view and takes it
 * away again when a value changes. Without kResize the two share the view's frame; with it, the
 * view and its root grow by the extension and shrink back. The fixture builds a fresh view per
 * case, drives it through the shared value and compares frames as text. Other tests cover the
 * separator bar with its remembered sizes, the loss of the value, failed builds, and saving and
 * loading.
 */
#include "gui/views/uextensibleview.h"

#include <gtest/gtest.h>

#include <string>

#include "base/updatehandler.h"
#include "components/fmessage.h"
#include "containers/fattributes.h"
#include "gui/values/unumericvalue.h"
#include "gui/views/useparatorview.h"
#include "support/deferredchanges.h"
#include "support/recttext.h"
#include "support/templatebuilderdouble.h"

using namespace Kestrovan;
using namespace KestrovanTest;
using KestrovanTest::RecordingBuilderController;
using KestrovanTest::ScopedTemplateBuilder;

namespace {

// An extensible view of the given size and style inside a root view (which
// stands for the window), its value closed; the extension template "Ext"
// builds a view of the defined size.
class ExtensibleTest : public ::testing::Test {
protected:
    ExtensibleTest() { controller = new RecordingBuilderController; }
    ~ExtensibleTest() override {
        root->dropReference();
        value->dropReference();
        controller->dropReference();
    }
    // Replaces the "Ext" size and points view at the new object. The shared value should be 0 at
    // this time, or the view opens while it is being made; a test that calls this again first
    // closes and empties root.
    UExtensibleView* make(uint32 style, int32 width, int32 height, int32 ew, int32 eh) {
        templates.define("Ext", ew, eh);
        auto* base = new UView(URect(0, 0, width, height), "base");
        view =
            new UExtensibleView(URect(0, 0, width, height), value, style, base, controller, "Ext");
        root->addView(view);
        return view;
    }
    // Setting the value alone is not enough: the view reacts when the pending change is delivered.
    void open(bool on) {
        value->setValue(on ? 1 : 0);
        deliverChanges();
    }
    UView* extension() const { return view->findExtension(); }
    // Looks among the direct children only and gives null when there is no bar, as in a closed
    // view or one without kSeparator.
    USeparatorView* bar() const {
        for (UView* child = view->getFirstChild(); child; child = view->getChildAfter(child))
            if (auto* found = dynamic_cast<USeparatorView*>(child))
                return found;
        return nullptr;
    }

    ScopedTemplateBuilder templates;
    RecordingBuilderController* controller;
    UIntValue* value = new UIntValue(0, 1);
    UView* root = new UView(URect(0, 0, 600, 400), nullptr);
    // Borrowed: the view lives in root's tree and goes with it, so the tests drop root and not
    // this pointer.
    UExtensibleView* view = nullptr;
};

TEST_F(ExtensibleTest, WithoutResizeTheExtensionTakesItsRoomFromTheBase) {
    struct Case {
        uint32 side;
        int32 ew, eh;
        const char* extension;
        const char* base;
    };
    // Along the axis the extension gets its own size, across it the full extent: 80 by 50 on the
    // right of 200 by 100 starts at 200 - 80 = 120 and is 100 high. At least 10 stay for the base,
    // so a width of 300 is cut to 190 and starts at 10.
    const Case cases[] = {
        {UExtensibleView::kRight, 80, 50, "120,0,200,100", "0,0,120,100"},
        {UExtensibleView::kRight, 300, 50, "10,0,200,100", "0,0,10,100"},
        {UExtensibleView::kLeft, 80, 50, "0,0,80,100", "80,0,200,100"},
        {UExtensibleView::kLeft, 300, 50, "0,0,190,100", "190,0,200,100"},
        {UExtensibleView::kTop, 50, 30, "0,0,200,30", "0,30,200,100"},
        {UExtensibleView::kBottom, 50, 30, "0,70,200,100", "0,0,200,70"},
        // Two sides: the first of left, right, top, bottom counts.
        {UExtensibleView::kTop | UExtensibleView::kRight, 80, 50, "120,0,200,100", "0,0,120,100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        // Closing comes before the old view is removed, so the value is 0 when make() runs and the
        // new view starts closed.
        open(false);
        root->removeAllViews();
        make(c.side, 200, 100, c.ew, c.eh);
        open(true);
        ASSERT_NE(extension(), nullptr);
        EXPECT_EQ(rectFigures(extension()->getFrame()), c.extension);
        EXPECT_EQ(rectFigures(view->getBaseView()->getFrame()), c.base);
        EXPECT_EQ(rectFigures(view->getFrame()), "0,0,200,100");
        open(false);
        EXPECT_EQ(extension(), nullptr);
        EXPECT_EQ(rectFigures(view->getBaseView()->getFrame()), "0,0,200,100");
    }
    // One of each message for each of the seven cases: "View Added" on opening, "Reset State" on
    // closing.
    EXPECT_EQ(controller->count("View Added Ext"), 7);
    EXPECT_EQ(controller->count("Reset State"), 7);
}

TEST_F(ExtensibleTest, WithResizeTheViewAndItsAncestorsGrowAndShrinkBack) {
    // The width grows by the extension's 80, to 280, and root follows from 600 to 680. The
    // extension's height of 60 fits into the 100 there are, so the height does not change.
    make(UExtensibleView::kRight | UExtensibleView::kResize, 200, 100, 80, 60);
    open(true);
    EXPECT_EQ(rectFigures(view->getFrame()), "0,0,280,100");
    EXPECT_EQ(rectFigures(root->getFrame()), "0,0,680,400");
    EXPECT_EQ(rectFigures(view->getBaseView()->getFrame()), "0,0,200,100");
    EXPECT_EQ(rectFigures(extension()->getFrame()), "200,0,280,100");
    EXPECT_EQ(root->getChildAfter(nullptr), nullptr);  // no stray sibling
    EXPECT_EQ(root->getFirstChild(), view);
    open(false);
    EXPECT_EQ(rectFigures(view->getFrame()), "0,0,200,100");
    EXPECT_EQ(rectFigures(root->getFrame()), "0,0,600,400");
    EXPECT_EQ(rectFigures(view->getBaseView()->getFrame()), "0,0,200,100");
}

TEST_F(ExtensibleTest, ATallerExtensionOnTopGrowsBothWaysAndTheBaseHeightComesBack) {
    // The extension is wider than the view, 250 against 200, so the view grows across the axis
    // too, and by 40 along it to 140. The extension takes the top, which pushes the base down to
    // 40.
    make(UExtensibleView::kTop | UExtensibleView::kResize, 200, 100, 250, 40);
    open(true);
    EXPECT_EQ(rectFigures(view->getFrame()), "0,0,250,140");
    EXPECT_EQ(rectFigures(extension()->getFrame()), "0,0,250,40");
    EXPECT_EQ(rectFigures(view->getBaseView()->getFrame()), "0,40,250,140");
    open(false);
    // The base keeps its new width across the axis: "baseDefSize" (200).
    EXPECT_EQ(rectFigures(view->getFrame()), "0,0,200,100");
}

TEST_F(ExtensibleTest, RememberedSizesComeBackWithTheBarOnEitherSide) {
    for (uint32 side : {uint32(UExtensibleView::kRight), uint32(UExtensibleView::kLeft)}) {
        SCOPED_TRACE(side);
        open(false);
        root->removeAllViews();
        make(side | UExtensibleView::kSeparator | UExtensibleView::kRememberExtension, 300, 100, 80,
             50);
        open(true);
        ASSERT_NE(bar(), nullptr);
        // Read from the frame and not taken as 80, since the view may lay out bar and extension in
        // its own way. The same figure must be stored as "defSize", the size that a reset goes
        // back to.
        int32 built = extension()->getFrame().getWidth();
        int64 defSize = 0;
        EXPECT_TRUE(view->getExtensionAttributes().getInt64("defSize", defSize));
        EXPECT_EQ(defSize, built);
        // Drag the bar so that the extension is 120 wide.
        bar()->moveBy(side == UExtensibleView::kRight ? built - 120 : 120 - built, false);
        EXPECT_EQ(extension()->getFrame().getWidth(), 120);
        open(false);
        // Only the base is left; the bar leaves together with the extension.
        EXPECT_EQ(view->getChildCount(), 1);
        EXPECT_EQ(view->getExtensionAttributes().getIntValue("lastExtendedSize"), 120);
        EXPECT_NE(view->getExtensionAttributes().getAttributes("extendedAttributes"), nullptr);
        open(true);
        EXPECT_EQ(extension()->getFrame().getWidth(), 120);
        // The remembered size is used up on reopening. It exists only while the view is closed and
        // is written anew on the next close.
        EXPECT_FALSE(view->getExtensionAttributes().contains("lastExtendedSize"));

        // The bar's reset gives the extension its built size back.
        FMessage reset("Reset Position");
        reset.setObject("Separator", bar(), FMessage::kBorrow);
        EXPECT_EQ(view->handleMessage(reset), 1);
        EXPECT_EQ(extension()->getFrame().getWidth(), built);
    }
}

TEST_F(ExtensibleTest, TheValueDrivesItAndGoingAwayLeavesTheViewWithoutValue) {
    make(UExtensibleView::kRight, 200, 100, 80, 50);
    open(true);
    UView* first = extension();
    // A second positive change builds nothing.
    value->setValue(0);
    value->setValue(1);
    // Called directly on a view that is still open: it must see the extension it has and leave it,
    // so the build count stays at 1.
    view->extend();
    EXPECT_EQ(templates.built.size(), 1u);
    EXPECT_EQ(extension(), first);
    // A faked notice: the value itself lives on. The open(false) that follows therefore proves
    // that the view has stopped listening, because the extension stays.
    view->objectUpdated(value, UValue::kDestroyed);
    EXPECT_EQ(view->getValue(), nullptr);
    open(false);
    EXPECT_EQ(extension(), first);
    // The view let go of its reference: the test's is the only one.
    EXPECT_EQ(value->getReferenceCount(), 1);
}

TEST_F(ExtensibleTest, NothingOpensWithoutControllerOrTemplate) {
    // This view has neither value nor controller, so extend() is called by hand. It was never
    // added to root and needs its own dropReference().
    auto* lone = new UExtensibleView(URect(0, 0, 100, 50), nullptr, UExtensibleView::kRight,
                                     new UView(URect(0, 0, 100, 50), nullptr), nullptr, "Ext");
    templates.define("Ext", 30, 30);
    lone->extend();
    EXPECT_EQ(lone->getChildCount(), 1);
    lone->dropReference();
    make(UExtensibleView::kRight, 200, 100, 80, 50);
    // make() has just defined "Ext", so the sizes are cleared after it and before opening. The
    // build then fails, the base stays the only child and the controller hears of no added view.
    templates.sizes.clear();
    open(true);
    EXPECT_EQ(view->getChildCount(), 1);
    EXPECT_EQ(controller->count("View Added"), 0);
}

TEST_F(ExtensibleTest, TheRectsAndTheRememberedStateAreSavedAndLoaded) {
    make(UExtensibleView::kRight, 200, 100, 80, 50);
    EXPECT_TRUE(view->getFlags() & UView::kStateSaved);
    open(true);
    FAttributes saved;
    EXPECT_TRUE(view->saveAttributes(saved));
    URect baseRect, extensionRect;
    ASSERT_TRUE(saved.loadObject("BaseViewRect", &baseRect));
    ASSERT_TRUE(saved.loadObject("ExtendedViewRect", &extensionRect));
    EXPECT_EQ(rectFigures(baseRect), "0,0,120,100");
    EXPECT_EQ(rectFigures(extensionRect), "120,0,200,100");
    // Both frames are moved away from the saved ones first; otherwise the checks after loading
    // would pass even if nothing was restored.
    view->getBaseView()->setFrame(URect(0, 0, 50, 100), false);
    extension()->setFrame(URect(50, 0, 200, 100), false);
    EXPECT_TRUE(view->loadAttributes(saved));
    EXPECT_EQ(rectFigures(view->getBaseView()->getFrame()), "0,0,120,100");
    EXPECT_EQ(rectFigures(extension()->getFrame()), "120,0,200,100");

    // Closed with "remember-ext": the remembered size and states go out and
    // come back.
    open(false);
    root->removeAllViews();
    make(UExtensibleView::kRight | UExtensibleView::kRememberExtension, 200, 100, 80, 50);
    open(true);
    open(false);
    FAttributes closed;
    view->saveAttributes(closed);
    // Without an extension there is no split to store, so the rects are left out and only the
    // remembered size and states are saved.
    EXPECT_FALSE(closed.contains("BaseViewRect"));
    EXPECT_EQ(closed.getIntValue("lastExtendedSize"), 80);
    EXPECT_NE(closed.getAttributes("extendedAttributes"), nullptr);
    // Emptied so that what is found after loading can only come from the saved attributes.
    view->getExtensionAttributes().removeAll();
    view->loadAttributes(closed);
    EXPECT_EQ(view->getExtensionAttributes().getIntValue("lastExtendedSize"), 80);
    EXPECT_NE(view->getExtensionAttributes().getAttributes("extendedAttributes"), nullptr);
}

TEST_F(ExtensibleTest, AViewMadeOpenKeepsItsGivenFrameWhenItMayGrow) {
    templates.define("Ext", 80, 50);
    // Set before the view exists, so the constructor itself opens the extension. The given frame
    // then counts as the whole, and the width stays 200 where opening later would make it 280.
    value->setValue(1);
    auto* grown = new UExtensibleView(URect(0, 0, 200, 100), value,
                                      UExtensibleView::kRight | UExtensibleView::kResize,
                                      new UView(URect(0, 0, 200, 100), nullptr), controller, "Ext");
    ASSERT_NE(grown->findExtension(), nullptr);
    EXPECT_EQ(rectFigures(grown->getFrame()), "0,0,200,100");
    grown->dropReference();
    // A bar without "remember-ext" leaves the view out of the saved states.
    auto* barred = new UExtensibleView(
        URect(0, 0, 200, 100), nullptr, UExtensibleView::kRight | UExtensibleView::kSeparator,
        new UView(URect(0, 0, 200, 100), nullptr), controller, "Ext");
    EXPECT_FALSE(barred->getFlags() & UView::kStateSaved);
    barred->dropReference();
}

}  // namespace
