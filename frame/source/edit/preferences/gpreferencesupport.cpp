/*
 * Shared helpers that cope with an absent scheme, defaults pool or translator, and that walk the
 * preference tree by recursion. forEachPreference is built from the two others: walkEntries hands
 * it each entry, and asPreference filters out the entries whose data object is missing or of
 * another class. Nothing is kept between calls.
 */
#include "edit/preferences/gpreferencesupport.h"

#include "containers/itranslator.h"
#include "edit/commands/gpreference.h"
#include "edit/trees/gtree.h"
#include "edit/trees/gtreeentry.h"
#include "gui/core/translatedtext.h"
#include "gui/views/uscheme.h"
#include "storage/fdefaults.h"

namespace Kestrovan {

int32 preferenceMetric(const char* name, int32 fallback) {
    UScheme* scheme = UScheme::getCurrent(UScheme::mainScheme);
    const int32 index = UScheme::findMetric(name);
    // The fallback also answers for a name that findMetric gives a negative index, even when a
    // scheme is there.
    return scheme && index >= 0 ? scheme->getMetric(index) : fallback;
}

FDefaults* preferenceDefaults(const String& section) {
    FDefaultPool* pool = FDefaultPool::instance();
    const char* name = section.chars8();
    return pool && name && *name ? pool->getGroup(name, 0, true) : nullptr;
}

String translatedKey(const char* key) {
    String text(key ? key : "");
    const char16* chars = text.chars16();
    if (chars)
        chars = translatedText(chars);
    return String(chars ? chars : u"");
}

GPreference* asPreference(CmObject* object) {
    return object && object->isOfClass(GPreference::kClassName, true)
               ? static_cast<GPreference*>(object)
               : nullptr;
}

bool walkEntries(GTreeEntry* entry, const std::function<bool(GTreeEntry*)>& visit) {
    if (!entry)
        return true;
    if (!visit(entry))
        return false;
    // The next sibling is read only after the child's visit has returned, so a visitor must not
    // remove or free the entry it is given.
    for (GTreeEntry* child = entry->getFirstChild(); child; child = child->getNextSibling())
        if (!walkEntries(child, visit))
            return false;
    return true;
}

void forEachPreference(GTree* tree, const std::function<void(GPreference*)>& visit) {
    walkEntries(tree ? tree->getRoot() : nullptr, [&](GTreeEntry* entry) {
        if (GPreference* preference = asPreference(entry->getData()))
            visit(preference);
        return true;
    });
}

}  // namespace Kestrovan
