// GAction: the unit of everything the user does that the editing layer can
// interpret, execute, undo and redo. As a request it names an operation by a
// category and a name ("Edit"/"Undo", "Devices"/"Show Panel") and carries
// named parameters; command handlers receive it as the object attribute
// "Action" of the message "Interpret" (or "CanInterpret" for the test only).
// As an undoable edit it holds the action targets that a handler put into it:
// each target is one reversible change with its own do, undo and redo, and
// the action executes them as one step, all or nothing.
//
// IActionTarget is the targets' interface, GActionTarget the base class that
// concrete edits derive from. IActionDispatcher is the one object of the
// process that hands actions to their handlers (the command manager);
// performAction reaches it.
//
// States shared by actions and targets: 0 created, 1 done, 2 undone, 3 done
// with nothing to undo (not recorded), 4 failed or empty.
#pragma once

#include <vector>

#include "base/fstring.h"
#include "containers/cmobjectfilter.h"
#include "containers/cmstring.h"
#include "containers/cmtime.h"
#include "containers/fattributelistimp.h"
#include "containers/iptr.h"

namespace Kestrovan {

class FMessage;
class GActionNode;

namespace ActionState {
enum : int32 { kCreated = 0, kDone = 1, kUndone = 2, kNothingToUndo = 3, kFailed = 4 };
}

// One reversible change of the data model.
class IActionTarget : public FUnknown {
public:
    static constexpr FUID iid{0x6E73F99C, 0xCFCD4069, 0x82DAA0D1, 0x0C56795D};
    enum Mode : int32 { kDo = 0, kUndo = 1, kRedo = 2 };

    // Mode kDo, kUndo or kRedo; true on success.
    virtual bool execute(int32 mode) = 0;
    virtual int32 getState() = 0;
    // True with a short text for the history; false for none.
    virtual bool getDescription(String& text) = 0;
    // True when the other stands for the same edit of the same object, so
    // that a new action of it adds nothing to undo.
    virtual bool isSameTarget(IActionTarget* other) = 0;
    // Mode 0 find, 1 purge: whether the filter takes this target.
    virtual bool acceptVisitor(CmObjectFilter& filter, int32 mode) = 0;

protected:
    ~IActionTarget() = default;
};

// The base of concrete edits: a subclass performs, reverts and performs
// again its change. A doAction that finds nothing to undo sets state 3
// before answering true.
class GActionTarget : public CmObject, public IActionTarget {
    FCLASS(GActionTarget, CmObject)

public:
    GActionTarget() = default;

    virtual bool doAction() = 0;
    virtual bool undoAction() = 0;
    virtual bool redoAction() = 0;

    // Undo sets 2, redo 1, do 1 (unless the target set 3); a failure or an
    // unknown mode sets 4 and answers false.
    bool execute(int32 mode) override;
    int32 getState() override { return state; }
    // No description by default.
    bool getDescription(String& /*text*/) override { return false; }
    // Never the same by default.
    bool isSameTarget(IActionTarget* /*other*/) override { return false; }
    // What the filter answers for this target; the mode is for subclasses.
    bool acceptVisitor(CmObjectFilter& filter, int32 /*mode*/) override {
        return filter.accept(this);
    }
    virtual void setState(int32 newState) { state = newState; }

    // FUnknown: the IActionTarget part, else as FObject.
    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }

private:
    int32 state = ActionState::kCreated;
};

class GAction : public CmObject {
    FCLASS(GAction, CmObject)

public:
    // The longest description before " ..." ends it.
    static constexpr int32 kMaxDescription = 99;

    // No targets, state 4; either text may be null (empty).
    GAction(const char* category = nullptr, const char* name = nullptr);
    ~GAction() override;

    const FString& getCategory() const { return category; }
    const FString& getName() const { return name; }
    const String& getTitle() const { return title; }
    int32 getState() const { return state; }
    void setCategory(const char* text) { category.assignText8(text ? text : ""); }
    void setName(const char* text) { name.assignText8(text ? text : ""); }
    void setTitle(const char16* text) { title.assignText16(text ? text : u""); }
    // The recording time, set when a processor records the action.
    CmTime& getTime() { return time; }

