// USlotsView: a column of numbered slots whose views a provider makes. It
// always shows the slots up to the last used one and one empty slot after
// it (slot 0 alone when none is used); "Update Slot" with the slot's
// "Index" brings the views in step after a slot was filled or emptied.
#pragma once

#include "gui/views/urowcolumn.h"

namespace Kestrovan {

// What a slots view asks of the object behind its slots; the context is
// handed on unchanged. Plain interface, not counted.
class ISlotProvider {
public:
    // The number of slots, numbered 0 to count - 1.
    virtual int32 getSlotCount(int32 context) = 0;
    virtual bool isSlotEmpty(int32 index, int32 context) = 0;
    // A new view for the slot (one reference for the caller), or null.
    virtual UView* createSlotView(int32 index, int32 context) = 0;

protected:
    ~ISlotProvider() = default;
};

class USlotsView : public URowColumn {
public:
    // Layout flags 2 (a column); the slot views are built at once. The
    // provider is not counted and must outlive the view.
    USlotsView(const URect& frame, int32 context, ISlotProvider* provider);

    // Brings the views in step after the slot changed; false for an index
    // outside the slots.
    bool updateSlot(int32 index);
    // "Update Slot" with the integer "Index": updateSlot, answer 1.
    int32 handleMessage(FMessage& message) override;

    int32 getContext() const { return context; }
    ISlotProvider* getProvider() const { return provider; }

private:
    void appendSlotView(int32 index);

    int32 context;
    ISlotProvider* provider;
};

}  // namespace Kestrovan
