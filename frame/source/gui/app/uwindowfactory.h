// UWindowFactory: knows one kind of window. It names the kind with a factory
// ID (stored in layouts), recognises the windows it made, decides whether a
// layout that does not name a window may close it, creates a new window,
// writes a window's state into an attribute tree and brings a window back
// from such a tree. The window manager keeps the registered factories; a
// window takes part in layouts only when a factory recognises it.
//
// The context is an opaque object handed through from the caller of the
// manager's capture and apply operations (null for the manager's own).
#pragma once

#include "containers/cmobject.h"

namespace Kestrovan {

class FAttributes;
class UWindow;

class UWindowFactory : public CmObject {
    FCLASS(UWindowFactory, CmObject)

public:
    // Not registered.
    UWindowFactory() = default;
    // With registering: appended to the window manager's factories (the
    // manager made when missing), whose list holds a reference. Factories do
    // not unregister themselves when they go; their owners do.
    explicit UWindowFactory(bool registering);
    UWindowFactory(const UWindowFactory&) = delete;
    UWindowFactory& operator=(const UWindowFactory&) = delete;

    // The ID of the kind of window, or null.
    virtual const char* getFactoryID() = 0;
    // True when this factory made or owns the window.
    virtual bool isFactoryOf(UWindow* window) = 0;
    // True when applying a layout without the window may close it.
    virtual bool mayCloseWindow(UWindow* window, CmObject* context) = 0;
    // A new window (one reference for the caller), or null.
    virtual UWindow* createWindow(CmObject* context);
    // createWindow, then applyState on it; the window or null.
    virtual UWindow* restoreWindow(FAttributes* tree, CmObject* context);
    // The window reads the tree with its updates deferred, is marked placed
    // and opens. True.
    virtual bool applyState(UWindow* window, FAttributes* tree);
    // The window's attribute form into the tree; its answer.
    virtual bool saveState(UWindow* window, FAttributes* tree, CmObject* context);
};

}  // namespace Kestrovan
