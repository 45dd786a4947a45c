/*
 * Turns the processor's tree of actions into a tree of placed boxes, draws it and lets the user
 * pick a branch. A full rebuild walks the processor's nodes and fills rowBranches, the map from
 * row to branch number that drawing, clicks and arrow keys share. The selection itself lives in
 * the controller: input goes there, and the view redraws when the controller reports back through
 * objectUpdated. Boxes are placed only during the full walk, so a change of structure or filter
 * needs one; after other changes rebuild just finds the current action's box and scrolls to it.
 */
#include "edit/history/gactionbranchview.h"

#include <algorithm>
#include <cstdio>
#include <deque>

#include "edit/commands/gaction.h"
#include "edit/commands/gactionnode.h"
#include "edit/commands/gactionprocessor.h"
#include "edit/history/gactionprocessorcontroller.h"
#include "edit/history/gedithistoryinput.h"
#include "gui/core/ukeycode.h"
#include "gui/graphics/ubrush.h"
#include "gui/graphics/ucolor.h"
#include "gui/graphics/ufont.h"
#include "gui/graphics/upen.h"
#include "gui/views/udrawport.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

constexpr int32 kListBackground = 28;
constexpr int32 kDataFont = 4;
constexpr int32 kGray30 = 5;
constexpr int32 kGray40 = 6;
constexpr int32 kGray50 = 7;
constexpr int32 kGray80 = 10;
constexpr int32 kGray90 = 11;
constexpr int32 kLightBlue = 19;
constexpr int32 kDarkBlue = 20;
constexpr uint32 kBandColor = 0xCAD6EC;
constexpr uint8 kReturn = 4;
constexpr uint8 kUpArrow = 12;
constexpr uint8 kDownArrow = 14;
constexpr uint8 kEnter = 19;
constexpr int32 kZigzag = 3;

UPen widePen(int32 colour) {
    UPen pen{UColor(colour)};
    pen.width = 2;
    return pen;
}

void line(UDrawPort& port, int32 h0, int32 v0, int32 h1, int32 v1) {
    port.moveTo(UPoint(h0, v0));
    port.lineTo(UPoint(h1, v1));
}

}  // namespace

// --- Placed nodes ----------------------------------------------------------------------

GActionBranchView::GActionTreeNode::GActionTreeNode(GAction* action, int32 row, int32 column,
                                                    int32 skipped)
    : action(action), row(row), column(column), skipped(skipped) {
    if (action)
        action->addReference();
}

GActionBranchView::GActionTreeNode::~GActionTreeNode() {
    // The followers go one by one: a node held only here hands its own
    // followers over first, so that a long chain is not released
    // recursively.
    std::vector<IPtr<GActionTreeNode>> pending = std::move(children);
    // A moved-from vector has unspecified content, so it is emptied explicitly.
    children.clear();
    while (!pending.empty()) {
        IPtr<GActionTreeNode> last = std::move(pending.back());
        pending.pop_back();
        // A count of 1 means that the last reference came from pending. With its followers moved
        // out, the node's own destructor finds an empty list and the call depth stays constant; a
        // node that is held elsewhere keeps its followers.
        if (last->getReferenceCount() == 1) {
            for (IPtr<GActionTreeNode>& follower : last->children)
                pending.push_back(std::move(follower));
            last->children.clear();
        }
    }
    if (action)
        action->dropReference();
}

// --- The view --------------------------------------------------------------------------

GActionBranchView::GActionBranchView(GActionProcessorController* controller)
    : controller(controller) {
    // The reference keeps the controller alive for as long as the view uses it. The destructor
    // detaches first and drops the reference second, since the drop may delete the controller.
    if (controller) {
        controller->addReference();
        controller->attachDependent(this);
    }
    setWantsFocus(true);
    setRelayoutOnParentResize(true);
}

