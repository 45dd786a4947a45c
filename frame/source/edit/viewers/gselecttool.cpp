/*
 * Turns a mouse press into a change of the viewer's selection, a drag of it, or an "Edit"/"Open"
 * action. createManipulator finds the object under the point, reads the modifier keys and hands
 * the press to selectOnly, toggleSelection, clickWithModifiers or startDrag. Those helpers work on
 * the selection of the tool's own viewer and do nothing without one. The static methods read and
 * write two sets in the global modifier pool, from which startDrag takes its keys.
 */
#include "edit/viewers/gselecttool.h"

#include "components/fmessage.h"
#include "containers/translatedstring.h"
#include "edit/commands/gaction.h"
#include "edit/commands/gcommand.h"
#include "edit/modifiers/geditmodifiers.h"
#include "edit/viewers/gselection.h"
#include "edit/viewers/gviewer.h"
#include "gui/core/ucontroller.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

TranslatedString selectTitle{u"Object Selection", nullptr};

// Bits of the modifier word that createManipulator looks at; it masks out all other bits before
// comparing.
constexpr int32 kShift = 0x1;
constexpr int32 kOption = 0x2;
constexpr int32 kCommand = 0x4;

int32 currentModifiers() {
    return int32(UController::getKeyModifiers());
}

bool isDoubleClick() {
    UController* controller = UController::peekInstance();
    return controller && controller->isDoubleClick();
}

bool detectDrag() {
    UController* controller = UController::peekInstance();
    return controller && controller->detectDrag();
}

// Compares pointers, where containsEqual goes by equality; createManipulator needs to know whether
// this very object was selected before the press.
bool holdsIdentical(GSelection* selection, CmObject* object) {
    for (int32 i = 0; i < selection->getCount(); i++)
        if (selection->at(i) == object)
            return true;
    return false;
}

}  // namespace

GSelectTool::GSelectTool(GViewer* viewer, bool palette) : GTool(viewer) {
    selectionKinds = 1;
    flags = kSelectsObjects | (palette ? uint32(kPalette) : 0u);
}

const char16* GSelectTool::getTitle() {
    return TranslatedString::get(selectTitle);
}

GSelection* GSelectTool::selectionOf() const {
    return viewer ? viewer->getSelection() : nullptr;
}

// An object that is already selected is left as it is, unless reduce is set and others are
// selected with it. Notification is off while the selection is emptied and refilled, so the viewer
// hears one selectionWillChange and one selectionChanged instead of the steps between.
void GSelectTool::selectOnly(CmObject* object, bool reduce) {
    GSelection* selection = selectionOf();
    if (!selection)
        return;
    if (selection->containsEqual(object)) {
        if (!reduce || selection->getCount() <= 1)
            return;
        // The object is taken out first, so the viewer finds only the other objects in the
        // selection when selectionWillChange is called.
        selection->setNotify(false);
        selection->remove(object);
    } else {
        selection->setNotify(false);
    }
    viewer->selectionWillChange(selection);
    selection->removeAll();
    selection->add(object);
    selection->setNotify(true);
    viewer->selectionChanged(selection);
}

// A removal runs with notification off between the viewer's two calls; both branches end in
// selectionChanged.
void GSelectTool::toggleSelection(CmObject* object) {
    GSelection* selection = selectionOf();
    if (!selection)
        return;
    if (selection->containsEqual(object)) {
        selection->setNotify(false);
        viewer->selectionWillChange(selection);
        selection->remove(object);
        selection->setNotify(true);
    } else {
        selection->add(object);
    }
    viewer->selectionChanged(selection);
}

// The drag is tested first, so moving the mouse with the keys held drags the object and never
// toggles it. selectOnly gets false there, which keeps several selected objects together if this
// one is among them.
GManipulator* GSelectTool::clickWithModifiers(CmObject* object, bool toggle) {
    if (detectDrag()) {
        selectOnly(object, false);
        startDrag(object);
    } else if (toggle) {
        toggleSelection(object);
    } else {
        selectOnly(object, true);
    }
    return new GNullManipulator(true);
}

