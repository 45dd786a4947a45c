// GCommandManager: the registry of the process's commands, grouped in
// categories, with the table of key bindings kept sorted by command, and the
// action dispatcher: every action goes to the windows, then to the command
// handlers (the manager itself first), then to the application. A command
// handler receives the message "Interpret" with the action as the object
// attribute "Action" ("CanInterpret" to ask whether it could).
//
// The first manager constructed (the one with static storage in this
// library) is the global one: instance() answers it. Its flags: 1 the key
// command file is loaded and saved, 2 the registry is closed (creating
// commands and categories, adopting commands and binding keys are refused),
// 4 macros are enabled.
//
// The libraries above reach in through hooks: the menus tell their entries
// to drop a command that is removed (addCommandRemovedHook) and show the keys
// in force (setMenuKeyUpdater); the macro menus are rebuilt by the macro
// layer (setMacroMenuUpdater); the window layer answers actions for the
// windows on screen (setWindowDispatcher).
#pragma once

#include <vector>

#include "containers/cmlinkedlist.h"
#include "containers/cmorderedarray.h"
#include "edit/commands/gaction.h"
#include "edit/commands/gcommand.h"
#include "edit/commands/gkeycommand.h"

namespace Kestrovan {

class GCommandManager : public CmObject, public IActionDispatcher {
    CMCLASS(GCommandManager, CmObject)

public:
    enum Flags : int32 { kKeyFileUsed = 1, kClosed = 2, kMacrosEnabled = 4 };

    // One entry of a static table of standard commands. The character is a
    // signed byte, extended with its sign to the 16-bit character.
    struct TableEntry {
        const char* category;
        const char* name;
        int8 character;
        uint8 virtualKey;
        uint8 modifiers;
    };

    // Told of a command that the manager removes, before it is released.
    typedef void (*CommandRemovedHook)(GCommand* command);
    // Shows the key (null: none) on every menu entry whose handler is the
    // command; a null command asks for every command entry to show its
    // command's first binding.
    typedef void (*MenuKeyUpdater)(GCommandManager& manager, GCommand* command,
                                   const UKeyCode* key);
    // Rebuilds the macro menus.
    typedef void (*MacroMenuUpdater)(GCommandManager& manager);
    // Offers the message to the windows on screen in the dispatch order;
    // true when the search ends there (a modal dialog is open, or a window
    // answered non-zero), with its answer.
    typedef bool (*WindowDispatcher)(FMessage& message, int32& answer);

    GCommandManager();
    ~GCommandManager() override;

    // The global manager.
    static GCommandManager* instance() { return global; }
    static FObject* create();
    // A copy of the last fired command (except "File" commands and
    // "Key Commands").
    static GCommand& getLastCommand();

    // A static object: the reference operations do nothing and answer 1.
    int32 addReference() override { return 1; }
    int32 dropReference() override { return 1; }

    int32 getFlags() const { return flags; }
    // For tests and set-up code: opens or closes the registry.
    void setClosed(bool closed);
    void setMacrosEnabled(bool enabled);

    // --- Commands and categories --------------------------------------------

    GCommandCategory* findCategory(const char* name) const;
    GCommand* findCommand(const char* category, const char* name) const;
    bool addCategory(const char* name);
    // Removes and releases the category with its commands; the bindings
    // stay. Always 0.
    int32 removeCategory(const char* name);
    CmLinkedList& getCategories() { return categories; }
    // A new command (no lookup); null when closed.
    GCommand* createCommand(const char* category, const char* name, const UKeyCode* key,
                            const char16* title);
    // Puts the command into its category (made when missing) and binds the
    // keys read for it earlier; null, the command released, when closed.
    GCommand* adoptCommand(GCommand* command);
    // The existing command, else a new one; null for a null or empty text.
    GCommand* registerCommand(const char* category, const char* name,
                              const char16* title = nullptr);
    GCommand* registerCommandWithKey(const char* category, const char* name, const UKeyCode& key);
    void registerCommandTable(const TableEntry* table, int32 count);
    // Removes the command's bindings, then the command; the "Macro" category
    // rebuilds the macro menus whether or not a command went.
    void removeCommand(const char* category, const char* name);
    // New name (narrowed) and title; the bindings follow and stay in order.
    // Always 0.
    int32 renameCommand(const char* category, const char* oldName, const char16* newName);
    void removeAll();

