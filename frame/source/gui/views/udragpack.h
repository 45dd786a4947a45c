// Drag and drop inside the program. A drag is described by one object, the
// drag pack (UDragPack): the dragged data, the view the drag started in,
// the drag image rectangle and the grab point, and the state of the drag:
// the target (the view under the mouse that takes part), whether it accepts
// a drop, whether a drop would copy or move, whether the movement is held
// to one axis, and the feedback the target installed. Targets are views,
// asked through their drag operations (onDragEnter, onDragLeave,
// onDragOver, onDrop) with the mouse in their own coordinates.
//
// The platform runs every drag: the starter builds a pack and hands it to
// startPlatformDrag; the platform then drives the pack from its drop
// callbacks of each window: entering (startDrag), each movement (dragMove),
// leaving (leaveWindow) and the drop (trackDrop). Drags from other programs
// get a pack of their own. There is at most one current pack at a time.
#pragma once

#include "containers/cmobject.h"
#include "gui/graphics/ugeometry.h"
#include "gui/views/uscroller.h"

namespace Kestrovan {

class IDataSource;
class UBitmap;
class UDragPack;
class UView;
class UWindow;

// What a target draws while the drag is over it (plain, not counted).
class IDragFeedback {
public:
    virtual ~IDragFeedback() = default;
    virtual void show(UDragPack* pack, UView* view) = 0;
    virtual void hide(UDragPack* pack, UView* view) = 0;
    // point: the drag position in screen coordinates.
    virtual void move(UDragPack* pack, UView* view, const Point& point) = 0;
    // True: the pack hides the feedback before each auto-scroll step and
    // shows it again after; false: it is moved to the drag position.
    virtual bool hidesWhileScrolling() { return true; }
};

// Decides from the key modifiers whether a drag copies and whether it is
// held to one axis.
class IModifierCallback {
public:
    virtual ~IModifierCallback() = default;
    virtual bool isCopy(int32 modifiers) = 0;
    virtual bool isConstrained(int32 modifiers) = 0;
};

class UDragPack : public CmObject {
    FCLASS(UDragPack, CmObject)

public:
    enum State : uint32 {
        kExternal = 0x1,
        kConstraintAllowed = 0x2,
        kHoldHorizontal = 0x4,  // moves only vertically
        kConstraintAllowed2 = 0x8,
        kHoldVertical = 0x10,  // moves only horizontally
        kDropAllowed = 0x20,
        kFeedbackOn = 0x40,
        kCopyAllowed = 0x80,
        kConstrainAlways = 0x100,
        kCopy = 0x200
    };
    enum Options : uint16 {
        kAllowConstraint = 0x1,
        kAllowConstraint2 = 0x2,
        kAlwaysConstrain = 0x4,
        kAllowCopy = 0x8
    };
    // Key modifier bits.
    enum Modifiers : int32 { kShift = 1, kOption = 2, kCommand = 4, kControl = 8 };

    // Wraps the object in a new standard data package.
    UDragPack(FUnknown* object, UView* sourceView, uint16 options);
    // Takes over the caller's reference to the data.
    UDragPack(IDataSource* data, UView* sourceView, uint16 options);
    ~UDragPack() override;
    UDragPack(const UDragPack&) = delete;
    UDragPack& operator=(const UDragPack&) = delete;

    // The drag in progress, or null.
    static UDragPack* getCurrent() { return current; }

    // The target going away (2) is forgotten.
    void objectUpdated(CmObject* changed, int32 message) override;
    // Copies are not offered: a pack owns its data, feedback and callback
    // and is the one current pack.
    CmObject* clone() const override { return nullptr; }

    // Data.
    void setSource(IDataSource* data);
    IDataSource* getData() const { return data; }
    int32 countObjects();
    // No reference added; null when a class is named and the object is not
    // of it.
    FUnknown* getDataAs(int32 index, const char* className);
    // The caller's reference: the object itself when of the class, else the
    // converter registry's conversion; null when none can.
    FUnknown* getDataAsConverted(int32 index, const char* className);
    bool setImageRect(const URect& rect);
    const URect& getImageRect() const { return imageRect; }
    void getPosition(UPoint& out) const { out = position; }
    bool isSourceView(const UView* view) const { return view && view == sourceView; }
    bool isCopy() const { return (state & kExternal) != 0; }
    bool isDropAllowed() const { return (state & kDropAllowed) != 0; }
    bool isCopyDrop() const { return (state & kCopy) != 0; }
    bool wantsCopy(int32 modifiers);
    // Takes ownership of the callback.
    void setModifierCallback(IModifierCallback* callback);
    void setTargetView(UView* view);
    UView* getTarget() const { return target; }
    UView* getSourceView() const { return sourceView; }
    UWindow* getWindow() const { return window; }
    uint32 getState() const { return state; }
    int32 getDropResult() const { return dropResult; }
    int32 getLastModifiers() const { return lastModifiers; }
    UScroller& getScroller() { return scroller; }
    const Point& getStartLocal() const { return startLocal; }
    const Point& getGrabOffset() const { return grabOffset; }
    void setContext(void* value) { context = value; }
    void* getContext() const { return context; }

    // Feedback of the current target.
    void setViewFeedback(IDragFeedback* feedback);
    IDragFeedback* getViewFeedback() const { return viewFeedback; }
    void removeViewFeedback();
    void showViewFeedback();
    void hideViewFeedback();
    void updateViewFeedback(bool show, bool scrolling);

    // Driving the drag (the platform layer).
    // Makes or reuses the current pack for the data (its reference passes
    // to the pack) over the window; the pack holds a reference for the
    // platform until leaveWindow.
    static UDragPack* startDrag(IDataSource* data, UWindow* window);
    // modifiers -1: read from the platform.
    void dragMove(const Point& screenPoint, int32 modifiers, bool keepScrolling);
    // Ends with the pack dropping one reference on itself.
    void leaveWindow(const Point& screenPoint);
    int32 trackDrop(const Point& screenPoint, int32 modifiers);
    // Hands the data, wrapped without object derivation, to the platform's
    // drag; false without data, source view or platform.
    bool startPlatformDrag(UBitmap* image, const UPoint* imageOffset);

private:
    // The external pack of startDrag.
    explicit UDragPack(IDataSource* data);
    void start(UView* source, uint16 options);
    void setModifiers(int32 modifiers);
    static int32 storedModifiers();
    void forgetTarget();
    // The target's point: p in its coordinates.
    Point toTarget(const Point& p) const;
    bool askOver(const Point& p);

    static inline UDragPack* current = nullptr;

    void* context = nullptr;
    IDataSource* data = nullptr;
    int32 lastModifiers = 0;
    IDragFeedback* viewFeedback = nullptr;
    IModifierCallback* modifierCallback = nullptr;
    URect imageRect{0, 0, 20, 20};
    UPoint position;
    Point startScreen;
    Point grabOffset;
    Point startLocal;
    UView* target = nullptr;
    UView* sourceView = nullptr;
    UWindow* window = nullptr;
    UScroller scroller{25};
    uint32 state = 0;
    int32 dropResult = 0;
};

}  // namespace Kestrovan
