// GCommandManager: the registry of the process's commands, grouped in
// categories, with the table of key bindings kept sorted by command, and the
// action dispatcher: every action goes to a modal dialog alone when one is
// open, else to the front windows, then to the command handlers (the
// manager itself first), then to the application. A command handler
// receives the message "Interpret" with the action as the object attribute
// "Action" ("CanInterpret" to ask whether it could).
//
// The first manager constructed (the one with static storage in this
// library) is the global one: instance() answers it. Its flags: 1 the key
// command file is loaded and saved, 2 the registry is closed (creating
// commands and categories, adopting commands and binding keys are refused),
// 4 macros are enabled.
//
// The bindings (and, with macros, the macros) are kept in the attribute file
// "Key Commands" (root "KeyCommands") in the preferences folder; the older
// binary "Key Commands.bin" of the application's folder is read when no
// attribute file loads. The defaults pool runs the load and save hooks.
//
// External code reaches the registry through IActionManager2; the class
// factory hands out the global manager for both interface IDs.
//
// The libraries above reach in through hooks: the menus tell their entries
// to drop a command that is removed (addCommandRemovedHook), show the keys in
// force (setMenuKeyUpdater), make and fill the macro menus
// (setMacroMenuServices), and run the Key Commands dialog and switch to the
// next alternative key set (setKeyCommandsServices).
#pragma once

#include <vector>

#include "containers/cmlinkedlist.h"
#include "containers/cmorderedarray.h"
#include "edit/commands/gaction.h"
#include "edit/commands/gcommand.h"
#include "edit/commands/gkeycommand.h"
#include "edit/commands/iactionmanager.h"

namespace Kestrovan {

class FArchive;
class FAttributes;
class GMacroCommand;

class GCommandManager : public CmObject, public IActionDispatcher, public IActionManager2 {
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
    // Makes a new empty menu titled "Macros" (one reference for the caller),
    // and fills a macro menu with the macros of the category "Macro".
    typedef CmObject* (*MacroMenuMaker)(const char16* title);
    typedef void (*MacroMenuFiller)(GCommandManager& manager, CmObject* menu);
    // Runs the Key Commands dialog over the manager; loads the next
    // alternative key set into the global manager (false when there is none).
    typedef void (*KeyCommandsDialogRunner)(GCommandManager& manager);
    typedef bool (*AlternateKeySetLoader)();

    // The key-command files.
    static constexpr const char* kKeyCommandsFile = "Key Commands";
    static constexpr const char* kKeyCommandsRoot = "KeyCommands";
    static constexpr const char* kKeyCommandsBinary = "Key Commands.bin";
    // The window types the dispatch asks.
    enum WindowType : int32 {
        kDocumentWindow = 0,
        kPanel = 1,
        kModalDialog = 2,
        kPopup = 3,
        kChildWindow = 7
    };

    GCommandManager();
    ~GCommandManager() override;

    // The global manager.
    static GCommandManager* instance() { return global; }
    static FObject* create();
    // A copy of the last fired command (except "File" commands and
    // "Key Commands").
    static GCommand& getLastCommand();

    // IActionManager and IActionManager2 both answer the IActionManager2
    // face; else as CmObject.
    int32 getInterface(const FUID& iid, void** obj) override;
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
    // Alternate Key Commands" answers 1, "Interpret" loads the next
    // alternative key set (1) or answers -1 when there is none.
    int32 handleMessage(FMessage& message) override;
    // The Key Commands dialog over this manager; nothing without a runner.
    void runKeyCommandsDialog();
    // For the edit controllers: the first handler that answers
    // "EditorCanInterpret" for the message's action gets the message; true
    // when it performed it. The editor is not consulted.
    bool interpretInEditor(FObject* editor, FMessage& message);
    // Fires the command bound to the key; true when a binding took it.
    bool fireKeyCommand(const UKeyCode& key);

    // Whether a modal dialog is open (the desktop's first window of type 2).
    static bool isModalDialogOpen();

    // --- Menus and hooks --------------------------------------------------------

    void updateMenuKeys(GCommand* command, const UKeyCode& key);
    void updateAllMenuKeys();
    // Fills every macro menu again (macros enabled).
    void updateMacroMenus();
    // A new "Macros" menu, remembered and filled; null when macros are
    // disabled. The caller owns it and hands it back with removeMacroMenu
    // before releasing it.
    CmObject* createMacroMenu();
    // Forgets the menu (not released).
    void removeMacroMenu(CmObject* menu) { macroMenus.remove(menu); }
    void fillMacroMenu(CmObject* menu);
    const CmLinkedList& getMacroMenus() const { return macroMenus; }

