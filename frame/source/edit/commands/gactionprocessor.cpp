// GActionProcessorBase and GActionProcessor: recording, undo and redo,
// groups and removal. The branch operations are in
// gactionprocessorbranches.cpp.
#include "edit/commands/gactionprocessor.h"

#include <algorithm>
#include <deque>

#include "components/fmessage.h"
#include "components/fmessenger.h"
#include "edit/commands/gaction.h"
#include "edit/commands/gactionnode.h"
#include "edit/commands/gactionnodeiterator.h"
#include "gui/core/uapplication.h"
#include "gui/core/ucontroller.h"
#include "mach/platformclock.h"

namespace Kestrovan {

// Keeps a tree of executed actions and a current node, whose chosen child is what redo runs next.
// performAction executes an action; addAction then moves its targets into an open group, drops it
// as a repeat or has recordNode hang it below the current node. Undo and redo change the data
// first and the tree afterwards, so a failure leaves the history as it was. Removal goes through
// dropNode, which keeps the followers, or deleteSubtree, which does not. The undo limit, the
// branch switch and the global group are shared by all processors.
MetaClass GActionProcessorBase::metaClass("GActionProcessorBase", &CmObject::create, nullptr,
                                          &CmObject::metaClass);
MetaClass GActionProcessor::metaClass("GActionProcessor", &GActionProcessor::create, nullptr,
                                      &GActionProcessorBase::metaClass);

namespace {

GActionProcessorBase* gGlobalProcessor = nullptr;
const FSlot globalProcessorSlot{
    &gGlobalProcessor, "GActionProcessorBase::setGlobalProcessor", "kestrovan_edit_commands",
    FSlot::optional("an editing application (GApplication, kestrovan_edit_application) sets "
                    "its own processor; the uploader is no editing application and leaves it "
                    "empty")};
// A negative limit records without bound, 0 keeps no history, and a positive one is the number of
// actions kept on the path to the newest.
int32 gMaximumUndo = -1;
bool gUndoBranches = false;
bool gGlobalGrouping = false;
GActionProcessor* gGroupProcessor = nullptr;
GActionProcessor::TickSource gTickSource = nullptr;

// The list is created on first use, so a processor built during static initialisation already
// finds it.
std::vector<GActionProcessor*>& processorList() {
    static std::vector<GActionProcessor*> list;
    return list;
}

// The receiver of what goes to the application object: it hands each message
// to the application when it is delivered.
class ApplicationMailbox : public CmObject {
public:
    int32 handleMessage(FMessage& message) override {
        UApplication* application = getApplication();
        return application ? application->handleMessage(message) : 0;
    }
    // A static object: never freed through its count.
    int32 addReference() override { return 1; }
    int32 dropReference() override { return 1; }
};

// Never destroyed: the messenger may still hold a message for it at exit.
ApplicationMailbox& applicationMailbox() {
    static ApplicationMailbox* mailbox = new ApplicationMailbox;
    return *mailbox;
}

uint32 defaultTicks() {
    if (UController* controller = UController::peekInstance())
        return controller->getTicks();
    return uint32(PlatformClock::now() / 1000000u);
}

}  // namespace

// --- GActionProcessorBase -------------------------------------------------------------

GActionProcessorBase::~GActionProcessorBase() {
    // The global processor empties the slot, so no pointer to a deleted object stays there; the
    // release hook runs only for other processors.
    if (gGlobalProcessor == this)
        gGlobalProcessor = nullptr;
    else if (releaseHook)
        releaseHook(this);
}

bool GActionProcessorBase::performAction(GAction* action, const char16* title) {
    if (!action)
        return false;
    if (title)
        action->setTitle(title);
    // False covers both a failure and a change with nothing to undo; in the second case the change
    // stays made but is not recorded.
    if (!action->doAction())
        return false;
    return addAction(action);
}

void GActionProcessorBase::setBusy(bool begin) {
    busy += begin ? 1 : -1;
    // Calls nest: for begin, begin, end, end the count is 1, 2, 1, 0, and only the first and the
    // last call update the menus.
    if ((begin && busy == 1) || (!begin && busy == 0))
        postUpdateEditMenus(this);
}

GActionProcessorBase* GActionProcessorBase::getGlobalProcessor() {
    return gGlobalProcessor;
}

void GActionProcessorBase::setGlobalProcessor(GActionProcessorBase* processor) {
    gGlobalProcessor = processor;
}

void GActionProcessorBase::postUpdateEditMenus(GActionProcessorBase* /*processor*/) {
    if (FMessenger* messenger = FMessenger::instance())
        messenger->post(&applicationMailbox(), new FMessage("UpdateEditMenus"), true, 0);
}

// --- GActionProcessor: life and settings --------------------------------------------

GActionProcessor::GActionProcessor() : root(new GActionNode), current(root) {
    processorList().push_back(this);
}

GActionProcessor::~GActionProcessor() {
    if (gGroupProcessor == this)
        gGroupProcessor = nullptr;
    if (groupAction)
        groupAction->dropReference();
    if (root)
        deleteSubtree(root);
    auto& list = processorList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

FObject* GActionProcessor::create() {
    return static_cast<CmObject*>(new GActionProcessor);
}

void GActionProcessor::setMaximumUndo(int32 maximum) {
    gMaximumUndo = maximum;
}

int32 GActionProcessor::getMaximumUndo() {
    return gMaximumUndo;
}

void GActionProcessor::setUndoBranchesEnabled(bool on) {
    if (gUndoBranches == on)
        return;
    gUndoBranches = on;
    for (GActionProcessor* processor : getProcessors()) {
        // The flag is set before the signal and stays until changeDelivered clears it. When
        // branches are switched off, this loop signals only if removeInactiveBranches answers
        // false.
        processor->flags |= kBranchSettingChanged;
        if (on || !processor->removeInactiveBranches())
            processor->signalChange(kChanged);
    }
}

bool GActionProcessor::isUndoBranchesEnabled() {
    return gUndoBranches;
}

const std::vector<GActionProcessor*>& GActionProcessor::getProcessors() {
    return processorList();
}

void GActionProcessor::setTickSource(TickSource source) {
    gTickSource = source;
}

uint32 GActionProcessor::getTicks() {
    return gTickSource ? gTickSource() : defaultTicks();
}

void GActionProcessor::changeDelivered() {
    flags &= ~uint32(kStructureChanged | kBranchSettingChanged);
}

// An open group counts as busy, so undoAction and redoAction refuse until it ends; its targets are
// not in the tree yet.
bool GActionProcessor::isBusy() {
    return busy > 0 || groupAction != nullptr;
}

// --- Recording ---------------------------------------------------------------------

bool GActionProcessor::addAction(GAction* action) {
    if (!action || action->getState() != ActionState::kDone)
        return false;
    // In a global group the first processor that records becomes its owner and opens the group;
    // other processors go on recording by themselves.
    if (gGlobalGrouping && !gGroupProcessor) {
        gGroupProcessor = this;
        beginGroup();
    }
    // The targets move over and leave the caller's action empty. The group takes the state kDone
    // with them, which undoAction later requires.
    if (groupAction) {
        groupAction->takeTargets(*action);
        return true;
    }
    GAction* previous = getUndoAction();
    uint32 now = getTicks();
    // The unsigned difference stays right when the tick count wraps: 5 after 0xFFFFFFFB gives 10.
    // A repeat can be dropped because undoing the previous action goes back beyond both; each
    // repeat restarts the window.
    if (previous && int32(now - lastTime) < kMergeWindow && previous->hasSameTargets(*action)) {
        lastTime = now;
        return true;
    }
    recordNode(action);
    return true;
}

void GActionProcessor::recordNode(GAction* action) {
    if (gMaximumUndo == 0) {
        deleteFollowers(root);
        current = root;
        return;
    }
    lastTime = getTicks();
    action->getTime().setNow();
    auto* node = new GActionNode(action);
    // Without branches a new action ends the old redo path, so whatever could be redone is deleted
    // before the node is linked.
    if (!gUndoBranches)
        deleteFollowers(current);
    current->addChild(node, true);
    current = node;
    if (gMaximumUndo > 0) {
        int32 count = 0;
        for (GActionNode* walk = node; walk; walk = walk->getParent()) {
            if (walk->getAction())
                count++;
            // Counted back from the new node: with a limit of 3 and the chain A, B, C, D the count
            // reaches 3 at B. B is detached first, so that deleting the followers of the root
            // takes A but spares B, C and D; then B is hung below the root.
            if (count == gMaximumUndo) {
                GActionNode* parent = walk->getParent();
                if (parent && parent != root) {
                    parent->removeChild(walk);
                    deleteFollowers(root);
                    root->addChild(walk, true);
                }
                break;
            }
        }
    }
    markStructureChanged();
    postUpdateEditMenus(this);
    signalChange(kRecorded);
}

// --- Groups ------------------------------------------------------------------------

bool GActionProcessor::beginGroup() {
    if (!groupAction) {
        groupAction = new GAction;
        groupDepth = 1;
    } else
        groupDepth++;
    return true;
}

bool GActionProcessor::endGroup(const char16* title) {
    if (!groupAction)
        return false;
    // Only the outermost end records; an inner one answers false and its title is not used.
    if (--groupDepth > 0)
        return false;
    GAction* group = groupAction;
    // Cleared before recording, so isBusy no longer counts the group when recordNode signals.
    groupAction = nullptr;
    groupDepth = 0;
    bool recorded = false;
    if (group->countTargets() > 0) {
        if (title)
            group->setTitle(title);
        recordNode(group);
        recorded = true;
    }
    group->dropReference();
    return recorded;
}

bool GActionProcessor::beginGlobalGroup() {
    if (gGlobalGrouping)
        return false;
    gGlobalGrouping = true;
    gGroupProcessor = nullptr;
    return true;
}

bool GActionProcessor::endGlobalGroup(const char16* title) {
    bool result = false;
    // Null when nothing was recorded during the global group or its processor has been destroyed;
    // the answer is then false.
    if (GActionProcessor* processor = gGroupProcessor)
        result = processor->endGroup(title);
    gGlobalGrouping = false;
    gGroupProcessor = nullptr;
    return result;
}

bool GActionProcessor::isGlobalGrouping() {
    return gGlobalGrouping;
}

void GActionProcessor::setBatchMode(bool on) {
    if (on)
        flags |= kBatch;
    else {
        flags &= ~uint32(kBatch);
        signalChange(kBatchEnded);
    }
}

// --- Undo and redo -----------------------------------------------------------------

GAction* GActionProcessor::getUndoAction() {
    // The root holds no action, so this is null at the start of the history, and undo then answers
    // false.
    return current ? current->getAction() : nullptr;
}

GAction* GActionProcessor::getRedoAction() {
    GActionNode* next = current ? current->getChosen() : nullptr;
    return next ? next->getAction() : nullptr;
}

bool GActionProcessor::undo() {
    return undoAction(getUndoAction());
}

bool GActionProcessor::redo() {
    return redoAction(getRedoAction());
}

GActionNode* GActionProcessor::ownNode(GAction* action) const {
    GActionNode* node = action ? action->getNode() : nullptr;
    if (!node)
        return nullptr;
    // An action recorded by another processor has a node too; the climb to the top tells whose
    // tree it is in.
    GActionNode* top = node;
    while (top->getParent()) top = top->getParent();
    return top == root ? node : nullptr;
}

bool GActionProcessor::undoAction(GAction* action) {
    if (isBusy())
        return false;
    GActionNode* node = ownNode(action);
    if (!node || action->getState() != ActionState::kDone)
        return false;
    // Out of order: the node must be able to move after the current node,
    // else the data would be undone while the history says done.
    bool move = node != current;
    if (move && !node->canMoveAfter(current))
        return false;
    if (!action->undoAction())
        return false;
    if (move) {
        // In the chain A, B, C with C current, undoing A gives B, C, A. The parent of A is then C,
        // so C stays current and A is next to redo.
        node->moveAfter(current);
        markStructureChanged();
    }
    current = node->getParent();
    postUpdateEditMenus(this);
    signalChange(kUndone);
    return true;
}

bool GActionProcessor::redoAction(GAction* action) {
    if (isBusy())
        return false;
    GActionNode* node = ownNode(action);
    if (!node || action->getState() != ActionState::kUndone)
        return false;
    // A redo branch of the current node is chosen; any other node must be
    // able to move after the current node.
    bool choose = node->getParent() == current && current->getChosen() != node;
    bool move = node->getParent() != current;
    if (move && !node->canMoveAfter(current))
        return false;
    if (!action->redoAction())
        return false;
    if (choose) {
        current->setChosen(node);
        markStructureChanged();
    } else if (move) {
        // With A current and B and C undone after it, redoing C gives A, C, B: C becomes current
        // and B can still be redone.
        node->moveAfter(current);
        markStructureChanged();
    }
    current = node;
    postUpdateEditMenus(this);
    signalChange(kRedone);
    return true;
}

bool GActionProcessor::performTarget(GActionTarget* target, const char16* title,
                                     GActionProcessorBase* processor) {
    if (!processor)
        processor = getGlobalProcessor();
    if (!processor || !target)
        return false;
    auto* action = new GAction;
    // Shared leaves the caller's reference with the caller. The target has to be in state
    // kCreated, as it passes its state to the action, whose doAction refuses any other.
    action->addTarget(static_cast<IActionTarget*>(target), true);
    bool result = processor->performAction(action, title);
    action->dropReference();
    return result;
}

// --- Finding and removing ------------------------------------------------------------

GAction* GActionProcessor::findAction(CmObjectFilter& filter) {
    GActionNodeIterator walk(root, GActionNodeIterator::kFullTraversal);
    while (GActionNode* node = walk.next()) {
        GAction* action = node->getAction();
        if (action && action->acceptVisitor(filter, 0))
            return action;
    }
    return nullptr;
}

bool GActionProcessor::clear() {
    deleteFollowers(root);
    current = root;
    signalChange(kCleared);
    return true;
}

void GActionProcessor::dropNode(GActionNode* node) {
    // Read before unlink, which clears it. The followers move up to the parent and stay in the
    // history; current steps back to the parent only if it was the dropped node.
    GActionNode* parent = node->getParent();
    node->unlink();
    if (current == node)
        current = parent;
    delete node;
    markStructureChanged();
}

bool GActionProcessor::removeNode(GActionNode* node) {
    if (!node || !node->getParent())
        return false;
    dropNode(node);
    return true;
}

bool GActionProcessor::removeAction(GAction* action) {
    GActionNode* node = ownNode(action);
    if (!node || !node->getParent())
        return false;
    dropNode(node);
    postUpdateEditMenus(this);
    signalChange(kChanged);
    return true;
}

bool GActionProcessor::removeActions(CmObjectFilter& filter) {
    std::vector<GActionNode*> nodes;
    // The nodes are listed before the first is dropped, as dropping changes the tree under a walk.
    // The list stays usable because dropNode deletes no node but the one it is given.
    GActionNodeIterator walk(root, GActionNodeIterator::kFullTraversal);
    while (GActionNode* node = walk.next()) nodes.push_back(node);
    bool any = false;
    for (GActionNode* node : nodes) {
        GAction* action = node->getAction();
        if (!action || !action->acceptVisitor(filter, 1))
            continue;
        any = true;
        dropNode(node);
    }
    if (any) {
        postUpdateEditMenus(this);
        signalChange(kChanged);
    }
    return any;
}

void GActionProcessor::deleteSubtree(GActionNode* node) {
    GActionNode* parent = node->getParent();
    if (parent) {
        // Detached first, or the surviving parent would keep a pointer to a deleted node.
        parent->removeChild(node);
    } else if (node == root) {
        root = nullptr;
        current = nullptr;
    }
    bool currentGone = false;
    std::deque<GActionNode*> queue{node};
    while (!queue.empty()) {
        GActionNode* doomed = queue.front();
        queue.pop_front();
        // Deleting a node leaves its children alone, so they are queued before it goes. The queue
        // also avoids a recursion as deep as the history is long.
        for (int32 j = 0; j < doomed->countChildren(); j++) queue.push_back(doomed->getChild(j));
        if (doomed == current)
            currentGone = true;
        delete doomed;
    }
    if (currentGone && parent)
        current = parent;
    markStructureChanged();
}

bool GActionProcessor::deleteBranch(GActionNode* node) {
    if (node)
        deleteSubtree(node);
    return true;
}

// deleteSubtree takes the child out of the node, so child 0 is a different one on each pass and
// the loop ends when none is left.
bool GActionProcessor::deleteFollowers(GActionNode* node) {
    if (!node)
        return false;
    while (GActionNode* child = node->getChild(0)) deleteSubtree(child);
    return true;
}

}  // namespace Kestrovan
