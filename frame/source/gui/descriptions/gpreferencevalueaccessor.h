// GPreferenceValueAccessor: the values of preferences by name, as the view
// builder asks for them when neither the shared GUI values nor the controller
// know a name: "pref:" followed by the preference's path. One object per
// process, made on first use (never while the framework terminates) and
// released with the framework's singletons.
//
// The preferences themselves live in the editing layer above; it installs
// the lookup (lookupHook). Without it no preference answers.
#pragma once

#include "containers/cmobject.h"

namespace Kestrovan {

class UValue;

class GPreferenceValueAccessor : public CmObject {
    FCLASS(GPreferenceValueAccessor, CmObject)

public:
    // The preference value of the path (after "pref:"), no reference added;
    // null when there is none.
    typedef UValue* (*LookupHook)(const char* path);
    static inline LookupHook lookupHook = nullptr;

    const MetaClass* getMetaClass() const override { return nullptr; }

    // The accessor; made when there is none and create is set, unless the
    // framework is terminating. May be null.
    static GPreferenceValueAccessor* instance(bool create);

    // The value of a "pref:" name (no reference added), or null.
    UValue* getValue(const char* name);

private:
    static inline FObject* theInstance = nullptr;
};

}  // namespace Kestrovan
