// GCombinedActionProcessor: one undo and redo over several processors. It
// follows their change messages and keeps two stacks of processors: the top
// of the undo stack holds the next action to undo, the top of the redo stack
// the next to redo, so that steps go back and forth across the processors in
// the order the actions were recorded.
#pragma once

#include "containers/cmlinkedlist.h"
#include "containers/cmstack.h"
#include "edit/commands/gactionprocessor.h"

namespace Kestrovan {

class GCombinedActionProcessor : public GActionProcessorBase {
    CMCLASS(GCombinedActionProcessor, GActionProcessorBase)

public:
    GCombinedActionProcessor();
    ~GCombinedActionProcessor() override;

    static FObject* create();

    // Watches the processor and holds a reference to it.
    void addProcessor(GActionProcessorBase* processor);
    int32 countProcessors() const { return processors.getCount(); }

    void objectUpdated(CmObject* changed, int32 message) override;

    // Goes to the global processor.
    bool addAction(GAction* action) override;
    bool undo() override;
    bool redo() override;
    GAction* getUndoAction() override;
    GAction* getRedoAction() override;
    GAction* findAction(CmObjectFilter& filter) override;
    bool clear() override;
    bool removeAction(GAction* action) override;
    bool removeActions(CmObjectFilter& filter) override;
    void setBusy(bool begin) override;
    bool isBusy() override;

    // Not copied: a copy would have to watch the processors as well.
    CmObject* clone() const override { return nullptr; }

private:
    GActionProcessorBase* topOf(const CmStack& stack) const;
    // Removes the topmost occurrence of the processor.
    static void removeTopmost(CmStack& stack, CmObject* processor);
    static void removeEvery(CmStack& stack, CmObject* processor);

    CmLinkedList processors;
    CmStack undoStack;
    CmStack redoStack;
};

}  // namespace Kestrovan
