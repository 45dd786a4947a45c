#include "gui/descriptions/gpreferencevalueaccessor.h"

#include <cstring>

namespace Kestrovan {

GPreferenceValueAccessor* GPreferenceValueAccessor::instance(bool create) {
    if (!theInstance && create && !FObject::isTerminating()) {
        theInstance = new GPreferenceValueAccessor;
        registerSingleton(&theInstance);
    }
    return static_cast<GPreferenceValueAccessor*>(theInstance);
}

UValue* GPreferenceValueAccessor::getValue(const char* name) {
    static const char kPrefix[] = "pref:";
    if (!name || std::strncmp(name, kPrefix, sizeof(kPrefix) - 1) != 0 || !lookupHook)
        return nullptr;
    return lookupHook(name + sizeof(kPrefix) - 1);
}

}  // namespace Kestrovan
