// GCommandEditController: the controller of the Key Commands dialog, the
// template "KeyCommands" of the application's GUI description, run modally
// over one command manager. The template binds its buttons and fields to
// the controller's named values and names the five views the controller
// builds: the command tree ("commandTree"), the keys of the selected
// command ("keyList"), the key input ("keyInput"), the macro tree
// ("macroView") and the alternative key sets ("altKeySetList"). Every
// change acts at once on the manager; OK writes the "Key Commands" file,
// other closes keep the changes in the running program only.
//
// The sources: gcommandeditcontroller.cpp (values, views, window messages,
// keys and search), gcommandeditmacros.cpp (the macro tree's editing),
// gcommandeditimport.cpp (importing key-command files) and
// gcommandeditkeysets.cpp (alternative key sets and presets).
#pragma once

#include <vector>

#include "base/fstring.h"
#include "gui/app/udialogcontroller.h"
#include "gui/core/ukeycode.h"
#include "gui/menus/upresetlistvalue.h"
#include "gui/values/uvaluecontainer.h"

namespace Kestrovan {

class FAttributes;
class FNPath;
class FStream;
class GCommand;
class GCommandInformer;
class GCommandManager;
class GMacroCommandInformer;
class GTreeEntry;
class GTreeView;
class GTreeViewerBase;
class OneTimeProcedure;
class UKeyCodeEdit;
class UPresetController;
class UStringList;
class UView;

class GCommandEditController : public UDialogController, public IPresetStorage {
    FCLASS(GCommandEditController, UDialogController)

public:
    // The tags of the named values.
    enum Tag : int32 {
        kOkTag = 1,
        kResetAllTag = 10000,
        kExpandAllTag = 10001,
        kCollapseAllTag = 10002,
        kAssignedCommandTag = 10003,
        kFindCommandFromKeyTag = 10004,
        kRemoveKeyCommandTag = 10005,
        kAssignKeyCommandTag = 10006,
        kResetCurrentTag = 10007,
        kSearchTextTag = 10008,
        kSearchTag = 10009,
        kStorageFilterTag = 10010,
        kImportKeyFileTag = 10011,
        kStoreAlternateSetTag = 10012,
        kDeleteAlternateSetTag = 10013,
        kLoadAlternateSetTag = 10014,
        kKeyListSelectionTag = 10015,
        kShowMacrosTag = 10016,
        kNewMacroTag = 10017,
        kDeleteMacroTag = 10018,
        kAddToMacroTag = 10019
    };
    static constexpr const char* kTemplateName = "KeyCommands";
    // The folder of the alternative key sets in the preferences folder.
    static constexpr const char* kAltKeySetsFolder = "Alt_Keycommands";
    // The preset list of the key-command presets.
    static constexpr const char16* kPresetListName = u"KeyCommands";

    // The template name is not copied.
    GCommandEditController(GCommandManager* manager, const char* templateName = kTemplateName);
    // With anything modified, the menus show the keys in force and the macro
    // menus are filled again.
    ~GCommandEditController() override;
    // A copy over the same manager that shares the values and the
    // informers, each held by a reference of its own, with the modified
    // flag, and makes a preset controller of its own (when the original has
    // one) that stores through the copy. The running dialog and its views
    // stay with the controller that runs it, which alone hears of their
    // end: the copy has no views.
    FController* clone() const override;

    // The dialog over the manager when the builder's description has the
    // template "KeyCommands" (the runner the manager calls).
    static void runKeyCommandsDialog(GCommandManager& manager);

    // --- The controller's faces ------------------------------------------------------

    void objectUpdated(CmObject* changed, int32 message) override;
    int32 notify(FMessage& message) override;
    UValue* lookupValue(const char* name, int32 word) override;
    UView* createView(FTagNode* element) override;
    UView* viewCreated(UView* view, FTagNode* element) override;
    void viewBuilt(UView* view, FTagNode* element) override;
    IController* getController(const char* name) override;
    // "macroCommands": whether the manager has macros enabled.
    bool testCondition(const ConstString& condition) override;
    // The presets hold what an alternative key set holds.
    FAttributes* createPresetState(CmObject* owner) override;
    bool restorePresetState(CmObject* owner, FAttributes* state) override;

    // --- Keys ----------------------------------------------------------------------

