// IDynamicLibrary: the host's loader of one dynamic library, offered to
// components through the class registry under the interface's own ID.
#pragma once

#include "base/funknown.h"

namespace Kestrovan {

class IPath;

class IDynamicLibrary : public FUnknown {
public:
    static constexpr FUID iid{0xC2E74A19, 0x0B6F4E83, 0x97D15A2C, 0x6E48B3F1};

    // Result codes of load.
    static constexpr int32 kLoaded = 0;
    static constexpr int32 kNotLoaded = 1;
    static constexpr int32 kAlreadyLoaded = 4;

    // Loads the library the path names: kLoaded, kNotLoaded (nothing held, a
    // later attempt is allowed) or kAlreadyLoaded (nothing changes).
    virtual int32 load(IPath* path) = 0;
    // The bundle or image of the held library, or null.
    virtual void* getNativeHandle() = 0;
    // A function of the held library by its plain name, or null.
    virtual void* findFunction(const char* name) = 0;

protected:
    ~IDynamicLibrary() = default;
};

}  // namespace Kestrovan
