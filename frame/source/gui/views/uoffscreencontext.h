// UOffscreenContext: a draw context whose device is an offscreen over a
// bitmap, for outside code that draws into a picture instead of a window.
// It is empty (no bitmap, no device; every drawing call does nothing) until
// a bitmap is made or attached, and stays bound to that bitmap for life.
// Registered by class ID only (the ID of IOffscreenContext); the class
// factory hands out the new object's IOffscreenContext interface.
#pragma once

#include "gui/views/ioffscreencontext.h"
#include "gui/views/udrawcontext.h"

namespace Kestrovan {

class UBitmap;

class UOffscreenContext : public UDrawContext, public IOffscreenContext {
    FCLASS(UOffscreenContext, UDrawContext)

public:
    // The largest side createBitmap makes.
    static constexpr int32 kMaxSide = 16384;

    UOffscreenContext() = default;
    // Drops the bitmap, then the device.
    ~UOffscreenContext() override;

    // The registered create function (under the IOffscreenContext ID): a new
    // empty context.
    static FObject* createInstance();

    // FUnknown: IOffscreenContext and IDrawContext, else as FObject.
    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return UDrawContext::addReference(); }
    int32 dropReference() override { return UDrawContext::dropReference(); }

    // 1 with a bitmap already there, and for a side of 0 or less or above
    // kMaxSide.
    int32 createBitmap(int32 width, int32 height) override;
    // 1 with a bitmap already there and for anything but a framework
    // bitmap.
    int32 attachBitmap(FUnknown* bitmap) override;
    // 1 unless the device is an offscreen with a bitmap; a 32-bit
    // device-independent bitmap has its alpha floored first.
    int32 getBitmap(void** bitmap, int32 alphaFloor) override;

    UBitmap* getDrawnBitmap() const { return bitmap; }

private:
    // The offscreen over the bitmap becomes the device.
    void drawInto(UBitmap* target);

    UBitmap* bitmap = nullptr;
};

}  // namespace Kestrovan
