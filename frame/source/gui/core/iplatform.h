// The platform services of the user interface as components reach them
// without knowing the controller (IPlatform, IPlatform2), and the two kinds
// of object that the controller calls back: idle handlers and keyboard
// hooks.
#pragma once

#include "base/funknown.h"

namespace Kestrovan {

// Called on every idle pass of the main thread while registered.
class IIdleHandler : public FUnknown {
public:
    static constexpr FUID iid{0x8D0F3C27, 0x1B6E4A95, 0xA3C7E012, 0x5F49B86D};

    virtual void onIdle() = 0;

protected:
    ~IIdleHandler() = default;
};

// Sees every key before the views do; true when it consumed the key. A key
// is a key code: modifiers in bits 24-31, virtual key in bits 16-23, the
// 16-bit character in bits 0-15.
class IKeyboardHook : public FUnknown {
public:
    static constexpr FUID iid{0x2E71A6C4, 0x90D3452B, 0x8B1F6E37, 0xC04A9D18};

    virtual bool onKeyDown(uint32 key) = 0;
    virtual bool onKeyUp(uint32 key) = 0;

protected:
    ~IKeyboardHook() = default;
};

class IPlatform : public FUnknown {
public:
    static constexpr FUID iid{0x6A93D5E1, 0x3F0C4B72, 0x91E8A24D, 0x7B16C05F};

    // One idle pass, then the platform's pending events.
    virtual int32 processPendingEvents() = 0;
    virtual int32 addIdleHandler(IIdleHandler* handler) = 0;
    // 0 when removed, 2 when it was not registered.
    virtual int32 removeIdleHandler(IIdleHandler* handler) = 0;
    virtual void setWaitCursor(bool on) = 0;
    virtual bool isWaitCursor() = 0;
    virtual void showMouseCursor(bool show) = 0;
    // The busy window: 0 done, 2 no usable window, 4 already disabled (or,
    // for enableApplication, not disabled).
    virtual int32 disableApplication(const char16* text) = 0;
    virtual int32 disableApplicationWithWindow(FUnknown* window) = 0;
    virtual int32 enableApplication() = 0;
    virtual bool isModalActive() = 0;
    virtual void sleep(int32 milliseconds) = 0;
    // Milliseconds of the clock; compare two readings by their difference.
    virtual uint32 getTicks() = 0;

protected:
    ~IPlatform() = default;
};

class IPlatform2 : public IPlatform {
public:
    static constexpr FUID iid{0xC35B8E02, 0x6D1F4A39, 0xB7204E6C, 0x1A98F3D5};

    virtual bool isQuitting() = 0;
    virtual bool isApplicationActive() = 0;
    virtual bool isMainThreadCaller() = 0;
    virtual bool isUserCancelPending() = 0;
    virtual int32 getKeyModifierBits() = 0;
    virtual bool isDoubleClick() = 0;
    virtual bool detectDrag() = 0;

protected:
    ~IPlatform2() = default;
};

}  // namespace Kestrovan
