// GActionProcessorBase: what every action processor offers the application
// and the editors: perform an action and record it, undo and redo, find,
// clear and remove actions, and the busy state.
//
// GActionProcessor: the processor with an undo history of GActionNodes. The
// path from the root to the current node holds the done actions, newest
// last; the chosen children beyond it form the redo path; other children are
// redo branches, kept while undo branches are enabled. Recording merges an
// edit of the same targets arriving within 800 ms of the last one, collects
// the actions of an open group into one, and keeps at most the maximum
// number of actions. Changes are reported to the dependents with the codes
// below and the Edit menu is brought up to date by posting "UpdateEditMenus"
// to the application.
#pragma once

#include <vector>

#include "base/fslotregistry.h"
#include "containers/cmobject.h"
#include "containers/cmobjectfilter.h"

namespace Kestrovan {

class CmContainer;
class GAction;
class GActionNode;
class GActionTarget;
class IActionIterator;

class GActionProcessorBase : public CmObject {
    CMCLASS(GActionProcessorBase, CmObject)

public:
    // The change codes of a history.
    enum Change : int32 {
        kChanged = 1,
        kRecorded = 1000,
        kUndone = 1001,
        kRedone = 1002,
        kCleared = 1003,
        kBatchEnded = 1004
    };

    GActionProcessorBase() = default;
    ~GActionProcessorBase() override;

    // Gives the title (when given), executes the action and, when it is done,
    // hands it to addAction.
    virtual bool performAction(GAction* action, const char16* title = nullptr);
    virtual bool addAction(GAction* action) = 0;
    virtual bool undo() = 0;
    virtual bool redo() = 0;
    virtual GAction* getUndoAction() = 0;
    virtual GAction* getRedoAction() = 0;
    virtual GAction* findAction(CmObjectFilter& filter) = 0;
    virtual bool clear() = 0;
    virtual bool removeAction(GAction* action) = 0;
    virtual bool removeActions(CmObjectFilter& filter) = 0;
    // Brackets work that undo and redo must not interrupt; "UpdateEditMenus"
    // is posted when the counter reaches 1 or falls to 0.
    virtual void setBusy(bool begin);
    virtual bool isBusy() { return busy > 0; }

    // The global processor (the application's), null until one is set.
    static GActionProcessorBase* getGlobalProcessor();
    static void setGlobalProcessor(GActionProcessorBase* processor);

    // Posts "UpdateEditMenus" to the application (unique, no delay); nothing
    // without a messenger.
    static void postUpdateEditMenus(GActionProcessorBase* processor = nullptr);

    // Told by the destructor of every processor that is not the global one:
    // the editing application, which keeps a current processor, forgets
    // the processor that goes. Its library fills the slot.
    using ReleaseHook = void (*)(GActionProcessorBase* processor);
    static inline ReleaseHook releaseHook = nullptr;
    static inline const FSlot releaseHookSlot{&releaseHook, "GActionProcessorBase::releaseHook",
                                              "kestrovan_edit_commands",
                                              FSlot::filledBy("kestrovan_edit_application")};

protected:
    int32 busy = 0;
};

class GActionProcessor : public GActionProcessorBase {
    CMCLASS(GActionProcessor, GActionProcessorBase)

public:
    // Flags of the processor.
    enum Flags : uint32 {
        kBatch = 0x1,
        kBranchNumbersValid = 0x2,
        kStructureChanged = 0x4,
        kBranchSettingChanged = 0x8
    };
    // The merge window in milliseconds.
    static constexpr int32 kMergeWindow = 800;
    // A millisecond clock, compared as (int32)(a - b).
    typedef uint32 (*TickSource)();

    GActionProcessor();
    ~GActionProcessor() override;

    static FObject* create();

    // --- GActionProcessorBase -----------------------------------------------

    bool addAction(GAction* action) override;
    bool undo() override;
    bool redo() override;
    GAction* getUndoAction() override;
    GAction* getRedoAction() override;
    // The first action in full-traversal order that the filter finds.
    GAction* findAction(CmObjectFilter& filter) override;
    // Deletes every action; 1003. An open group stays open.
    bool clear() override;
    // Forgets the action without undoing it; what followed takes its place.
    bool removeAction(GAction* action) override;
    // Purges what the filter takes from every action of the tree.
    bool removeActions(CmObjectFilter& filter) override;
    // Busy also while a group is open.
    bool isBusy() override;

