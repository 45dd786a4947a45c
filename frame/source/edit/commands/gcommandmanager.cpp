// GCommandManager: the registry, the binding table and the dispatch.
#include "edit/commands/gcommandmanager.h"

#include <algorithm>
#include <memory>

#include "base/classfactory.h"
#include "base/fslotregistry.h"
#include "components/fmessage.h"
#include "components/fmessenger.h"
#include "edit/commands/gmacrocommand.h"
#include "gui/core/uapplication.h"
#include "gui/core/utranslator.h"
#include "gui/values/ufurthervalues.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

// Keeps the commands in categories and, apart from them, a table of key bindings that refer to a
// command by its category and name, not by pointer. A pressed key leads through the table to
// findCommand and on to GCommand::fire; dispatch offers a message to windows, handlers and
// application until one gives an answer other than 0. The table is sorted by category and name,
// and the searches and removal loops depend on that. Bindings whose command is not registered yet
// wait in a second list until adoptCommand moves them over. A command being dropped is unlinked
// first and released last, so the hooks in between still see it whole.
MetaClass GCommandManager::metaClass("GCommandManager", &GCommandManager::create, nullptr,
                                     &CmObject::metaClass);

namespace {

// A local static is built at the first call, so a hook can be added during static initialisation
// of another source file, whatever the order.
std::vector<GCommandManager::CommandRemovedHook>& removedHooks() {
    static std::vector<GCommandManager::CommandRemovedHook> hooks;
    return hooks;
}
// These pointers are null before any dynamic initialisation starts, so a setter called during that
// phase is not overwritten later. Null means that the service is absent, and the callers below
// test for it.
GCommandManager::MenuKeyUpdater gMenuKeyUpdater = nullptr;
GCommandManager::MacroMenuMaker gMacroMenuMaker = nullptr;
GCommandManager::MacroMenuFiller gMacroMenuFiller = nullptr;
GCommandManager::KeyCommandsDialogRunner gKeyCommandsDialogRunner = nullptr;
GCommandManager::AlternateKeySetLoader gAlternateKeySetLoader = nullptr;
const FSlot menuKeyUpdaterSlot{&gMenuKeyUpdater, "GCommandManager::setMenuKeyUpdater",
                               "kestrovan_edit_commands", FSlot::filledBy("kestrovan_gui_menus")};
const FSlot macroMenuMakerSlot{&gMacroMenuMaker, "GCommandManager::setMacroMenuServices (maker)",
                               "kestrovan_edit_commands", FSlot::filledBy("kestrovan_gui_menus")};
const FSlot macroMenuFillerSlot{&gMacroMenuFiller, "GCommandManager::setMacroMenuServices (filler)",
                                "kestrovan_edit_commands", FSlot::filledBy("kestrovan_gui_menus")};
const FSlot keyCommandsDialogRunnerSlot{
    &gKeyCommandsDialogRunner, "GCommandManager::setKeyCommandsServices (runner)",
    "kestrovan_edit_commands", FSlot::filledBy("kestrovan_edit_keycommands")};
const FSlot alternateKeySetLoaderSlot{
    &gAlternateKeySetLoader, "GCommandManager::setKeyCommandsServices (loader)",
    "kestrovan_edit_commands", FSlot::filledBy("kestrovan_edit_keycommands")};

// External code obtains the global manager by either interface ID.
FObject* globalManager() {
    return GCommandManager::instance();
}
// Both entries hand out the one shared manager, unlike the entry by class name, whose create makes
// a new one.
MetaClass actionManagerClass(nullptr, &globalManager, &IActionManager::iid);
MetaClass actionManager2Class(nullptr, &globalManager, &IActionManager2::iid);

// Command values of the libraries below find their commands here.
const bool commandValuesRegistered = [] {
    // The finder is a plain function pointer, so the value classes need no knowledge of the
    // manager's type.
    GCommandValue::commandFinder = [](const char* category, const char* name) -> CmObject* {
        GCommandManager* manager = GCommandManager::instance();
        return manager ? manager->findCommand(category, name) : nullptr;
    };
    return true;
}();

// The window's answer to the message, 0 without a window.
int32 askWindow(int32 type, FMessage& message) {
    UWindow* window = UDesktop::instance()->findWindowByType(type);
    // The caller can't tell a missing window from one that left the message unanswered; both let
    // the search go on.
    return window ? window->handleMessage(message) : 0;
}

// The 8-bit text translated, else itself, as 16-bit text.
void translateName(String& out, const char* text) {
    String wide(text ? text : "");
    wide.widen(0);
    const char16* translated = nullptr;
    if (UTranslator* translator = UTranslator::getGlobal())
        translated = translator->translate(wide.chars16());
    out.assignText16(translated ? translated : wide.chars16());
}

bool textIs(const ConstString& text, const char* other) {
    return text.compareFrom(0, ConstString(other ? other : "")) == 0;
}

// The virtual keys of the modifier keys pressed alone.
bool isModifierKey(uint8 virtualKey) {
    return virtualKey == 0x36 || virtualKey == 0x37 || virtualKey == 0x38;
}

}  // namespace