GActionBranchView::~GActionBranchView() {
    if (controller) {
        controller->detachDependent(this);
        controller->dropReference();
        controller = nullptr;
    }
    if (root)
        root->dropReference();
    root = nullptr;
}

// Column 2 in row 1 gives left 80, top 45, right 120 and bottom 65. A root at column -1 gets a
// cell left of the view, from -40 to 0.
URect GActionBranchView::cellRect(int32 column, int32 row) {
    return URect(kCellSize * column, kCellSize * row + 5, kCellSize * column + kCellSize,
                 kCellSize * row + 25);
}

// Leaves the left 18 pixels of the cell free for the incoming line: column 2 in row 1 spans 98 to
// 120 across and 46 to 64 down.
URect GActionBranchView::boxRect(int32 column, int32 row) {
    return URect(kCellSize * column + 18, kCellSize * row + 6, kCellSize * column + kCellSize,
                 kCellSize * row + 24);
}

URect GActionBranchView::rowBand(int32 row) const {
    return URect(-1, kCellSize * row + 2, getWidth() + 1, kCellSize * row + 28);
}

// A branch can lack a row when the filter hides its actions, so callers must be ready for -1.
int32 GActionBranchView::findRow(int32 branch) const {
    for (size_t i = 0; i < rowBranches.size(); i++)
        if (rowBranches[i] == branch)
            return int32(i);
    return -1;
}

// A full rebuild drops the old tree first, so node pointers taken earlier must not be used after
// it. Without a processor or a root node the wanted size falls back to 45 by 30, which fitFrame
// then widens to the parent's size.
void GActionBranchView::rebuild(bool full) {
    GActionProcessor* processor = controller ? controller->getProcessor() : nullptr;
    GAction* current = processor ? processor->getUndoAction() : nullptr;
    GActionTreeNode* currentNode = nullptr;
    if (full) {
        if (root)
            root->dropReference();
        root = nullptr;
        rowBranches.clear();
        int32 width = 45, height = 30;
        if (processor && processor->getRootNode()) {
            GActionNode* top = processor->getRootNode();
            root = new GActionTreeNode(top->getAction(), 0, -1, 0);
            WalkState state;
            state.currentAction = current;
            state.filter = controller->getFilter();
            buildNodes(root, top, 0, state);
            // With 3 as the largest column and a rowCounter of 1 the wanted size is 165 by 70.
            // That takes in the last box, whose right edge is at 160, and the last band, whose
            // bottom is at 68.
            width = kCellSize * state.largestColumn + 45;
            height = kCellSize * state.rowCounter + 30;
            currentNode = state.currentNode;
        }
        fitFrame(width, height);
    } else if (root && current) {
        // The placed tree is kept here and searched breadth first for the action that undo would
        // take next. When the filter hides that action no box matches, and the view does not
        // scroll.
        std::deque<GActionTreeNode*> queue{root};
        while (!queue.empty() && !currentNode) {
            GActionTreeNode* node = queue.front();
            queue.pop_front();
            if (node->action == current)
                currentNode = node;
            for (const IPtr<GActionTreeNode>& child : node->children) queue.push_back(child.get());
        }
    }
    if (currentNode)
        scrollRectIntoView(cellRect(currentNode->column, currentNode->row), false);
}

void GActionBranchView::fitFrame(int32 width, int32 height) {
    UView* parent = getParent();
    if (parent) {
        width = std::max(width, parent->getWidth());
        height = std::max(height, parent->getHeight());
    }
    URect wanted(frame.left, frame.top, frame.left + width, frame.top + height);
    if (wanted.isEqual(frame))
        return;
    if (parent)
        parent->onChildSizeRequest(this, wanted, true);
    else
        setFrame(wanted, true);
}

