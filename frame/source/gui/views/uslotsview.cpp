/*
 * Keeps child views matched to provider slots, with the child position serving as the slot number.
 * The constructor builds the initial column, and updateSlot later adds or removes views only at
 * its end, then fits the frame to the bounds.
 */
#include "gui/views/uslotsview.h"

#include "components/fmessage.h"

namespace Kestrovan {

USlotsView::USlotsView(const URect& frame, int32 context, ISlotProvider* provider)
    : URowColumn(frame, 2), context(context), provider(provider) {
    if (!provider)
        return;
    int32 count = provider->getSlotCount(context);
    bool lastUsedSeen = false;
    // Runs backwards to find the last used slot first, inserting each view at the front to restore
    // ascending order. With five slots and 0 and 2 used, it inserts 2, appends 3, then inserts 1
    // and 0.
    for (int32 index = count - 1; index >= 0; index--) {
        bool empty = provider->isSlotEmpty(index, context);
        if (!empty || lastUsedSeen || index == 0)
            if (UView* view = provider->createSlotView(index, context))
                insertView(0, view);
        if (!empty && !lastUsedSeen) {
            // The empty slot after the last used one.
            if (index < count - 1)
                appendSlotView(index + 1);
            lastUsedSeen = true;
        }
    }
}

void USlotsView::appendSlotView(int32 index) {
    if (UView* view = provider->createSlotView(index, context))
        addView(view);
}

bool USlotsView::updateSlot(int32 index) {
    if (!provider)
        return false;
    int32 count = provider->getSlotCount(context);
    if (index < 0 || index >= count)
        return false;
    int32 n = getChildCount();
    if (provider->isSlotEmpty(index, context)) {
        // Trim the trailing empty slots down to one after the last used.
        while (n > 1 && n - 1 < count && provider->isSlotEmpty(n - 1, context) &&
               provider->isSlotEmpty(n - 2, context)) {
            UView* last = getLastChild();
            removeView(last);
            last->dropReference();
            n--;
        }
    } else if (index >= n - 1) {
        // Filling a slot beyond the current views also creates those in between, keeping positions
        // and slot numbers equal.
        for (int32 slot = n; slot <= index; slot++) appendSlotView(slot);
        if (index < count - 1 && getChildCount() <= index + 1)
            appendSlotView(index + 1);
    }
    if (frame.getWidth() != bounds.getWidth() || frame.getHeight() != bounds.getHeight()) {
        URect fitted(frame.left, frame.top, frame.left + bounds.getWidth(),
                     frame.top + bounds.getHeight());
        // A parent decides about the new size; without one the view resizes itself.
        if (parent)
            parent->onChildSizeRequest(this, fitted, true);
        else
            setFrame(fitted, true);
    }
    return true;
}

int32 USlotsView::handleMessage(FMessage& message) {
    if (message.isMessage("Update Slot")) {
        // The initial -1 is outside the slots, so updateSlot rejects it.
        int64 index = -1;
        message.getInt("Index", index);
        updateSlot(int32(index));
        return 1;
    }
    return URowColumn::handleMessage(message);
}

}  // namespace Kestrovan