// The global manager, built during static initialisation.
static GCommandManager theCommandManager;

GCommandManager::GCommandManager() : keyCommands(0, 10) {
    categories.setOwnership(CmContainer::kOwns);
    keyCommands.setOwnership(CmContainer::kOwns);
    pendingKeys.setOwnership(CmContainer::kOwns);
    // Only the first manager becomes the global one, the first handler and the action dispatcher.
    // Those made later by create or clone leave these roles alone.
    if (!global) {
        global = this;
        handlers.append(this);
        setActionDispatcher(this);
    }
}

GCommandManager::GCommandManager(const GCommandManager& other)
    : CmObject(),
      handlers(other.handlers),
      categories(other.categories),
      macroMenus(other.macroMenus),
      keyCommands(other.keyCommands),
      pendingKeys(other.pendingKeys),
      flags(other.flags) {
    // The copied macros step through the copy's own commands.
    GCommandCategory* macros = findCategory("Macro");
    // Each step is looked up again by category and name in this manager. A step without a
    // counterpart here is left out, and the rest keep their order.
    for (int32 i = 0; macros && i < macros->countCommands(); i++) {
        GCommand* command = macros->getCommand(i);
        if (!command->isOfClass(GMacroCommand::kClassName, true))
            continue;
        auto* macro = static_cast<GMacroCommand*>(command);
        std::vector<GCommand*> steps;
        for (int32 s = 0; s < macro->countCommands(); s++) {
            GCommand* step = macro->getCommand(s);
            if (GCommand* own = findCommand(step->getCategory().chars8(), step->getName().chars8()))
                steps.push_back(own);
        }
        // The new steps were gathered beforehand, because this empties the list the loop above
        // reads from.
        macro->removeAllSteps();
        for (GCommand* step : steps) macro->appendCommand(step);
    }
}

GCommandManager::~GCommandManager() {
    pendingKeys.removeAll();
    keyCommands.removeAll();
    macroMenus.removeAll();
    categories.removeAll();
    handlers.removeAll();
}

FObject* GCommandManager::create() {
    return new GCommandManager;
}

CmObject* GCommandManager::clone() const {
    return new GCommandManager(*this);
}

GCommand& GCommandManager::getLastCommand() {
    // A copy held by value, shared by all managers, so it stays valid after the command that was
    // fired has been removed.
    static GCommand lastFired;
    return lastFired;
}

void GCommandManager::setClosed(bool closed) {
    // Closing stops new categories, commands and bindings. Lookup, firing, renaming and removal go
    // on as before.
    flags = closed ? (flags | kClosed) : (flags & ~kClosed);
}