void GActionBranchView::buildNodes(GActionTreeNode* treeParent, GActionNode* processorNode,
                                   int32 depth, WalkState& state) {
    // Depth first through the children in the processor's order, on a stack
    // of our own: a long history is a deep chain.
    struct Step {
        // A step holds the placed node that receives the followers, which differs from the
        // processor's node while hidden actions are being passed, and the index of the child to
        // visit when the step is on top again.
        GActionTreeNode* parent;
        GActionNode* node;
        int32 depth;
        int32 next;
    };
    std::vector<Step> steps{{treeParent, processorNode, depth, 0}};
    while (!steps.empty()) {
        Step& top = steps.back();
        if (top.next >= top.node->countChildren()) {
            steps.pop_back();
            continue;
        }
        // All that is needed from the step is copied out before the push_back calls below, because
        // they may move the stack's storage and leave the reference top dangling.
        int32 i = top.next++;
        GActionTreeNode* parent = top.parent;
        int32 level = top.depth;
        GActionNode* child = top.node->getChild(i);
        if (!child)
            continue;
        GAction* action = child->getAction();
        bool visible = !action || !state.filter || action->acceptVisitor(*state.filter, 0);
        // Hidden children count too: every row carries the processor's
        // branch number.
        if (i > 0)
            state.branchCounter++;
        if (!visible) {
            // Its followers are placed as if they followed the parent.
            state.skipped = 1;
            // Parent and level stay the same: with A, hidden B and C in a chain, C becomes a
            // follower of A in the column right after it, and the skipped flag turns the line to C
            // into a zigzag.
            steps.push_back({parent, child, level, 0});
            continue;
        }
        // The first box placed under a parent continues the parent's row, and each further one
        // opens a new row. If A in row 0 has the followers B, C and D, and C is hidden and has no
        // followers, B stays in row 0 and D takes row 1; rowBranches then holds 0 and 2.
        if (!parent->children.empty()) {
            state.rowCounter++;
            rowBranches.push_back(state.branchCounter);
        } else if (rowBranches.empty()) {
            rowBranches.push_back(state.branchCounter);
        }
        state.largestColumn = std::max(state.largestColumn, level);
        auto* node = new GActionTreeNode(action, state.rowCounter, level, state.skipped);
        parent->children.emplace_back(node);
        // The parent's list holds the node now, so the reference from new is given up. The plain
        // pointers in state and steps stay valid because the tree keeps the node alive.
        node->dropReference();
        if (action && action == state.currentAction)
            state.currentNode = node;
        state.skipped = 0;
        steps.push_back({node, child, level + 1, 0});
    }
}

// --- Drawing ---------------------------------------------------------------------------

void GActionBranchView::drawContent(const URect& region) {
    UDrawPort port(this);
    UScheme* scheme = getScheme();
    if (!scheme)
        scheme = UScheme::getCurrent(UScheme::mainScheme);
    // This fill depends on the focus, which is why onFocus and onLooseFocus both invalidate the
    // view.
    if (hasFocus() && scheme) {
        UColor fill(scheme->getColor(kListBackground));
        fill.adjustBrightness(0.95);
        port.setBrush(UBrush(fill));
        port.paintRect(region);
    }
    UFont font;
    if (scheme)
        font = scheme->getFont(kDataFont);
    port.setFont(font);

    GActionProcessor* processor = controller ? controller->getProcessor() : nullptr;
    int32 active = processor ? processor->getActiveBranch() : 0;
    int32 selected = controller ? controller->getSelectedBranch() : -1;
    if (selected == -1)
        selected = active;

    // The bands are painted before the tree, since they would otherwise cover its boxes and lines.
    int32 selectedRow = findRow(selected);
    if (selectedRow >= 0) {
        URect band = rowBand(selectedRow);
        if (band.overlaps(region)) {
            port.setPen(UPen(UColor(kGray50)));
            port.setBrush(selected == active ? UBrush(UColor(kBandColor))
                                             : UBrush(UColor(kGray30)));
            port.paintRect(band);
            port.frameRect(band);
        }
    }
    if (selected != active) {
        int32 activeRow = findRow(active);
        if (activeRow >= 0) {
            URect band = rowBand(activeRow);
            if (band.overlaps(region)) {
                port.setBrush(UBrush(UColor(kBandColor)));
                port.paintRect(band);
            }
        }
    }

    if (!root)
        return;
    std::deque<GActionTreeNode*> queue{root};
    while (!queue.empty()) {
        GActionTreeNode* node = queue.front();
        queue.pop_front();
        // Followers are queued before the action is tested, so that a root without an action still
        // leads to its tree. Such a node is not drawn itself, because drawNode reads the action
        // without a null check.
        for (const IPtr<GActionTreeNode>& child : node->children) queue.push_back(child.get());
        if (node->action)
            drawNode(port, node, region);
    }
}

