/*
 * Finds the scroll view that should follow the mouse and moves its values: autoScroll has it work
 * out the pending amounts, and scroll applies them.
 */
#include "gui/views/uscroller.h"

#include "base/iupdatehandler.h"
#include "gui/views/uview.h"

namespace Kestrovan {

bool UScroller::scroll() {
    IScrollViewValues* face = scrollViewValuesOf(scrollView);
    if (!face || (pendingH == 0 && pendingV == 0))
        return false;
    if (UValue* h = pendingH ? face->getHorizontalValue() : nullptr) {
        // Taken at the first step of a drag alone, so later steps don't overwrite the start.
        if (horizontalStart == -1)
            horizontalStart = h->getValue();
        h->setValueAndPerform(h->getValue() + pendingH);
    }
    if (UValue* v = pendingV ? face->getVerticalValue() : nullptr) {
        if (verticalStart == -1)
            verticalStart = v->getValue();
        v->setValueAndPerform(v->getValue() + pendingV);
    }
    if (auto* manager = queryInterface<IUpdateManager>(FObject::getUpdateHandler())) {
        manager->deliverDeferredChanges(nullptr);
        manager->dropReference();
    }
    return true;
}

UView* UScroller::autoScroll(UScroller& scroller, UView* view) {
    UView* scrollView = view ? view->getParent() : nullptr;
    while (scrollView && !scrollView->isOfClass("UScrollView", true))
        scrollView = scrollView->getParent();
    IScrollViewValues* face = scrollViewValuesOf(scrollView);
    if (!face || !face->autoScroll(scroller, view)) {
        // Amounts left from an earlier step must not make a later scroll() move the view again.
        scroller.setPending(nullptr, 0, 0);
        return nullptr;
    }
    return scrollView;
}

}  // namespace Kestrovan