void GCommandManager::setMacrosEnabled(bool enabled) {
    // The flag governs the making and refilling of macro menus only; macro commands can still be
    // registered and fired.
    flags = enabled ? (flags | kMacrosEnabled) : (flags & ~kMacrosEnabled);
}

// --- Commands and categories -------------------------------------------------------------

GCommandCategory* GCommandManager::findCategory(const char* name) const {
    for (int32 i = 0; i < categories.getCount(); i++) {
        auto* category = static_cast<GCommandCategory*>(categories.at(i));
        // Case counts, and the first match ends the search.
        if (textIs(category->getName(), name))
            return category;
    }
    return nullptr;
}

GCommand* GCommandManager::findCommand(const char* category, const char* name) const {
    GCommandCategory* found = findCategory(category);
    return found ? found->findCommand(name) : nullptr;
}

bool GCommandManager::addCategory(const char* name) {
    if (flags & kClosed)
        return false;
    // Existing names are not looked for. With two categories of one name, findCategory returns the
    // earlier one.
    categories.append(new GCommandCategory(name));
    return true;
}

int32 GCommandManager::removeCategory(const char* name) {
    GCommandCategory* category = findCategory(name);
    if (!category)
        return 0;
    // No macro keeps pointing at a command that goes with its category.
    categories.setOwnership(CmContainer::kPointsOnly);
    // With ownership off, the list lets go of the category without releasing it. Its commands stay
    // alive through the loop below until dropReference.
    categories.remove(category);
    categories.setOwnership(CmContainer::kOwns);
    for (int32 i = 0; i < category->countCommands(); i++) {
        GCommand* command = category->getCommand(i);
        removeFromMacros(command);
        // When "Macro" itself is removed, findCategory no longer finds it and removeFromMacros
        // does nothing, so each macro drops its own steps here.
        if (command->isOfClass(GMacroCommand::kClassName, true))
            static_cast<GMacroCommand*>(command)->removeAllSteps();
        forgetCommand(command);
    }
    category->dropReference();
    return 0;
}

GCommand* GCommandManager::createCommand(const char* category, const char* name,
                                         const UKeyCode* key, const char16* title) {
    if (flags & kClosed)
        return nullptr;
    GCommand* command =
        key ? new GCommand(category, name, *key) : new GCommand(category, name, title);
    return adoptCommand(command);
}

GCommand* GCommandManager::adoptCommand(GCommand* command) {
    if (!command)
        return nullptr;
    if (flags & kClosed) {
        // The manager takes over the caller's reference even when it refuses, so after a null
        // answer the caller must not touch the command.
        command->dropReference();
        return nullptr;
    }
    GCommandCategory* category = findCategory(command->getCategory().chars8());
    // A category comes into being with its first command; no call of addCategory is needed.
    if (!category) {
        category = new GCommandCategory(command->getCategory().chars8());
        categories.append(category);
    }
    category->getCommands().append(command);
    // Bindings may arrive before their command. They are gathered into a separate vector because
    // the loop below removes them from the pending list.
    std::vector<GKeyCommand*> pending;
    collectPendingKeys(command->getCategory(), command->getName(), pending);
    for (GKeyCommand* binding : pending) {
        for (int32 i = 0; i < keyCommands.getCount(); i++) {
            // A waiting binding wins over the present holder of its key. If another command holds
            // the same normalized key, that entry goes first, as addKeyCommand would otherwise
            // refuse. One removal is enough, since addKeyCommand lets a key in only once.
            if (static_cast<GKeyCommand*>(keyCommands.at(i))->getNormalizedKey() ==
                binding->getNormalizedKey()) {
                keyCommands.removeAt(i);
                break;
            }
        }
        addKeyCommand(command->getCategory().chars8(), command->getName().chars8(),
                      binding->getKey());
        // This releases the binding, so its key has to be read before.
        pendingKeys.remove(binding);
    }
    deferChange(1);
    return command;
}

