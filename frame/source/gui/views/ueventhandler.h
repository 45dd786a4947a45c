// IEventHandler and UEventHandler: the application-wide watch on input.
// Windows offer their mouse events and their moves and size changes, and the
// key dispatch offers every key, to the one global dispatcher before views
// see them; the dispatcher passes each call on to every handler registered
// with it. A handler that consumes a mouse press or a key keeps it from the
// rest of the system.
#pragma once

#include "base/fslotregistry.h"
#include "base/tarray.h"
#include "containers/cmobject.h"
#include "gui/core/ukeycode.h"

namespace Kestrovan {

class UWindow;

// A watcher of input; not reference counted. Each operation does nothing by
// default and answers false (not consumed).
class IEventHandler {
public:
    virtual bool onMouseDown(UWindow* /*window*/, int16 /*buttons*/) { return false; }
    virtual bool onMouseUp(UWindow* /*window*/, int16 /*buttons*/) { return false; }
    virtual bool onMouseMove(UWindow* /*window*/) { return false; }
    virtual bool onKeyDown(UKeyCode /*key*/) { return false; }
    virtual bool onKeyUp(UKeyCode /*key*/) { return false; }
    virtual void onWindowMoved(UWindow* /*window*/) {}
    virtual void onWindowSized(UWindow* /*window*/) {}

protected:
    ~IEventHandler() = default;
};

class UEventHandler : public CmObject, public IEventHandler {
    FCLASS(UEventHandler, CmObject)

public:
    // An empty dispatcher, reference count 1.
    UEventHandler();
    ~UEventHandler() override;

    // A new dispatcher with a copy of the handler list.
    UEventHandler* clone() const override;

    // Appends the handler (no reference; a handler added twice is called
    // twice); 1. A null handler is not added: 0.
    int32 addHandler(IEventHandler* handler);
    // Removes the first entry of the handler; nothing when there is none. 0.
    int32 removeHandler(IEventHandler* handler);
    int32 countHandlers() const { return handlers.getCount(); }

    // Each asks every handler in list order, also those added during the
    // call; true when any of them consumed the event.
    bool onMouseDown(UWindow* window, int16 buttons) override;
    bool onMouseUp(UWindow* window, int16 buttons) override;
    bool onMouseMove(UWindow* window) override;
    bool onKeyDown(UKeyCode key) override;
    bool onKeyUp(UKeyCode key) override;
    void onWindowMoved(UWindow* window) override;
    void onWindowSized(UWindow* window) override;

    // The process's dispatcher, made by the application object and deleted
    // when it releases its globals; null outside that time, so callers test
    // it before use.
    static UEventHandler* getGlobal() { return global; }
    static void setGlobal(UEventHandler* handler) { global = handler; }

private:
    TArray<IEventHandler*> handlers;
    // Inline, so one pointer per process across the shared libraries.
    static inline UEventHandler* global = nullptr;
    static inline const FSlot globalSlot{&global, "UEventHandler::global", "kestrovan_gui_views",
                                         FSlot::setWhileStarting("kestrovan_gui_app")};
};

}  // namespace Kestrovan
