/*
 * Keeps a list of named colour themes, one of them current, and carries a change of theme to the
 * scheme and then to the registered dependents. At static initialisation it hooks itself into the
 * drawing library's function pointers and the defaults pool, so both reach the one static manager.
 * Switching stores the old state, closes the editor and loads the new state, but tells no one;
 * applyTheme does the telling. Menu choices arrive as messages and end in restorePreset, which
 * loads the preset and applies a current theme. The theme list owns the references; currentTheme
 * merely points into it.
 */
#include "gui/menus/ucolorthememanager.h"

#include <cstring>
#include <string>

#include "base/classfactory.h"
#include "components/fmessage.h"
#include "components/fpreset.h"
#include "components/fpresetpool.h"
#include "containers/fattributes.h"
#include "containers/translatedstring.h"
#include "gui/core/iplatform.h"
#include "gui/core/ucontroller.h"
#include "gui/menus/umenu.h"
#include "gui/menus/umenuitem.h"
#include "gui/menus/upresetmenu.h"
#include "gui/views/udesktop.h"
#include "gui/views/uscheme.h"
#include "storage/fdefaults.h"

namespace Kestrovan {

namespace {

constexpr const char* kStateKey = "State";

UColorThemeManager theManager;

TranslatedString menuTitle{u"Color Theme", nullptr};
TranslatedString editTitle{u"Edit Theme...", nullptr};

// The defaults group of a theme: one named "Dark" is stored under "UColorTheme\Dark". Saving and
// loading both come here, so the two can't drift apart.
std::string groupOf(UColorTheme* theme) {
    return std::string("UColorTheme\\") + theme->getName().chars8();
}

void setWaitCursor(bool on) {
    // getPlatform hands over a reference, which is dropped once the cursor is set.
    if (IPlatform2* platform = UController::getPlatform()) {
        platform->setWaitCursor(on);
        platform->dropReference();
    }
}

// The face through which the drawing library reaches the manager.
struct FaceSetter {
    // Runs during static initialisation. theManager is defined above in the same file, so it is
    // constructed before this; moving it below faceSetter would break that order.
    FaceSetter() {
        ColorThemeFace::addDependent = [](IColorThemeDependent* d, int16 order) {
            UColorThemeManager::instance()->addDependent(d, order);
        };
        ColorThemeFace::removeDependent = [](IColorThemeDependent* d) {
            UColorThemeManager::instance()->removeDependent(d);
        };
        ColorThemeFace::getItem = [](UColorTheme* theme, const char* id, bool create) {
            // A null theme stands for the current one, which is made here if there is none yet.
            if (!theme)
                theme = UColorThemeManager::instance()->getCurrentTheme();
            return theme->getItem(id, create);
        };
        ColorThemeFace::getItemId = [](UColorThemeItem* item) { return item->getId(); };
        ColorThemeFace::getItemComponents = [](UColorThemeItem* item, float& r, float& g,
                                               float& b) {
            r = item->red;
            g = item->green;
            b = item->blue;
        };
        FDefaultPool::addSaveHook(&UColorThemeManager::saveCurrentTheme);
    }
} faceSetter;

}  // namespace

UColorThemeManager::UColorThemeManager() = default;

UColorThemeManager::~UColorThemeManager() {
    // Takes a copy out of the list of copies. The process's manager is not in that list, so a null
    // newerCopy alone doesn't prove this is the newest; newestCopy is changed only when it points
    // here.
    if (newerCopy)
        newerCopy->olderCopy = olderCopy;
    else if (newestCopy == this)
        newestCopy = olderCopy;
    if (olderCopy)
        olderCopy->newerCopy = newerCopy;
    // Gives back the one reference per theme that getTheme or clone put into the list.
    for (UColorTheme* theme : themes)
        theme->dropReference();
}

CmObject* UColorThemeManager::clone() const {
    auto* copy = new UColorThemeManager;
    for (UColorTheme* theme : themes) {
        theme->addReference();
        copy->themes.push_back(theme);
    }
    // No reference is taken for currentTheme: the copy's own theme list keeps it alive.
    copy->currentTheme = currentTheme;
    copy->dependents = dependents;
    // Listed, so that it hears of the dependents that go.
    copy->olderCopy = newestCopy;
    if (newestCopy)
        newestCopy->newerCopy = copy;
    newestCopy = copy;
    return copy;
}

UColorThemeManager* UColorThemeManager::instance() {
    return &theManager;
}

// A linear search by exact, case-sensitive name; null counts as the empty name. The caller gets a
// borrowed pointer, valid until removeTheme or the manager's end unless it takes a reference.
UColorTheme* UColorThemeManager::getTheme(const char* name, bool create) {
    const char* wanted = name ? name : "";
    for (UColorTheme* theme : themes)
        if (std::strcmp(theme->getName().chars8(), wanted) == 0)
            return theme;
    if (!create)
        return nullptr;
    // The new theme's first reference passes to the list.
    themes.push_back(new UColorTheme(wanted));
    return themes.back();
}

UColorTheme* UColorThemeManager::getCurrentTheme() {
    // Also reached after removeTheme has taken the current theme away: the next request falls back
    // to the default theme.
    if (!currentTheme)
        currentTheme = getTheme(kDefaultTheme, true);
    return currentTheme;
}

void UColorThemeManager::removeTheme(const char* name) {
    UColorTheme* theme = getTheme(name, false);
    if (!theme)
        return;
    // The theme leaves the list and currentTheme before its reference is dropped, since the drop
    // may destroy it.
    std::erase(themes, theme);
    if (theme == currentTheme)
        currentTheme = nullptr;
    theme->dropReference();
}

void UColorThemeManager::setTheme(const char* name) {
    // The old state must be stored before currentTheme changes. currentTheme is read directly,
    // because getCurrentTheme would make a default theme just to store it.
    if (currentTheme)
        saveThemeState(currentTheme);
    closeEditor();
    currentTheme = getTheme(name && *name ? name : kDefaultTheme, true);
    // A theme without a stored state stays as it is, so a newly made one keeps the values it was
    // constructed with.
    loadThemeState(currentTheme);
}

void UColorThemeManager::applyTheme(UColorTheme* theme, UColorThemeItem* item) {
    if (!theme)
        theme = getCurrentTheme();
    setWaitCursor(true);
    // The scheme goes first, so a dependent that reads its colours while being told finds the new
    // ones.
    if (UScheme::mainScheme)
        UScheme::mainScheme->applyColorAttributes(*theme);
    // A dependent may unregister while it is told: walk a copy.
    std::vector<DependentEntry> told = dependents;
    for (const DependentEntry& entry : told)
        entry.dependent->colorThemeChanged(theme, item);
    setWaitCursor(false);
}

// Keeps the list sorted by ascending order, which applyTheme relies on when it walks it. With
// orders 0, 5, 10 a new 5 lands after the old 5 and before 10, while a new 0 goes to the very
// front, ahead of the old 0. Duplicates aren't filtered: registering twice means being told twice.
void UColorThemeManager::addDependent(IColorThemeDependent* dependent, int16 order) {
    DependentEntry entry{dependent, order};
    if (dependents.empty() || order >= dependents.back().order) {
        dependents.push_back(entry);
        return;
    }
    // At the head when it comes no later than the first; else before the
    // first that comes later.
    auto at = dependents.begin();
    if (order > at->order)
        while (at != dependents.end() && at->order <= order) ++at;
    dependents.insert(at, entry);
}

void UColorThemeManager::removeDependent(IColorThemeDependent* dependent) {
    forgetDependent(dependent);
    // Every dependent registers here; the copies hold them too.
    if (this == instance())
        for (UColorThemeManager* copy = newestCopy; copy; copy = copy->olderCopy)
            copy->forgetDependent(dependent);
}

// A dependent registered twice has two entries and needs two removals. The return straight after
// the erase matters too, as the iterator is no longer valid then.
void UColorThemeManager::forgetDependent(IColorThemeDependent* dependent) {
    for (auto at = dependents.begin(); at != dependents.end(); ++at)
        if (at->dependent == dependent) {
            dependents.erase(at);
            return;
        }
}

void UColorThemeManager::saveThemeState(UColorTheme* theme) {
    FDefaultPool* pool = FDefaultPool::instance();
    if (!theme || !pool)
        return;
    FDefaults* group = pool->getGroup(groupOf(theme).c_str(), 0, true);
    FAttributes* state = FAttributes::newTree();
    // Either half may be missing; a tree that was made without a group to take it is released
    // here.
    if (!group || !state) {
        if (state)
            state->dropReference();
        return;
    }
    theme->saveAttributes(*state);
    // The tree is handed to the group with no drop here, unlike on the failure path above.
    group->setObject(kStateKey, state);
}

void UColorThemeManager::loadThemeState(UColorTheme* theme) {
    FDefaultPool* pool = FDefaultPool::instance();
    if (!theme || !pool)
        return;
    FDefaults* group = pool->getGroup(groupOf(theme).c_str(), 0, false);
    if (!group)
        return;
    CmObject* state = group->getObject(kStateKey, FAttributes::kClassName);
    // The class check guards the static cast: a stored object of another kind is ignored and the
    // theme left alone.
    if (state && state->isOfClass(FAttributes::kClassName, true))
        theme->loadAttributes(*static_cast<FAttributes*>(state));
}

// Static, so it can serve as a plain save hook. It stores the current theme of the process's
// manager, not that of a copy, and makes the default theme if none is current.
void UColorThemeManager::saveCurrentTheme() {
    instance()->saveThemeState(instance()->getCurrentTheme());
}

// "A/B*" becomes "A_B_ColorTheme" and ".dark" becomes "_darkColorTheme". A null or empty name
// gives plain "ColorTheme".
String UColorThemeManager::presetListName(const ConstString& themeName) {
    std::string name = themeName.chars8() ? themeName.chars8() : "";
    for (char& c : name)
        if (c == '/' || c == '*' || c == '?')
            c = '_';
    if (!name.empty() && name[0] == '.')
        name[0] = '_';
    name += "ColorTheme";
    return String(name.c_str());
}

FPresetList* UColorThemeManager::getPresetList(UColorTheme* theme) {
    FPresetPool* pool = FPresetPool::instance();
    if (!theme || !pool)
        return nullptr;
    String name = presetListName(theme->getName());
    return pool->getPresetList(name.chars16(), 1, nullptr);
}

void UColorThemeManager::openEditor() {
    if (UDesktop* desktop = UDesktop::peekInstance())
        if (UWindow* open = desktop->findWindowByModel(kEditorClass, nullptr)) {
            open->toFront();
            return;
        }
    ClassFactory* factory = ClassFactory::instance(false);
    FObject* made = factory ? factory->createByName(kEditorClass) : nullptr;
    // The registry returns a general object. One that isn't a window is released below, and a null
    // one stays null through the cast.
    auto* editor = dynamic_cast<UWindow*>(made);
    if (!editor) {
        if (made)
            made->dropReference();
        return;
    }
    // An open window holds itself until it closes.
    editor->centerOnScreen();
    // A window that fails to open doesn't hold itself, so the reference from its creation is
    // dropped here.
    if (!editor->open())
        editor->dropReference();
}

void UColorThemeManager::closeEditor() {
    if (UDesktop* desktop = UDesktop::peekInstance())
        if (UWindow* open = desktop->findWindowByModel(kEditorClass, nullptr))
            open->closeWindow();
}

UMenu* UColorThemeManager::createThemeMenu() {
    auto* menu = new UMenu(TranslatedString::get(menuTitle));
    menu->addCommandItem(TranslatedString::get(editTitle), kEditTag, this);
    // Preset entries carry their index in the list as tag, which handleMessage uses to look them
    // up again.
    createPresetMenu(getPresetList(getCurrentTheme()), -1, this, menu, true);
    return menu;
}

int32 UColorThemeManager::handleMessage(FMessage& message) {
    if (!message.isMessage(kMenuSelect))
        return 0;
    int64 tag = message.getInt(kTagAttribute);
    if (tag == kEditTag) {
        openEditor();
        return 1;
    }
    UColorTheme* theme = getCurrentTheme();
    FPresetList* list = getPresetList(theme);
    // The range is checked on the 64-bit value before the cast: a tag of 0x100000000 would
    // otherwise shrink to 0 and pick the first preset. A negative tag finds none.
    FPreset* preset = list && tag >= 0 && tag < 0x7FFFFFFF ? list->getPreset(int32(tag)) : nullptr;
    CmObject* state = preset ? preset->getObject() : nullptr;
    if (state && state->isOfClass(FAttributes::kClassName, true))
        restorePreset(theme, static_cast<FAttributes*>(state));
    // The selection counts as handled even when no preset matched the tag.
    return 1;
}

FAttributes* UColorThemeManager::createPreset(CmObject* object) {
    if (!object || !object->isOfClass(UColorTheme::kClassName, true))
        return nullptr;
    FAttributes* tree = FAttributes::newTree();
    if (tree)
        static_cast<UColorTheme*>(object)->saveAttributes(*tree);
    return tree;
}

// The result is true for refused arguments as well, so it doesn't tell whether anything was
// loaded.
bool UColorThemeManager::restorePreset(CmObject* object, FAttributes* attributes) {
    if (!object || !attributes || !object->isOfClass(UColorTheme::kClassName, true) ||
        !attributes->isOfClass(FAttributes::kClassName, true))
        return true;
    auto* theme = static_cast<UColorTheme*>(object);
    theme->loadAttributes(*attributes);
    // A theme that isn't current just takes the values; scheme and dependents hear nothing. The
    // null item means that no single item is named as the one changed.
    if (theme == getCurrentTheme())
        applyTheme(theme, nullptr);
    return true;
}

}  // namespace Kestrovan