GCommand* GCommandManager::registerCommand(const char* category, const char* name,
                                           const char16* title) {
    if (!category || !*category || !name || !*name)
        return nullptr;
    // Registering twice is harmless to the first entry: it is returned unchanged and the new title
    // is ignored.
    if (GCommand* existing = findCommand(category, name))
        return existing;
    return createCommand(category, name, nullptr, title);
}

GCommand* GCommandManager::registerCommandWithKey(const char* category, const char* name,
                                                  const UKeyCode& key) {
    if (!category || !*category || !name || !*name)
        return nullptr;
    GCommand* command = findCommand(category, name);
    // Repeated registration collects default keys: two calls with different keys leave one command
    // with two defaults and, if both keys are free, two bindings.
    if (command)
        command->addDefaultKey(key);
    else if (!(command = createCommand(category, name, &key, nullptr)))
        return nullptr;
    // The result is ignored. If another command holds the key, this one keeps it as a default but
    // gets no binding.
    addKeyCommand(category, name, key);
    return command;
}

void GCommandManager::registerCommandTable(const TableEntry* table, int32 count) {
    if ((flags & kClosed) || !table || count <= 0)
        return;
    for (int32 i = 0; i < count; i++) {
        // A character value of 65 becomes 0x0041, while -23 becomes 0xFFE9.
        const TableEntry& entry = table[i];
        // As written: the byte's sign reaches the high byte of the character.
        UKeyCode key(char16(int16(entry.character)), entry.virtualKey, entry.modifiers);
        registerCommandWithKey(entry.category, entry.name, key);
    }
}

void GCommandManager::dropCommand(GCommandCategory* category, GCommand* command,
                                  bool removeBindings) {
    // Comes first because the bindings are found by the texts of the command, which must still
    // exist.
    if (removeBindings)
        removeKeys(command->getCategory().chars8(), command->getName().chars8());
    // Unlinked without release, so that the hooks still see the command.
    CmLinkedList& commands = category->getCommands();
    commands.setOwnership(CmContainer::kPointsOnly);
    commands.remove(command);
    commands.setOwnership(CmContainer::kOwns);
    removeFromMacros(command);
    // A macro may outlive this call through references held elsewhere; it then has no steps left
    // that could point at removed commands.
    if (command->isOfClass(GMacroCommand::kClassName, true))
        static_cast<GMacroCommand*>(command)->removeAllSteps();
    forgetCommand(command);
    // Gives up the reference the list held. It must follow the hooks, since the command may be
    // destroyed here.
    command->dropReference();
    deferChange(1);
}

void GCommandManager::forgetCommand(GCommand* command) {
    // A command posted to from another thread is not delivered after it went.
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(command);
    // Runs over a copy, so a hook may add or remove hooks while it is called. One removed during
    // the round is still called in it.
    for (CommandRemovedHook hook : std::vector<CommandRemovedHook>(removedHooks())) hook(command);
}

void GCommandManager::removeFromMacros(GCommand* command) {
    GCommandCategory* macros = findCategory("Macro");
    if (!macros || !command)
        return;
    // Macros are looked for in the category "Macro" only. All occurrences go, as a macro can hold
    // the same command several times.
    for (int32 i = 0; i < macros->countCommands(); i++) {
        GCommand* candidate = macros->getCommand(i);
        if (candidate->isOfClass(GMacroCommand::kClassName, true))
            static_cast<GMacroCommand*>(candidate)->removeAllOccurrences(command);
    }
}

void GCommandManager::removeCommand(const char* category, const char* name) {
    GCommandCategory* found = findCategory(category);
    if (!found)
        return;
    if (GCommand* command = found->findCommand(name))
        dropCommand(found, command);
    // The category stays in place even if it has lost its last command, so its name can still be
    // read.
    if (textIs(found->getName(), "Macro"))
        updateMacroMenus();
}

