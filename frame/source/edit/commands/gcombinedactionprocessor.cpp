// GCombinedActionProcessor: the stacks of steps across processors.
#include "edit/commands/gcombinedactionprocessor.h"

#include <memory>

#include "edit/commands/gaction.h"

namespace Kestrovan {

MetaClass GCombinedActionProcessor::metaClass("GCombinedActionProcessor",
                                              &GCombinedActionProcessor::create, nullptr,
                                              &GActionProcessorBase::metaClass);

GCombinedActionProcessor::GCombinedActionProcessor() {
    processors.setOwnership(CmContainer::kShares);
}

GCombinedActionProcessor::~GCombinedActionProcessor() {
    // Detaching comes first, while the list still names the processors, so that none of them goes
    // on notifying a destroyed dependent.
    for (int32 i = 0; i < processors.getCount(); i++) processors.at(i)->detachDependent(this);
    undoStack.removeAll();
    redoStack.removeAll();
    processors.removeAll();
}

FObject* GCombinedActionProcessor::create() {
    return static_cast<CmObject*>(new GCombinedActionProcessor);
}

// Attaching as a dependent is what feeds the stacks, through objectUpdated. Actions recorded
// before this call get no entry in them.
void GCombinedActionProcessor::addProcessor(GActionProcessorBase* processor) {
    if (!processor)
        return;
    processor->attachDependent(this);
    processors.append(processor);
}

GActionProcessorBase* GCombinedActionProcessor::topOf(const CmStack& stack) const {
    return static_cast<GActionProcessorBase*>(stack.top());
}

void GCombinedActionProcessor::removeTopmost(CmStack& stack, CmObject* processor) {
    stack.remove(processor);
}

// A processor can have one entry for each of its steps, so removal repeats until none is found.
void GCombinedActionProcessor::removeEvery(CmStack& stack, CmObject* processor) {
    while (stack.remove(processor)) {
    }
}

// Keeps the order of steps across the processors. The stacks hold processors, not actions, one
// entry per step: after records in P, Q and P the undo stack is P, Q, P with the last on top. When
// P then reports an undo, one P entry leaves it and a P goes onto the redo stack. Steps made
// directly on a processor are followed in the same way.
void GCombinedActionProcessor::objectUpdated(CmObject* changed, int32 message) {
    if (!changed || !changed->isOfClass(GActionProcessorBase::kClassName, true))
        return;
    switch (message) {
        case kRecorded:
            // A new action in one processor ends redo for all of them, not only for the one that
            // recorded.
            redoStack.removeAll();
            undoStack.push(changed);
            break;
        case kUndone:
            redoStack.push(changed);
            removeTopmost(undoStack, changed);
            break;
        case kRedone:
            undoStack.push(changed);
            removeTopmost(redoStack, changed);
            break;
        case kCleared:
            removeEvery(undoStack, changed);
            removeEvery(redoStack, changed);
            break;
        default:
            break;
    }
}

// Nothing is stored here. An entry reaches the undo stack only when an attached processor reports
// the record.
bool GCombinedActionProcessor::addAction(GAction* action) {
    GActionProcessorBase* global = getGlobalProcessor();
    return global && global->addAction(action);
}

// The stack is not popped here; the processor's own 1001 message moves the entry in objectUpdated.
// With no top entry the result is false.
bool GCombinedActionProcessor::undo() {
    GActionProcessorBase* top = topOf(undoStack);
    return top && top->undo();
}

bool GCombinedActionProcessor::redo() {
    GActionProcessorBase* top = topOf(redoStack);
    return top && top->redo();
}

GAction* GCombinedActionProcessor::getUndoAction() {
    GActionProcessorBase* top = topOf(undoStack);
    return top ? top->getUndoAction() : nullptr;
}

GAction* GCombinedActionProcessor::getRedoAction() {
    GActionProcessorBase* top = topOf(redoStack);
    return top ? top->getRedoAction() : nullptr;
}

GAction* GCombinedActionProcessor::findAction(CmObjectFilter& filter) {
    for (int32 i = 0; i < processors.getCount(); i++) {
        if (GAction* found =
                static_cast<GActionProcessorBase*>(processors.at(i))->findAction(filter))
            return found;
    }
    return nullptr;
}

bool GCombinedActionProcessor::clear() {
    for (int32 i = 0; i < processors.getCount(); i++)
        static_cast<GActionProcessorBase*>(processors.at(i))->clear();
    // Emptied here as well, so the result does not depend on each processor having sent 1003. The
    // signal that follows is for this object's own dependents.
    undoStack.removeAll();
    redoStack.removeAll();
    signalChange(kCleared);
    return true;
}

bool GCombinedActionProcessor::removeAction(GAction* action) {
    for (int32 i = 0; i < processors.getCount(); i++) {
        if (static_cast<GActionProcessorBase*>(processors.at(i))->removeAction(action))
            return true;
    }
    return false;
}

bool GCombinedActionProcessor::removeActions(CmObjectFilter& filter) {
    // The call stands left of the || so that every processor is purged, even after an earlier one
    // returned true.
    bool any = false;
    for (int32 i = 0; i < processors.getCount(); i++)
        any = static_cast<GActionProcessorBase*>(processors.at(i))->removeActions(filter) || any;
    return any;
}

// Passes the bracket on and leaves the inherited counter alone, which is why isBusy asks the
// processors instead. Each true needs its matching false.
void GCombinedActionProcessor::setBusy(bool begin) {
    for (int32 i = 0; i < processors.getCount(); i++)
        static_cast<GActionProcessorBase*>(processors.at(i))->setBusy(begin);
}

// One busy processor makes the whole busy, including one that merely has a group open.
bool GCombinedActionProcessor::isBusy() {
    for (int32 i = 0; i < processors.getCount(); i++) {
        if (static_cast<GActionProcessorBase*>(processors.at(i))->isBusy())
            return true;
    }
    return false;
}

}  // namespace Kestrovan
