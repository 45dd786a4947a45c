// GTool and GManipulator: a tool acts on the viewer it is given and makes a
// manipulator for each mouse gesture. This is the part the viewer and its
// edit unit call today (the viewer, the modifier word, the selection kinds,
// the cross-hair wish); the tools' own issue completes both in place.
#pragma once

#include "containers/cmobject.h"
#include "gui/graphics/ugeometry.h"

namespace Kestrovan {

class GManipulator;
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
    // Carries out a finished manipulation the viewer did not take.
    virtual bool interpretManipulation(GManipulator*) { return false; }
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

// One mouse gesture in a viewer. The viewer that ran it deletes it.
class GManipulator : public CmObject {
    FCLASS(GManipulator, CmObject)

public:
    // Bit 0x1 of the flags: the edit controller hears onManipulation around
    // the run.
    enum Flags : uint32 { kTellsEditController = 0x1 };

    // What carries out a finished manipulation in place of the viewer.
    class Interpreter {
    public:
        virtual ~Interpreter() = default;
        virtual bool interpretManipulation(GManipulator* manipulator) = 0;
    };

    explicit GManipulator(GViewer* viewer = nullptr) : viewer(viewer) {}

    // Tracks the gesture until it ends; true when it is to be interpreted.
    virtual bool manipulate() { return false; }
    GViewer* getViewer() const { return viewer; }
    uint32 getFlags() const { return flags; }
    void setFlags(uint32 bits) { flags = bits; }
    Interpreter* getInterpreter() const { return interpreter; }
    void setInterpreter(Interpreter* object) { interpreter = object; }

protected:
    GViewer* viewer = nullptr;
    uint32 flags = 0;
    Interpreter* interpreter = nullptr;
};

}  // namespace Kestrovan