int32 GCommandManager::renameCommand(const char* category, const char* oldName,
                                     const char16* newName) {
    GCommand* command = findCommand(category, oldName);
    if (!command)
        return 0;
    String narrowed(newName ? newName : u"");
    // The name is kept as 8-bit text and the title as 16-bit text, so the title keeps characters
    // that the narrowed name may not.
    narrowed.narrow(0);
    // Copied, because setName overwrites the text that getName refers to, and the old name is
    // still needed to find the bindings.
    std::string previous = command->getName().chars8();
    command->setName(narrowed.chars8());
    command->setTitle(newName);
    // The bindings are taken out and sorted in again under the new name, so
    // that the table stays in order.
    std::vector<GKeyCommand*> moved;
    int32 index = firstKeyIndex(category, previous.c_str());
    // The bindings of one command lie next to each other. The index stays put, because each
    // removal moves the next binding into its place; the first foreign one ends the loop.
    while (index >= 0 && index < keyCommands.getCount()) {
        auto* binding = static_cast<GKeyCommand*>(keyCommands.at(index));
        if (!binding->isCommand(command->getCategory(), ConstString(previous.c_str())))
            break;
        // The table owns its bindings and releases them on removal. The extra reference keeps this
        // one alive and passes back to the table with add.
        binding->addReference();
        keyCommands.removeAt(index);
        moved.push_back(binding);
    }
    for (GKeyCommand* binding : moved) {
        binding->setName(narrowed.chars8());
        keyCommands.add(binding);
    }
    // Without bindings there is no key to show, and the menus are left alone.
    if (!moved.empty())
        updateMenuKeys(command, moved.front()->getKey());
    return 0;
}

void GCommandManager::removeAll() {
    // Emptied up front, so that dropCommand finds no bindings to remove for each command.
    keyCommands.removeAll();
    pendingKeys.removeAll();
    while (!categories.isEmpty()) {
        auto* category = static_cast<GCommandCategory*>(categories.at(0));
        // Commands go one at a time from the front, so the hooks run for each of them while its
        // category still exists.
        while (category->countCommands() > 0) {
            dropCommand(category, category->getCommand(0));
            if (textIs(category->getName(), "Macro"))
                updateMacroMenus();
        }
        categories.removeAt(0);
    }
}

// --- Key bindings ------------------------------------------------------------------------

bool GCommandManager::addKeyCommand(const char* category, const char* name, const UKeyCode& key) {
    if (flags & kClosed)
        return false;
    // Having nothing to bind counts as success, and no entry is made.
    if (key.hasNoKey())
        return true;
    // A key belongs to one command at a time and the earlier binding stays. This also answers
    // false when the same command already has the key.
    if (findKeyCommand(key))
        return false;
    keyCommands.add(new GKeyCommand(category, name, key));
    return true;
}

int32 GCommandManager::firstKeyIndex(const char* category, const char* name) const {
    // The probe carries an empty key: bindings compare by category and name, so it matches
    // whatever key the command has. The callers walk on from this index, which must therefore be
    // the first of the group.
    GKeyCommand probe(category, name, UKeyCode());
    return keyCommands.findIndex(&probe);
}

bool GCommandManager::collectKeys(const char* category, const char* name,
                                  CmContainer& container) const {
    GKeyCommand probe(category, name, UKeyCode());
    int32 index = keyCommands.findIndex(&probe);
    // The container is left untouched when the command has no binding.
    if (index < 0)
        return false;
    for (; index < keyCommands.getCount(); index++) {
        CmObject* binding = keyCommands.at(index);
        if (!binding->isEqual(&probe))
            break;
        container.add(binding);
    }
    return true;
}

bool GCommandManager::hasKeyCommand(const char* category, const char* name) const {
    return firstKeyIndex(category, name) >= 0;
}

GKeyCommand* GCommandManager::findKeyCommand(const UKeyCode& key) const {
    int32 wanted = GKeyCommand::normalizedValue(key);
    // The table is sorted by command, not by key, so all of it has to be searched. Normalized
    // values are compared, so different forms of a key with the same normalized value find the
    // same binding.
    for (int32 i = 0; i < keyCommands.getCount(); i++) {
        auto* binding = static_cast<GKeyCommand*>(keyCommands.at(i));
        if (binding->getNormalizedKey() == wanted)
            return binding;
    }
    return nullptr;
}