    // Appends the target; the first target gives the action its state. With
    // shared the action adds its own reference, else it takes over the
    // caller's.
    void addTarget(IActionTarget* target, bool shared);
    int32 countTargets() const { return int32(targets.size()); }
    IActionTarget* getTarget(int32 index) const {
        return index >= 0 && index < countTargets() ? targets[size_t(index)].get() : nullptr;
    }

    // Executes a created action: all targets or none (a failing target
    // undoes the earlier ones). True exactly when the action is done and
    // leaves something to undo.
    bool doAction();
    // All targets from the last to the first; a failure redoes those already
    // undone and leaves the action done.
    bool undoAction();
    // All targets from the first to the last; a failure undoes those already
    // redone and leaves the action undone.
    bool redoAction();

    // Same number of targets, each the same target as the other's at its
    // index.
    bool hasSameTargets(const GAction& other) const;
    // Appends the other's targets and takes its state; the other ends empty.
    bool takeTargets(GAction& other);
    // Mode 0: whether the filter takes the action or any target. Mode 1:
    // removes the targets the filter takes; true when the action itself is
    // taken or lost every target (then state 4).
    bool acceptVisitor(CmObjectFilter& filter, int32 mode);

    // The history text: the fixed description, else the targets' joined by
    // ", " (" ..." once longer than 99 characters). Appends to the text,
    // which callers pass empty.
    bool getDescription(String& text);
    // A fixed description; empty or null removes it.
    void setDescription(const char16* text);

    // The action before this one in its history, or null.
    GAction* getParentAction() const;
    // The number of actions that follow this one in its history.
    int32 countFollowers() const;
    // The history node holding the action; set and cleared by the node.
    GActionNode* getNode() const { return node; }
    void setNode(GActionNode* holder) { node = holder; }

    // Named parameters; each setter replaces an attribute of the same name.
    void setInt(const char* key, int64 value) { attributes.setInt(key, value); }
    void setFloat(const char* key, double value) { attributes.setFloat(key, value); }
    void setText(const char* key, const char16* text) { attributes.setText(key, text); }
    // Never written to files.
    void setPointer(const char* key, void* pointer) { attributes.setPointer(key, pointer); }
    // With owned the action takes over the caller's reference; otherwise it
    // keeps a plain pointer.
    bool setObject(const char* key, FUnknown* object, bool owned);
    int64 getInt64(const char* key) const;
    double getFloat(const char* key) const;
    const char16* getString(const char* key) const;
    void* getPointer(const char* key) const;
    // The stored object as a CmObject (no reference added), or null.
    CmObject* getObject(const char* key) const { return attributes.getObject(key); }
    bool removeAttribute(const char* key);
    void removeAllAttributes();

    // A copy with its own references to the same targets, in no history.
    CmObject* clone() const override;

private:
    GAction(const GAction& other);

    // Every target from first to last-1 (or last+1 down to first) executed
    // in the mode.
    void executeRange(int32 from, int32 to, int32 mode);

    std::vector<IPtr<IActionTarget>> targets;
    int32 state = ActionState::kFailed;
    FString category;
    FString name;
    String title;
    FSortedAttributeList attributes;
    CmTime time;
    GActionNode* node = nullptr;
};

// The one object of the process that hands actions to their handlers.
class IActionDispatcher {
public:
    // Greater than 0 done (or possible), 0 not handled, -1 handled but not
    // possible now.
    virtual int32 dispatch(FMessage& message) = 0;

protected:
    ~IActionDispatcher() = default;
};

// The process's dispatcher, null until the command manager exists.
IActionDispatcher* getActionDispatcher();
void setActionDispatcher(IActionDispatcher* dispatcher);

// Hands the action to the dispatcher as "Interpret" (execute) or
// "CanInterpret"; -1 without a dispatcher.
int32 performAction(GAction* action, bool execute);

}  // namespace Kestrovan
