// A viewer in a scroll view scrolls an object's corner into view, twenty
// pixels in; a drag that scrolls it moves the drag feedback with each step.
#include <gtest/gtest.h>

#include "base/updatehandler.h"
#include "containers/iptr.h"
#include "edit/viewers/gviewer.h"
#include "gui/controls/uscrollview.h"
#include "gui/values/uvalue.h"
#include "gui/views/ucrosshaircursor.h"
#include "support/dragfixture.h"

using namespace Kestrovan;

namespace {

struct Element : CmObject {};

// A viewer that knows one object's rectangle.
struct PlacingViewer : GViewer {
    PlacingViewer() : GViewer(URect(0, 0, 400, 400), "placing") {}
    bool getObjectRect(CmObject* object, URect& rect) override {
        if (object != known)
            return false;
        rect = place;
        return true;
    }
    CmObject* known = nullptr;
    URect place;
};

// A viewer whose drag feedback keeps its cross-hair at the outline.
struct CrossHairViewer : KestrovanTest::DragViewer {
    bool snapsDragFeedback() override { return true; }
};

// The drag fixture with its viewer, 300 pixels high, in a scroll view
// showing 100 of them.
class ScrolledViewerDrag : public KestrovanTest::DragFixture {
protected:
    void SetUp() override {
        DragFixture::SetUp();
        window->removeView(viewer);
        viewer->dropReference();
        viewer = new CrossHairViewer;
        viewer->setFrame(URect(0, 0, 200, 300), false);
        scroll = new UScrollView(URect(20, 30, 20 + 100 + 16, 30 + 100), UScrollView::kVScroll,
                                 viewer, 0);
        window->addView(scroll);
        window->updateNow();
    }
    UScrollView* scroll = nullptr;
};

}  // namespace

// The outline and the viewer's cross-hair are moved with each step, not
// wiped and rebuilt (which would flicker and tear down the cross-hairs of
// the unit's other viewers).
TEST_F(ScrolledViewerDrag, AnAutoScrollStepMovesTheViewersDragFeedback) {
    startAt(viewer, 50, 35);
    UDragPack::startDrag(nullptr, window);
    pack->dragMove(at(52, 36), 0, false);
    ASSERT_NE(pack->getViewFeedback(), nullptr);
    UCrossHairCursor* crossHair = viewer->getCrossHair();
    ASSERT_NE(crossHair, nullptr);
    EXPECT_EQ(scroll->getVerticalPosition(), 0);
    // Held, so that a cross-hair made afresh cannot take its address.
    crossHair->addReference();

    // 10 above the bottom: within the pack's margin, one step scrolls.
    pack->dragMove(at(52, 90), 0, false);
    EXPECT_GT(scroll->getVerticalPosition(), 0);
    EXPECT_EQ(viewer->getCrossHair(), crossHair);
    EXPECT_TRUE(crossHair->isShown());
    crossHair->dropReference();
    pack->leaveWindow(at(52, 90));
}

TEST(GViewer, ScrollsAnObjectsCornerIntoViewTwentyPixelsIn) {
    Element a, stranger;
    auto* viewer = new PlacingViewer;
    viewer->known = &a;
    Held<UScrollView> scroll(new UScrollView(
        URect(0, 0, 100 + 16, 100 + 16), UScrollView::kHScroll | UScrollView::kVScroll, viewer, 0));
    UValue* h = scroll->getHorizontalValue();
    UValue* v = scroll->getVerticalValue();
    ASSERT_NE(h, nullptr);
    ASSERT_NE(v, nullptr);

    viewer->place = URect(250, 300, 260, 310);
    viewer->scrollObjectIntoView(&stranger, true, true);  // no rectangle: nothing
    EXPECT_EQ(h->getValue(), 0);
    viewer->scrollObjectIntoView(&a, false, true);
    EXPECT_EQ(h->getValue(), 0);
    EXPECT_EQ(v->getValue(), 280);
    viewer->scrollObjectIntoView(&a, true, true);
    EXPECT_EQ(h->getValue(), 230);
    UpdateHandler::instance()->deliverDeferredChanges(nullptr);  // the content moves

    viewer->place = URect(240, 290, 250, 300);  // inside the visible part now
    viewer->scrollObjectIntoView(&a, true, true);
    EXPECT_EQ(h->getValue(), 230);
    EXPECT_EQ(v->getValue(), 280);
}
