// GActionNodeIterator: the walks over a history tree.
#include "edit/commands/gactionnodeiterator.h"

#include "edit/commands/gactionnode.h"

namespace Kestrovan {

// Steps through history nodes one at a time: next works out the successor from the mode, stores it
// and answers the node it stood on. A full walk parks the children that are not chosen in a queue
// and turns to them when a path ends. Branch walks rely on the numbers set by numberBranches. The
// walk holds plain pointers, so the nodes still ahead have to stay alive.
GActionNodeIterator::GActionNodeIterator(GActionNode* start, int32 mode)
    : current(start), start(start), mode(mode) {}

GActionNode* GActionNodeIterator::next() {
    GActionNode* node = current;
    if (!node)
        return nullptr;
    GActionNode* following = nullptr;
    if (mode >= 0) {
        GActionNode* below = nullptr;
        for (int32 j = 0; j < node->countChildren(); j++) {
            GActionNode* child = node->getChild(j);
            if (child->getBranchNumber() == mode) {
                following = child;
                break;
            }
            // Numbers grow with the child order, so branch k starts somewhere below the last child
            // with a smaller number: children 0, 1 and 3 with mode 2 lead to child 1.
            if (child->getBranchNumber() < mode)
                below = child;
        }
        if (!following)
            following = below;
    } else {
        if (mode == kFullTraversal) {
            for (int32 j = 0; j < node->countChildren(); j++) {
                GActionNode* child = node->getChild(j);
                if (child != node->getChosen())
                    pending.push_back(child);
            }
        }
        following = node->getChosen();
    }
    if (!following && !pending.empty()) {
        following = pending.front();
        pending.pop_front();
    }
    current = following;
    return node;
}

GAction* GActionNodeIterator::nextAction() {
    GActionNode* node = next();
    return node ? node->getAction() : nullptr;
}

void GActionNodeIterator::reset() {
    pending.clear();
    current = start;
}

CmObject* GActionNodeIterator::clone() const {
    auto* copy = new GActionNodeIterator(start, mode);
    copy->pending = pending;
    copy->current = current;
    return copy;
}

int32 GActionNodeIterator::getInterface(const FUID& iid, void** obj) {
    if (supplyInterface<IActionIterator>(this, iid, obj))
        return kResultOk;
    return CmObject::getInterface(iid, obj);
}

}  // namespace Kestrovan
