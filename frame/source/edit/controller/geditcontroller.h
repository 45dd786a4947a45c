// GEditController: the controller of one editor window, made of edit units
// (GEditUnitController, edit/viewers), each with its frame, viewers and
// tools. This is the part its first callers need: the units in the order
// added (the list owns one reference of each), the active unit and the
// class tests. The window, the toolbar, the message routing and the stored
// state complete the class in place.
#pragma once

#include "containers/cmlinkedlist.h"
#include "edit/viewers/geditunitcontroller.h"
#include "gui/values/fcontroller.h"

namespace Kestrovan {

class UWindow;

class GEditController : public FController {
    FCLASS(GEditController, FController)

public:
    GEditController() { units.setOwnership(CmContainer::kOwns); }
    ~GEditController() override { units.removeAll(); }

    // Appends the unit (the list takes over the caller's reference), tells
    // it its edit controller and makes it active when it is the only one.
    // False for null or a unit already there.
    virtual bool addUnit(GEditUnitController* unit) {
        if (!unit || units.containsIdentical(unit))
            return false;
        if (!units.add(unit))
            return false;
        unit->setEditController(this);
        if (units.getCount() == 1)
            setActiveUnit(unit);
        return true;
    }
    // Takes the unit out and drops the list's reference; the first
    // remaining unit becomes active when it was the active one. False when
    // it was not there.
    virtual bool removeUnit(GEditUnitController* unit) {
        if (!unit)
            return false;
        unit->setEditController(nullptr);
        unit->addReference();
        bool removed = units.containsIdentical(unit) && units.remove(unit);
        if (removed && unit == activeUnit) {
            activeUnit = nullptr;
            setActiveUnit(static_cast<GEditUnitController*>(units.at(0)));
        }
        unit->dropReference();
        return removed;
    }
    // The old active unit gets activate (false), the new one activate (true).
    // False when it is the active unit already.
    virtual bool setActiveUnit(GEditUnitController* unit) {
        if (unit == activeUnit)
            return false;
        if (activeUnit)
            activeUnit->activate(false);
        if (unit) {
            activeUnit = unit;
            unit->activate(true);
        }
        return true;
    }
    GEditUnitController* getActiveUnit() const { return activeUnit; }
    // Told true when a manipulation or a drag in one of the viewers starts,
    // false when it ends.
    virtual void onManipulation(bool) {}

    // The first window the units know of.
    UWindow* findWindow() const {
        for (int32 i = 0; i < units.getCount(); i++)
            if (UWindow* window = getEditUnit(i)->getWindow())
                return window;
        return nullptr;
    }

    // The names the first callers use.
    bool addEditUnit(GEditUnitController* unit) { return addUnit(unit); }
    bool removeEditUnit(GEditUnitController* unit) { return removeUnit(unit); }
    int32 countEditUnits() const { return units.getCount(); }
    GEditUnitController* getEditUnit(int32 index) const {
        return static_cast<GEditUnitController*>(units.at(index));
    }

protected:
    CmLinkedList units;
    GEditUnitController* activeUnit = nullptr;
};

}  // namespace Kestrovan
