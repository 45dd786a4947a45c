// A viewer in a scroll view scrolls an object's corner into view, twenty
// pixels in.
#include <gtest/gtest.h>

#include "base/updatehandler.h"
#include "containers/iptr.h"
#include "edit/viewers/gviewer.h"
#include "gui/controls/uscrollview.h"
#include "gui/values/uvalue.h"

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

}  // namespace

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
