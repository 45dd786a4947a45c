/*
 * Stores named view, control and scheme records and finds them again by name. Each registerClass
 * allocates a record and appends it, and each lookup walks the list from its front, both through
 * templates shared by the three record types.
 */
#include "gui/descriptions/uiclassregistry.h"

#include <cstring>

namespace Kestrovan {

namespace {

// One owning list per registry, released at exit.
template <class Record>
CmILinkedList& registry() {
    // Constructed on first use, so a registration made by a static initialiser in another source
    // file finds a ready list whatever the order of initialisation. Each Record type instantiates
    // its own list.
    static CmILinkedList list;
    return list;
}

template <class Record>
bool append(Record* record) {
    CmILinkedList& list = registry<Record>();
    list.setOwnership(1);
    return list.add(record);
}

template <class Record>
Record* find(const char* name) {
    // strcmp needs two valid strings, so a null name counts as not found.
    if (!name)
        return nullptr;
    CmILinkedList& list = registry<Record>();
    for (CmILink* link = list.getCount() ? list.at(0) : nullptr; link; link = link->getNext()) {
        auto* record = static_cast<Record*>(link);
        if (std::strcmp(record->name.chars8(), name) == 0)
            return record;
    }
    return nullptr;
}

}  // namespace

UViewClass::UViewClass(const char* name, UViewCreateFunction create) : name(name), create(create) {}

bool UViewClass::registerClass(const char* name, UViewCreateFunction create) {
    return append(new UViewClass(name, create));
}

UViewClass* UViewClass::lookup(const char* name) {
    return find<UViewClass>(name);
}

UControlClass::UControlClass(const char* name, UViewCreateFunction create)
    : name(name), create(create) {}

bool UControlClass::registerClass(const char* name, UViewCreateFunction create) {
    return append(new UControlClass(name, create));
}

UControlClass* UControlClass::lookup(const char* name) {
    return find<UControlClass>(name);
}

USchemeClass::USchemeClass(const char* name, UScheme* scheme) : name(name), scheme(scheme) {}

bool USchemeClass::registerClass(const char* name, UScheme* scheme) {
    return append(new USchemeClass(name, scheme));
}

USchemeClass* USchemeClass::lookup(const char* name) {
    return find<USchemeClass>(name);
}

}  // namespace Kestrovan
