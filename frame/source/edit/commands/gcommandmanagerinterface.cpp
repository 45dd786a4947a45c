// GCommandManager: IActionManager2, the registry as external code sees it,
// and the macros of the category "Macro".
#include "components/fmessage.h"
#include "components/fmessenger.h"
#include "containers/iptr.h"
#include "edit/commands/gcommandmanager.h"
#include "edit/commands/gmacrocommand.h"
#include "edit/commands/gplugcommandhandler.h"
#include "gui/core/ucontroller.h"

namespace Kestrovan {

// Lets external code reach commands by category and name or by index, and creates macros. Calls by
// name look the command up first; when nothing is registered, executeCommand and canExecuteCommand
// work on a short-lived command with the same texts, while addCommandByName creates a lasting one.
// Calls by index go through getCategoryAt and getCommandAt, whose null for a bad index becomes an
// error answer. External handlers are wrapped before they join the handler list. Both macro
// methods refuse while the manager is closed or macros are disabled.
int32 GCommandManager::getInterface(const FUID& iid, void** obj) {
    if (iid == IActionManager::iid || iid == IActionManager2::iid) {
        *obj = static_cast<IActionManager2*>(this);
        return kResultOk;
    }
    return CmObject::getInterface(iid, obj);
}

GCommandCategory* GCommandManager::getCategoryAt(int32 index) const {
    return index >= 0 && index < categories.getCount()
               ? static_cast<GCommandCategory*>(categories.at(index))
               : nullptr;
}

GCommand* GCommandManager::getCommandAt(int32 categoryIndex, int32 index) const {
    GCommandCategory* category = getCategoryAt(categoryIndex);
    // The conditional operator binds last, so getCommand runs only after the category and both
    // bounds have passed. With three commands, index 2 is the last that gives a command and 3
    // gives null.
    return category && index >= 0 && index < category->countCommands() ? category->getCommand(index)
                                                                       : nullptr;
}

// --- Commands by name --------------------------------------------------------------------------

int32 GCommandManager::addCommandByName(const char* category, const char* name) {
    if (!category || !*category || !name || !*name)
        return kNotDone;
    // A command already registered is reused, so adding the same name twice does not create a
    // second one; only the flag is cleared again.
    GCommand* command = findCommand(category, name);
    if (!command)
        command = createCommand(category, name, nullptr, nullptr);
    if (!command)
        return kNotDone;
    // Menus never hide a command that external code brought.
    command->setFlags(command->getFlags() & ~GCommand::kHideable);
    return kDone;
}

int32 GCommandManager::removeCommandByName(const char* category, const char* name) {
    removeCommand(category, name);
    return kDone;
}

int32 GCommandManager::addActionHandler(IActionHandler* handler) {
    // The wrapper takes its own reference on the handler, and the list keeps the wrapper until
    // removeActionHandler drops it. Nothing looks for duplicates: a handler added twice has two
    // entries and needs two removals.
    auto* wrapper = new GPlugCommandHandler(handler);
    handlers.append(wrapper);
    return kDone;
}

int32 GCommandManager::removeActionHandler(IActionHandler* handler) {
    for (int32 i = 0; i < handlers.getCount(); i++) {
        CmObject* entry = handlers.at(i);
        // The list knows its entries only as CmObject, so the class is checked before the cast.
        if (entry->isOfClass(GPlugCommandHandler::kClassName, true) &&
            static_cast<GPlugCommandHandler*>(entry)->getHandler() == handler) {
            // The entry leaves the list before its reference is dropped, because the drop may
            // destroy the wrapper and the list would then hold a dead pointer.
            handlers.removeAt(i);
            entry->dropReference();
            return kDone;
        }
    }
    return kNotDone;
}

int32 GCommandManager::executeCommand(const char* category, const char* name) {
    GCommand* command = findCommand(category, name);
    // On the main thread the command fires at once and its real answer can be returned; from
    // another thread it is handed over as a message.
    if (UController::isMainThread()) {
        int32 answer;
        if (command)
            answer = command->fire(0);
        else {
            // A name without a registered command is still fired, through an object that lives for
            // this block only and never enters a category.
            Held<GCommand> temporary(
                new GCommand(category, name, static_cast<const char16*>(nullptr)));
            answer = temporary->fire(0);
        }
        return answer == 1 ? kDone : answer == -1 ? kNotImplemented : kNotDone;
    }
    FMessenger* messenger = FMessenger::instance();
    if (!messenger)
        return kNotDone;
    auto* select = new FMessage("MenuSelect");
    if (!command) {
        command = new GCommand(category, name, static_cast<const char16*>(nullptr));
        // The message has to own this command, since no category does. A registered command is
        // only lent, because its category goes on owning it.
        select->setObject("Command", command, FMessage::kOwn);
    } else
        select->setObject("Command", command, FMessage::kBorrow);
    // From here kDone means that the message was posted, not that the command ran or succeeded.
    messenger->post(command, select);
    return kDone;
}

int32 GCommandManager::canExecuteCommand(const char* category, const char* name) {
    GCommand* command = findCommand(category, name);
    bool possible;
    if (command)
        possible = command->canFire(nullptr);
    else {
        Held<GCommand> temporary(new GCommand(category, name, static_cast<const char16*>(nullptr)));
        possible = temporary->canFire(nullptr);
    }
    return possible ? kDone : kNotDone;
}

// --- Listing -----------------------------------------------------------------------------------

int32 GCommandManager::getCategoryName(int32 index, const char** out) {
    GCommandCategory* category = getCategoryAt(index);
    // The pointer handed out leads into the category's own name, so it holds only as long as the
    // category and that name stay unchanged.
    if (!category || !out)
        return kInvalidArgument;
    *out = category->getName().chars8();
    return kDone;
}

int32 GCommandManager::getCategoryIndex(const char* name) {
    for (int32 i = 0; i < categories.getCount(); i++)
        if (getCategoryAt(i)->getName().compareFrom(0, ConstString(name ? name : "")) == 0)
            return i;
    return -1;
}

int32 GCommandManager::getCategoryTitle(int32 index, const char** out) {
    // The title is copied so that narrowing it leaves the category's own title wide. Being static,
    // the copy outlives the call, but the next call overwrites it, so a caller must use or copy
    // the text before asking for another title.
    static String buffer;
    GCommandCategory* category = getCategoryAt(index);
    if (!category || !out)
        return kInvalidArgument;
    buffer = category->getTitle();
    buffer.narrow(0);
    *out = buffer.chars8();
    return kDone;
}

int32 GCommandManager::countCommands(int32 categoryIndex) {
    GCommandCategory* category = getCategoryAt(categoryIndex);
    // The -1 tells a bad category index from a category that exists but has no commands, which
    // gives 0.
    return category ? category->countCommands() : -1;
}

int32 GCommandManager::getCommandName(int32 categoryIndex, int32 index, const char** out) {
    GCommand* command = getCommandAt(categoryIndex, index);
    if (!command || !out)
        return kInvalidArgument;
    *out = command->getName().chars8();
    return kDone;
}

int32 GCommandManager::getCommandTitle(int32 categoryIndex, int32 index, const char** out) {
    // This buffer is separate from the one in getCategoryTitle, so a category title and a command
    // title can be held together, but not two command titles.
    static String buffer;
    GCommand* command = getCommandAt(categoryIndex, index);
    if (!command || !out)
        return kInvalidArgument;
    buffer = command->getTitle();
    buffer.narrow(0);
    *out = buffer.chars8();
    return kDone;
}

int32 GCommandManager::getCommandIndex(int32 categoryIndex, const char* name) {
    GCommandCategory* category = getCategoryAt(categoryIndex);
    if (!category || !name)
        return kInvalidArgument;
    for (int32 i = 0; i < category->countCommands(); i++)
        if (category->getCommand(i)->getName().compareFrom(0, ConstString(name)) == 0)
            return i;
    return -1;
}

int32 GCommandManager::getLastCommand(const char** category, const char** name) {
    GCommand& last = getLastCommand();
    // Tested before the out pointers, so with no last command the answer is kNotDone even when a
    // pointer is null.
    if (last.getName().isEmpty() || last.getCategory().isEmpty())
        return kNotDone;
    if (!category || !name)
        return kInvalidArgument;
    *category = last.getCategory().chars8();
    *name = last.getName().chars8();
    return kDone;
}

int32 GCommandManager::getCategoryTitle16(int32 index, const char16** out) {
    GCommandCategory* category = getCategoryAt(index);
    if (!category || !out)
        return kInvalidArgument;
    *out = category->getTitle().chars16();
    return kDone;
}

int32 GCommandManager::getCommandTitle16(int32 categoryIndex, int32 index, const char16** out) {
    GCommand* command = getCommandAt(categoryIndex, index);
    if (!command || !out)
        return kInvalidArgument;
    *out = command->getTitle().chars16();
    return kDone;
}

// --- Macros --------------------------------------------------------------------------------------

GMacroCommand* GCommandManager::createMacro(const char* name, const char16* title) {
    if ((flags & kClosed) || !(flags & kMacrosEnabled))
        return nullptr;
    // An existing macro is returned with its title untouched. When the name belongs to a command
    // of another class the answer is null, since the caller expects a GMacroCommand.
    if (GCommand* existing = findCommand("Macro", name))
        return existing->isOfClass(GMacroCommand::kClassName, true)
                   ? static_cast<GMacroCommand*>(existing)
                   : nullptr;
    GCommand* adopted = adoptCommand(new GMacroCommand(name, title));
    if (!adopted)
        return nullptr;
    updateMacroMenus();
    return static_cast<GMacroCommand*>(adopted);
}

GCommand* GCommandManager::createMacroWithKey(const char* name, const UKeyCode& key) {
    if ((flags & kClosed) || !(flags & kMacrosEnabled))
        return nullptr;
    if (GCommand* existing = findCommand("Macro", name)) {
        // The key goes both to the command's defaults and into the binding table. Unlike
        // createMacro, this path accepts an existing command of another class, which is why the
        // method returns a plain GCommand.
        existing->addDefaultKey(key);
        addKeyCommand("Macro", name, key);
        return existing;
    }
    GCommand* adopted = adoptCommand(new GMacroCommand(name, key));
    if (adopted)
        addKeyCommand("Macro", name, key);
    updateMacroMenus();
    return adopted;
}

}  // namespace Kestrovan
