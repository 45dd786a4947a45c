#include "gui/views/uscroller.h"

#include "base/iupdatehandler.h"
#include "gui/views/uview.h"

namespace Kestrovan {

bool UScroller::scrollStep() {
    IScrollViewValues* face = scrollViewValuesOf(scrollView);
    if (!face || (pendingH == 0 && pendingV == 0))
        return false;
    if (UValue* h = pendingH ? face->getHorizontalValue() : nullptr)
        h->setValue(h->getValue() + pendingH);
    if (UValue* v = pendingV ? face->getVerticalValue() : nullptr)
        v->setValue(v->getValue() + pendingV);
    if (auto* manager = queryInterface<IUpdateManager>(FObject::getUpdateHandler())) {
        manager->deliverDeferredChanges(nullptr);
        manager->dropReference();
    }
    return true;
}

UView* UScroller::autoScroll(UScroller& scroller, UView* view) {
    UView* scrollView = view ? view->findScrollView() : nullptr;
    IScrollViewValues* face = scrollViewValuesOf(scrollView);
    if (!face || !face->autoScroll(scroller, view)) {
        scroller.reset();
        return nullptr;
    }
    return scrollView;
}

}  // namespace Kestrovan