    // The command of the command tree's selected entry, or null.
    GCommand* getSelectedCommand();
    // Selects, reveals and scrolls to the command; false when unknown.
    bool selectCommand(const char* category, const char* name);
    void rebuildKeyList();
    // After bindings changed; with trees the trees are read again too.
    void keyCommandsChanged(bool withTrees);
    // The key input's key to "assignedCommand".
    void keyTyped();
    void assignKeyCommand();
    void removeKeyCommand();
    void resetAll();
    void resetCurrent();
    void findCommandFromKey();
    // Find next by title or category (case ignored), wrapping once.
    void search();
    void showMacros();
    void expandAll(bool expand);
    // OK: closes and writes the key-command file.
    void closeWithOk();

    // --- The macro tree ------------------------------------------------------------

    void setStorageFilter(bool on);
    void newMacro();
    void deleteMacroEntry();
    void addToMacro();
    void refreshTrees() { keyCommandsChanged(true); }

    // --- Import ----------------------------------------------------------------------

    // Asks for a file and imports it.
    void importKeyFile();
    // Imports the file: macro files ("mac") as XML only, others as XML key
    // commands, else as the text form. False when nothing was imported
    // (refusals have shown their alert).
    bool importFile(FNPath* path);

    // --- Alternative key sets ----------------------------------------------------------

    // The set's content: all keys while the Store column is hidden, else the
    // marked commands; false when nothing is marked.
    bool buildKeySetAttributes(FAttributes& attributes);
    void refreshAltKeySetList();
    // Asks for the name and stores the set.
    void storeAltKeySet();
    // Stores under the name; false (with the alert for a name that is not a
    // plain file name) when nothing was written.
    bool storeAltKeySetAs(const String& name);
    void deleteAltKeySet();
    void loadAltKeySet();
    // Loads the next set into the global manager; false when there is none.
    static bool loadNextAltKeySet();
    // Start-up: copies the application's folder of sets to the preferences
    // folder when the preferences folder has none.
    static bool migrateAltKeySets(OneTimeProcedure* record);
    // The folder of the sets (a reference for the caller) and its set files
    // in listing order (each with a reference).
    static FNPath* newAltKeySetsFolder(int32 location);
    static void collectAltKeySets(std::vector<FNPath*>& sets);
    // The toggle's position, for tests.
    static int32& toggleIndex();

    // --- Parts ----------------------------------------------------------------------

    GCommandManager* getManager() const { return manager; }
    GCommandInformer* getCommandInformer() const { return commandInformer; }
    GMacroCommandInformer* getMacroInformer() const { return macroInformer; }
    GTreeViewerBase* getCommandViewer() const;
    GTreeViewerBase* getMacroViewer() const;
    UStringList* getKeyList() const { return keyList; }
    UStringList* getAltKeySetList() const { return altKeySetList; }
    UKeyCodeEdit* getKeyInput() const { return keyInput; }
    UView* getMacroSection() const { return macroSection; }
    UValueContainer& getValues() { return values; }
    bool isModified() const { return modified != 0; }

private:
    GCommandEditController(const GCommandEditController& other);
    UValue* valueOf(int32 tag) { return values.getValueByTag(tag); }
    void setAssignedCommand(const char16* text);
    // The key a row of the key list shows.
    UKeyCode keyOfRow(const String& text);
    // The selected entry of a viewer, or null.
    static GTreeEntry* selectedEntry(GTreeViewerBase* viewer);
    void selectEntry(GTreeEntry* entry);
    // Updates deferred in the window of the view while the function runs.
    template <typename Body>
    void withUpdatesDeferred(UView* view, Body body);
    bool importTextFile(FStream* stream);
    // The preset controller over the list "KeyCommands" storing through
    // this controller; null without the list.
    UPresetController* makePresetController();

    UPresetController* presetController = nullptr;
    UView* showMacrosView = nullptr;
    UView* macroSection = nullptr;
    UView* macroSectionParent = nullptr;
    bool ownsMacroSection = false;
    UStringList* keyList = nullptr;
    UStringList* altKeySetList = nullptr;
    UKeyCodeEdit* keyInput = nullptr;
    UValueContainer values;
    GMacroCommandInformer* macroInformer = nullptr;
    GCommandManager* manager;
    GCommandInformer* commandInformer = nullptr;
    GTreeViewerBase* watchedViewer = nullptr;
    int32 modified = 0;
};

}  // namespace Kestrovan