bool GCommandManager::removeKeyCommand(const UKeyCode& key) {
    GKeyCommand* binding = findKeyCommand(key);
    // Removal goes by identity. An equal binding could be another key of the same command, since
    // equality leaves the key out.
    return binding && keyCommands.removeIdentical(binding);
}

bool GCommandManager::removeKeys(const char* category, const char* name) {
    int32 index = firstKeyIndex(category, name);
    if (index < 0)
        return false;
    GKeyCommand probe(category, name, UKeyCode());
    // With three bindings at 4, 5 and 6 the index stays 4 for three rounds. The count is tested
    // first because the group may be the last in the table.
    while (index < keyCommands.getCount() && keyCommands.at(index)->isEqual(&probe))
        keyCommands.removeAt(index);
    return true;
}

bool GCommandManager::removeAllKeyCommands() {
    keyCommands.removeAll();
    pendingKeys.removeAll();
    return true;
}

bool GCommandManager::resetToDefaults() {
    removeAllKeyCommands();
    for (int32 c = 0; c < categories.getCount(); c++) {
        auto* category = static_cast<GCommandCategory*>(categories.at(c));
        for (int32 i = 0; i < category->countCommands(); i++) {
            GCommand* command = category->getCommand(i);
            // Defaults are bound in the order of categories and commands. Where two commands share
            // a default key, the earlier one gets it and the later attempt is refused.
            for (int32 k = 0; k < command->countDefaultKeys(); k++)
                addKeyCommand(command->getCategory().chars8(), command->getName().chars8(),
                              command->getDefaultKey(k));
        }
    }
    return true;
}

bool GCommandManager::getKeyText(const char* category, const char* name, String& out) const {
    int32 index = firstKeyIndex(category, name);
    if (index < 0)
        return false;
    GKeyCommand probe(category, name, UKeyCode());
    out.assignText8("(");
    // Two bindings give "(first, second)" in table order. Without a binding the method has already
    // returned and the text is unchanged.
    for (int32 i = index; i < keyCommands.getCount() && keyCommands.at(i)->isEqual(&probe); i++) {
        String text;
        static_cast<GKeyCommand*>(keyCommands.at(i))->getKey().toString(text, true, false);
        if (i > index)
            out.appendText8(", ");
        out.appendString(text);
    }
    out.appendText8(")");
    return true;
}

void GCommandManager::addPendingKeyCommand(GKeyCommand* binding) {
    // The list owns its entries, so the caller hands over its reference. The binding does not take
    // part in key searches while it waits here.
    if (binding)
        pendingKeys.append(binding);
}

void GCommandManager::collectPendingKeys(const ConstString& category, const ConstString& name,
                                         std::vector<GKeyCommand*>& found) const {
    for (int32 i = 0; i < pendingKeys.getCount(); i++) {
        auto* binding = static_cast<GKeyCommand*>(pendingKeys.at(i));
        // The pointers come without a reference of their own and hold only as long as the pending
        // list keeps the bindings.
        if (binding->isCommand(category, name))
            found.push_back(binding);
    }
}

// --- Dispatch ------------------------------------------------------------------------------

bool GCommandManager::isModalDialogOpen() {
    return UDesktop::instance()->findWindowByType(kModalDialog) != nullptr;
}

