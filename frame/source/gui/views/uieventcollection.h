// The actions that a GUI description attaches to six events of a view (the
// mouse entering, leaving, pressing, releasing; a switch turning on or
// off): scripts run with the view as their context, or animations played
// on its picture. One collection for the process maps each view (by
// identity, not kept alive) to an entry of six handlers, and makes sure
// that at most one handler of an entry runs at a time.
#pragma once

#include <unordered_map>

#include "base/fslotregistry.h"
#include "containers/cmobject.h"
#include "gui/graphics/ugeometry.h"

namespace Kestrovan {

class UAnimatedBitmap;
class UAnimation;
class UIEventEntry;
class UView;

class UIEventHandler : public CmObject {
    FCLASS(UIEventHandler, CmObject)

public:
    UIEventHandler() = default;
    CmObject* clone() const override;

    // Starts the action.
    virtual void execute() {}
    // Stops it: at once, or when it can.
    virtual void stop(bool) {}
    // The action ended: the entry has no current handler any more.
    virtual void finished();

    UIEventEntry* getEntry() const { return entry; }
    void setEntry(UIEventEntry* owner) { entry = owner; }

protected:
    UIEventEntry* entry = nullptr;
};

// Plays an animation on an animated bitmap. The executor holds a reference
// to the bitmap: its entry goes only when the view's destructor has run
// down to the view part, after a switch has let its own picture go.
class UAnimationExecutor : public UIEventHandler {
    FCLASS(UAnimationExecutor, UIEventHandler)

public:
    // Takes over the animation's creation reference and observes it; the
    // bitmap (may be null) gets a reference.
    UAnimationExecutor(UAnimation* animation, UAnimatedBitmap* bitmap);
    ~UAnimationExecutor() override;
    CmObject* clone() const override;

    void objectUpdated(CmObject* changed, int32 message) override;
    void execute() override;
    void stop(bool now) override;

    UAnimation* getAnimation() const { return animation; }
    UAnimatedBitmap* getAnimatedBitmap() const { return bitmap; }

private:
    UAnimation* animation = nullptr;
    UAnimatedBitmap* bitmap = nullptr;
};

// Runs a script of the description with the view as its current view.
// Scripts are run by the script binding, which registers the runner; until
// it does, executing does nothing.
class UIScriptExecutor : public UIEventHandler {
    FCLASS(UIScriptExecutor, UIEventHandler)

public:
    typedef void (*ScriptRunner)(CmObject* script, UView* view);
    static inline ScriptRunner runner = nullptr;
    static inline const FSlot runnerSlot{&runner, "UIScriptExecutor::runner", "kestrovan_gui_views",
                                         FSlot::filledBy("kestrovan_gui_descriptions")};

    // The script (may be null) gets a reference; the view is not counted.
    UIScriptExecutor(CmObject* script, UView* view);
    ~UIScriptExecutor() override;
    CmObject* clone() const override;

    void execute() override;

    CmObject* getScript() const { return script; }
    UView* getView() const { return view; }

private:
    CmObject* script = nullptr;
    UView* view = nullptr;
};

// The six handlers of one view.
class UIEventEntry : public CmObject {
    FCLASS(UIEventEntry, CmObject)

public:
    static constexpr int32 kEventCount = 6;

    UIEventEntry() = default;
    ~UIEventEntry() override;
    CmObject* clone() const override;

    // Runs event index (or -1 for none): starts its handler, stopping
    // another running one at once; without a handler asks the running one
    // to end when it can.
    void runEvent(int32 index);
    // Takes over the handler's reference; releases the one stored before.
    void setHandler(int32 index, UIEventHandler* handler);
    UIEventHandler* getHandler(int32 index) const;
    UIEventHandler* getCurrentHandler() const { return current; }
    void clearCurrentHandler(UIEventHandler* handler) {
        if (current == handler)
            current = nullptr;
    }

private:
    UIEventHandler* handlers[kEventCount] = {};
    UIEventHandler* current = nullptr;
};

class UIEventCollection : public CmObject {
    FCLASS(UIEventCollection, CmObject)

public:
    enum Event : int32 {
        kMouseOver = 0,
        kMouseOut = 1,
        kMouseDown = 2,
        kMouseUp = 3,
        kSwitchOn = 4,
        kSwitchOff = 5,
    };
    // The description attribute of each event, by index.
    static const char* getEventName(int32 index);

    // The one collection of the process.
    static UIEventCollection& instance();
    // The process's collection when it was made and its mouse dispatch is
    // on, else null: what windows pass their mouse events to.
    static UIEventCollection* dispatching() {
        return processCollection && processCollection->mouseDispatch ? processCollection : nullptr;
    }

    UIEventCollection() = default;
    ~UIEventCollection() override;
    CmObject* clone() const override;

    // Stores the handler (taking over the caller's reference; null clears)
    // for the view's event; makes the view's entry when it has none.
    void setHandler(UView* view, int32 index, UIEventHandler* handler);
    UIEventHandler* getHandler(UView* view, int32 index) const;
    bool hasEntry(UView* view) const;
    // False when the view has no entry; else runs the event and answers true.
    bool fireEvent(UView* view, int32 index);
    // Forgets the view.
    void removeView(UView* view);
    // What the view destructor calls: removeView on the process's
    // collection while it exists (views may outlive it at exit).
    static void forgetView(UView* view);

    // Mouse events of a window (root view, point in its coordinates); the
    // windows pass them only while the mouse dispatch is on.
    void onMouseMove(UView* root, const Point& where);
    void onMouseDown(UView* root, const Point& where);
    void onMouseUp(UView* root, const Point& where);
    // The innermost entry below the view at the point (the view itself is
    // never a candidate).
    UIEventEntry* findEntryAt(UView* view, const Point& where) const;

    uint32 getMouseDispatch() const { return mouseDispatch; }
    void setMouseDispatch(uint32 on) { mouseDispatch = on; }
    UView* getHoverView() const { return hoverView; }
    UIEventEntry* getHoverEntry() const { return hoverEntry; }

private:
    UIEventEntry* findEntry(UView* view) const;
    // Mouse events in a window behind a modal dialog are ignored.
    static bool blockedByModal(UView* root);

    std::unordered_map<UView*, UIEventEntry*> entries;
    UView* hoverView = nullptr;
    UIEventEntry* hoverEntry = nullptr;
    uint32 mouseDispatch = 0;
    bool isProcessCollection = false;
    static inline UIEventCollection* processCollection = nullptr;
};

}  // namespace Kestrovan