void GActionBranchView::drawIncoming(UDrawPort& port, GActionTreeNode* node) {
    URect cell = cellRect(node->column, node->row);
    URect box = boxRect(node->column, node->row);
    int32 y = kCellSize * node->row + 15;
    port.setPen(widePen(kGray80));
    if (!node->skipped) {
        line(port, cell.left - 1, y, box.left + 1, y);
        return;
    }
    GAction* before = node->action->getParentAction();
    if (before && before->getState() == ActionState::kDone)
        port.setPen(widePen(kDarkBlue));
    int32 x = cell.left + 1;
    int32 v = y - kZigzag;
    port.moveTo(UPoint(x, v));
    while (x + kZigzag < box.left) {
        x += kZigzag;
        v = v < y ? y + kZigzag : y - kZigzag;
        port.lineTo(UPoint(x, v));
    }
}

void GActionBranchView::drawNode(UDrawPort& port, GActionTreeNode* node, const URect& region) {
    URect cell = cellRect(node->column, node->row);
    if (cell.overlaps(region)) {
        drawIncoming(port, node);
        bool executed = node->action->getState() == ActionState::kDone;
        port.setBrush(UBrush(UColor(executed ? kDarkBlue : kGray40)));
        URect box = boxRect(node->column, node->row);
        port.paintRect(box);
        UFont font(port.getFont());
        font.setColor(UColor(executed ? kLightBlue : kGray90));
        port.setFont(font);
        char number[16];
        std::snprintf(number, sizeof number, "%d", node->column + 1);
        String text;
        text.assignText8(number);
        port.drawStringInRect(text.chars16(), box, 0, 0);
    }
    // Forks are drawn even when the node's own cell lies outside the region, since they may run
    // down through rows that are inside it. For a node in column 2, row 0 with a second follower
    // in row 2, the line drops at x 109, the middle of the box, from 24 to 95 and turns right to
    // 120, where the follower's incoming line takes over.
    if (node->children.size() > 1) {
        port.setPen(widePen(kGray80));
        int32 forkX = cell.right - 11;
        int32 from = cell.bottom - 1;
        for (size_t k = 1; k < node->children.size(); k++) {
            GActionTreeNode* child = node->children[k].get();
            int32 centre = kCellSize * child->row + 15;
            port.moveTo(UPoint(forkX, from));
            port.lineTo(UPoint(forkX, centre));
            port.lineTo(UPoint(kCellSize * child->column, centre));
            // The next fork goes on from this height instead of drawing the upper part of the line
            // again.
            from = centre;
        }
    }
}

// --- Input -----------------------------------------------------------------------------

void GActionBranchView::selectRowBranch(int32 row) {
    GActionProcessor* processor = controller->getProcessor();
    int32 branch = rowBranches[size_t(row)];
    if (processor && branch == processor->getActiveBranch())
        branch = -1;
    controller->setSelectedBranch(branch);
}

