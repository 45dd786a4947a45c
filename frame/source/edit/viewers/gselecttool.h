// GSelectTool: the arrow of an editor. A press selects, deselects or toggles
// the object under the mouse by the modifier keys, opens it on a double
// click, drags the selection when the mouse moves with the button held, and
// bands a selection on empty space. Clicks are carried out at the press;
// the tool then answers a null manipulator that only says whether the click
// was handled.
//
// Drags take their copy and constraint keys from the edit-modifier set
// "Drag & Drop" through a GDragModifierCallback; the set "Select Tool"
// holds keys the viewers may ask about (isModifierHeld).
#pragma once

#include "edit/viewers/gtool.h"
#include "gui/views/udragpack.h"

namespace Kestrovan {

class GSelection;

// The copy and constraint keys of a drag, each a whole modifier word.
class GDragModifierCallback : public IModifierCallback {
public:
    GDragModifierCallback(int32 copy, int32 sharedCopy, int32 constraint)
        : copy(copy), sharedCopy(sharedCopy), constraint(constraint) {}
    // The word equals the copy or the shared-copy word (a word 0 never
    // matches).
    bool isCopy(int32 modifiers) override {
        return (copy != 0 && modifiers == copy) || (sharedCopy != 0 && modifiers == sharedCopy);
    }
    // Every bit of the constraint word is held.
    bool isConstrained(int32 modifiers) override {
        return constraint != 0 && (modifiers & constraint) == constraint;
    }

    int32 copy = 0;
    int32 sharedCopy = 0;
    int32 constraint = 0;
};

class GSelectTool : public GTool {
    FCLASS(GSelectTool, GTool)

public:
    // The sets and entries of the edit modifiers the tool reads.
    static constexpr const char* kDragSet = "Drag & Drop";
    static constexpr const char* kCopyEntry = "Copy";
    static constexpr const char* kSharedCopyEntry = "Shared Copy";
    static constexpr const char* kConstraintEntry = "Constraint Direction";
    static constexpr const char* kSelectSet = "Select Tool";
    // The drag's keys when the set "Drag & Drop" is missing.
    static constexpr int32 kDefaultCopy = 2;
    static constexpr int32 kDefaultSharedCopy = 3;
    static constexpr int32 kDefaultConstraint = 4;
    // The drag pack's options without and with a constraint held.
    static constexpr uint16 kPlainDrag = 0xB;
    static constexpr uint16 kConstrainedDrag = 0xF;

    explicit GSelectTool(GViewer* viewer = nullptr, bool palette = false);
    CmObject* clone() const override { return new GSelectTool(*this); }

    GManipulator* createManipulator(GViewer* viewer, const UPoint& point) override;
    const char16* getTitle() override;
    const char* getName() override { return "Select Tool"; }
    UBitmap* getIcon() override { return findSkinBitmap("bmArrowIcon"); }

    // The selection becomes exactly the object; with reduce also when it
    // was one of several selected objects.
    virtual void selectOnly(CmObject* object, bool reduce);
    void toggleSelection(CmObject* object);
    // A drag selects the object alone and drags it; else a toggle or a
    // reducing selection. A handled null manipulator.
    GManipulator* clickWithModifiers(CmObject* object, bool toggle);
    // Drags the viewer's selection.
    void startDrag(CmObject* object);

    static int32 getCopyModifiers();
    static int32 getSharedCopyModifiers();
    static int32 getConstraintModifiers();
    // The set "Select Tool" holds a word for the action, and it is held.
    static bool isModifierHeld(const char* actionName);
    static void registerModifier(const char* actionName, int32 modifiers);
    static void registerDragModifiers(int32 copy, int32 sharedCopy, int32 constraint);

protected:
    GSelectTool(const GSelectTool& other) = default;
    static int32 dragEntry(const char* entry, int32 fallback);
    GSelection* selectionOf() const;
};

}  // namespace Kestrovan
