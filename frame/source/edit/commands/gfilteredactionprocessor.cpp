// GFilteredActionProcessor: undo and redo through a filter.
#include "edit/commands/gfilteredactionprocessor.h"

#include "edit/commands/gaction.h"
#include "edit/commands/gactionnode.h"

namespace Kestrovan {

// Finds the nearest undo or redo action that a filter accepts and lets another processor carry out
// the step. getUndoAction walks from the inner processor's current node towards the root,
// getRedoAction along the chosen children; undo and redo pass the result on. The inner processor
// holds all the actions, so this object keeps no history of its own and does nothing useful
// without one.
MetaClass GFilteredActionProcessor::metaClass("GFilteredActionProcessor",
                                              &GFilteredActionProcessor::create, nullptr,
                                              &GActionProcessorBase::metaClass);

GFilteredActionProcessor::GFilteredActionProcessor(GActionProcessor* processor,
                                                   CmObjectFilter* filter)
    : inner(processor), filter(filter) {
    // The reference keeps the inner processor alive, and the registration as a dependent is what
    // makes objectUpdated receive its messages.
    if (inner) {
        inner->addReference();
        inner->attachDependent(this);
    }
}

GFilteredActionProcessor::~GFilteredActionProcessor() {
    if (inner) {
        // Detached first, because dropping the reference may destroy the inner processor.
        inner->detachDependent(this);
        inner->dropReference();
    }
    delete filter;
}

FObject* GFilteredActionProcessor::create() {
    return static_cast<CmObject*>(new GFilteredActionProcessor);
}

void GFilteredActionProcessor::objectUpdated(CmObject* changed, int32 message) {
    if (inner && changed == inner)
        signalChange(message);
}

bool GFilteredActionProcessor::addAction(GAction* action) {
    return inner && inner->addAction(action);
}

GAction* GFilteredActionProcessor::findAction(CmObjectFilter& other) {
    return inner ? inner->findAction(other) : nullptr;
}

bool GFilteredActionProcessor::removeAction(GAction* action) {
    return inner && inner->removeAction(action);
}

bool GFilteredActionProcessor::removeActions(CmObjectFilter& other) {
    return inner && inner->removeActions(other);
}

void GFilteredActionProcessor::setBusy(bool begin) {
    if (inner)
        inner->setBusy(begin);
}

bool GFilteredActionProcessor::isBusy() {
    // Without an inner processor the answer is busy, so undo and redo refuse.
    return inner ? inner->isBusy() : true;
}

bool GFilteredActionProcessor::clear() {
    if (!inner || !inner->clear())
        return false;
    signalChange(kCleared);
    return true;
}

GAction* GFilteredActionProcessor::getUndoAction() {
    if (!inner || !filter)
        return nullptr;
    for (GActionNode* node = inner->getCurrentNode(); node && node->getAction();
         node = node->getParent()) {
        // With A, B and C in a row, C current and only A accepted, the walk passes C and B and
        // returns A.
        if (node->getAction()->acceptVisitor(*filter, 0))
            return node->getAction();
        // The branching node itself has been offered to the filter by now; only the nodes above it
        // are out of reach.
        if (node->hasChildrenArray())
            break;
    }
    return nullptr;
}

GAction* GFilteredActionProcessor::getRedoAction() {
    if (!inner || !filter)
        return nullptr;
    GActionNode* current = inner->getCurrentNode();
    // The search starts below the current node, whose own action is already done.
    for (GActionNode* node = current ? current->getChosen() : nullptr; node;
         node = node->getChosen()) {
        if (node->getAction() && node->getAction()->acceptVisitor(*filter, 0))
            return node->getAction();
        if (node->hasChildrenArray())
            break;
    }
    return nullptr;
}

bool GFilteredActionProcessor::undo() {
    if (isBusy() || !inner)
        return false;
    return inner->undoAction(getUndoAction());
}

bool GFilteredActionProcessor::redo() {
    if (isBusy() || !inner)
        return false;
    return inner->redoAction(getRedoAction());
}

}  // namespace Kestrovan
