// GPreferenceManager: the one process-wide keeper of the preferences, a
// tree of pages (entries without a data object) and preferences (entries
// whose data object is a GPreference). It registers key commands of the
// category "Preferences" that toggle or step preferences and answers them
// with a short status text, stores every preference into the defaults just
// before the defaults file is written and reloads them after it was read,
// gives presets the attribute form of all (or only the marked)
// preferences, and opens the preference editor.
//
// Declared here so that the libraries below reach the manager through the
// global pointer and the virtual operations; the preferences library
// implements it (with the tree, the editor and the commands). Main thread
// only.
#pragma once

#include "base/fstring.h"
#include "containers/cmobject.h"

namespace Kestrovan {

class CmContainer;
class FAttributes;
class FMessage;
class GPreference;
class GTree;
class GTreeEntry;

class GPreferenceManager : public CmObject {
    CMCLASS(GPreferenceManager, CmObject)

public:
    // The mark of a tree entry: its pages go into a "marked only" preset.
    static constexpr uint16 kMarked = 0x4;
    static constexpr int32 kStatusMilliseconds = 2200;

    // A tree with the root "Preferences", tree flags 5, every switch off.
    GPreferenceManager();
    // Releases the tree and stops being the instance.
    ~GPreferenceManager() override;
    GPreferenceManager& operator=(const GPreferenceManager&) = delete;
    static FObject* create();

    // The process's manager, or null.
    static GPreferenceManager* instance() { return global; }
    static void setInstance(GPreferenceManager* manager) { global = manager; }

    // Adds the preference under the page path (16-bit names ended by null,
    // the pages made when missing) and takes over the caller's reference;
    // false, the preference released, when that fails.
    virtual bool addPreference(GPreference* preference, const char16* const* path,
                               const char* sortKey);
    // The entry at the path (root for a null or empty path); made when
    // missing and create is set, else null.
    virtual GTreeEntry* findEntry(const char16* const* path, bool create);
    // The data object of the entry at the path, or null.
    virtual CmObject* findPreference(const char16* const* path);
    // The data objects of the direct children of the path's entry; true when
    // the container is then not empty.
    virtual bool collectPreferences(const char16* const* path, CmContainer& result);
    virtual void storeAll();
    virtual void loadAll();
    // The defaults pool's hooks: the instance's loadAll and storeAll, when
    // there is an instance.
    static void loadAllHook();
    static void storeAllHook();
    // Runs the preference editor modally, showing the page of the focus path
    // (page names joined with '-') when one is given.
    virtual void openEditor(const char16* focusPath);

    bool saveAttributes(FAttributes& attributes) override;
    bool loadAttributes(FAttributes& attributes) override;
    int32 handleMessage(FMessage& message) override;
    // A manager with the same switches over the same tree.
    GPreferenceManager* clone() const override;

    GTree* getTree() const { return tree; }
    bool arePresetsEnabled() const { return presetsEnabled != 0; }
    void enablePresets(bool on) { presetsEnabled = on ? 1 : 0; }
    bool isStoreMarkedOnly() const { return storeMarkedOnly != 0; }
    void setStoreMarkedOnly(bool on) { storeMarkedOnly = on ? 1 : 0; }
    bool areCommandsEnabled() const { return commandsEnabled != 0; }
    // With commands on, on/off and list preferences added from now on get a
    // key command, and the manager answers the command manager's
    // "Preferences" actions.
    void enableCommands(bool on);

    // The page index of the editor (pages in depth-first order, the root
    // left out) of the focus path; -1 without one.
    int32 findFocusIndex(const char16* focusPath);
    // The entry's path as the editor's header shows it: the names from the
    // root down joined with '-', the root's name left out.
    static String makeEntryPath(GTreeEntry* entry);
    // The label width of the preference views: 80, or 120 for Japanese,
    // Chinese and Korean.
    static int32 getLabelWidth() { return labelWidth; }
    static void setLabelWidth(int32 width) { labelWidth = width; }

private:
    GPreferenceManager(const GPreferenceManager& other);

    GTree* tree = nullptr;
    int32 presetsEnabled = 0;
    int32 storeMarkedOnly = 0;
    int32 commandsEnabled = 0;
    static inline GPreferenceManager* global = nullptr;
    static inline int32 labelWidth = 80;
};

}  // namespace Kestrovan