int32 GCommandManager::dispatch(FMessage& message) {
    // A modal dialog alone decides.
    if (UWindow* dialog = UDesktop::instance()->findWindowByType(kModalDialog))
        return dialog->handleMessage(message);
    int32 answer = 0;
    // The order is the precedence. An answer of -1 also ends the search, since anything but 0
    // counts as a decision.
    for (int32 type : {int32(kPopup), int32(kPanel), int32(kDocumentWindow)})
        if ((answer = askWindow(type, message)) != 0)
            return answer;
    UApplication* application = getApplication();
    // Child windows are asked only in this mode of the application, after the document window and
    // before the handlers.
    if (application && application->getModeWord() == 3 &&
        (answer = askWindow(kChildWindow, message)) != 0)
        return answer;
    answer = dispatchToHandlers(message);
    if (answer != 0)
        return answer;
    // The application comes last and sees only what nobody before it answered.
    return application ? application->handleMessage(message) : 0;
}

int32 GCommandManager::dispatchToHandlers(FMessage& message) {
    std::vector<CmObject*> asked;
    // The loop runs over a copy, as handlers may change the list. One added during the round is
    // not asked until the next message.
    for (int32 i = 0; i < handlers.getCount(); i++) asked.push_back(handlers.at(i));
    for (CmObject* handler : asked) {
        // A handler may remove others while it handles the message.
        if (!handlers.containsIdentical(handler))
            continue;
        if (int32 answer = handler->handleMessage(message))
            return answer;
    }
    return 0;
}

void GCommandManager::addCommandHandler(CmObject* handler) {
    // The order of adding is the order of asking. A handler equal to one already listed is not
    // added again.
    if (handler && !handlers.containsEqual(handler))
        handlers.append(handler);
}

void GCommandManager::removeCommandHandler(CmObject* handler) {
    if (!handler)
        return;
    for (int32 i = 0; i < handlers.getCount(); i++) {
        // Compared by identity, unlike the test in addCommandHandler, so an equal but different
        // object stays listed.
        if (handlers.at(i) == handler) {
            handlers.removeAt(i);
            return;
        }
    }
}

int32 GCommandManager::handleMessage(FMessage& message) {
    if (message.isMessage("Interpret") || message.isMessage("CanInterpret")) {
        CmObject* object = message.getObject("Action");
        if (!object || !object->isOfClass(GAction::kClassName, true))
            return 0;
        auto* action = static_cast<GAction*>(object);
        // The manager sits in its own handler list and answers for this one action. The 0 for
        // other actions lets dispatch go on to the next handler.
        if (!textIs(action->getName(), "Toggle Alternate Key Commands"))
            return 0;
        if (message.isMessage("CanInterpret"))
            return 1;
        // A missing loader and a failed load both give -1, which ends the dispatch as refused.
        return gAlternateKeySetLoader && gAlternateKeySetLoader() ? 1 : -1;
    }
    // This is the message GCommand::fire posts during "Idle". It owns the action, so there is
    // nothing to release here.
    if (message.isMessage("PerformAction")) {
        CmObject* object = message.getObject("Action");
        if (object && object->isOfClass(GAction::kClassName, true))
            performAction(static_cast<GAction*>(object), true);
        return 1;
    }
    return 0;
}

bool GCommandManager::interpretInEditor(FObject* /*editor*/, FMessage& message) {
    CmObject* action = message.getObject("Action");
    if (!action)
        return false;
    FMessage question("EditorCanInterpret");
    // Only lent to the question: the action still belongs to the original message, which is passed
    // on afterwards.
    question.setObject("Action", action, FMessage::kBorrow);
    std::vector<CmObject*> asked;
    for (int32 i = 0; i < handlers.getCount(); i++) asked.push_back(handlers.at(i));
    for (CmObject* handler : asked) {
        // Membership is tested before the call, because an earlier handler may have removed this
        // one.
        if (!handlers.containsIdentical(handler) || handler->handleMessage(question) <= 0)
            continue;
        // The first handler that accepts the question gets the message alone. If it then declines,
        // no other is tried.
        return handler->handleMessage(message) > 0;
    }
    return false;
}

