/*
 * Keeps the texts that title, sort and locate a preference, with null sort keys, sections and keys
 * becoming empty, and hands new preferences to the manager through a slot that may be unfilled.
 */
#include "edit/commands/gpreference.h"

namespace Kestrovan {

GPreference::GPreference(const char16* title) : title(title) {}

GPreference::GPreference(const GPreference& other)
    : CmObject(),
      title(other.title),
      sortKey(other.sortKey),
      section(other.section),
      key(other.key),
      shown(other.shown) {}

bool GPreference::addToManager(GPreference* preference, const char16* const* path,
                               const char* sortKey) {
    if (!preference)
        return false;
    if (!managerAdder) {
        preference->dropReference();
        return false;
    }
    return managerAdder(preference, path, sortKey);
}

void GPreference::setTitle(const char16* text) {
    title = String(text);
}

String GPreference::getTitle() const {
    return title;
}

UView* GPreference::createView(const URect&) {
    return nullptr;
}

void GPreference::setSortKey(const char* text) {
    sortKey.assignText8(text ? text : "");
}

int32 GPreference::bindDefaults(const char* newSection, const char* newKey) {
    section.assignText8(newSection ? newSection : "");
    key.assignText8(newKey ? newKey : "");
    return 1;
}

bool GPreference::getDefaultsPath(String& out) const {
    if (key.isEmpty())
        return false;
    // Section "Audio" and key "Rate" give "AudioRate"; a preference set up through setKey gives
    // its key alone.
    out.assignText8(section.chars8() ? section.chars8() : "");
    out.appendText8(key.chars8());
    return true;
}

void GPreference::setKey(const char* newKey) {
    key.assignText8(newKey ? newKey : "");
    // An earlier bindDefaults may have left a section here; emptying it makes isStored false while
    // getDefaultsPath still succeeds.
    section.assignText8("");
}

}  // namespace Kestrovan
