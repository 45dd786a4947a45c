/*
 * Keeps the program's preferences in one tree, where a path of names leads to a page and the
 * preferences hang below it as entry data. Hooks installed during static initialization route
 * registrations, the loading and saving of defaults, skin lookups and value boxes to the manager
 * instance, which they look up when called. Commands, presets and the focus index are all served
 * by walks over that same tree, which the dialog shares. A page is told from a value by its
 * may-have-children flag, so addPreference has to set that flag correctly for the later walks to
 * work.
 */
#include "edit/preferences/gpreferencemanager.h"

#include <functional>
#include <string>

#include "base/onetimeprocedure.h"
#include "components/fmessage.h"
#include "containers/cmcontainer.h"
#include "containers/fattributes.h"
#include "containers/translatedstring.h"
#include "edit/commands/gaction.h"
#include "edit/commands/gcommandmanager.h"
#include "edit/preferences/gpreferenceeditor.h"
#include "edit/preferences/gpreferencesupport.h"
#include "edit/preferences/gpreferencevalue.h"
#include "edit/trees/gtree.h"
#include "edit/trees/gtreeentry.h"
#include "gui/controls/uvaluebox.h"
#include "gui/core/ulanguage.h"
#include "gui/core/utranslator.h"
#include "gui/descriptions/gpreferencevalueaccessor.h"
#include "gui/values/uvalue.h"
#include "gui/views/upopupwindow.h"
#include "storage/fdefaults.h"

