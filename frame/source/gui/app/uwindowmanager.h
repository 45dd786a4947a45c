// UWindowManager: remembers how the application's windows are arranged and
// brings such arrangements back. It keeps three lists of window layouts: the
// global layouts (the user's, in the file "Window Layouts" of the
// preferences folder), the workspaces of the open document (one of them
// active, captured again whenever the user switches away from it unless it
// is locked) and the project layouts of the document, which replace the
// global layouts as the current list while "UseProjectLayouts" is set. It
// keeps the registered window factories, answers the "Workspaces" commands
// and the tags of its menu items, and keeps its workspaces menus and the
// window menu's title up to date.
//
// One manager per process, made on first use; the application object
// deletes it when it releases the framework's globals. Until initialize has
// run the settings hooks do nothing, the menus are not maintained and
// messages are refused. Main thread only.
#pragma once

#include "containers/cmlinkedlist.h"
#include "containers/cmstring.h"

namespace Kestrovan {

class FAttributes;
class UMenu;
class UWindow;
class UWindowFactory;
class UWindowLayout;

class UWindowManager : public CmObject {
    CMCLASS(UWindowManager, CmObject)

public:
    enum Flags : uint16 {
        kModified = 0x2,
        kCapturing = 0x4,
        kWorkspacesEnabled = 0x8,
        kUseLayoutIDs = 0x10,
        kUseProjectLayouts = 0x20,
        kAutoInstantiate = 0x40,
        // The flags of the binary form.
        kStoredFlags = kUseLayoutIDs | kUseProjectLayouts | kAutoInstantiate
    };
    // The menu tags the manager answers.
    enum MenuTag : int32 {
        kNewLayoutTag = 2,
        kOrganizeTag = 3,
        kFirstLayoutTag = 4,
        kLastLayoutTag = 1003,
        kRecaptureTag = 0x400,
        kNewWorkspaceTag = 0x401,
        kLastWorkspaceTag = 2025,
        kMoreTag = 0x7FE,
        kLockTag = 0x800
    };
    // The version of the binary form.
    static constexpr int32 kVersion = 1;
    // The file of the global layouts in the preferences folder, and its
    // root element.
    static constexpr const char* kFileName = "Window Layouts";
    static constexpr const char* kRootName = "Layouts";
    // The defaults group and key of the organizer's "keep open" switch.
    static constexpr const char* kDefaultsGroup = "Window Manager";
    static constexpr const char* kKeepOpenKey = "Keep Open";
    // The most workspaces the workspaces menu lists.
    static constexpr int32 kMaxMenuWorkspaces = 9;

    // Flags 0x40, stored index -1, every list empty. Not the global manager.
    UWindowManager();
    // As a copy: the flags, the stored index, the layouts (copied), the
    // factories (shared); the active entries are the copies at their
    // positions. The copy keeps no workspaces menus.
    UWindowManager(const UWindowManager& other);
    // The global manager leaves the command handlers.
    ~UWindowManager() override;
    UWindowManager& operator=(const UWindowManager&) = delete;
    static FObject* create();
    CmObject* clone() const override;

    // --- The global manager ----------------------------------------------------

    // The global manager, made when missing.
    static UWindowManager* instance();
    static UWindowManager* peekInstance() { return global; }
    // Deletes the global manager (the application's release of its globals).
    static void releaseInstance();
    // Once per process: marks the manager initialised, makes it, adds it to
    // the command handlers and registers the "Workspaces" commands.
    static void initialize();
    static bool isInitialized() { return initialized; }
    // The start-up default "Keep Open" = 1 of the group "Window Manager".
    static bool installPreferenceDefaults();
    // The hooks of the defaults pool: the file "Window Layouts" read after
    // the pool's data and written before it; nothing until initialised.
    static void loadGlobalLayouts();
    static void saveGlobalLayouts();

    // --- Factories ----------------------------------------------------------------

    // The list holds a reference.
    void registerFactory(UWindowFactory* factory);
    // The list drops its reference; false when absent.
    bool unregisterFactory(UWindowFactory* factory);
    UWindowFactory* findFactoryForWindow(UWindow* window) const;
    UWindowFactory* findFactory(const char* factoryID) const;
    const CmLinkedList& getFactories() const { return factories; }

    // --- Flags and lists -----------------------------------------------------------

    uint16 getFlags() const { return flags; }
    void setModified(bool on) { setFlag(kModified, on); }
    bool isModified() const { return (flags & kModified) != 0; }
    bool isCapturing() const { return (flags & kCapturing) != 0; }
    // The host that opens documents with workspaces switches the menus and
    // commands on and off; the menus are updated.
    void setWorkspacesEnabled(bool on);
    bool areWorkspacesEnabled() const { return (flags & kWorkspacesEnabled) != 0; }
    bool usesLayoutIDs() const { return (flags & kUseLayoutIDs) != 0; }
    bool usesProjectLayouts() const { return (flags & kUseProjectLayouts) != 0; }
    bool autoInstantiates() const { return (flags & kAutoInstantiate) != 0; }
    void setAutoInstantiate(bool on) { setFlag(kAutoInstantiate, on); }
    void setUseLayoutIDs(bool on);
    void setUseProjectLayouts(bool on);
    int16 getStoredIndex() const { return storedIndex; }

