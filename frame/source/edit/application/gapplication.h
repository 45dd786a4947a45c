// GApplication: the application class of editing programs. Over the plain
// application object it keeps the open documents (open, save, "Save As",
// "Save New Version", revert), the recent-documents menus, the undo history
// of the application (the global action processor) wired to the Edit menu,
// the File and Edit items bound to the commands of the same names, and the
// usage profile (counts of the features used, kept only with the user's
// consent). A program derives its application from it and overrides the
// document hooks (newDocument, getActiveDocument, getDocumentFileType).
//
// Editors make their own processor current while their window is active
// (the Edit menu then undoes and redoes in it), with the default processor
// it falls back to. The lower libraries bind menu items to commands through
// IMenuCommandBinder, and the editors reach the current processor and the
// command items through IEditorApplication; this application answers both.
//
// "Key Commands..." runs the command manager's Key Commands dialog and
// "Preferences..." the preference manager's editor.
#pragma once

#include <vector>

#include "edit/commands/gactionprocessor.h"
#include "edit/controller/ieditorapplication.h"
#include "gui/core/uapplication.h"
#include "gui/core/umenucommandbinder.h"
#include "gui/menus/umenu.h"

namespace Kestrovan {

class FFileType;
class FLock;
class GDocument;
class UCommandMenuItem;
class UsageProfile;
class UValue;

class GApplication : public UApplication, public IMenuCommandBinder, public IEditorApplication {
    FCLASS(GApplication, UApplication)

public:
    // The settings of the editing application in the defaults.
    static constexpr const char* kDefaultsSection = "GApplication";
    // The file of the usage profile and its root element.
    static constexpr const char* kUsageFileName = "Usage Profile";
    static constexpr const char* kSentUsageFileName = "Sent Usage Profile";
    static constexpr const char* kUsageRoot = "UsageProfile";
    // Sending needs more entries and actions than these.
    static constexpr int32 kMinimumUsageEntries = 5;
    static constexpr int32 kMinimumUsageActions = 20;

    // Starts the framework as UApplication (kind, name) does; then, unless
    // that failed, the application's processor becomes current and global.
    GApplication(int32 kind, const char* name);
    // An application object of the kind (1: every window has its own menu
    // bar) that joins the framework started by its host, with a processor
    // of its own as above.
    explicit GApplication(int32 kind = 0);
    // Leaves the controller's idle receivers, releases its processor and the
    // process's preference manager (which the program installed for it).
    ~GApplication() override;

    // FUnknown: IMenuCommandBinder and IEditorApplication, else as the
    // application object.
    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return UApplication::addReference(); }
    int32 dropReference() override { return UApplication::dropReference(); }

    // --- UApplication ----------------------------------------------------------
    int32 handleMessage(FMessage& message) override;
    // Reads the usage-profiling switch and the profile, then waits for the
    // skin as the application object does and fills the recent menus.
    void waitForSkinLoad() override;
    // The default menu bar with its items bound to the File and Edit
    // commands, and "Preferences...", "Key Commands..." after Revert.
    UMenuBar* createMenuBar() override;
    // A recent-documents menu or a macro menu that goes is forgotten; else
    // as the application object.
    int32 unregisterObject(CmObject* object) override;
    // Opens the document when its type is one of the document types.
    bool openFile(FNPath* path, int32 flags) override;
    bool canOpenFile(FNPath* path) override { return canOpenDocument(path); }
    void recordUsage(const char* group, const char* name, int32 count) override;
    void setUsageProfiling(bool on) override;
    bool isUsageProfiling() override;

    // --- IMenuCommandBinder -----------------------------------------------------
    bool bindMenuItem(UMenuItem* item, const char* category, const char* name,
                      int32 flags) override;

