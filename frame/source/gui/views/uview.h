// UView: the base of every visible element: a rectangle in its parent with
// an ordered list of child views, a flags word, a content area with its own
// origin (the bounds), a title, a tooltip and a list of named properties.
// This holds the view as a tree node: children, the open state and the
// attachment to an open window, the frame and its change protocol, the
// layout of children by their attach sides, fitting and size negotiation,
// and the conversions between content, view, window and screen coordinates.
#pragma once

#include "base/fstring.h"
#include "containers/cmdlinkedlist.h"
#include "containers/cmorderedarray.h"
#include "containers/fattributelist.h"
#include "containers/fattributevalue.h"
#include "gui/core/ukeycode.h"
#include "gui/graphics/ugeometry.h"

namespace Kestrovan {

class CmObjectFilter;
class FAttributes;
class UBrush;
class UCursor;
class UDIBitmap;
class UDragPack;
class UScheme;
class UScreen;
class UOffscreen;
class UValue;
class UWindow;

class UView : public CmObject,
              public FAttributeList<FStringIDAttribute, const char*, CmOrderedArray> {
    FCLASS(UView, CmObject)

public:
    enum Flags : uint32 {
        kOpen = 0x1,
        kWantsFocus = 0x4,
        kWantsRightClicks = 0x8,
        kPressed = 0x10,
        kLayoutLocked = 0x20,
        kRelayoutOnParentResize = 0x40,
        kDisabled = 0x80,
        kAttachLeft = 0x100,
        kAttachTop = 0x200,
        kAttachRight = 0x400,
        kAttachBottom = 0x800,
        kAttachAll = 0xF00,
        kStateSaved = 0x1000,
        kMouseOver = 0x4000,
        kLayoutOpenChildrenOnly = 0x8000,
    };

    UView();
    UView(const URect& frame, const char* title);
    ~UView() override;
    UView(const UView&) = delete;
    UView& operator=(const UView&) = delete;

    // Drawing. drawRect takes a region in view coordinates: the background,
    // then the content of the region within the bounds (content
    // coordinates), then the focus mark of a view that wants the focus.
    virtual void drawRect(const URect& region);
    // Draws the open children that meet the region, bottom-most first, each
    // through ports of its own.
    virtual void drawContent(const URect& region);
    virtual bool drawBackground(const URect&) { return true; }
    // Draws or removes the focus mark: the enclosing scroll view's; false
    // without one.
    virtual bool drawFocus(bool hasFocus);
    virtual void setPressed(bool pressed);
    virtual void setMouseOver(bool over);
    // The window was activated or deactivated: every child hears of it, top
    // first; disabled views and their descendants do not.
    virtual bool onActivate(bool active);
    // Marks a rectangle (content coordinates), clipped to the visible
    // rectangle, for redrawing at the window's next update; false when
    // nothing reached the window (no window, or the view is not open).
    virtual bool invalidRect(const URect& rect);
    // invalidRect, then the window's update at once unless updates are
    // deferred.
    virtual bool redrawRect(const URect& rect);
    virtual bool isUpdateDeferred();
    virtual bool isOpen();
    virtual bool open();
    virtual bool close();
    // The parent's scheme and background; at the root the application's
    // current scheme and its "windowback" brush (null without a scheme).
    virtual UScheme* getScheme();
    virtual const UBrush* getBackgroundColor();
    // A click or a release (content coordinates), handed down the tree to
    // the top-most child under it; true when handled.
    virtual bool onMouseDown(const Point& where);
    virtual bool onMouseUp(const Point& where);
    virtual bool onMouseMove(const Point&) { return true; }
    virtual bool onMouseEnter(const Point&) { return false; }
    virtual bool onMouseExit(const Point&) { return true; }
    virtual void setEnabled(bool enable);
    // Page up and page down without modifiers scroll the enclosing scroll
    // view by a page; every other key is left to the key dispatch.
    virtual bool onKeyDown(const UKeyCode& key);
    virtual bool onKeyUp(const UKeyCode&) { return false; }
    // The window's mouse position in this view's content coordinates; false
    // (the point unchanged) when the window cannot tell.
    virtual bool getMousePosition(UPoint& point);
    // Scrolls the enclosing scroll view so that the rectangle (content
    // coordinates) becomes visible; true when something scrolled.
    virtual bool scrollRectIntoView(const URect& rect, bool toTop);
    virtual bool wantsFocus() { return (flags & kWantsFocus) != 0; }
    virtual void onFocus() {}
    virtual void onLooseFocus() {}
    virtual void onIdle() {}
    // A drag (the pack) over the view, the mouse in content coordinates:
    // the view takes part when it accepts the entry; it accepts a drop at
    // each movement it answers true; a drop answers non-zero when taken.
    // A plain view refuses the entry, accepts every movement and refuses
    // the drop.
    virtual bool onDragEnter(const Point&, UDragPack*) { return false; }
    virtual bool onDragLeave(const Point&, UDragPack*) { return false; }
    virtual bool onDragOver(const Point&, UDragPack*) { return true; }
    virtual int32 onDrop(const Point&, UDragPack*) { return 0; }
    virtual bool addView(UView* child);
    virtual bool insertView(int32 index, UView* child);
    virtual bool removeView(UView* child);
    virtual bool removeAllViews();
    virtual bool containsView(const UView* view);
    virtual bool bringViewToFront(UView* child);
    virtual bool sendViewToBack(UView* child);
    virtual void setTitle(const char16* text);
    // The tooltip text for a point (view coordinates): the view's own
    // tooltip here; views whose parts tell apart answer by the point.
    virtual void getTooltip(const Point& where, String& out) {
        (void)where;
        out = tooltip;
    }
    virtual bool hasTooltip() { return !tooltip.isEmpty(); }
    virtual bool setFrame(const URect& newFrame, bool redraw);
    virtual void onMoved();
    virtual void onSizeChanged(const URect& oldBounds);
    virtual bool onChildSizeRequest(UView* child, const URect& frame, bool redraw);
    virtual bool canResize(URect& size);
    virtual void sizeToFit(int32 hMargin, int32 vMargin);
    virtual void updateBounds();
    virtual bool hitTest(const Point& p);
    virtual UWindow* getWindow();
    virtual bool isWindowOpen();
    virtual void setControlsEnabled(bool enable);
    virtual int32 getValueText(String&) { return 0; }
    // The value shown at the point (view coordinates) and a name for it;
    // with checkHit only where the view is hit. A plain view has none.
    virtual bool getValueAt(const Point& where, bool checkHit, UValue*& value, String& name) {
        (void)where, (void)checkHit, (void)value, (void)name;
        return false;
    }
    virtual void setScreen(UScreen* screen);
    // The screen the view draws on (a reference added), with offset moved by
    // the content origins passed on the way up; null without one.
    virtual UScreen* getScreen(Point& offset);
    // p becomes the content origin in window coordinates.
    virtual Point& localToWindow(Point& p);
    virtual bool onMouseDownOutsideShape(const Point&) { return false; }
    virtual void removed(UView* parent);
    virtual void attached(UView* parent);
    virtual void attachScreen(UScreen* screen, bool attach);
    // The offscreen attached to the view as its drawing device (not
    // referenced: the offscreen clears it when it ends), or null.
    void setOffscreen(UOffscreen* device) { offscreen = device; }
    UOffscreen* getOffscreen() const { return offscreen; }
    // A new 32-bit bitmap showing the view (the caller's reference): with no
    // window (or for the window itself) drawn offscreen at the scale given,
    // else cut from a snapshot of its window.
    virtual UDIBitmap* createSnapshot(bool useFrame, float scaleH, float scaleV);
    // A copy without parent, children or screen.
    CmObject* clone() const override;

    // What a scroll view does for the views inside it; a plain view answers
    // false. Scroll by a page (step 2 down, -2 up); reveal a rectangle of a
    // view inside it (rect and visible in that view's content coordinates);
    // bring that view's content origin (window coordinates) to a target.
    virtual bool scrollPage(int32 step) {
        (void)step;
        return false;
    }
    virtual bool revealRect(UView* inside, const URect& visible, const URect& rect, bool toTop) {
        (void)inside, (void)visible, (void)rect, (void)toTop;
        return false;
    }
    virtual bool scrollOriginTo(const Point& origin, const Point& target) {
        (void)origin, (void)target;
        return false;
    }

    // Tree.
    int32 indexOfChild(const UView* child) const;
    const CmDLinkedList& getChildList() const { return children; }
    int32 getChildCount() const { return children.getCount(); }
    UView* getFirstChild() const;
    UView* getLastChild() const;
    UView* getChildBefore(const UView* child) const;
    UView* getChildAfter(const UView* child) const;
    UView* getParent() const { return parent; }
    bool isDescendantOf(const UView* view) const;
    int32 getDepth() const;
    UView* findAncestorByClass(const char* name) const;
    UView* findScrollView() const;

    // Redrawing and input helpers.
    bool invalidate() { return invalidRect(getLocalRect()); }
    bool redraw();
    UView* findViewAt(const Point& where, bool deep, CmObjectFilter* filter);
    bool collectViewsAt(const Point& where, CmDLinkedList& container, bool deep,
                        CmObjectFilter* filter);
    bool scrollPointIntoView(const Point& where);
    bool scrollOriginToWindowPoint(const UPoint& target);

    // Searches of the tree with filters. The view searched is never a result.
    static UView* findMatchingView(UView* view, CmObjectFilter& filter, CmDLinkedList* container,
                                   bool deep);
    UView* findChild(CmObjectFilter& filter, bool deep);
    bool collectChildren(CmObjectFilter& filter, CmDLinkedList& container, bool deep);
    bool collectChildrenOfClass(const char* className, CmDLinkedList& container, bool deep);
    // Post-order (a child's descendants before the child) and backward
    // post-order (children from the tail).
    UView* findFirstMatch(CmObjectFilter& filter);
    UView* findLastMatch(CmObjectFilter& filter);
    UView* findNextMatch(CmObjectFilter& filter, UView* start);
    UView* findPreviousMatch(CmObjectFilter& filter, UView* start);
    // The same over the direct children.
    UView* findFirstChildMatch(CmObjectFilter& filter);
    UView* findLastChildMatch(CmObjectFilter& filter);
    UView* findNextChildMatch(CmObjectFilter& filter, UView* start);
    UView* findPreviousChildMatch(CmObjectFilter& filter, UView* start);
    bool collectInnermostMatches(CmObjectFilter& filter, CmDLinkedList& container);
    UView* findFirstFocusView();
    UView* findLastFocusView();

    // Shifting direction bits.
    enum ShiftDirection : int32 { kShiftVertical = 0x1, kShiftTowardsEnd = 0x2 };
    // The children beside view in the direction, nearest first; true when a
    // child's frame overlaps or touches view's.
    bool collectViewsInDirection(const CmDLinkedList& childList, UView* view,
                                 CmDLinkedList& container, int32 direction);
    bool insertViewShifting(UView* view, int32 amount, int32 direction);
    bool removeViewShifting(UView* view, int32 direction);

    // The frame and the states of the descendants with flag 0x1000.
    bool saveViewStates(FAttributes& attrs);
    bool restoreViewStates(FAttributes& attrs);

    // Accessors.
    const char16* getTitle() const;
    void setTooltip(const char16* text);
    const URect& getBounds() const { return bounds; }
    const URect& getFrame() const { return frame; }
    int32 getWidth() const { return bounds.getWidth(); }
    int32 getHeight() const { return bounds.getHeight(); }
    URect getLocalRect() const { return URect(0, 0, getWidth(), getHeight()); }
    URect getFrameSizeRect() const { return URect(0, 0, frame.getWidth(), frame.getHeight()); }
    uint32 getFlags() const { return flags; }
    void setWantsFocus(bool wants);
    bool hasFocus() const;
    bool canTakeFocus() { return wantsFocus() && !(flags & kDisabled); }
    void takeFocus();
    void setAttachFlags(uint32 bits) {
        flags = (flags & ~uint32(kAttachAll)) | (bits & kAttachAll);
    }
    uint32 getAttachFlags() const { return flags & kAttachAll; }
    void setRelayoutOnParentResize(bool on) { setFlag(kRelayoutOnParentResize, on); }
    void setLayoutLocked(bool lock, bool deep);
    void setStateSaved(bool on) { setFlag(kStateSaved, on); }
    void setLayoutOpenChildrenOnly(bool on) { setFlag(kLayoutOpenChildrenOnly, on); }
    void invalidateFrame();
    void setCursor(UCursor* cursor);
    void resetCursor();
    void setWantsIdle(bool wants);

    // The part of the content area (0, 0, width, height) that no ancestor
    // clips, in content coordinates; false when it is empty.
    bool getVisibleRect(URect& out) const;
    // The part of the frame that no ancestor clips, in view coordinates;
    // false when it is empty.
    bool getVisibleFrame(URect& out) const;

    // Conversions; each changes the point and returns it.
    Point& localToParentPoint(Point& p) const;
    Point& parentToLocalPoint(Point& p) const;
    Point& viewToParentPoint(Point& p) const;
    Point& localToWindowPoint(Point& p);
    Point& windowToLocalPoint(Point& p);
    Point& viewToWindowPoint(Point& p);
    Point& windowToViewPoint(Point& p);
    Point& localToScreenPoint(Point& p);
    Point& screenToLocalPoint(Point& p);
    Point& viewToScreenPoint(Point& p);
    Point& screenToViewPoint(Point& p);

    // Lays the children out by their attach sides after a size change.
    void layoutChildrenByAttach(const URect& oldBounds);

protected:
    // The copy of clone: the property list copied, nothing else.
    struct CopyTag {};
    UView(const UView& source, CopyTag)
        : CmObject(), FAttributeList<FStringIDAttribute, const char*, CmOrderedArray>(source) {
        children.setOwnership(0);
    }
    void setFlag(uint32 bit, bool on) { flags = on ? flags | bit : flags & ~bit; }
    Point contentOffset() const { return Point(frame.left + bounds.left, frame.top + bounds.top); }

    UView* parent = nullptr;
    CmDLinkedList children;
    uint32 flags = kOpen;
    UScreen* screen = nullptr;
    UOffscreen* offscreen = nullptr;
    URect bounds;
    URect frame;
    String title;
    String tooltip;
};

}  // namespace Kestrovan