    // --- Key bindings ---------------------------------------------------------

    // True when bound, or the key names no key; false when refused (closed,
    // or the key is bound already).
    bool addKeyCommand(const char* category, const char* name, const UKeyCode& key);
    bool collectKeys(const char* category, const char* name, CmContainer& container) const;
    bool hasKeyCommand(const char* category, const char* name) const;
    // The binding of the key (normalised), or null.
    GKeyCommand* findKeyCommand(const UKeyCode& key) const;
    bool removeKeyCommand(const UKeyCode& key);
    bool removeKeys(const char* category, const char* name);
    bool removeAllKeyCommands();
    // Every command's default keys bound again, in category and command
    // order. True.
    bool resetToDefaults();
    // "(" the bound keys' display texts joined by ", " ")"; false, the text
    // untouched, without binding.
    bool getKeyText(const char* category, const char* name, String& out) const;
    const CmOrderedArray& getKeyCommands() const { return keyCommands; }

    // Bindings read for commands not registered yet; the list takes the
    // binding.
    void addPendingKeyCommand(GKeyCommand* binding);
    CmLinkedList& getPendingKeyCommands() { return pendingKeys; }
    // Adds the pending bindings of the command to the container, in order.
    void collectPendingKeys(const ConstString& category, const ConstString& name,
                            std::vector<GKeyCommand*>& found) const;

    // --- Dispatch ---------------------------------------------------------------

    int32 dispatch(FMessage& message) override;
    int32 dispatchToHandlers(FMessage& message);
    void addCommandHandler(CmObject* handler);
    void removeCommandHandler(CmObject* handler);
    const CmLinkedList& getCommandHandlers() const { return handlers; }
    // "PerformAction" performs its "Action"; "CanInterpret" of "Toggle
    // Alternate Key Commands" answers 1.
    int32 handleMessage(FMessage& message) override;
    // For the edit controllers: the first handler that answers
    // "EditorCanInterpret" for the message's action gets the message; true
    // when it performed it. The editor is not consulted.
    bool interpretInEditor(FObject* editor, FMessage& message);
    // Fires the command bound to the key; true when a binding took it.
    bool fireKeyCommand(const UKeyCode& key);

    // --- Menus and hooks --------------------------------------------------------

    void updateMenuKeys(GCommand* command, const UKeyCode& key);
    void updateAllMenuKeys();
    void updateMacroMenus();
    void addMacroMenu(CmObject* menu) { macroMenus.append(menu); }
    void removeMacroMenu(CmObject* menu) { macroMenus.remove(menu); }
    const CmLinkedList& getMacroMenus() const { return macroMenus; }

    static void addCommandRemovedHook(CommandRemovedHook hook);
    static void removeCommandRemovedHook(CommandRemovedHook hook);
    static void setMenuKeyUpdater(MenuKeyUpdater updater);
    static void setMacroMenuUpdater(MacroMenuUpdater updater);
    static void setWindowDispatcher(WindowDispatcher dispatcher);

    // Copies every container and the flags; the copy is not global.
    CmObject* clone() const override;

private:
    GCommandManager(const GCommandManager& other);

    // Takes the command out of its category (its bindings first), tells the
    // hooks and releases it.
    void dropCommand(GCommandCategory* category, GCommand* command);
    // The index of the command's first binding, or -1.
    int32 firstKeyIndex(const char* category, const char* name) const;

    static inline GCommandManager* global = nullptr;

    CmLinkedList handlers;
    CmLinkedList categories;
    CmLinkedList macroMenus;
    CmOrderedArray keyCommands;
    CmLinkedList pendingKeys;
    int32 flags = kKeyFileUsed;
};

}  // namespace Kestrovan