namespace Kestrovan {

MetaClass GPreferenceManager::metaClass("GPreferenceManager", &GPreferenceManager::create, nullptr,
                                        &CmObject::metaClass, 0);

namespace {

// Commands are registered under this category and preferenceAction filters by it, so both must
// keep using the one constant.
constexpr const char* kCategory = "Preferences";

// The libraries below add their preferences to the manager through this.
const bool managerAdderRegistered = [] {
    GPreference::managerAdder = [](GPreference* preference, const char16* const* path,
                                   const char* sortKey) {
        if (GPreferenceManager* manager = GPreferenceManager::instance())
            return manager->addPreference(preference, path, sortKey);
        // The adder takes over the caller's reference. With no manager to hold the preference it
        // is released here, so the caller must not touch it after a false result.
        preference->dropReference();
        return false;
    };
    return true;
}();

TranslatedString activatedText{u"Activated: %s", {}};
TranslatedString deactivatedText{u"Deactivated: %s", {}};
TranslatedString changedText{u"Changed: %s", {}};

GPreference* preferenceOf(GTreeEntry* entry) {
    return asPreference(entry ? entry->getData() : nullptr);
}

// Null for a null entry, for a page without data and for data of another class, so callers need to
// test just the result.
GPreferenceValue* valueOf(GTreeEntry* entry) {
    CmObject* data = entry ? entry->getData() : nullptr;
    return data && data->isOfClass(GPreferenceValue::kClassName, true)
               ? static_cast<GPreferenceValue*>(data)
               : nullptr;
}

// The name a path element is compared with: the entry's own name, or the
// title of its preference.
String nameOf(GTreeEntry* entry) {
    if (!entry->getData())
        return String(entry->getName().chars16());
    if (GPreference* preference = preferenceOf(entry))
        return preference->getTitle();
    // Data that is not a preference yields an empty name, which findEntry skips, so no path can
    // lead to such an entry.
    return String();
}

// Compares contents, not pointers; a null text counts as equal to an empty one.
bool sameText(const ConstString& a, const char16* b) {
    const char16* text = a.chars16();
    return std::u16string(text ? text : u"") == std::u16string(b ? b : u"");
}

// The key a translated text came from, or the text itself.
String untranslated(const char16* text) {
    if (UTranslator* translator = UTranslator::getGlobal())
        if (const char16* key = translator->untranslate(text))
            return String(key);
    return String(text);
}

// Replaces the first "%s" by plain substitution, so a percent sign inside the title stays literal:
// "Activated: %s" with the title "Grid" gives "Activated: Grid". A translation that lacks "%s" is
// returned unchanged, without the title.
String formatStatus(TranslatedString& holder, const ConstString& title) {
    std::u16string text = TranslatedString::get(holder);
    const char16* name = title.chars16();
    const size_t at = text.find(u"%s");
    if (at != std::u16string::npos)
        text.replace(at, 2, name ? name : u"");
    return String(text.c_str());
}

void showStatusText(const ConstString& text) {
    UPopupWindow::showMessage(text.chars16(), GPreferenceManager::kStatusMilliseconds);
}

// Null means the message is not for the preferences; the class is checked before the cast because
// the "Action" object may be of another kind.
GAction* preferenceAction(FMessage& message) {
    CmObject* object = message.getObject("Action");
    if (!object || !object->isOfClass(GAction::kClassName, true))
        return nullptr;
    auto* action = static_cast<GAction*>(object);
    const char* category = action->getCategory().chars8();
    return category && std::string(category) == kCategory ? action : nullptr;
}

// --- Start-up registration ---------------------------------------------------------

UValue* findPreferenceValue(const char16* const* path) {
    // Looked up with create off, so an unknown path in a description does not leave an empty page
    // in the tree.
    GPreferenceManager* manager = GPreferenceManager::instance();
    GPreferenceValue* preference = manager ? valueOf(manager->findEntry(path, false)) : nullptr;
    // Descriptions come from skins on disk: they never reach a password.
    if (!preference || preference->getKind() == GPreferenceValue::kPassword)
        return nullptr;
    return preference->getValue();
}

void addValueBoxPreference(const char* section, const char* key, const char16* title, int32 id,
                           UValue* list, void (*changed)(UValue*, int32), const char* category,
                           const char* subcategory) {
    GPreferenceManager* manager = GPreferenceManager::instance();
    if (!manager || !list)
        return;
    // Taken after the early return, so a call without a manager leaves the list's reference count
    // alone.
    list->addReference();
    auto* preference = new GPreferenceValue(GPreferenceValue::kList, title, changed, id, list);
    preference->bindDefaults(section, key);
    // The path array points into these two strings, so they must stay named locals until
    // addPreference returns. The keys are translated first because findEntry compares against the
    // names shown in the tree.
    String page(translatedKey(category)), sub(translatedKey(subcategory));
    const char16* path[] = {page.chars16(), sub.chars16(), nullptr};
    manager->addPreference(preference, path, nullptr);
}

bool setLabelWidth(OneTimeProcedure*) {
    GPreferenceManager::setLabelWidth(
        ULanguage::isAsianLanguage(ULanguage::instance().getLanguage()) ? 120 : 80);
    return true;
}

// The constructor runs during static initialization and stores function pointers, so no manager
// has to exist yet.
struct Registration {
    Registration() {
        FDefaultPool::addLoadHook(&GPreferenceManager::loadAllHook);
        FDefaultPool::addSaveHook(&GPreferenceManager::storeAllHook);
        GPreferenceValueAccessor::findValue = &findPreferenceValue;
        ValueBoxGlobals::addPreference = &addValueBoxPreference;
    }
} registration;

OneTimeProcedure labelWidthProcedure(true, &setLabelWidth, "GPreferenceValue", 50);

}  // namespace

// --- GPreferenceManager ---------------------------------------------------------------

GPreferenceManager::GPreferenceManager() : tree(new GTree(u"Preferences", nullptr, 5)) {}

// The copy shares the tree instead of duplicating it: a preference added through either manager
// appears in both. The reference added here balances the one the destructor drops.
GPreferenceManager::GPreferenceManager(const GPreferenceManager& other)
    : CmObject(),
      tree(other.tree),
      presetsEnabled(other.presetsEnabled),
      storeMarkedOnly(other.storeMarkedOnly),
      commandsEnabled(other.commandsEnabled) {
    if (tree)
        tree->addReference();
}

GPreferenceManager::~GPreferenceManager() {
    // A clone can be destroyed while the global manager lives on, so the pointer is cleared only
    // by the object it names.
    if (global == this)
        global = nullptr;
    // The handler is removed before the tree is released, because handleMessage walks that tree.
    if (commandsEnabled)
        if (GCommandManager* commands = GCommandManager::instance())
            commands->removeCommandHandler(this);
    if (tree)
        tree->dropReference();
}

void GPreferenceManager::loadAllHook() {
    if (GPreferenceManager* manager = instance())
        manager->loadAll();
}

void GPreferenceManager::storeAllHook() {
    if (GPreferenceManager* manager = instance())
        manager->storeAll();
}

FObject* GPreferenceManager::create() {
    return new GPreferenceManager;
}

GPreferenceManager* GPreferenceManager::clone() const {
    return new GPreferenceManager(*this);
}

// Repeating the current state does nothing, so the handler is not added twice. Turn commands on
// before adding preferences: addPreference names and registers a command only while this flag is
// set, and enabling later does not revisit existing entries.
void GPreferenceManager::enableCommands(bool on) {
    if ((commandsEnabled != 0) == on)
        return;
    commandsEnabled = on ? 1 : 0;
    if (GCommandManager* commands = GCommandManager::instance())
        on ? commands->addCommandHandler(this) : commands->removeCommandHandler(this);
}

GTreeEntry* GPreferenceManager::findEntry(const char16* const* path, bool create) {
    GTreeEntry* current = tree ? tree->getRoot() : nullptr;
    // A null or empty path means the root itself; without a tree the result is null.
    if (!current || !path || !path[0] || !path[0][0])
        return current;
    for (const char16* const* element = path; *element; element++) {
        GTreeEntry* match = nullptr;
        for (GTreeEntry* child = current->getFirstChild(); child && !match;
             child = child->getNextSibling()) {
            // The first sibling with the name wins.
            String name = nameOf(child);
            if (!name.isEmpty() && sameText(name, *element))
                match = child;
        }
        // A new entry has no data, so later lookups match it by its own name. On an empty tree the
        // path {"Editing", "Tools", nullptr} creates "Editing" and then "Tools" below it.
        if (!match && create)
            match = tree->insertEntry(current, *element, -1);
        if (!match)
            return nullptr;
        current = match;
    }
    return current;
}

// Null stands both for an unknown path and for a page that carries no data of its own.
CmObject* GPreferenceManager::findPreference(const char16* const* path) {
    GTreeEntry* entry = findEntry(path, false);
    return entry ? entry->getData() : nullptr;
}

// Collects direct children, not deeper levels. The result tells whether the container holds
// anything, including what it held before the call.
bool GPreferenceManager::collectPreferences(const char16* const* path, CmContainer& result) {
    if (GTreeEntry* entry = findEntry(path, false))
        for (GTreeEntry* child = entry->getFirstChild(); child; child = child->getNextSibling())
            if (CmObject* data = child->getData())
                result.add(data);
    return !result.isEmpty();
}

// Takes over the caller's reference whether or not the call succeeds.
bool GPreferenceManager::addPreference(GPreference* preference, const char16* const* path,
                                       const char* sortKey) {
    if (!preference)
        return false;
    GTreeEntry* page = findEntry(path, true);
    if (!page) {
        preference->dropReference();
        return false;
    }
    // Commands are limited to the two kinds handled here, on/off values and lists, which
    // handleMessage can step and report on.
    if (commandsEnabled && preference->isOfClass(GPreferenceValue::kClassName, true)) {
        auto* value = static_cast<GPreferenceValue*>(preference);
        if (value->getKind() == GPreferenceValue::kOnOff ||
            value->getKind() == GPreferenceValue::kList) {
            String pageName(page->getName().chars16());
            String title = preference->getTitle();
            // The command name is built from untranslated keys so that it does not change with the
            // language, while the shown title keeps the translated text. With a page "Bearbeiten"
            // and a title "Raster" it could be "Editing - Grid", shown as "Bearbeiten - Raster".
            String name = untranslated(pageName.chars16());
            name.appendText8(" - ");
            name.appendString(untranslated(title.chars16()));
            // handleMessage finds the preference by comparing this name with the action's, so it
            // must be the same text that is registered below.
            value->setCommandName(name.chars16());
            String shown(pageName);
            shown.appendText8(" - ");
            shown.appendString(title);
            if (GCommandManager* commands = GCommandManager::instance())
                commands->registerCommand(kCategory, name.chars8(), shown.chars16());
        }
    }
    String title = preference->getTitle();
    // The tree adopts the data: a failed entry has released it already.
    GTreeEntry* entry = tree->addEntry(page, preference, title.chars16(), -1);
    if (!entry)
        return false;
    // Marks the entry as a leaf, which keeps it out of the page count in findFocusIndex and out of
    // the marked pages in saveAttributes.
    if (preference->hasValue())
        entry->changeFlag(GTreeEntry::kMayHaveChildren, false);
    if (sortKey)
        preference->setSortKey(sortKey);
    return true;
}

void GPreferenceManager::storeAll() {
    forEachPreference(tree, [](GPreference* preference) { preference->storeToDefaults(); });
}

void GPreferenceManager::loadAll() {
    forEachPreference(tree, [](GPreference* preference) { preference->loadFromDefaults(); });
}

int32 GPreferenceManager::handleMessage(FMessage& message) {
    const bool asking = message.isMessage("CanInterpret");
    if (!asking && !message.isMessage("Interpret"))
        return 0;
    GAction* action = preferenceAction(message);
    if (!action)
        return 0;
    // The question is answered from the category alone, and no value changes; stepping is left to
    // "Interpret".
    if (asking)
        return 1;
    GPreferenceValue* found = nullptr;
    const char* name = action->getName().chars8();
    walkEntries(tree ? tree->getRoot() : nullptr, [&](GTreeEntry* entry) {
        GPreferenceValue* value = valueOf(entry);
        const char* command = value ? value->getCommandName().chars8() : nullptr;
        // Preferences without a command have an empty name and must not match. Returning false
        // once one is found ends the walk.
        if (command && *command && name && std::string(command) == name)
            found = value;
        return !found;
    });
    if (!found) {
        showStatusText(formatStatus(changedText, action->getTitle()));
        return 0;
    }
    const int32 result = found->stepValue();
    // A negative result still counts as handled, but no status is shown for it.
    if (result < 0)
        return 1;
    String status;
    if (found->getKind() == GPreferenceValue::kOnOff) {
        // For an on/off value the step result is the new state: zero selects the "Deactivated"
        // text.
        status = formatStatus(result ? activatedText : deactivatedText, action->getTitle());
    } else {
        status = action->getTitle();
        status.appendText8(": ");
        String entry;
        // Read after the step, so the status names the newly chosen entry, as in "Tool: Pencil".
        found->getValue()->toString(entry);
        status.appendString(entry);
    }
    showStatusText(status);
    return 1;
}

bool GPreferenceManager::saveAttributes(FAttributes& attributes) {
    auto save = [&attributes](CmObject* data) {
        if (!data || !data->isOfClass(GPreference::kClassName, true))
            return;
        String path;
        // The defaults path is the key under which loadAttributes looks the preference up again; a
        // preference without one is left out of the preset.
        if (static_cast<GPreference*>(data)->getDefaultsPath(path))
            attributes.setObjectAttributes(path.chars8(), data);
    };
    if (!storeMarkedOnly) {
        forEachPreference(tree, save);
        return true;
    }
    walkEntries(tree ? tree->getRoot() : nullptr, [&](GTreeEntry* entry) {
        // Returning true goes on with the walk, so a marked page below an unmarked one is still
        // stored.
        if (!entry->mayHaveChildren() || !entry->hasFlag(kMarked))
            return true;
        if (CmObject* data = entry->getData()) {
            save(data);
            return true;
        }
        // A page without its own preference stands for its direct children. Subpages without data
        // are passed over by save and depend on their own mark.
        for (GTreeEntry* child = entry->getFirstChild(); child; child = child->getNextSibling())
            save(child->getData());
        return true;
    });
    return true;
}

bool GPreferenceManager::loadAttributes(FAttributes& attributes) {
    forEachPreference(tree, [&attributes](GPreference* preference) {
        String path;
        // A preference the preset does not contain keeps its present value.
        if (!preference->getDefaultsPath(path) || !attributes.getAttributes(path.chars8()))
            return;
        attributes.loadObject(path.chars8(), preference);
        // The editor applies the preferences whose shown flag is set, so this includes a loaded
        // one even when its page was never opened.
        preference->setShownFlag(1);
    });
    return true;
}

String GPreferenceManager::makeEntryPath(GTreeEntry* entry) {
    std::u16string text;
    // Climbs from the entry to the root, putting names in front. For "Tools" under "Editing" the
    // text grows from "-Tools" to "-Editing-Tools" to "Preferences-Editing-Tools", and the cut
    // below leaves "Editing-Tools". The cut is at the first '-', so the root's name must not
    // contain one.
    for (GTreeEntry* at = entry; at; at = at->getParentEntry()) {
        String name = at->getData() ? nameOf(at) : String(at->getName().chars16());
        const char16* chars = name.chars16();
        text.insert(0, chars ? chars : u"");
        if (at->getParentEntry())
            text.insert(0, u"-");
    }
    // The root's name and the first '-' go.
    const size_t dash = text.find(u'-');
    // The root alone has no '-' and gives an empty path.
    text = dash == std::u16string::npos ? std::u16string() : text.substr(dash + 1);
    return String(text.c_str());
}

int32 GPreferenceManager::findFocusIndex(const char16* focusPath) {
    // The editor takes -1 as a request for the page remembered in the defaults, so an empty or
    // unknown path falls back to that.
    if (!focusPath || !*focusPath || !tree)
        return -1;
    // Counted as the editor counts: the pages below the root, depth first.
    int32 index = -1, count = 0;
    GTreeEntry* root = tree->getRoot();
    walkEntries(root, [&](GTreeEntry* entry) {
        if (entry == root || !entry->mayHaveChildren())
            return true;
        if (sameText(makeEntryPath(entry), focusPath)) {
            index = count;
            return false;
        }
        // Raised only after a miss, so the index starts at zero: with the pages "General",
        // "Editing" and "Editing-Tools" in that order, the last one gives 2. The rule for what
        // counts must match the editor's pageAt, or another page opens.
        count++;
        return true;
    });
    return index;
}

void GPreferenceManager::openEditor(const char16* focusPath) {
    auto* editor = new GPreferenceEditor(tree, findFocusIndex(focusPath));
    editor->runModal();
    // Releases the reference from new once the modal run has returned; the editor's destructor
    // then ends the edits and remembers the focused page.
    editor->dropReference();
}

}  // namespace Kestrovan
