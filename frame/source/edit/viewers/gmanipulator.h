// GManipulator: one mouse gesture in a viewer (a click, a rubber-band
// selection, the drag of a point, a line, the sizing of objects). The
// viewer's tool makes one at the press; it runs its own tracking loop
// until the button is released (state 1 started, 2 moving, 3 finished),
// tells its hooks and the viewer of every step, and turns the finished
// gesture into its effect. It lives for one gesture: the viewer that ran it
// deletes it.
//
// GInterpreter takes over the interpretation of a finished gesture.
// GNullManipulator stands for a press the tool has handled completely;
// GSelectManipulator collects the objects under a rubber band;
// GDirectManipulator moves what the viewer manipulates with clamping,
// snapping, auto-scroll and an axis lock; GLineManipulator draws a line.
#pragma once

#include "containers/cmarray.h"
#include "containers/fattributelistimp.h"
#include "gui/graphics/ugeometry.h"
#include "gui/views/uoverlaywindow.h"

namespace Kestrovan {

class GManipulationHook;
class GManipulator;
class GViewer;
class UDrawPort;
class URubberBand;
class UView;
class UWindow;

class GInterpreter {
public:
    virtual ~GInterpreter() = default;
    virtual bool interpret(GManipulator* manipulator) = 0;
};

class GManipulator : public CmObject, public FSortedAttributeList {
    FCLASS(GManipulator, CmObject)

public:
    enum State : int32 { kNothingDone = 0, kStarted = 1, kMoving = 2, kFinished = 3 };
    // Bit 0x1: the viewer's edit controller hears onManipulation around the
    // tracking.
    enum Flags : uint16 { kTellsEditController = 0x1 };

    // No viewer, state 0, flags 0, a hook list that does not own its hooks.
    GManipulator();
    // The same with the viewer.
    explicit GManipulator(GViewer* viewer);
    // A gesture from the press point (the viewer's coordinates): state 1,
    // flag 0x1, a hook list that owns its hooks.
    GManipulator(GViewer* viewer, const UPoint& press, CmObject* context);
    ~GManipulator() override;
    GManipulator& operator=(const GManipulator&) = delete;
    CmObject* clone() const override;

    // Tracks the gesture; true when it is to be interpreted. The base does
    // no tracking.
    virtual bool manipulate() { return true; }
    // The interpreter's answer; false without one.
    virtual bool interpret();
    virtual GViewer* getViewer() const { return viewer; }
    virtual void setViewer(GViewer* newViewer) { viewer = newViewer; }
    virtual bool changesObjects() { return true; }
    virtual bool isSnapping() { return true; }

    // Stores the state, tells the viewer (notifyViewer) and every hook.
    void setState(const UPoint& position, int32 newState, bool notifyViewer);
    // Erases (update false) or redraws the drawn feedback alone.
    void redrawDrawFeedback(bool update, const UPoint& position);
    // The list takes the hook over.
    void addHook(GManipulationHook* hook);
    bool hasHookOfKind(int32 kind) const;
    // A port on the overlay for the view (the viewer for null); the
    // caller's reference.
    UDrawPort* getFeedbackPort(UView* view);
    // Wipes the feedback painted in the rectangle of the view (the viewer
    // for null).
    void invalidateFeedbackRect(const URect& rect, UView* view);
    // The "Common Position" modifiers of the set "Size Objects" are held,
    // exactly.
    static bool isCommonPositionHeld();

    int32 getState() const { return state; }
    const UPoint& getStart() const { return start; }
    CmObject* getContext() const { return context; }
    uint16 getFlags() const { return flags; }
    void setFlags(uint16 bits) { flags = bits; }
    GInterpreter* getInterpreter() const { return interpreter; }
    void setInterpreter(GInterpreter* object) { interpreter = object; }
    const CmArray& getHooks() const { return hooks; }
    UOverlayDrawing& getOverlay() { return overlay; }

protected:
    GManipulator(const GManipulator& other);
    // The window rule of the tracking loops: while it lives the viewer's
    // window takes the mouse (the desktop's capture window); the capture
    // window before comes back (also none) when it ends.
    class WindowRule {
    public:
        explicit WindowRule(GViewer* viewer);
        ~WindowRule();
        WindowRule(const WindowRule&) = delete;
        WindowRule& operator=(const WindowRule&) = delete;