GManipulator* GSelectTool::createManipulator(GViewer* inViewer, const UPoint& point) {
    GSelection* selection = inViewer ? inViewer->getSelection() : nullptr;
    if (!selection)
        return nullptr;
    CmObject* object = inViewer->findObjectAt(point);
    // The viewer is told of the press before any selection changes, and also when the point hit
    // nothing and object is null.
    inViewer->objectSelected(object, 1);
    int32 held = currentModifiers() & (kShift | kOption | kCommand);
    if (!object) {
        // On empty space, shift or command keeps the present selection for the band to work on;
        // with option alone or no key it is emptied first.
        if (!(held & (kShift | kCommand))) {
            inViewer->selectionWillChange(selection);
            selection->removeAll();
        }
        return new GSelectManipulator(inViewer, point, selection);
    }
    if (held == 0) {
        // Remembered before selectOnly changes the selection. An object that was already selected
        // must not reduce the selection at the press, since the press may begin a drag of all
        // selected objects; the reduction waits until detectDrag has said no.
        bool selected = holdsIdentical(selection, object);
        if (!selected)
            selectOnly(object, true);
        if (isDoubleClick()) {
            auto* action = new GAction("Edit", "Open");
            // The action names its object only when exactly one is selected; otherwise the
            // receiver gets the action without one.
            if (selection->getCount() == 1)
                action->setObject("Object", object, false);
            FMessage message("Interpret");
            message.setObject("Action", action, FMessage::kBorrow);
            // The window gets the message when there is one, else the viewer itself. Only an
            // answer above 0 makes the press count as handled.
            UWindow* window = inViewer->getWindow();
            int32 answer =
                window ? window->handleMessage(message) : inViewer->handleMessage(message);
            // The message only borrows the action, so the reference from new is still held here
            // and is dropped once the handler has returned.
            action->removeAttribute("Object");
            action->dropReference();
            return new GNullManipulator(answer > 0);
        }
        if (detectDrag())
            startDrag(object);
        else if (selected)
            selectOnly(object, true);
        return new GNullManipulator(true);
    }
    if (held == kCommand)
        return clickWithModifiers(object, true);
    if (held == kShift) {
        // With shift alone a drag bands a selection even though the press hit an object, and the
        // object is not toggled.
        if (detectDrag())
            return new GSelectManipulator(inViewer, point, selection);
        toggleSelection(object);
        // The second press of a shift double click first toggles, then makes the object the only
        // selected one, so that the command starts from that object alone.
        if (isDoubleClick()) {
            selectOnly(object, true);
            auto* command = new GCommand("Edit", "Select Equal Vertical", nullptr);
            command->fire(0);
            command->dropReference();
        }
        return new GNullManipulator(true);
    }
    // Reached with option alone or any combination of keys: shift and option give 0x1 | 0x2 = 0x3,
    // which equals neither kShift nor kCommand.
    return clickWithModifiers(object, false);
}

// Drags the whole selection; the object passed in is not used. Callers therefore settle the
// selection first. The pack's options are chosen once from the keys held at this moment, while the
// callback carries the key words along for the drag itself.
void GSelectTool::startDrag(CmObject*) {
    GSelection* selection = selectionOf();
    if (!selection)
        return;
    GEditModifiers* set = GEditModifierPool::global().findModifiers(kDragSet);
    int32 held = currentModifiers();
    bool constrained = set && held != 0 && (held & set->getModifiers(kConstraintEntry)) != 0;
    UDragPack pack(static_cast<FUnknown*>(selection), viewer,
                   constrained ? kConstrainedDrag : kPlainDrag);
    if (set)
        pack.setModifierCallback(new GDragModifierCallback(set->getModifiers(kCopyEntry),
                                                           set->getModifiers(kSharedCopyEntry),
                                                           set->getModifiers(kConstraintEntry)));
    URect rect(0, 0, 0, 0);
    // The image rectangle is set only when the viewer can give one for the selection.
    if (viewer->getSelectionRect(selection, rect))
        pack.setImageRect(rect);
    pack.startPlatformDrag(nullptr, nullptr);
}

// The fallback applies only when the whole set is missing; an entry missing from an existing set
// yields whatever getModifiers returns for it.
int32 GSelectTool::dragEntry(const char* entry, int32 fallback) {
    GEditModifiers* set = GEditModifierPool::global().findModifiers(kDragSet);
    return set ? set->getModifiers(entry) : fallback;
}

int32 GSelectTool::getCopyModifiers() {
    return dragEntry(kCopyEntry, kDefaultCopy);
}

int32 GSelectTool::getSharedCopyModifiers() {
    return dragEntry(kSharedCopyEntry, kDefaultSharedCopy);
}

int32 GSelectTool::getConstraintModifiers() {
    return dragEntry(kConstraintEntry, kDefaultConstraint);
}

// The whole modifier word must match: if 0x1 is registered and 0x3 is held, the answer is false. A
// word of 0 means no key is assigned and never counts as held.
bool GSelectTool::isModifierHeld(const char* actionName) {
    GEditModifiers* set = GEditModifierPool::global().findModifiers(kSelectSet);
    int32 word = set ? set->getModifiers(actionName) : 0;
    return word != 0 && word == currentModifiers();
}

// The set is created at the first registration and shared by later ones, so entries for different
// actions gather in one set.
void GSelectTool::registerModifier(const char* actionName, int32 modifiers) {
    GEditModifierPool& pool = GEditModifierPool::global();
    GEditModifiers* set = pool.findModifiers(kSelectSet);
    if (!set) {
        set = new GEditModifiers(kSelectSet);
        pool.addModifiers(set);
    }
    set->setModifiers(actionName, modifiers);
}

void GSelectTool::registerDragModifiers(int32 copy, int32 sharedCopy, int32 constraint) {
    auto* set = new GEditModifiers(kDragSet);
    set->setModifiers(kCopyEntry, copy);
    set->setModifiers(kSharedCopyEntry, sharedCopy);
    set->setModifiers(kConstraintEntry, constraint);
    GEditModifierPool::global().addModifiers(set);
}

}  // namespace Kestrovan
