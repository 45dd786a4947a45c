// GTool: a tool acts on the viewer it is given and makes a manipulator
// (edit/viewers/gmanipulator.h) for each mouse gesture. This is the part
// the viewer, its edit unit and the manipulators call today (the viewer,
// the modifier word, the selection kinds, the cross-hair wish, the
// manipulator of a press and its interpretation); the tools' own issue
// completes it in place.
#pragma once

#include "containers/cmobject.h"
#include "edit/viewers/gmanipulator.h"
#include "gui/graphics/ugeometry.h"

namespace Kestrovan {

class GViewer;
class UCursor;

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
    // The manipulator of a gesture starting at the point (the viewer's
    // coordinates); null for none.
    virtual GManipulator* createManipulator(GViewer*, const UPoint&) { return nullptr; }
    // Carries out a finished manipulation the viewer did not take: the
    // manipulator's own interpretation.
    virtual bool interpretManipulation(GManipulator* manipulator) {
        return manipulator && manipulator->interpret();
    }
    // The cursor over the point; null for the default one.
    virtual UCursor* getCursor(const UPoint&) { return nullptr; }
    // The mouse moved over the viewer (inside) or left it.
    virtual void mouseMoved(const UPoint&, bool) {}
    GTool* clone() const override { return new GTool(*this); }

protected:
    GTool(const GTool& other) : CmObject(), modifiers(other.modifiers) {}

    GViewer* viewer = nullptr;
    int32 modifiers = 0;
};

}  // namespace Kestrovan
