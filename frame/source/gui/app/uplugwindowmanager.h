// The window manager for plug-ins: a plug-in registers its own window
// factories (IPlugWindowFactory) through IWindowManager, which the class
// factory hands out by its interface ID. Each registered plug-in factory is
// wrapped in a UPlugWindowFactory, a window factory of the window manager
// that forwards to the plug-in's interface. Main thread only.
#pragma once

#include "base/funknown.h"
#include "gui/app/uwindowfactory.h"

namespace Kestrovan {

class IWindow;

// A plug-in's window factory. Operations answer 0 for yes and done.
class IPlugWindowFactory : public FUnknown {
public:
    static constexpr FUID iid{0x9B3E6F21, 0x0C474A8D, 0xB5D2E718, 0x4FA6C03B};

    // The ID stored in layouts for the factory's windows.
    virtual const char* getFactoryId() = 0;
    // 0 when the factory takes responsibility for the window (null for no
    // window); extra is the context the window manager passes through.
    virtual int32 acceptsWindow(IWindow* window, FUnknown* extra) = 0;
    // A new window (one reference for the caller), or null.
    virtual FUnknown* createWindow(FUnknown* context) = 0;

protected:
    ~IPlugWindowFactory() = default;
};

class IWindowManager : public FUnknown {
public:
    static constexpr FUID iid{0x23F569F3, 0x6EBE44D6, 0x9C0364CE, 0x6908C3E8};

    // 0 done, 1 not done.
    virtual int32 registerFactory(IPlugWindowFactory* factory) = 0;
    virtual int32 unregisterFactory(IPlugWindowFactory* factory) = 0;

protected:
    ~IWindowManager() = default;
};

class UPlugWindowFactory : public UWindowFactory {
    FCLASS(UPlugWindowFactory, UWindowFactory)

public:
    // Registered with the window manager; holds a reference to the
    // plug-in's factory (none for null).
    explicit UPlugWindowFactory(IPlugWindowFactory* factory);
    ~UPlugWindowFactory() override;
    UPlugWindowFactory(const UPlugWindowFactory&) = delete;
    UPlugWindowFactory& operator=(const UPlugWindowFactory&) = delete;
    // An unregistered factory sharing the plug-in's factory.
    CmObject* clone() const override;

    const char* getFactoryID() override;
    // The window's identifier equals the factory ID (case-sensitive).
    bool isFactoryOf(UWindow* window) override;
    // The plug-in accepts the window (answers 0).
    bool mayCloseWindow(UWindow* window, CmObject* context) override;
    // The plug-in's new object when it is a framework window; else null.
    UWindow* createWindow(CmObject* context) override;
    // The window's attribute form, only for a window the plug-in accepts.
    bool saveState(UWindow* window, FAttributes* tree, CmObject* context) override;

    IPlugWindowFactory* getPlugFactory() const { return plugFactory; }

private:
    struct Unregistered {};
    UPlugWindowFactory(IPlugWindowFactory* factory, Unregistered);

    IPlugWindowFactory* plugFactory = nullptr;
};

class UPlugWindowManager : public IWindowManager, public CmObject {
    FCLASS(UPlugWindowManager, CmObject)

public:
    UPlugWindowManager() = default;
    // The class factory's create function (by the interface ID only).
    static FObject* create();

    // IWindowManager, then what FObject answers.
    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }
    CmObject* clone() const override { return new UPlugWindowManager; }

    // Wraps the factory in a new registered UPlugWindowFactory. 0.
    int32 registerFactory(IPlugWindowFactory* factory) override;
    // Removes and releases the wrapper of this plug-in factory (else the
    // first wrapper of a plug-in factory with the same ID); 1 when none.
    int32 unregisterFactory(IPlugWindowFactory* factory) override;
};

}  // namespace Kestrovan
