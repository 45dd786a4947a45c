// GMacroCommand: a sequence of commands fired as one undo group.
#include "edit/commands/gmacrocommand.h"

#include <vector>

#include "edit/commands/gactionprocessor.h"
#include "edit/commands/gcommandmanager.h"
#include "gui/core/ucontroller.h"

namespace Kestrovan {

// Keeps an ordered list of commands and fires them one after another inside a global undo group.
// Every insertion passes through insertCommand, whose isReachedBy test keeps the macros free of
// loops, so that firing nested macros ends. The list holds plain pointers and may contain the same
// command several times. The firing flag spans the whole run and blocks a second start from within
// a step.
MetaClass GMacroCommand::metaClass("GMacroCommand", &GMacroCommand::create, nullptr,
                                   &GCommand::metaClass);

namespace {

bool textIs(const ConstString& text, const char* other) {
    return text.compareFrom(0, ConstString(other ? other : "")) == 0;
}

}  // namespace

GMacroCommand::GMacroCommand() = default;

GMacroCommand::GMacroCommand(const char* name, const char16* title)
    : GCommand("Macro", name, title) {}

GMacroCommand::GMacroCommand(const char* name, const UKeyCode& key)
    : GCommand("Macro", name, key) {}

GMacroCommand::GMacroCommand(const GMacroCommand& other) : GCommand(other) {
    // The copy shares the same command objects instead of cloning them, and it starts as not
    // firing.
    for (int32 i = 0; i < other.sequence.getCount(); i++) sequence.append(other.sequence.at(i));
}

GMacroCommand::~GMacroCommand() {
    sequence.removeAll();
}

FObject* GMacroCommand::create() {
    return new GMacroCommand;
}

bool GMacroCommand::isReachedBy(const GCommand* command) const {
    // A walk over the macros the command leads to; each is looked at once.
    std::vector<const GCommand*> pending{command};
    std::vector<const GCommand*> seen;
    while (!pending.empty()) {
        const GCommand* step = pending.back();
        pending.pop_back();
        if (step == this)
            return true;
        // Only macros lead further; a plain command ends its path.
        if (!step || !step->isOfClass(kClassName, true))
            continue;
        bool known = false;
        for (const GCommand* visited : seen) known = known || visited == step;
        // Without this a macro reachable by several paths would be expanded again for each of
        // them.
        if (known)
            continue;
        seen.push_back(step);
        const CmLinkedList& steps = static_cast<const GMacroCommand*>(step)->sequence;
        for (int32 i = 0; i < steps.getCount(); i++)
            pending.push_back(static_cast<const GCommand*>(steps.at(i)));
    }
    return false;
}

bool GMacroCommand::appendCommand(GCommand* command) {
    return insertCommand(command, sequence.getCount());
}

bool GMacroCommand::insertCommand(GCommand* command, int32 index) {
    // If A already contains B, inserting A into B is refused: the walk starts at A, finds B among
    // its steps, and B is this macro.
    if (!command || isReachedBy(command) || index < 0 || index > sequence.getCount())
        return false;
    if (index == sequence.getCount())
        sequence.append(command);
    else
        sequence.insertAt(index, command);
    return true;
}

bool GMacroCommand::removeCommand(GCommand* command) {
    for (int32 i = 0; i < sequence.getCount(); i++) {
        if (sequence.at(i) == command) {
            sequence.removeAt(i);
            return true;
        }
    }
    return false;
}

int32 GMacroCommand::removeAllOccurrences(GCommand* command) {
    int32 removed = 0;
    while (removeCommand(command)) removed++;
    return removed;
}

bool GMacroCommand::removeCommandByName(const char* category, const char* name) {
    GCommandManager* manager = GCommandManager::instance();
    GCommand* command = manager ? manager->findCommand(category, name) : nullptr;
    return command && removeCommand(command);
}

GCommand* GMacroCommand::addCommand(const char* category, const char* name, const char16* title) {
    if (!category || !*category || !name || !*name)
        return nullptr;
    GCommandManager* manager = GCommandManager::instance();
    if (!manager)
        return nullptr;
    GCommand* command = manager->findCommand(category, name);
    // The title serves only a command created here; one already registered keeps its own.
    if (!command)
        command = manager->createCommand(category, name, nullptr, title);
    return command && appendCommand(command) ? command : nullptr;
}

bool GMacroCommand::isAllowedInMacro(const char* category, const char* name) {
    return !(textIs(ConstString(category ? category : ""), "Edit") &&
             (textIs(ConstString(name ? name : ""), "Undo") ||
              textIs(ConstString(name ? name : ""), "Redo")));
}

int32 GMacroCommand::fire(int32 key) {
    if (GCommandManager::isModalDialogOpen() || sequence.isEmpty() || firing)
        return 0;
    // A step may remove this macro from the registry.
    addReference();
    firing = true;
    // The answer is kept because the group may be closed below only if this call opened it.
    bool grouping = GActionProcessor::beginGlobalGroup();
    UController* controller = UController::peekInstance();
    // The state word is 1 while the steps run and gets its previous value back afterwards, so a
    // macro nested in another one restores the outer macro's 1.
    int32 previousState = controller ? controller->exchangeStateWord(1) : 0;
    int32 answer = 0;
    // The count is read anew: a step may take commands out of the sequence.
    for (int32 i = 0; i < sequence.getCount(); i++) {
        // Each step overwrites the answer, so without a group the last step fired decides: 1 then
        // 0 gives 0.
        answer = getCommand(i)->fire(key);
        if (answer == -1)
            break;
        if (controller)
            controller->onIdle();
    }
    if (controller)
        controller->exchangeStateWord(previousState);
    if (grouping) {
        // The undo group needs a title, so an untitled macro takes its name, widened in a copy,
        // and keeps it as its title from then on.
        if (getTitle().isEmpty()) {
            String wide(getName());
            wide.widen(0);
            setTitle(wide.chars16());
        }
        // A true answer outranks the steps: even a run stopped by -1 then returns 1.
        if (GActionProcessor::endGlobalGroup(getTitle().chars16()))
            answer = 1;
    }
    // Cleared before the reference is dropped, since that drop may destroy this macro; after it
    // only the local answer is used.
    firing = false;
    dropReference();
    return answer;
}

bool GMacroCommand::canFire(FMessage* /*menuMessage*/) {
    // Later steps are not asked, so a macro that can fire may still stop partway.
    return !sequence.isEmpty() && getCommand(0)->canFire(nullptr);
}

}  // namespace Kestrovan
