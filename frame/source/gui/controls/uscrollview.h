// UScrollView: shows a part of a larger content view and scrolls it. The
// content is a child of the scroll view's client (UScrollClient), the
// visible window onto it. Two scroll values, horizontal and vertical, are
// the only source of the scroll position: whatever sets them (a bar, the
// wheel, the page keys, a drag, code) scrolls the content, because the view
// is a dependent of both. Bars are optional and may come and go by
// themselves as the content outgrows the client; an optional header above
// the client can follow horizontal scrolling; neighbour views may sit in
// bands at the ends of the bars.
#pragma once

#include "gui/graphics/ubrush.h"
#include "gui/views/uscroller.h"
#include "gui/views/uview.h"

namespace Kestrovan {

class FMessage;
class UScrollClient;
class UValue;

class UScrollView : public UView, public IScrollViewValues {
    FCLASS(UScrollView, UView)

public:
    // Style flags (the words of the description's "scrollview" element).
    enum Style : uint64 {
        kHScroll = 0x1,                   // "hscroll"
        kVScroll = 0x2,                   // "vscroll"
        kTitle = 0x4,                     // "title"
        kTitleGap = 0x8,                  // "titlegap"
        kBorder = 0x10,                   // "border"
        kOutline = 0x20,                  // "outline"
        kMoveTitle = 0x40,                // "movetitle"
        kTransparent = 0x80,              // "transparent"
        kTransparentContent = 0x100,      // "transparentcontent"
        kSlaveTargetVertical = 0x200,     // "slavetargetvertical"
        kSlaveTargetHorizontal = 0x400,   // "slavetargethorizontal"
        kNoScreenCopy = 0x800,            // "noscreencopy"
        kScrollWheelHorizontal = 0x1000,  // "scrollwheelhorizontal"
        kDisplaceNeighbours = 0x2000,     // "displaceneighbours"
        kKeepEditControl = 0x4000,        // "keepeditcontrol"
        kAutoHideHorizontal = 0x8000,     // "autohidehorizontal"
        kAutoHideVertical = 0x10000,      // "autohidevertical"
        kAdjustTargetWidth = 0x20000,     // "adjusttargetwidth"
        kAdjustTargetHeight = 0x40000,    // "adjusttargetheight"
    };
    // Automatic bars come only when the content is more than this much
    // larger than the client.
    static constexpr int32 kAutoBarAllowance = 16;
    // Bars shorter than this displace their neighbour views.
    static constexpr int32 kShortBar = 60;

    // headerHeight -1: the scheme's "columnheaderheight". The content (may be
    // null) is taken over by the client.
    UScrollView(const URect& frame, uint64 style, UView* content, int32 headerHeight);
    // For subclasses that build their parts themselves: no client, no
    // values.
    UScrollView();
    ~UScrollView() override;

    // FUnknown: the scroll view's face for drags and bands.
    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return UView::addReference(); }
    int32 dropReference() override { return UView::dropReference(); }

    // --- Overrides ------------------------------------------------------------

    // A change of either value scrolls the content.
    void objectUpdated(CmObject* changed, int32 message) override;
    // "Wheel" scrolls; "ContextMenu" is not handled; everything else goes
    // to the content.
    int32 handleMessage(FMessage& message) override;
    // A scroll view of the same frame, style and settings with its own
    // client, values and bars, and no content.
    CmObject* clone() const override;
    bool drawBackground(const URect& region) override;
    // The middle button scrolls by hand; other clicks go down the tree.
    bool onMouseDown(const Point& where) override;
    void onSizeChanged(const URect& oldBounds) override;
    // The content starts inside the border.
    void updateBounds() override;
    void attached(UView* parent) override;
    // The page keys of the views inside, and their scrolling into view.
    bool scrollPage(int32 step) override { return scrollByPage(step); }
    bool revealRect(UView* inside, const URect& visible, const URect& rect, bool toTop) override;
    bool scrollOriginTo(const Point& origin, const Point& target) override;

    // --- IScrollViewValues -------------------------------------------------------

    UValue* getHorizontalValue() override { return horizontalValue; }
    UValue* getVerticalValue() override { return verticalValue; }
    // How far this scroll view should scroll for the mouse over the view
    // (inside it), in value steps, into the scroller; true when it needs to.
    bool autoScroll(UScroller& scroller, UView* view) override;

    // --- Operations -------------------------------------------------------------

