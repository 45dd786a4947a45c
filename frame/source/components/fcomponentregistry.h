// FComponentRegistry: the process-wide registry of component descriptions,
// which makes component instances by class ID or by category and index.
// Code below the components library reaches it only through this interface
// and the installed instance.
#pragma once

#include "base/funknown.h"

namespace Kestrovan {

class FComponentRegistry {
public:
    virtual ~FComponentRegistry() = default;

    // The registry of the process; null while none is installed.
    static FComponentRegistry* instance() { return installed; }
    // Installs the registry (null removes it); the caller keeps ownership.
    static void setInstance(FComponentRegistry* registry) { installed = registry; }

    // A new instance of the component with the class ID, one reference for
    // the caller; null when no description has the ID or it cannot make one.
    // With flag 0 the answer is the component's own instance, not wrapped in
    // a holder.
    virtual FUnknown* createInstanceOfClass(const FUID& classID, int32 flag) = 0;

    // A new instance of the component described under the class ID, made
    // with the context (the object that asks, or null); one reference for the
    // caller, null when there is none. A registry without such components
    // answers null.
    virtual FUnknown* createInstanceByID(FUnknown* /*context*/, const FUID& /*classID*/) {
        return nullptr;
    }
    // A new instance of the index-th component of the category, as above.
    virtual FUnknown* createInstance(FUnknown* /*context*/, const char* /*category*/,
                                     int32 /*index*/) {
        return nullptr;
    }
    // The number of components of the category.
    virtual int32 countComponents(const char* /*category*/) { return 0; }

private:
    inline static FComponentRegistry* installed = nullptr;
};

}  // namespace Kestrovan