    private:
        bool applies = false;
        UWindow* previous = nullptr;
    };
    // A button is still held and the platform's pending events were
    // processed.
    static bool tracking();
    static bool cancelPending();
    bool readMouse(UPoint& out);
    bool readVisible(URect& out);

    GViewer* viewer = nullptr;
    GInterpreter* interpreter = nullptr;
    CmObject* context = nullptr;
    UPoint start;
    CmArray hooks{0, 10};
    int32 state = kNothingDone;
    uint16 flags = 0;
    UOverlayDrawing overlay;
};

// A press the tool has already handled: done (state 1) or not (state 0);
// it interprets itself.
class GNullManipulator : public GManipulator, public GInterpreter {
    FCLASS(GNullManipulator, GManipulator)

public:
    explicit GNullManipulator(bool done);
    CmObject* clone() const override { return new GNullManipulator(*this); }

    virtual bool isDone() { return state > 0; }
    bool interpret() override { return state > 0; }
    bool interpret(GManipulator*) override { return state > 0; }
    bool changesObjects() override { return false; }

protected:
    GNullManipulator(const GNullManipulator& other);
};

// A rubber band from the press point; at the release the objects in it are
// added to the selection, or toggled with Command held.
class GSelectManipulator : public GManipulator {
    FCLASS(GSelectManipulator, GManipulator)

public:
    static constexpr uint16 kBandStyle = 0x8028;

    GSelectManipulator(GViewer* viewer, const UPoint& press, CmObject* selection);
    ~GSelectManipulator() override;
    // A copy without a rubber band of its own.
    CmObject* clone() const override { return new GSelectManipulator(*this); }

    bool manipulate() override;
    bool interpret() override;
    bool changesObjects() override { return false; }
    // The band's current rectangle.
    virtual void getSelectionRect(URect& out);

    URubberBand* getRubberBand() const { return band; }

protected:
    GSelectManipulator(const GSelectManipulator& other);

    URubberBand* band = nullptr;
};

// Moves what the viewer manipulates with the mouse (moveTo tells the
// viewer).
class GDirectManipulator : public GManipulator {
    FCLASS(GDirectManipulator, GManipulator)

public:
    enum DirectFlags : int32 {
        kAutoScroll = 0x1,
        kVerticalFree = 0x2,
        kHorizontalFree = 0x4,
        kSnaps = 0x8,
        kAxisLock = 0x10,
        kNotifiesViewer = 0x20,
        kIgnoresCancel = 0x40
    };

    GDirectManipulator(GViewer* viewer, const UPoint& press, int32 directFlags, CmObject* object);
    CmObject* clone() const override { return new GDirectManipulator(*this); }

    bool manipulate() override;
    // The viewer's moveManipulated.
    virtual void moveTo(const UPoint& point);

    CmObject* getObject() const { return object; }
    int32 getDirectFlags() const { return directFlags; }
    bool isCancelled() const { return cancelled != 0; }
    void setOffset(const UPoint& point) { offset = point; }

protected:
    GDirectManipulator(const GDirectManipulator& other) = default;

    CmObject* object;
    int32 directFlags;
    int32 cancelled = 0;
    UPoint offset;
};

// A line from the press point to the release point; the viewer gets
// "Edit"/"LineManipulation" with "Start" (the left end) and "End".
class GLineManipulator : public GManipulator {
    FCLASS(GLineManipulator, GManipulator)

public:
    GLineManipulator(GViewer* viewer, const UPoint& press);
    CmObject* clone() const override { return new GLineManipulator(*this); }

    bool manipulate() override;
    bool interpret() override;
    // True keeps the end on the start's horizontal coordinate.
    virtual bool keepVertical() { return false; }

    UPoint getLeftPoint() const { return start.h <= end.h ? start : end; }
    UPoint getRightPoint() const { return start.h <= end.h ? end : start; }
    const UPoint& getEnd() const { return end; }
    void setOffset(const UPoint& point) { offset = point; }
    void setLimit(const URect& rect) { limit = rect; }

protected:
    GLineManipulator(const GLineManipulator& other) = default;

    UPoint end;
    UPoint offset;
    URect limit;
};

}  // namespace Kestrovan
