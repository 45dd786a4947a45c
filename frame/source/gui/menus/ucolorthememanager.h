// UColorThemeManager: the one keeper of the colour themes. It knows the
// current theme (made as "UColorTheme" when first asked), tells its
// dependents in order when a theme changes, keeps each theme's state in the
// application defaults ("UColorTheme\<name>", key "State") and makes and
// restores the theme presets (the list "<name>ColorTheme").
//
// The theme editor is the window of class "UColorThemePanel": the manager
// finds an open one on the desktop and makes a new one through the class
// registry.
#pragma once

#include <vector>

#include "gui/core/icolorthemedependent.h"
#include "gui/menus/ucolortheme.h"
#include "gui/menus/upresetlistvalue.h"

namespace Kestrovan {

class FPresetList;
class FMessage;
class UMenu;

class UColorThemeManager : public CmObject, public IPresetStorage {
    FCLASS(UColorThemeManager, CmObject)

public:
    static constexpr const char* kDefaultTheme = "UColorTheme";
    static constexpr int32 kEditTag = 10000;

    UColorThemeManager();
    UColorThemeManager(const UColorThemeManager&) = delete;
    UColorThemeManager& operator=(const UColorThemeManager&) = delete;
    ~UColorThemeManager() override;
    // A manager holding the same themes (a reference of its own on each),
    // the same dependents and the same current theme. The dependents
    // register with the manager of the process alone: one that leaves it
    // (as it goes) leaves every copy too.
    CmObject* clone() const override;

    // The manager of the process.
    static UColorThemeManager* instance();

    UColorTheme* getTheme(const char* name, bool create);
    UColorTheme* getCurrentTheme();
    void removeTheme(const char* name);
    // Stores the current theme's state, closes the editor and makes the
    // theme of the name (empty: the default) current with its stored state.
    // Dependents are not told.
    void setTheme(const char* name);
    // The scheme takes the theme's scheme items, then every dependent is
    // told, in order, under the wait cursor. theme null: the current one.
    void applyTheme(UColorTheme* theme, UColorThemeItem* item);

    void addDependent(IColorThemeDependent* dependent, int16 order);
    // From the manager of the process, also from its copies.
    void removeDependent(IColorThemeDependent* dependent);
    int32 getDependentCount() const { return int32(dependents.size()); }

    void saveThemeState(UColorTheme* theme);
    void loadThemeState(UColorTheme* theme);
    static void saveCurrentTheme();

    // The theme's preset list (kept in a file of its own). Its name is the
    // theme's name made one legal file name ("/", "*", "?" and a leading
    // "." become "_"), followed by "ColorTheme".
    FPresetList* getPresetList(UColorTheme* theme);
    static String presetListName(const ConstString& themeName);
    // Brings an open theme editor to the front, or makes one, centred on
    // the screen, and opens it.
    void openEditor();
    // Closes an open theme editor.
    void closeEditor();
    static constexpr const char* kEditorClass = "UColorThemePanel";
    // A new menu (the caller's reference) titled "Color Theme": "Edit
    // Theme..." (tag 10000), then the current theme's presets after a
    // separator (tagged by running index, none checked); the manager
    // handles both.
    UMenu* createThemeMenu();

    // "MenuSelect": tag 10000 opens the editor, any other tag restores the
    // current theme's preset of that running index. Other messages: 0.
    int32 handleMessage(FMessage& message) override;
    // A theme's attribute form (caller's reference), null for other objects.
    virtual FAttributes* createPreset(CmObject* object);
    // Loads a theme from a tree and applies it when it is current; true.
    virtual bool restorePreset(CmObject* object, FAttributes* attributes);
    FAttributes* createPresetState(CmObject* owner) override { return createPreset(owner); }
    bool restorePresetState(CmObject* owner, FAttributes* state) override {
        return restorePreset(owner, state);
    }


private:
    struct DependentEntry {
        IColorThemeDependent* dependent;
        int16 order;
    };

    // The first entry of the dependent alone.
    void forgetDependent(IColorThemeDependent* dependent);

    std::vector<UColorTheme*> themes;
    UColorTheme* currentTheme = nullptr;
    std::vector<DependentEntry> dependents;
    // The copies alive, linked from the newest (the process's manager is
    // none of them). Main thread only.
    static inline UColorThemeManager* newestCopy = nullptr;
    UColorThemeManager* olderCopy = nullptr;
    UColorThemeManager* newerCopy = nullptr;
};

}  // namespace Kestrovan
