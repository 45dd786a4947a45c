// The undo manager of the window-system stand-in: actions registered while
// nothing is being undone go on the undo stack (and clear the redo stack);
// actions registered while undoing go on the redo stack, and while redoing
// back on the undo stack. Each action is one step with an optional name.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "appkit/nsobject.h"

class NSUndoManager : public NSObject {
public:
    const char* className() const override { return "NSUndoManager"; }

    void registerUndo(std::function<void()> action);
    // The name of the step registered last (shown in the menu titles).
    void setActionName(const std::string& name);
    bool canUndo() const { return !undoStack.empty(); }
    bool canRedo() const { return !redoStack.empty(); }
    bool isUndoing() const { return undoing; }
    bool isRedoing() const { return redoing; }
    void undo();
    void redo();
    void removeAllActions();
    // "Undo" or "Redo", followed by the step's name when it has one.
    std::string undoMenuItemTitle() const;
    std::string redoMenuItemTitle() const;

private:
    struct Step {
        std::function<void()> action;
        std::string name;
    };
    std::vector<Step> undoStack;
    std::vector<Step> redoStack;
    bool undoing = false;
    bool redoing = false;
};