    // --- Documents ----------------------------------------------------------------
    virtual int32 reservedHook1() { return 0; }
    // The knob-mode preference changed; nothing here.
    virtual void knobModeChanged(int32 /*mode*/) {}
    // A new document (flags are the program's), or null.
    virtual GDocument* newDocument(int32 /*flags*/) { return nullptr; }
    // Reads the document of the path, or of the file the user chooses
    // without one; a chosen file that is open already answers its document
    // unless flags is non-zero. Null on cancel or any failure.
    virtual GDocument* openDocument(FNPath* path, int32 flags);
    // Writes the document to the path (when it is a native path) or to its
    // own; false without a path or when the file cannot be written.
    virtual bool saveDocument(GDocument* document, FNPath* path);
    virtual void reservedHook2() {}
    virtual GDocument* getActiveDocument() { return nullptr; }
    virtual int32 reservedHook3() { return 1; }
    // Appends the document types (FFileType objects, not owned) to list;
    // true.
    virtual bool collectDocumentFileTypes(int32 forOpening, CmContainer& list);
    // A type without name, code or extension here.
    virtual FFileType& getDocumentFileType();
    bool canOpenDocument(FNPath* path);
    void addDocument(GDocument* document);
    void removeDocument(GDocument* document);
    const std::vector<GDocument*>& getDocuments() const { return documents; }

    // --- Menus ----------------------------------------------------------------------
    // An item of the registered command (category, name) inserted at the
    // index (-1: at the end); null when there is no such command.
    UMenuItem* insertCommandItem(UMenu* menu, const char* category, const char* name,
                                 const char16* title, int32 index) override {
        return menu ? menu->insertCommandItem(category, name, title, index) : nullptr;
    }
    // Makes the command (registered when new) the item's handler, hides the
    // item while the command is not implemented, shows its first key.
    virtual void attachCommand(UMenuItem* item, const char* category, const char* name,
                               const char16* title);
    // The item of the tag with the command attached; null without one.
    virtual UMenuItem* connectMenuItem(UMenu* menu, int32 tag, const char* category,
                                       const char* name);
    // A recent-documents menu: in the File menu before Quit (applications
    // of kind 0), else filled and handed to the caller to place.
    virtual UMenu* createRecentDocumentsMenu(const char16* title);
    // Puts the path first in the recent documents; true.
    virtual bool addRecentDocument(FNPath* path);
    // Rebuilds the menu, or every recent-documents menu for null.
    virtual void updateRecentDocumentsMenus(UMenu* menu);
    const std::vector<UMenu*>& getRecentDocumentsMenus() const { return recentMenus; }

    // The dialogs of "Key Commands..." (the command manager's) and
    // "Preferences..." (the preference manager's editor); false without the
    // manager.
    virtual bool runKeyCommandsDialog();
    virtual bool openPreferenceEditor();

    // --- Processors ----------------------------------------------------------------
    // p, else the default processor, else the global one becomes current;
    // the Edit menus are told when that changes.
    void setCurrentActionProcessor(GActionProcessorBase* processor) override {
        GActionProcessorBase* wanted = processor ? processor : defaultProcessor;
        if (!wanted)
            wanted = GActionProcessorBase::getGlobalProcessor();
        if (wanted == currentProcessor)
            return;
        currentProcessor = wanted;
        GActionProcessorBase::postUpdateEditMenus(wanted);
    }
    GActionProcessorBase* getCurrentActionProcessor() const override { return currentProcessor; }
    // The processor that stands in while no editor has made its own
    // current (no reference held).
    virtual void setDefaultActionProcessor(GActionProcessorBase* processor) {
        bool wasDefault = currentProcessor && currentProcessor == defaultProcessor;
        defaultProcessor = processor;
        GActionProcessorBase* global = GActionProcessorBase::getGlobalProcessor();
        if (processor) {
            if (currentProcessor == global || !currentProcessor)
                setCurrentActionProcessor(processor);
        } else if (wasDefault) {
            setCurrentActionProcessor(global);
        }
    }
    // A processor that goes away is neither default nor current any more:
    // the current one falls back to the default, else the global processor.
    void forgetActionProcessor(GActionProcessorBase* processor);
    // The default processor, else the global one.
    GActionProcessorBase* getDefaultActionProcessor() const {
        return defaultProcessor ? defaultProcessor : GActionProcessorBase::getGlobalProcessor();
    }
    // The Undo and Redo items of the menu bars show the current processor's
    // (or each editor window's) next actions.
    void updateEditMenus();
    // The Undo and Redo items of the bar for the processor.
    static void updateUndoRedoItems(UMenuBar* bar, GActionProcessorBase* processor);

