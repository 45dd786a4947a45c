// GActionNodeIterator: walks the nodes of an undo history. Mode -1 follows
// the chosen children (the done path and, beyond the current node, the redo
// path); mode -2 visits every node: the chosen path first, then each side
// branch in the order its start was met, followed along its own chosen
// children; a mode k >= 0 follows branch k of the branch numbering.
#pragma once

#include <list>

#include "containers/cmobject.h"

namespace Kestrovan {

class GAction;
class GActionNode;

class IActionIterator : public FUnknown {
public:
    static constexpr FUID iid{0x6F833E93, 0x5D744936, 0xBDB24F0A, 0x4E551596};

    // The next node's action (null for the root and when done).
    virtual GAction* nextAction() = 0;
    virtual bool isDone() = 0;
    // Back to the start node.
    virtual void reset() = 0;

protected:
    ~IActionIterator() = default;
};

class GActionNodeIterator : public CmObject, public IActionIterator {
    FCLASS(GActionNodeIterator, CmObject)

public:
    enum Mode : int32 { kChosenPath = -1, kFullTraversal = -2 };

    GActionNodeIterator(GActionNode* start, int32 mode);

    // Answers the current node and moves on; null when done.
    GActionNode* next();

    GAction* nextAction() override;
    bool isDone() override { return current == nullptr; }
    void reset() override;

    CmObject* clone() const override;

    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }

private:
    std::list<GActionNode*> pending;
    GActionNode* current;
    GActionNode* start;
    int32 mode;
};

}  // namespace Kestrovan
