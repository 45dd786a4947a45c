/*
 * Maps action names to modifier words and stores the mapping as readable text. Each GEditModifiers
 * keeps its actions sorted by name, and all lookups and insertions rely on that order.
 * GEditModifierPool owns a list of such sets and passes saving and loading on to them, with an
 * attribute tree between the sets and the XML file. Loading only updates sets and actions that are
 * already there, so they have to be added before loadFromFile is called.
 */
#include "edit/modifiers/geditmodifiers.h"

#include <algorithm>
#include <cstring>

#include "base/fstring.h"
#include "containers/fattributes.h"
#include "containers/iptr.h"
#include "gui/core/ucontroller.h"
#include "storage/fxmlarchive.h"

namespace Kestrovan {

MetaClass GEditModifiers::metaClass("GEditModifiers", &GEditModifiers::create, nullptr,
                                    &CmObject::metaClass, 0);
MetaClass GEditModifierPool::metaClass("GEditModifierPool", &GEditModifierPool::create, nullptr,
                                       &CmObject::metaClass, 0);

// --- GEditModifiers ----------------------------------------------------------------

GEditModifiers::GEditModifiers(const char* name) : name(name ? name : "") {}

FObject* GEditModifiers::create() {
    return new GEditModifiers("");
}

// Binary search over the sorted list. lower_bound yields the first name not less than the key, so
// a second comparison is needed to tell a hit from a mere insertion point.
int32 GEditModifiers::indexOf(const char* action) const {
    if (!action)
        return -1;
    auto found = std::lower_bound(actions.begin(), actions.end(), action,
                                  [](const Action& entry, const char* key) {
                                      return std::strcmp(entry.first.c_str(), key) < 0;
                                  });
    if (found == actions.end() || found->first != action)
        return -1;
    return int32(found - actions.begin());
}

void GEditModifiers::setModifiers(const char* action, int32 word) {
    if (!action)
        return;
    int32 index = indexOf(action);
    if (index >= 0) {
        actions[size_t(index)].second = int64(word);
        return;
    }
    // Inserting at the lower bound keeps the list sorted: "Link" added to "Copy" and "Move" lands
    // at index 1. Positions behind it shift by one, so an index must not be kept across the
    // addition of an action.
    auto place = std::lower_bound(actions.begin(), actions.end(), action,
                                  [](const Action& entry, const char* key) {
                                      return std::strcmp(entry.first.c_str(), key) < 0;
                                  });
    actions.insert(place, Action(action, int64(word)));
}

// An unknown action and one stored with no modifiers both give 0; countActions and getActionName
// can tell them apart.
int32 GEditModifiers::getModifiers(const char* action) const {
    int32 index = indexOf(action);
    return index >= 0 ? int32(actions[size_t(index)].second) : 0;
}

const char* GEditModifiers::getActionName(int32 index) const {
    return index >= 0 && index < countActions() ? actions[size_t(index)].first.c_str() : nullptr;
}

int32 GEditModifiers::getModifiersAt(int32 index) const {
    return index >= 0 && index < countActions() ? int32(actions[size_t(index)].second) : 0;
}

// Changes the word only, so the sort order holds. As in setModifiers, a clash with another action
// is left for hasConflicts to find.
bool GEditModifiers::setModifiersAt(int32 index, int32 word) {
    if (index < 0 || index >= countActions())
        return false;
    actions[size_t(index)].second = int64(word);
    return true;
}

bool GEditModifiers::hasConflicts() const {
    for (size_t i = 0; i < actions.size(); i++) {
        int32 word = int32(actions[i].second);
        // Zero means no modifier, and any number of actions may share it.
        if (word == 0)
            continue;
        for (size_t j = i + 1; j < actions.size(); j++)
            if (int32(actions[j].second) == word)
                return true;
    }
    return false;
}

// The order of the text is fixed and differs from the order of the bits: 13, which is 1 + 4 + 8,
// gives "Shift+Command+Control". Bits beyond the four known ones are ignored.
std::string GEditModifiers::getModifierText(int32 word) {
    std::string text = (word & kShift) ? "Shift" : "";
    const struct {
        int32 bit;
        const char* name;
    } names[] = {{kCommand, "Command"}, {kOption, "Option"}, {kControl, "Control"}};
    for (const auto& entry : names) {
        if (!(word & entry.bit))
            continue;
        if (!text.empty())
            text += '+';
        text += entry.name;
    }
    return text;
}

int32 GEditModifiers::parseModifierText(const char16* text) {
    // The sets share the controller's modifier bits and names.
    return UController::parseModifierText(text);
}

bool GEditModifiers::saveAttributes(FAttributes& attributes) {
    for (const Action& action : actions) {
        int32 word = int32(action.second);
        // A word of 0 has an empty modifier text, so "none" is written to make the entry readable.
        // It contains none of the modifier names and therefore reads back as 0.
        std::string text = word ? getModifierText(word) : std::string("none");
        String wide;
        wide.assignText8(text.c_str());
        attributes.setString16(action.first.c_str(), wide.chars16(), true);
    }
    return true;
}

bool GEditModifiers::loadAttributes(FAttributes& attributes) {
    // Kept for the rollback below. An action that the attributes do not mention keeps its present
    // word.
    std::vector<Action> before = actions;
    for (Action& action : actions) {
        String text;
        if (attributes.getStringObject(action.first.c_str(), text))
            action.second = int64(parseModifierText(text.chars16()));
    }
    // Checked only after all words are read, because two actions that swap their words would clash
    // halfway through. With a conflict the old words return, and the result is still true.
    if (hasConflicts())
        actions = std::move(before);
    return true;
}

GEditModifiers* GEditModifiers::clone() const {
    auto* copy = new GEditModifiers(name.c_str());
    copy->actions = actions;
    return copy;
}

// --- GEditModifierPool -------------------------------------------------------------

GEditModifierPool::GEditModifierPool() : sets(0, 10) {
    // The pool owns its sets, so a set handed to addModifiers must not be released by the caller
    // afterwards.
    sets.setOwnership(CmContainer::kOwns);
}

GEditModifierPool::~GEditModifierPool() {
    sets.removeAll();
}

FObject* GEditModifierPool::create() {
    return new GEditModifierPool;
}

GEditModifierPool& GEditModifierPool::global() {
    // Created on first use, so code that runs during static initialisation can already add sets.
    static GEditModifierPool pool;
    return pool;
}

void GEditModifierPool::addModifiers(GEditModifiers* set) {
    // Only the global pool, while still empty, calls the hook; clones and other pools never do.
    // The switch and the hook must therefore be set before the first set is added, as later
    // additions do not make up for it.
    if (this == &global() && sets.getCount() == 0 && editModifierPageSwitch && registerPage)
        registerPage();
    if (set)
        sets.add(set);
}

// Linear search in the order of addition, so of two sets with the same name the earlier one is
// found.
GEditModifiers* GEditModifierPool::findModifiers(const char* name) const {
    if (!name)
        return nullptr;
    for (int32 i = 0; i < sets.getCount(); i++) {
        auto* set = static_cast<GEditModifiers*>(sets.at(i));
        if (std::strcmp(set->getName(), name) == 0)
            return set;
    }
    return nullptr;
}

GEditModifiers* GEditModifierPool::getModifiersAt(int32 index) const {
    return index >= 0 && index < sets.getCount() ? static_cast<GEditModifiers*>(sets.at(index))
                                                 : nullptr;
}

bool GEditModifierPool::saveAttributes(FAttributes& attributes) {
    for (int32 i = 0; i < sets.getCount(); i++) {
        auto* set = static_cast<GEditModifiers*>(sets.at(i));
        attributes.setObjectAttributes(set->getName(), set);
    }
    return true;
}

// Walks the sets, not the attributes, so stored data without a matching set creates nothing.
bool GEditModifierPool::loadAttributes(FAttributes& attributes) {
    for (int32 i = 0; i < sets.getCount(); i++) {
        auto* set = static_cast<GEditModifiers*>(sets.at(i));
        attributes.loadObject(set->getName(), set);
    }
    return true;
}

// A deep copy: each set is cloned and the new pool takes over the clone, so changes to one pool do
// not show in the other.
GEditModifierPool* GEditModifierPool::clone() const {
    auto* copy = new GEditModifierPool;
    for (int32 i = 0; i < sets.getCount(); i++)
        copy->addModifiers(static_cast<GEditModifiers*>(sets.at(i))->clone());
    return copy;
}

bool GEditModifierPool::saveToFile() const {
    Held<FAttributes> tree(FAttributes::newTree());
    // saveAttributes is not const in the base interface, but here it only reads the sets, so the
    // cast changes nothing in the pool.
    const_cast<GEditModifierPool*>(this)->saveAttributes(*tree);
    return FXmlArchive::saveFile(ConstString(kFileName), kRootName, tree.get(), false);
}

bool GEditModifierPool::loadFromFile() {
    Held<FAttributes> tree(FAttributes::newTree());
    // The file goes into a separate tree first, so a failed load leaves the sets as they were.
    if (!FXmlArchive::loadFile(ConstString(kFileName), kRootName, tree.get()))
        return false;
    return loadAttributes(*tree);
}

}  // namespace Kestrovan
