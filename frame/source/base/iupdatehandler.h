// The interfaces of the process-wide hub of change notification. FObject
// reports its changes through the global IUpdateHandler.
#pragma once

#include "base/funknown.h"

namespace Kestrovan {

class IUpdateHandler : public FUnknown {
public:
    static constexpr FUID iid{0xF5246D56, 0x86544D60, 0xB026AFB5, 0x7B697B37};

    // Every operation answers 0 when done, 1 when there was nothing to do or
    // an argument was null.
    virtual int32 attachDependent(FUnknown* object, IDependent* dependent) = 0;
    virtual int32 detachDependent(FUnknown* object, IDependent* dependent) = 0;
    virtual int32 notifyDependents(FUnknown* object, int32 message) = 0;
    virtual int32 queueDeferredChange(FUnknown* object, int32 message) = 0;

protected:
    ~IUpdateHandler() = default;
};

class IUpdateManager : public FUnknown {
public:
    static constexpr FUID iid{0x030B780C, 0xD6E6418D, 0x8CE00BC2, 0x09C834D4};

    virtual int32 cancelDeferredChanges(FUnknown* object) = 0;
    // Delivers the queued changes of object, or of every object when null.
    virtual int32 deliverDeferredChanges(FUnknown* object) = 0;

protected:
    ~IUpdateManager() = default;
};

}  // namespace Kestrovan