    // --- Attachment ------------------------------------------------------------------
    // Holds the object with a reference of its own, releasing the previous.
    void setAttachment(CmObject* object);
    CmObject* getAttachment() const { return attachment; }

    // --- Usage profile -----------------------------------------------------------------
    // Read or write the file "Usage Profile"; nothing while profiling is
    // off. Saving answers false when the file could not be written.
    bool loadUsageProfile();
    bool saveUsageProfile();
    // The send button: with at least kMinimumUsageEntries entries and
    // kMinimumUsageActions actions the profile is saved and renamed "Sent
    // Usage Profile", the counts cleared, and a mail to the maker composed
    // (the user attaches the file). Otherwise, or when the file cannot be
    // written or renamed, an alert, and the counts stay. True when sent.
    bool sendUsageProfile();
    // Stores the profiling switch in the defaults and saves the profile; the
    // defaults pool calls it before it writes.
    static void saveUsageSettings();
    // A copy of the entries, under the lock.
    std::vector<UsageProfile*> copyUsageEntries();
    // The address the profile is mailed to, set by the program; without
    // one the mail starts without a recipient, for the user to fill in.
    static void setUsageProfileAddress(const char16* address);
    static const char16* getUsageProfileAddress();

    // --- Application preferences --------------------------------------------------------
    // The framework preferences an application may offer (flags of
    // registerPreferences).
    enum PreferenceFlags : int32 {
        kPrefKnobMode = 0x1,
        kPrefShowTips = 0x2,
        kPrefMaximumUndo = 0x4,
        kPrefUndoBranches = 0x8,
        kPrefDragDelay = 0x10,
        kPrefSliderMode = 0x20,
        kPrefUsageProfile = 0x40
    };
    // The tags of their values, which tell the change callback the setting.
    enum PreferenceTags : int32 {
        kTagShowTips = 1000,
        kTagMaximumUndo = 1001,
        kTagUndoBranches = 1002,
        kTagKnobMode = 1003,
        kTagDragDelay = 1004,
        kTagSliderMode = 1005,
        kTagUsageProfile = 1006,
        kTagReserved = 1007,
        kTagSendUsageProfile = 1008
    };
    // The "Maximum Undo" value's range; its maximum means unlimited.
    static constexpr int32 kMaximumUndoLimit = 100000;
    static constexpr int32 kDragDelayLimit = 500;
    // Adds the preferences of the flags to the preference manager, bound
    // to the section "GApplication"; nothing without a manager.
    static void registerPreferences(int32 flags);
    // The change callback of these preferences: direction 0 reads the
    // setting of the value's tag into it, 1 sets it from the value.
    static void onPreferenceChanged(UValue* value, int32 direction);
    // The web page on usage profiling, set by the program; without one no
    // "Usage Profiling Info" link is offered.
    static void setUsageProfileInfoLink(const char16* link);
    static const char16* getUsageProfileInfoLink();

private:
    void setUpProcessor();
    int32 interpret(FMessage& message, bool canOnly);
    int32 interpretFile(const char* name, bool canOnly);
    int32 saveActiveDocument(GDocument* document, bool newVersion);
    int32 saveActiveDocumentAs(GDocument* document);
    int32 revertDocument(GDocument* document);
    void clearUsageEntries();

    std::vector<GDocument*> documents;
    std::vector<UMenu*> recentMenus;
    GActionProcessorBase* currentProcessor = nullptr;
    GActionProcessorBase* defaultProcessor = nullptr;
    // The processor this application made global (one reference).
    GActionProcessorBase* ownProcessor = nullptr;
    std::vector<UsageProfile*> usageEntries;  // owned
    int32 usageProfiling = 0;
    CmObject* attachment = nullptr;
};

}  // namespace Kestrovan
