// FDefaultPool and FDefaults: the process-wide store of the user's defaults,
// in named groups with a version each. Code below the components library
// reaches it only through these interfaces and the installed pool.
#pragma once

#include "base/ftypes.h"

namespace Kestrovan {

// One group of defaults: 16-bit texts by key.
class FDefaults {
public:
    virtual ~FDefaults() = default;

    // The text stored under the key, null when there is none. The group
    // keeps the text; the caller copies it.
    virtual const char16* getString16(const char* key) = 0;
    // Stores a copy of the text under the key.
    virtual void setText(const char* key, const char16* text) = 0;
};

class FDefaultPool {
public:
    virtual ~FDefaultPool() = default;

    // The pool of the process; null while none is installed.
    static FDefaultPool* instance() { return installed; }
    // Installs the pool (null removes it); the caller keeps ownership.
    static void setInstance(FDefaultPool* pool) { installed = pool; }

    // The group of the name and version, made when missing if create is set;
    // null otherwise. The pool keeps the group.
    virtual FDefaults* getGroup(const char* name, int32 version, bool create) = 0;

private:
    inline static FDefaultPool* installed = nullptr;
};

}  // namespace Kestrovan
