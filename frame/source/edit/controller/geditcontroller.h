// GEditController: the controller of one editor window, made of edit units
// (GEditUnitController), each with its frame, viewers and tools. This is the
// part its first callers need: the units in the order added (the list owns
// one reference of each) and the class tests; an edit unit answers messages
// as its controller base does. The edit controller's issue completes both
// classes in place (routing, activation, toolbars, stored state).
#pragma once

#include "containers/cmlinkedlist.h"
#include "gui/values/fcontroller.h"

namespace Kestrovan {

class GEditUnitController : public FController {
    FCLASS(GEditUnitController, FController)

public:
    GEditUnitController() = default;
    int32 handleMessage(FMessage& message) override { return FController::handleMessage(message); }
};

class GEditController : public FController {
    FCLASS(GEditController, FController)

public:
    GEditController() { units.setOwnership(CmContainer::kOwns); }
    ~GEditController() override { units.removeAll(); }

    // Appends the unit; the list takes over the caller's reference. False
    // for null or a unit already there.
    virtual bool addEditUnit(GEditUnitController* unit) {
        if (!unit || units.containsIdentical(unit))
            return false;
        return units.add(unit);
    }
    // Takes the unit out and drops the list's reference. False when it was
    // not there.
    virtual bool removeEditUnit(GEditUnitController* unit) {
        return unit && units.containsIdentical(unit) && units.remove(unit);
    }
    int32 countEditUnits() const { return units.getCount(); }
    GEditUnitController* getEditUnit(int32 index) const {
        return static_cast<GEditUnitController*>(units.at(index));
    }

protected:
    CmLinkedList units;
};

}  // namespace Kestrovan
