// GActionTarget, GAction and the dispatch of actions.
#include "edit/commands/gaction.h"

#include <algorithm>

#include "components/fmessage.h"
#include "edit/commands/gactionnode.h"

namespace Kestrovan {

// --- GActionTarget ----------------------------------------------------------------

bool GActionTarget::execute(int32 mode) {
    switch (mode) {
        case IActionTarget::kUndo:
            if (undoAction()) {
                setState(ActionState::kUndone);
                return true;
            }
            break;
        case IActionTarget::kRedo:
            if (redoAction()) {
                setState(ActionState::kDone);
                return true;
            }
            break;
        case IActionTarget::kDo:
            if (doAction()) {
                // doAction may already have set kNothingToUndo; replacing it with kDone would hide
                // from GAction::doAction that this target has to leave the action.
                if (getState() != ActionState::kNothingToUndo)
                    setState(ActionState::kDone);
                return true;
            }
            break;
        default:
            break;
    }
    setState(ActionState::kFailed);
    return false;
}

int32 GActionTarget::getInterface(const FUID& iid, void** obj) {
    if (supplyInterface<IActionTarget>(this, iid, obj))
        return kResultOk;
    return CmObject::getInterface(iid, obj);
}

// --- GAction ----------------------------------------------------------------------

GAction::GAction(const char* category, const char* name) {
    setCategory(category);
    setName(name);
}

// The base part is built fresh and node is left at its null default, so the copy hangs on no
// history node. Of the time only the seconds are carried over.
GAction::GAction(const GAction& other)
    : CmObject(),
      targets(other.targets),
      state(other.state),
      category(other.category),
      name(other.name),
      title(other.title),
      attributes(other.attributes) {
    time.setSeconds(other.time.getSeconds());
}

GAction::~GAction() {
    // The targets lose their references from the last to the first, the
    // reverse of the order they were added in.
    while (!targets.empty()) targets.pop_back();
}

CmObject* GAction::clone() const {
    return new GAction(*this);
}

void GAction::addTarget(IActionTarget* target, bool shared) {
    if (!target)
        return;
    // The first target decides what may follow: a created one lets doAction run, one already done
    // lets a processor's addAction take the action as it is. Later targets do not change the
    // state.
    if (targets.empty())
        state = target->getState();
    // The holder takes its reference before the caller's is dropped, so a target that has no other
    // reference is not freed in between.
    IPtr<IActionTarget> held(target);
    if (!shared)
        target->dropReference();
    targets.push_back(std::move(held));
}

// The end index is excluded in both directions: (1, -1) runs 1 and 0, (1, 3) runs 1 and 2, equal
// bounds run nothing. Results are ignored, because the callers are already rolling back a failure.
void GAction::executeRange(int32 from, int32 to, int32 mode) {
    if (from <= to) {
        for (int32 i = from; i < to; i++) targets[size_t(i)]->execute(mode);
    } else {
        for (int32 i = from; i > to; i--) targets[size_t(i)]->execute(mode);
    }
}

bool GAction::doAction() {
    if (state != ActionState::kCreated)
        return false;
    if (targets.empty()) {
        state = ActionState::kNothingToUndo;
        return false;
    }
    // Targets with nothing to undo are gathered here and erased after the loop, as erasing inside
    // it would shift the indexes that the loop and the rollback use.
    std::vector<IActionTarget*> nothingToUndo;
    for (size_t i = 0; i < targets.size(); i++) {
        if (!targets[i]->execute(IActionTarget::kDo)) {
            state = ActionState::kFailed;
            // When target 2 fails, the range (1, -1) undoes targets 1 and 0; when target 0 fails,
            // the range (-1, -1) is empty.
            executeRange(int32(i) - 1, -1, IActionTarget::kUndo);
            break;
        }
        if (targets[i]->getState() == ActionState::kNothingToUndo)
            nothingToUndo.push_back(targets[i].get());
    }
    if (state != ActionState::kFailed)
        state = ActionState::kDone;
    for (IActionTarget* target : nothingToUndo) {
        auto found = std::find_if(targets.begin(), targets.end(),
                                  [target](const auto& held) { return held.get() == target; });
        if (found != targets.end())
            targets.erase(found);
    }
    // If the only target reported kNothingToUndo, the list is empty now: its change was made, but
    // the action answers false and is not recorded.
    if (targets.empty())
        state = ActionState::kNothingToUndo;
    return state == ActionState::kDone;
}

bool GAction::undoAction() {
    if (state != ActionState::kDone)
        return false;
    // Going backwards, each target finds the data as it was right after its own change. The index
    // is signed because it has to reach -1.
    for (int32 i = countTargets() - 1; i >= 0; i--) {
        if (!targets[size_t(i)]->execute(IActionTarget::kUndo)) {
            // With three targets, if target 0 refuses, the range (1, 3) redoes 1 and 2. The state
            // is not touched before the loop ends, so the action still counts as done.
            executeRange(i + 1, countTargets(), IActionTarget::kRedo);
            return false;
        }
    }
    state = ActionState::kUndone;
    return true;
}

bool GAction::redoAction() {
    if (state != ActionState::kUndone)
        return false;
    for (int32 i = 0; i < countTargets(); i++) {
        if (!targets[size_t(i)]->execute(IActionTarget::kRedo)) {
            executeRange(i - 1, -1, IActionTarget::kUndo);
            return false;
        }
    }
    state = ActionState::kDone;
    return true;
}

// Two actions without targets compare as the same. A true answer lets addAction drop the newer
// action as a repeat.
bool GAction::hasSameTargets(const GAction& other) const {
    if (targets.size() != other.targets.size())
        return false;
    for (size_t i = 0; i < targets.size(); i++) {
        if (!targets[i]->isSameTarget(other.targets[i].get()))
            return false;
    }
    return true;
}

bool GAction::takeTargets(GAction& other) {
    for (IPtr<IActionTarget>& target : other.targets) targets.push_back(std::move(target));
    // Moving leaves emptied holders behind; without the clear they would still be counted as
    // targets.
    other.targets.clear();
    state = other.state;
    return true;
}

bool GAction::acceptVisitor(CmObjectFilter& filter, int32 mode) {
    // An accepted action is taken whole: its targets are then neither asked nor removed, in either
    // mode.
    if (filter.accept(this))
        return true;
    std::vector<IActionTarget*> accepted;
    for (const IPtr<IActionTarget>& target : targets) {
        if (!target->acceptVisitor(filter, mode))
            continue;
        if (mode == 0)
            return true;
        if (mode == 1)
            accepted.push_back(target.get());
    }
    if (mode != 1 || accepted.empty())
        return false;
    for (IActionTarget* target : accepted) {
        auto found = std::find_if(targets.begin(), targets.end(),
                                  [target](const auto& held) { return held.get() == target; });
        if (found != targets.end())
            targets.erase(found);
    }
    if (!targets.empty())
        return false;
    state = ActionState::kFailed;
    return true;
}

bool GAction::getDescription(String& text) {
    if (const char16* fixed = getString("GActionDescriptionID")) {
        text.assignText16(fixed);
        return true;
    }
    if (targets.empty())
        return false;
    bool contributed = false;
    for (const IPtr<IActionTarget>& target : targets) {
        String part;
        if (!target->getDescription(part))
            continue;
        contributed = true;
        if (text.isEmpty())
            text.assignString(part);
        else {
            text.appendText8(", ");
            text.appendString(part);
        }
        // The check follows the whole part, so the text can pass the limit: parts of 60 and 50
        // characters give 112 with the separator, then the suffix is added and later targets are
        // not asked.
        if (text.length() > kMaxDescription) {
            text.appendText8(" ...");
            return true;
        }
    }
    return contributed;
}

void GAction::setDescription(const char16* text) {
    if (!text || !*text)
        removeAttribute("GActionDescriptionID");
    else
        attributes.setText("GActionDescriptionID", text);
}

GAction* GAction::getParentAction() const {
    GActionNode* parent = node ? node->getParent() : nullptr;
    return parent ? parent->getAction() : nullptr;
}

// Counts the direct children of the node, one for each branch that starts there: in a chain of
// three actions the first has 1 follower, not 2.
int32 GAction::countFollowers() const {
    return node ? node->countChildren() : 0;
}

bool GAction::setObject(const char* key, FUnknown* object, bool owned) {
    if (!object)
        return false;
    attributes.setUnknown(key, object,
                          owned ? FSortedAttributeList::kOwn : FSortedAttributeList::kBorrow);
    return true;
}

// A missing key reads as 0 and cannot be told from a stored zero.
int64 GAction::getInt64(const char* key) const {
    FStringIDAttribute* record = attributes.find(key);
    return record ? record->getInt64() : 0;
}

double GAction::getFloat(const char* key) const {
    FStringIDAttribute* record = attributes.find(key);
    return record ? record->getFloat() : 0.0;
}

const char16* GAction::getString(const char* key) const {
    FStringIDAttribute* record = attributes.find(key);
    return record ? record->getString16() : nullptr;
}

void* GAction::getPointer(const char* key) const {
    FStringIDAttribute* record = attributes.find(key);
    return record ? record->getPointer() : nullptr;
}

bool GAction::removeAttribute(const char* key) {
    int32 index = attributes.indexOf(key);
    if (index < 0)
        return false;
    attributes.getList()->removeAt(index);
    return true;
}

void GAction::removeAllAttributes() {
    if (CmOrderedArray* list = attributes.getList())
        list->removeAll();
}

// --- Dispatch ---------------------------------------------------------------------

namespace {
// A plain pointer without a reference: it has to be reset before the dispatcher goes away.
IActionDispatcher* gDispatcher = nullptr;
}

IActionDispatcher* getActionDispatcher() {
    return gDispatcher;
}

void setActionDispatcher(IActionDispatcher* dispatcher) {
    gDispatcher = dispatcher;
}

int32 performAction(GAction* action, bool execute) {
    if (!gDispatcher)
        return -1;
    FMessage message(execute ? "Interpret" : "CanInterpret");
    // The message lives only for this call and borrows the action, so the caller's reference has
    // to last until dispatch returns.
    message.setObject("Action", action, FMessage::kBorrow);
    return gDispatcher->dispatch(message);
}

}  // namespace Kestrovan
