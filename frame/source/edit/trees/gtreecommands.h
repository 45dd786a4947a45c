// The undoable edits of a tree: GTreeInsertCommand, GTreeRemoveCommand and
// GTreeMoveCommand, action targets that the viewers hand to the action
// processor. Each changes the tree through its operations and the informer
// and then signals a deferred change (message 1), which the viewers redraw
// from. An edit below an entry whose children came from the informer is
// done and not undoable unless its creator asked for an undoable command.
#pragma once

#include "containers/cmstring.h"
#include "edit/commands/gaction.h"

namespace Kestrovan {

class GTree;
class GTreeEntry;

class GTreeCommand : public GActionTarget {
    FCLASS(GTreeCommand, GActionTarget)

public:
    // Undoable even when the parent's children came from the informer.
    static constexpr uint16 kUndoable = 0x2;

    explicit GTreeCommand(GTree* tree);
    GTree* getTree() const { return tree; }
    uint16 getCommandFlags() const { return commandFlags; }
    // A command edits one tree once: a copy would share (and release) its
    // entries, so there is none.
    CmObject* clone() const override { return nullptr; }

protected:
    // State 3 when the parent's children came from the informer and the
    // command was not made undoable; the edit still takes place.
    void markIfNotUndoable(GTreeEntry* parent);
    // The informer's mayHaveChildren for an entry about to go under parent.
    void checkMayHaveChildren(GTreeEntry* entry, GTreeEntry* parent);
    void signalTreeChange();
    // Visits the object and its data object; true when the filter takes one.
    static bool visitEntry(CmObjectFilter& filter, GTreeEntry* entry);
    static bool visit(CmObjectFilter& filter, CmObject* object);

    GTree* tree;
    uint16 commandFlags = 0;
};

class GTreeInsertCommand : public GTreeCommand {
    FCLASS(GTreeInsertCommand, GTreeCommand)

public:
    // The object is an entry to insert, a data object for a new entry, or
    // null for a plain entry of that name. No references are taken.
    GTreeInsertCommand(GTree* tree, GTreeEntry* parent, CmObject* object, const char16* name,
                       bool undoable);
    ~GTreeInsertCommand() override;

    bool doAction() override;
    bool undoAction() override;
    bool redoAction() override;
    bool acceptVisitor(CmObjectFilter& filter, int32 mode) override;

    GTreeEntry* getInsertedEntry() const { return inserted; }

private:
    GTreeEntry* parent;
    GTreeEntry* inserted = nullptr;
    // Whether the command holds its reference on the inserted entry (while
    // the insertion is undone).
    bool holdsInserted = false;
    CmObject* object;
    FString name;
};

class GTreeRemoveCommand : public GTreeCommand {
    FCLASS(GTreeRemoveCommand, GTreeCommand)

public:
    GTreeRemoveCommand(GTree* tree, GTreeEntry* entry, bool undoable);
    ~GTreeRemoveCommand() override;

    bool doAction() override;
    bool undoAction() override;
    bool redoAction() override;
    bool acceptVisitor(CmObjectFilter& filter, int32 mode) override;

private:
    GTreeEntry* entry;
    GTreeEntry* oldParent = nullptr;
    // Whether the command holds its reference on the entry.
    bool holdsEntry = false;
};

class GTreeMoveCommand : public GTreeCommand {
    FCLASS(GTreeMoveCommand, GTreeCommand)

public:
    GTreeMoveCommand(GTree* tree, GTreeEntry* entry, GTreeEntry* target, bool undoable);

    bool doAction() override;
    bool undoAction() override { return doAction(); }
    bool redoAction() override { return doAction(); }
    bool acceptVisitor(CmObjectFilter& filter, int32 mode) override;

    GTreeEntry* getTarget() const { return target; }

private:
    GTreeEntry* entry;
    GTreeEntry* target;
};

}  // namespace Kestrovan
