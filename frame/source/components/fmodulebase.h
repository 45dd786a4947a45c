// FModuleBase: a loaded module of components. It counts the component
// instances that are alive, so that it unloads its code only when none is
// left.
#pragma once

#include "base/ftypes.h"

namespace Kestrovan {

class CmDelegatingUnknown;

class FModuleBase {
public:
    virtual ~FModuleBase() = default;

    // Under the module's lock: one more live instance, held by the holder;
    // answers the new count.
    virtual int32 addInstance(CmDelegatingUnknown* holder) = 0;
    // Under the module's lock: one live instance fewer (never below 0); at 0
    // a module not marked to stay loaded unloads its code. Answers the new
    // count.
    virtual int32 removeInstance(CmDelegatingUnknown* holder) = 0;
};

}  // namespace Kestrovan
