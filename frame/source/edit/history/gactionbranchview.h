// GActionBranchView: the tree of undo branches in the lower part of the
// Edit History dialog. Every action the dialog's filter accepts is a small
// numbered box in a grid of 40-pixel cells: a branch is a row, the depth of
// an action along its path its column; lines join each action to its
// follower, a branch that starts after an action forks down to a row of its
// own, and a line over hidden actions is a zigzag. A band marks the active
// branch and one the branch the user selected. A click selects a row's
// branch (the list then shows it), a double click makes it the active one,
// Up and Down Arrow move the selection from row to row, a modified Return
// or Enter activates the selected branch.
#pragma once

#include <vector>

#include "containers/iptr.h"
#include "gui/views/uview.h"

namespace Kestrovan {

class CmObjectFilter;
class GAction;
class GActionNode;
class GActionProcessorController;
class UDrawPort;

class GActionBranchView : public UView {
public:
    // One placed box: the action (null for the root), its row and column
    // (-1 for the root), its placed followers (the first continues the row,
    // every other starts a row) and whether hidden actions lie between it
    // and the box before it.
    class GActionTreeNode : public FObject {
    public:
        GActionTreeNode(GAction* action, int32 row, int32 column, int32 skipped);
        ~GActionTreeNode() override;
        GActionTreeNode(const GActionTreeNode&) = delete;
        GActionTreeNode& operator=(const GActionTreeNode&) = delete;

        GAction* action;
        int32 row;
        int32 column;
        std::vector<IPtr<GActionTreeNode>> children;
        int32 skipped;
    };

    // The walk of a full build.
    struct WalkState {
        int32 rowCounter = 0;
        int32 branchCounter = 0;
        int32 largestColumn = 0;
        GActionTreeNode* currentNode = nullptr;
        int32 skipped = 0;
        GAction* currentAction = nullptr;
        CmObjectFilter* filter = nullptr;
    };

    // The geometry of the cells.
    static constexpr int32 kCellSize = 40;

    // Holds the controller (may be null) and listens to it.
    explicit GActionBranchView(GActionProcessorController* controller);
    ~GActionBranchView() override;
    GActionBranchView(const GActionBranchView&) = delete;
    GActionBranchView& operator=(const GActionBranchView&) = delete;

    // Full: places the whole tree anew and sizes the view; then the box of
    // the current action is scrolled into view.
    void rebuild(bool full);
    void buildNodes(GActionTreeNode* treeParent, GActionNode* processorNode, int32 depth,
                    WalkState& state);

    GActionTreeNode* getRoot() const { return root; }
    const std::vector<int32>& getRowBranches() const { return rowBranches; }
    // The first row of the branch, -1 when it has none.
    int32 findRow(int32 branch) const;

    static URect cellRect(int32 column, int32 row);
    static URect boxRect(int32 column, int32 row);
    URect rowBand(int32 row) const;

    // --- UView ------------------------------------------------------------------

    void objectUpdated(CmObject* changed, int32 message) override;
    void drawContent(const URect& region) override;
    bool onMouseDown(const Point& where) override;
    bool onKeyDown(const UKeyCode& key) override;
    void onFocus() override;
    void onLooseFocus() override;
    void onSizeChanged(const URect& oldBounds) override;
    void attached(UView* parent) override;

private:
    void drawNode(UDrawPort& port, GActionTreeNode* node, const URect& region);
    void drawIncoming(UDrawPort& port, GActionTreeNode* node);
    // Selects the branch of the row (-1 for the active branch).
    void selectRowBranch(int32 row);
    // The frame at least the parent's size, asked of the parent.
    void fitFrame(int32 width, int32 height);

    GActionProcessorController* controller;
    GActionTreeNode* root = nullptr;
    std::vector<int32> rowBranches;
};

}  // namespace Kestrovan