bool GCommandManager::fireKeyCommand(const UKeyCode& key) {
    // A modifier pressed alone is left to the caller, without a search of the table.
    if (isModifierKey(key.virtualKey))
        return false;
    GKeyCommand* binding = findKeyCommand(key);
    if (!binding)
        return false;
    GCommand* command = findCommand(binding->getCategory().chars8(), binding->getName().chars8());
    if (!command)
        return true;
    // The key as pressed goes along, not its normalized value. An answer of -1 also counts as
    // used; only 0 leaves the key to others.
    return command->fire(int32(key.toInt())) != 0;
}

// --- Menus and hooks ---------------------------------------------------------------------

void GCommandManager::updateMenuKeys(GCommand* command, const UKeyCode& key) {
    // A null command has to be stopped here, because the updater takes null as a request to update
    // all menus.
    if (gMenuKeyUpdater && command)
        gMenuKeyUpdater(*this, command, &key);
}

void GCommandManager::updateAllMenuKeys() {
    if (gMenuKeyUpdater)
        gMenuKeyUpdater(*this, nullptr, nullptr);
}

void GCommandManager::updateMacroMenus() {
    if (!(flags & kMacrosEnabled))
        return;
    std::vector<CmObject*> menus;
    // Collected first, so that a filler which changes the list of menus does not disturb the loop.
    for (int32 i = 0; i < macroMenus.getCount(); i++) menus.push_back(macroMenus.at(i));
    for (CmObject* menu : menus) fillMacroMenu(menu);
}

CmObject* GCommandManager::createMacroMenu() {
    if (!(flags & kMacrosEnabled) || !gMacroMenuMaker)
        return nullptr;
    String title;
    translateName(title, "Macros");
    CmObject* menu = gMacroMenuMaker(title.chars16());
    if (!menu)
        return nullptr;
    // Listed before it is filled, so that later calls of updateMacroMenus reach it too.
    macroMenus.append(menu);
    fillMacroMenu(menu);
    return menu;
}

void GCommandManager::fillMacroMenu(CmObject* menu) {
    // Without a filler the menu stays as the maker delivered it.
    if (menu && gMacroMenuFiller)
        gMacroMenuFiller(*this, menu);
}

void GCommandManager::addCommandRemovedHook(CommandRemovedHook hook) {
    auto& hooks = removedHooks();
    // A hook is kept once, however often it is added, so a single removal is enough.
    if (hook && std::find(hooks.begin(), hooks.end(), hook) == hooks.end())
        hooks.push_back(hook);
}

void GCommandManager::removeCommandRemovedHook(CommandRemovedHook hook) {
    auto& hooks = removedHooks();
    hooks.erase(std::remove(hooks.begin(), hooks.end(), hook), hooks.end());
}

std::vector<GCommandManager::CommandRemovedHook> GCommandManager::getCommandRemovedHooks() {
    // Returned as a copy; changes to it do not affect the registered hooks.
    return removedHooks();
}

void GCommandManager::setMenuKeyUpdater(MenuKeyUpdater updater) {
    gMenuKeyUpdater = updater;
}

void GCommandManager::setKeyCommandsServices(KeyCommandsDialogRunner runner,
                                             AlternateKeySetLoader loader) {
    // Both are replaced together: passing null for one switches that service off.
    gKeyCommandsDialogRunner = runner;
    gAlternateKeySetLoader = loader;
}

GCommandManager::KeyCommandsDialogRunner GCommandManager::getKeyCommandsDialogRunner() {
    return gKeyCommandsDialogRunner;
}

GCommandManager::AlternateKeySetLoader GCommandManager::getAlternateKeySetLoader() {
    return gAlternateKeySetLoader;
}

void GCommandManager::runKeyCommandsDialog() {
    if (gKeyCommandsDialogRunner)
        gKeyCommandsDialogRunner(*this);
}

void GCommandManager::setMacroMenuServices(MacroMenuMaker maker, MacroMenuFiller filler) {
    // Menus made earlier are not refilled by this; that takes a call of updateMacroMenus.
    gMacroMenuMaker = maker;
    gMacroMenuFiller = filler;
}

}  // namespace Kestrovan
