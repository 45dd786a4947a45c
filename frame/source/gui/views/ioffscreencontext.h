// IOffscreenContext: lets outside code draw into a bitmap instead of a
// window. The context is also an IDrawContext; this interface makes or
// attaches the bitmap it draws into, once, and hands it back for display.
// The order of the operations is part of the interface.
#pragma once

#include "base/funknown.h"

namespace Kestrovan {

class IOffscreenContext : public FUnknown {
public:
    static constexpr FUID iid{0x23E02587, 0xE5554F77, 0x98869E82, 0xD7FEB4E9};

    // A new 32-bit bitmap of the size to draw into; 0 when made.
    virtual int32 createBitmap(int32 width, int32 height) = 0;
    // Draws into the framework bitmap given (a reference held); 0 when
    // taken.
    virtual int32 attachBitmap(FUnknown* bitmap) = 0;
    // The bitmap drawn into (no reference added), every alpha below the
    // floor raised to it; 0 when there is one.
    virtual int32 getBitmap(void** bitmap, int32 alphaFloor) = 0;

protected:
    ~IOffscreenContext() = default;
};

}  // namespace Kestrovan