bool GActionBranchView::onMouseDown(const Point& where) {
    GActionProcessor* processor = controller ? controller->getProcessor() : nullptr;
    // An empty row list must leave here: the clamp below would get an upper bound of -1 under its
    // lower bound of 0, which std::clamp does not allow.
    if (!processor || rowBranches.empty())
        return true;
    // A click at height 50 gives 45 / 40, row 1. Clicks above the first row or below the last one
    // take the nearest row.
    int32 row = std::clamp((where.v - 5) / kCellSize, 0, int32(rowBranches.size()) - 1);
    int32 branch = rowBranches[size_t(row)];
    bool activeRow = branch == processor->getActiveBranch();
    selectRowBranch(row);
    if (activeRow)
        return true;
    if (EditHistoryInput::isDoubleClick())
        processor->selectBranch(branch);
    return true;
}

bool GActionBranchView::onKeyDown(const UKeyCode& key) {
    if (!controller)
        return false;
    GActionProcessor* processor = controller->getProcessor();
    if (key.modifiers != 0) {
        if (key.virtualKey != kEnter && key.virtualKey != kReturn)
            return false;
        if (processor)
            processor->selectBranch(controller->getSelectedBranch());
        return true;
    }
    if (key.virtualKey != kUpArrow && key.virtualKey != kDownArrow)
        return false;
    // The controller's -1 is turned back into the active branch to find the starting row. If that
    // branch has no row, findRow gives -1, so Down goes to row 0 and Up leaves the selection
    // alone. At either end the key is still used up, without a move.
    int32 branch = controller->getSelectedBranch();
    if (branch == -1)
        branch = processor ? processor->getActiveBranch() : 0;
    int32 row = findRow(branch);
    int32 next = key.virtualKey == kUpArrow ? row - 1 : row + 1;
    if (next >= 0 && next < int32(rowBranches.size()))
        selectRowBranch(next);
    return true;
}

void GActionBranchView::objectUpdated(CmObject* changed, int32 message) {
    if (!controller || changed != controller) {
        UView::objectUpdated(changed, message);
        return;
    }
    // Changes that arrive while the view is not open can be ignored, because attached places the
    // whole tree anew.
    if (!isOpen())
        return;
    switch (message) {
        case GActionProcessorController::kSelectNext:
            // The controller's two step messages take the same path as the arrow keys, so both
            // obey the same row limits.
            onKeyDown(UKeyCode(0, kDownArrow, 0));
            return;
        case GActionProcessorController::kSelectPrevious:
            onKeyDown(UKeyCode(0, kUpArrow, 0));
            return;
        case GActionProcessorController::kSelectionChanged:
            invalidate();
            return;
        default:
            // Another filter places other boxes: the tree is placed anew
            // then too.
            rebuild(message == GActionProcessorController::kProcessorChanged ||
                    message == GActionProcessorController::kFilterChanged);
            invalidate();
            return;
    }
}

void GActionBranchView::onFocus() {
    invalidate();
    if (UWindow* window = getWindow())
        window->setFocusView(this);
}

void GActionBranchView::onLooseFocus() {
    invalidate();
}

void GActionBranchView::onSizeChanged(const URect& oldBounds) {
    // With unchanged bounds the view only checks that it still fills its parent. A view 200 wide
    // in a parent 300 wide asks for 300; a view larger than its parent keeps its size, since the
    // tree may need it.
    if (!oldBounds.isEqual(bounds)) {
        UView::onSizeChanged(oldBounds);
        return;
    }
    UView* parent = getParent();
    if (!parent)
        return;
    URect wanted(frame);
    wanted.right = std::max(wanted.right, wanted.left + parent->getWidth());
    wanted.bottom = std::max(wanted.bottom, wanted.top + parent->getHeight());
    if (!wanted.isEqual(frame))
        parent->onChildSizeRequest(this, wanted, true);
}

void GActionBranchView::attached(UView* parent) {
    // The constructor places nothing, so this call gives the view its first tree and size.
    rebuild(true);
    UView::attached(parent);
}

}  // namespace Kestrovan