    UView* getContentView() const { return content; }
    // The old content leaves the client unreleased; 1.
    int32 setContentView(UView* view);
    UView* getHeaderView() const { return header; }
    // Only with "title"; the old header is released.
    bool setHeaderView(UView* view);
    int32 getHeaderHeight() const { return headerHeight; }
    int32 setHeaderHeight(int32 height);
    void setHorizontalScrollValue(UValue* value);
    void setVerticalScrollValue(UValue* value);
    void setHorizontalPosition(int32 position);
    void setVerticalPosition(int32 position);
    int32 getVerticalPosition() const;
    int32 setScrollUnits(int32 horizontal, int32 vertical);
    int32 getHorizontalUnit() const { return horizontalUnit; }
    int32 getVerticalUnit() const { return verticalUnit; }
    void setWheelSteps(int32 horizontal, int32 vertical) {
        horizontalWheelStep = horizontal;
        verticalWheelStep = vertical;
    }
    // -1 clears a band, -2 keeps it.
    void setHorizontalBands(int32 left, int32 right);
    void setVerticalBands(int32 top, int32 bottom);
    const URect& getBands() const { return bands; }
    bool addStyle(uint64 mask);
    bool removeStyle(uint64 mask);
    uint64 getStyle() const { return style; }
    void setBackgroundBrush(const UBrush& brush);
    // -1/+1 horizontal, -2/+2 vertical; false without a scroll value.
    bool scrollByPage(int32 direction);
    bool scrollByLine(int32 direction);
    int32 getVisibleWidth() const;
    int32 getVisibleHeight() const;
    bool getClientFrame(URect& rect) const;
    bool hitTestContent(const Point& where);
    void updateScrollRanges();
    void updateScrollValues();
    UScrollClient* getClient() const { return client; }
    UView* getHorizontalBar() const { return horizontalBar; }
    UView* getVerticalBar() const { return verticalBar; }
    bool isInSizeGripCorner() const { return sizeGripCorner != 0; }

    // The scroll-bar width of the scheme (16 without one).
    static int32 getScrollBarWidth();

protected:
    void createHorizontalBar();
    void createVerticalBar();
    // The client's frame: below the header area, beside the bars.
    URect getContentArea() const;
    URect getVerticalBarRect();
    URect getHorizontalBarRect();
    void updateSizeGripCorner();
    // Places the bar; with adjust, neighbour views in its bands are
    // displaced first.
    void placeVerticalBar(bool adjust);
    void placeHorizontalBar(bool adjust);
    void displaceNeighbours(bool vertical, URect& rect);
    bool isNeighbour(UView* child) const;
    void setClientArea();
    void bindValue(UValue*& slot, UValue* value, UView* bar);
    bool handleWheel(FMessage& message);
    // One axis of revealRect: the new value for the rectangle's span.
    enum class Reveal { kUnchanged, kScrolled, kRefused };
    Reveal revealAxis(UValue* value, int32 unit, int32 visibleLow, int32 visibleHigh, int32 low,
                      int32 high, bool toTop);
    // One page or one line in the direction of scrollByPage.
    bool scrollBySteps(int32 direction, bool page);
    int32 borderWidth() const;

    uint64 style = 0;
    int32 sizeGripCorner = 0;
    UView* content = nullptr;
    UScrollClient* client = nullptr;
    UView* header = nullptr;
    int32 headerHeight = 0;
    URect bands{-1, -1, -1, -1};
    UView* horizontalBar = nullptr;
    UView* verticalBar = nullptr;
    UValue* horizontalValue = nullptr;
    UValue* verticalValue = nullptr;
    int32 lastHorizontalPosition = 0;
    int32 lastVerticalPosition = 0;
    int32 horizontalUnit = -1;
    int32 verticalUnit = -1;
    int32 horizontalWheelStep = -1;
    int32 verticalWheelStep = -1;
};

// The visible window onto the content: the scroll view's only client, with
// its background brush.
class UScrollClient : public UView {
    FCLASS(UScrollClient, UView)

public:
    explicit UScrollClient(const URect& frame);

    // "ContextMenu" on the client itself goes to the content.
    int32 handleMessage(FMessage& message) override;
    CmObject* clone() const override;
    void drawContent(const URect& region) override;
    const UBrush* getBackgroundColor() override { return &brush; }
    // Tells the content ("UpdateSize") and fits it with "adjusttarget...".
    void onSizeChanged(const URect& oldBounds) override;
    // The content's size changes update the scroll ranges.
    bool onChildSizeRequest(UView* child, const URect& frame, bool redraw) override;

    void setBrush(const UBrush& newBrush) { brush = newBrush; }
    const UBrush& getBrush() const { return brush; }

private:
    uint64 scrollStyle() const;
    UScrollView* scrollView() const;

    UBrush brush;
};

}  // namespace Kestrovan