    // The project layouts with "UseProjectLayouts", else the global ones.
    CmLinkedList& getCurrentList() { return usesProjectLayouts() ? projectLayouts : globalLayouts; }
    CmLinkedList& getGlobalLayouts() { return globalLayouts; }
    CmLinkedList& getWorkspaces() { return workspaces; }
    CmLinkedList& getProjectLayouts() { return projectLayouts; }
    int32 countLayouts() { return getCurrentList().getCount(); }
    UWindowLayout* getLayout(int32 index);
    int32 countWorkspaces() const { return workspaces.getCount(); }
    UWindowLayout* getWorkspace(int32 index) const;
    UWindowLayout* getActiveWorkspace() const { return activeWorkspace; }
    UWindowLayout* getActiveLayout() const { return activeLayout; }
    int32 getActiveWorkspaceIndex() const;

    // Lookups by index: "Not found" (translated) and -1 for a missing entry.
    String getLayoutName(int32 index);
    String getWorkspaceName(int32 index);
    int32 getLayoutID(int32 index);
    int32 getWorkspaceID(int32 index);
    bool isActiveLayout(int32 index);
    // The first workspace (or layout of the current list) with the ID; -1.
    int32 findIndexByID(int32 id, bool inWorkspaces);

    // --- Layouts -----------------------------------------------------------------

    // -1 when nothing was made; without the dialog the new index.
    int32 newLayout(bool askName);
    // A new captured layout with the screen size, in no list (one reference
    // for the caller).
    UWindowLayout* captureNewLayout(CmObject* context);
    bool recaptureLayout();
    bool activateLayout(int32 index);
    bool removeLayout(int32 index);
    void renameLayout(int32 index, const ConstString& name);
    void setLayoutID(int32 index, int32 id);
    bool toggleLayoutLock(int32 index);
    void setActiveLayout(UWindowLayout* layout);

    // --- Workspaces ----------------------------------------------------------------

    int32 newWorkspace(bool askName);
    bool activateWorkspace(int32 index);
    bool removeWorkspace(int32 index);
    void renameWorkspace(int32 index, const ConstString& name);
    void setWorkspaceID(int32 index, int32 id);
    bool toggleWorkspaceLock(int32 index);
    bool workspaceToLayout(int32 index);
    bool layoutToWorkspace(int32 index);
    // A new document: its workspaces (the container's elements, taken over),
    // else "Main" or copies of the global layouts.
    void initWorkspaces(CmContainer* given);
    // Restores the window from the layout and applies the layout; else the
    // window opens and comes to front (false).
    bool openWindowWithLayout(CmObject* layout, UWindow* window, CmObject* context);

    // --- Persistence ----------------------------------------------------------------

    bool loadDocumentState(FAttributes& tree);
    bool saveDocumentState(FAttributes& tree);
    // The global layouts and the flags 0x10, 0x20, 0x40.
    bool saveAttributes(FAttributes& attributes) override;
    bool loadAttributes(FAttributes& attributes) override;
    bool save(FArchive& archive) override;
    bool load(FArchive& archive) override;
    // "Layouts": one sub-tree per layout.
    static bool saveLayoutList(FAttributes& attributes, CmContainer& list);
    static bool loadLayoutList(FAttributes& attributes, CmContainer& list);
    // Marker 0, count, the layouts.
    static bool writeLayoutList(FArchive& archive, CmContainer& list);
    static bool readLayoutList(FArchive& archive, CmContainer& list);
    // A list and an index: the layout there (one reference), or null.
    static UWindowLayout* readLayoutListAndIndex(FArchive& archive);

    // --- Commands and menus -----------------------------------------------------------

    // "Interpret" (the "Workspaces" and "Window Layout" commands) and
    // "MenuSelect" (the tags); -1 until initialised.
    int32 handleMessage(FMessage& message) override;
    // A new menu "Workspaces" (one reference for the caller) that the
    // manager keeps filled.
    UMenu* createWorkspacesMenu();
    void buildWorkspacesMenu(UMenu* menu);
    // Refills the workspaces menus, retitles the window menus and signals a
    // change; only once initialised.
    void updateMenus();
    // Forgets a workspaces menu that goes away.
    void removeWorkspaceMenu(UMenu* menu);
    const CmLinkedList& getWorkspaceMenus() const { return workspaceMenus; }
    // The translated "Window" with the active workspace's number.
    String getWindowMenuTitle();

private:
    void setFlag(uint16 bits, bool on) { flags = on ? flags | bits : flags & ~bits; }
    // updateMenus, then the modified bit.
    void update();
    // The active layout becomes null (update when there was one).
    void clearActiveLayout();
    static bool runNameDialog(UWindowLayout* layout, const char16* title);
    int32 interpret(CmObject* actionObject);
    void selectTag(int32 tag);

    uint16 flags = kAutoInstantiate;
    int16 storedIndex = -1;
    CmLinkedList globalLayouts;
    CmLinkedList workspaces;
    CmLinkedList projectLayouts;
    UWindowLayout* activeWorkspace = nullptr;
    UWindowLayout* activeLayout = nullptr;
    CmLinkedList factories;
    CmLinkedList workspaceMenus;

    static inline UWindowManager* global = nullptr;
    static inline bool initialized = false;
};

}  // namespace Kestrovan
