// GMacroCommand: a command of the category "Macro" that fires a sequence of
// other commands as one undoable step. The sequence points at registered
// commands, which their categories own; the command manager takes a command
// out of every sequence before it releases it. A step that would lead back
// to its own macro (directly or through other macros) is refused, and a
// macro that is firing does not fire again.
#pragma once

#include "containers/cmlinkedlist.h"
#include "edit/commands/gcommand.h"

namespace Kestrovan {

class GMacroCommand : public GCommand {
    CMCLASS(GMacroCommand, GCommand)

public:
    GMacroCommand();
    GMacroCommand(const char* name, const char16* title);
    GMacroCommand(const char* name, const UKeyCode& key);
    GMacroCommand(const GMacroCommand& other);
    ~GMacroCommand() override;

    static FObject* create();

    // --- The sequence ------------------------------------------------------------
    // The editing operations refuse (false) a null command and a command
    // that reaches this macro.

    const CmLinkedList& getSequence() const { return sequence; }
    int32 countCommands() const { return sequence.getCount(); }
    GCommand* getCommand(int32 index) const { return static_cast<GCommand*>(sequence.at(index)); }
    bool appendCommand(GCommand* command);
    // 0 the front, the count the end.
    bool insertCommand(GCommand* command, int32 index);
    // The first occurrence (identity); false when absent.
    bool removeCommand(GCommand* command);
    // Every occurrence; the number removed.
    int32 removeAllOccurrences(GCommand* command);
    // Empties the sequence (the macro goes out of the registry).
    void removeAllSteps() { sequence.removeAll(); }
    // The registered command of that category and name, taken out once.
    bool removeCommandByName(const char* category, const char* name);
    // The registered command, or one created for it (with the title),
    // appended; null for an empty text, a command that cannot be made or a
    // step that is refused.
    GCommand* addCommand(const char* category, const char* name, const char16* title);

    // Whether the command is this macro, or a macro whose sequence leads
    // here.
    bool isReachedBy(const GCommand* command) const;
    // False for "Edit"/"Undo" and "Edit"/"Redo".
    static bool isAllowedInMacro(const char* category, const char* name);

    // Fires every step with the key as one undo group titled with the macro;
    // stops at a step that answers -1. 0 while a modal dialog is open, for an
    // empty sequence and while the macro is firing already.
    int32 fire(int32 key) override;
    // What the first step answers; false for an empty sequence.
    bool canFire(FMessage* menuMessage) override;
    bool isFiring() const { return firing; }

    GMacroCommand* clone() const override { return new GMacroCommand(*this); }

private:
    CmLinkedList sequence;
    bool firing = false;
};

}  // namespace Kestrovan
