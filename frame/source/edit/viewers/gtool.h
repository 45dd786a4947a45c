// GTool and GManipulator: a tool acts on the viewer it is given and makes a
// manipulator for each mouse gesture. This is the part the viewer and its
// edit unit call today (the viewer, the modifier word, the selection kinds,
// the cross-hair wish); the tools' own issue completes both in place.
#pragma once

#include "containers/cmobject.h"

namespace Kestrovan {

class GViewer;

class GTool : public CmObject {
    FCLASS(GTool, CmObject)

public:
    GTool() = default;

    virtual void setViewer(GViewer* viewer) { this->viewer = viewer; }
    GViewer* getViewer() const { return viewer; }
    // The modifier keys held (1 Shift, 2 Option, 4 Command, 8 Control).
    virtual void setModifiers(int32 word) { modifiers = word; }
    int32 getModifiers() const { return modifiers; }
    // The selection kinds the tool works with, tested as a mask against a
    // selection's kind (1 list, 2 rectangle); 0 for any.
    virtual int32 getSelectionKinds() const { return 0; }
    virtual bool wantsCrossHair() const { return false; }
    GTool* clone() const override { return new GTool(*this); }

protected:
    GTool(const GTool& other) : CmObject(), modifiers(other.modifiers) {}

    GViewer* viewer = nullptr;
    int32 modifiers = 0;
};

class GManipulator : public CmObject {
    FCLASS(GManipulator, CmObject)

public:
    GManipulator() = default;
};

}  // namespace Kestrovan
