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
#include "gui/graphics/ugeometry.h"
#include "storage/fattributevalue.h"

namespace Kestrovan {

class UBrush;
class UCursor;
class UScheme;
class UScreen;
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

    // Drawing and input entries; the drawing pass completes them.
    virtual void drawRect(const URect& region);
    virtual void drawContent(const URect& region);
    virtual bool drawBackground(const URect&) { return true; }
    virtual void setPressed(bool pressed);
    virtual void setMouseOver(bool over);
    virtual void onActivate(bool) {}
    // A rectangle in content coordinates to redraw: handed up to the parent
    // in its content coordinates.
    virtual void invalidRect(const URect& rect);
    virtual void redrawRect(const URect& rect) { invalidRect(rect); }
    virtual bool isUpdateDeferred();
    virtual bool isOpen();
    virtual bool open();
    virtual bool close();
    // The scheme of the application core (not built yet: null without one).
    virtual UScheme* getScheme();
    virtual const UBrush* getBackgroundColor();
    virtual bool onMouseDown(const Point&, int16, int16) { return false; }
    virtual bool onMouseUp(const Point&, int16, int16) { return false; }
    virtual bool onMouseMove(const Point&) { return true; }
    virtual bool onMouseEnter(const Point&) { return false; }
    virtual bool onMouseExit(const Point&) { return true; }
    virtual void setEnabled(bool enable);
    virtual bool onKeyUp(int32) { return false; }
    virtual bool wantsFocus() { return (flags & kWantsFocus) != 0; }
    virtual void onFocus() {}
    virtual void onLooseFocus() {}
    virtual void onIdle() {}
    virtual bool onDragEnter() { return false; }
    virtual bool onDragLeave() { return false; }
    virtual bool onDragOver() { return true; }
    virtual bool onDrop() { return false; }
    virtual bool addView(UView* child);
    virtual bool insertView(int32 index, UView* child);
    virtual bool removeView(UView* child);
    virtual bool removeAllViews();
    virtual bool containsView(const UView* view);
    virtual bool bringViewToFront(UView* child);
    virtual bool sendViewToBack(UView* child);
    virtual void setTitle(const char16* text);
    virtual void getTooltip(String& out) { out = tooltip; }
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
    void setFlag(uint32 bit, bool on) { flags = on ? flags | bit : flags & ~bit; }
    Point contentOffset() const { return Point(frame.left + bounds.left, frame.top + bounds.top); }

    UView* parent = nullptr;
    CmDLinkedList children;
    uint32 flags = kOpen;
    UScreen* screen = nullptr;
    URect bounds;
    URect frame;
    String title;
    String tooltip;
};

}  // namespace Kestrovan