    static void addCommandRemovedHook(CommandRemovedHook hook);
    static void removeCommandRemovedHook(CommandRemovedHook hook);
    static std::vector<CommandRemovedHook> getCommandRemovedHooks();
    static void setMenuKeyUpdater(MenuKeyUpdater updater);
    static void setMacroMenuServices(MacroMenuMaker maker, MacroMenuFiller filler);
    static void setKeyCommandsServices(KeyCommandsDialogRunner runner,
                                       AlternateKeySetLoader loader);
    static KeyCommandsDialogRunner getKeyCommandsDialogRunner();
    static AlternateKeySetLoader getAlternateKeySetLoader();

    // --- Macros -------------------------------------------------------------------

    // The macro of the name, made when missing; null when closed, macros are
    // disabled, or the name is an ordinary command of "Macro".
    GMacroCommand* createMacro(const char* name, const char16* title);
    // The command "Macro"/name (of any class) with the key added, else a new
    // macro with the key; null when closed or macros are disabled.
    GCommand* createMacroWithKey(const char* name, const UKeyCode& key);

    // --- The key-command files ------------------------------------------------------

    // "Categories", then, with macros, "Macros". True.
    bool saveAttributes(FAttributes& attributes) override;
    // Macros, then keys; the menus are brought up to date. True.
    bool loadAttributes(FAttributes& attributes) override;
    // The binary records; true when the archive reports no error. Loading
    // stops at a damaged record with the alert "Could not read keycommands"
    // and answers false.
    bool save(FArchive& archive) override;
    bool load(FArchive& archive) override;
    void saveCategoryAttributes(FAttributes& attributes);
    // The command's bindings as "Key": one text, or a list of texts.
    void saveCommandAttributes(FAttributes& commandTree, GCommand* command);
    void saveMacros(FAttributes& attributes);
    // The listed macros only (macros enabled).
    void saveMacros(FAttributes& attributes, const std::vector<GMacroCommand*>& macros);
    void loadKeys(FAttributes& attributes);
    void loadMacros(FAttributes& attributes);

    // The attribute file of the manager, written atomically.
    static bool saveKeyCommands(GCommandManager* manager);
    // The hooks of the defaults pool (flag 1 of the global manager).
    static void saveGlobalKeyCommands();
    static void loadKeyCommands();

    // --- IActionManager2 -------------------------------------------------------------

    int32 addCommandByName(const char* category, const char* name) override;
    int32 removeCommandByName(const char* category, const char* name) override;
    int32 addActionHandler(IActionHandler* handler) override;
    int32 removeActionHandler(IActionHandler* handler) override;
    int32 executeCommand(const char* category, const char* name) override;
    int32 canExecuteCommand(const char* category, const char* name) override;
    int32 countCategories() override { return categories.getCount(); }
    int32 getCategoryName(int32 index, const char** out) override;
    int32 getCategoryIndex(const char* name) override;
    // The title in the default code page, in a buffer every call reuses.
    int32 getCategoryTitle(int32 index, const char** out) override;
    int32 countCommands(int32 categoryIndex) override;
    int32 getCommandName(int32 categoryIndex, int32 index, const char** out) override;
    int32 getCommandTitle(int32 categoryIndex, int32 index, const char** out) override;
    int32 getCommandIndex(int32 categoryIndex, const char* name) override;
    int32 getLastCommand(const char** category, const char** name) override;
    int32 getCategoryTitle16(int32 index, const char16** out) override;
    int32 getCommandTitle16(int32 categoryIndex, int32 index, const char16** out) override;

    // Copies every container and the flags; the copy is not global.
    CmObject* clone() const override;

private:
    GCommandManager(const GCommandManager& other);

    // Takes the command out of its category (its bindings first) and out of
    // every macro, tells the hooks and releases it.
    void dropCommand(GCommandCategory* category, GCommand* command, bool removeBindings = true);
    // Takes back what is posted to the command and tells the hooks.
    void forgetCommand(GCommand* command);
    // Takes the command out of every macro's sequence.
    void removeFromMacros(GCommand* command);
    GCommandCategory* getCategoryAt(int32 index) const;
    GCommand* getCommandAt(int32 categoryIndex, int32 index) const;
    // Moves the key to the command: the binding of the same key goes, the
    // new one is sorted in.
    void moveKey(GKeyCommand* binding);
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
