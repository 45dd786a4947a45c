// GFilteredActionProcessor: shows one GActionProcessor through a filter.
// Undo and redo act on the nearest action that the filter takes, never
// crossing a branch point; the actions skipped keep their state, and the
// action stepped moves next to the inner processor's current node. Every
// other operation goes to the inner processor unfiltered, and its change
// messages pass through to this processor's dependents.
#pragma once

#include "edit/commands/gactionprocessor.h"

namespace Kestrovan {

class GFilteredActionProcessor : public GActionProcessorBase {
    CMCLASS(GFilteredActionProcessor, GActionProcessorBase)

public:
    // Without processor or filter (created by name).
    GFilteredActionProcessor() = default;
    // Holds a reference to the processor and watches it; owns the filter.
    GFilteredActionProcessor(GActionProcessor* processor, CmObjectFilter* filter);
    ~GFilteredActionProcessor() override;

    static FObject* create();

    void objectUpdated(CmObject* changed, int32 message) override;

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

    GActionProcessor* getProcessor() const { return inner; }
    // Not copied: the copy would share the filter that each one deletes.
    CmObject* clone() const override { return nullptr; }

private:
    GActionProcessor* inner = nullptr;
    CmObjectFilter* filter = nullptr;
};

}  // namespace Kestrovan
