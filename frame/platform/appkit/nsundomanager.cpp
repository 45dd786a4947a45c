/*
 * Keeps undo and redo as two stacks of closures. Undoing pops a step and runs it with a flag set,
 * so that the inverse the action registers lands on the other stack; redoing mirrors this.
 */
#include "appkit/nsundomanager.h"

#include <utility>

void NSUndoManager::registerUndo(std::function<void()> action) {
    if (undoing) {
        redoStack.push_back({std::move(action), {}});
        return;
    }
    undoStack.push_back({std::move(action), {}});
    // A fresh edit makes the redo steps obsolete, but a redo must keep those still waiting.
    if (!redoing)
        redoStack.clear();
}

void NSUndoManager::setActionName(const std::string& name) {
    std::vector<Step>& stack = undoing ? redoStack : undoStack;
    if (!stack.empty())
        stack.back().name = name;
}

void NSUndoManager::undo() {
    if (undoStack.empty() || undoing || redoing)
        return;
    // Taken off the stack before it runs, since the action may change the stacks itself.
    Step step = std::move(undoStack.back());
    undoStack.pop_back();
    undoing = true;
    step.action();
    undoing = false;
    // An unnamed inverse inherits the name, so the redo title matches.
    if (!redoStack.empty() && redoStack.back().name.empty())
        redoStack.back().name = step.name;
}

void NSUndoManager::redo() {
    if (redoStack.empty() || undoing || redoing)
        return;
    Step step = std::move(redoStack.back());
    redoStack.pop_back();
    redoing = true;
    step.action();
    redoing = false;
    if (!undoStack.empty() && undoStack.back().name.empty())
        undoStack.back().name = step.name;
}

void NSUndoManager::removeAllActions() {
    undoStack.clear();
    redoStack.clear();
}

std::string NSUndoManager::undoMenuItemTitle() const {
    if (undoStack.empty() || undoStack.back().name.empty())
        return "Undo";
    return "Undo " + undoStack.back().name;
}

std::string NSUndoManager::redoMenuItemTitle() const {
    if (redoStack.empty() || redoStack.back().name.empty())
        return "Redo";
    return "Redo " + redoStack.back().name;
}