    // Clears flags 0x4 and 0x8 once dependents heard the change.
    void changeDelivered() override;

    // --- One action ---------------------------------------------------------

    // Undoes (redoes) one action of this history; one that is not next to
    // the current node moves there. Refused, with nothing changed, when
    // busy, when the action is not in this history or not in the state for
    // the step, when the move is not possible, or when a target fails.
    bool undoAction(GAction* action);
    bool redoAction(GAction* action);

    // Executes the target as one action on the processor (the global one
    // when null) and records it when it leaves something to undo.
    static bool performTarget(GActionTarget* target, const char16* title = nullptr,
                              GActionProcessorBase* processor = nullptr);

    // --- Groups ---------------------------------------------------------------

    bool beginGroup();
    // Closes one level; at the last, a group with targets is recorded as one
    // action (true), an empty one is dropped (false).
    bool endGroup(const char16* title = nullptr);
    // Process-wide grouping: the first processor that records an action
    // while it is on opens a group, which endGlobalGroup closes.
    static bool beginGlobalGroup();
    static bool endGlobalGroup(const char16* title);
    static bool isGlobalGrouping();

    // On sets the batch flag; off clears it and sends 1004.
    void setBatchMode(bool on);
    uint32 getFlags() const { return flags; }

    // --- The tree -------------------------------------------------------------

    GActionNode* getRootNode() const { return root; }
    GActionNode* getCurrentNode() const { return current; }
    // Unlinks and deletes the node (what followed it stays); no change
    // message. False without parent.
    bool removeNode(GActionNode* node);
    // Deletes the node and everything below it. True.
    bool deleteBranch(GActionNode* node);
    // Deletes everything below the node, keeping it. False for null.
    bool deleteFollowers(GActionNode* node);

    // --- Branches and traversal -----------------------------------------------

    // An iterator from the root (mode -1, -2 or a branch number), advanced
    // past the root; the caller holds the reference.
    IActionIterator* createIterator(int32 mode);
    void updateBranchNumbers();
    int32 getBranchCount();
    int32 getActiveBranch();
    // Undoes and redoes so that the data stands at the end of the branch.
    bool selectBranch(int32 branch);
    // Deletes every branch beside the chosen path; 1 when any went.
    bool removeInactiveBranches();
    GAction* findUndoAction(CmObjectFilter& filter, bool stopAtBranch);
    GAction* findRedoAction(CmObjectFilter& filter, bool stopAtBranch);
    // Undoes up to and including the newest matching done action.
    bool undoUntil(CmObjectFilter& filter);
    // Redoes the first matching undone action and the non-matching ones
    // after it.
    bool redoUntil(CmObjectFilter& filter);
    // The matching actions of the chosen path: done ones newest first,
    // the others in path order. The containers come to share their elements.
    bool collectActions(CmObjectFilter& filter, CmContainer& done, CmContainer& undone);
    bool collectActions(CmContainer& done, CmContainer& undone);

    // --- Process-wide settings --------------------------------------------------

    // -1 (any negative) unlimited, 0 nothing recorded, N the last N actions.
    static void setMaximumUndo(int32 maximum);
    static int32 getMaximumUndo();
    static void setUndoBranchesEnabled(bool on);
    static bool isUndoBranchesEnabled();
    // Whether any processor has more than one branch.
    static bool hasBranches();
    // Every processor, in construction order.
    static const std::vector<GActionProcessor*>& getProcessors();

    // The clock of merging: the controller's ticks, else the platform clock.
    // Tests put their own clock in (null restores the default).
    static void setTickSource(TickSource source);
    static uint32 getTicks();

private:
    // Records the action as a new node after the current one.
    void recordNode(GAction* action);
    void markStructureChanged() {
        flags |= kStructureChanged;
        flags &= ~uint32(kBranchNumbersValid);
    }
    // The node of the action when it belongs to this history, else null.
    GActionNode* ownNode(GAction* action) const;
    // Unlinks and deletes the node, moving the current node off it.
    void dropNode(GActionNode* node);
    // Deletes the node and all below it; root deletion empties the tree.
    void deleteSubtree(GActionNode* node);

    GActionNode* root;
    GActionNode* current;
    int32 activeBranch = 0;
    int32 branchCount = 1;
    uint32 flags = 0;
    uint32 lastTime = 0;
    GAction* groupAction = nullptr;
    int32 groupDepth = 0;
};

}  // namespace Kestrovan
