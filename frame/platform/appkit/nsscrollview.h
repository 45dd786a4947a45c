// Scroll views of the window-system stand-in: a clip view (flipped) that
// shows part of a document view by its bounds origin, a vertical and a
// horizontal scroller beside it, and an optional border. The scrollers
// follow the document's frame and the clip view's origin; a scroller's
// action, the scroll wheel and scrollToPoint move the origin, kept within
// the document.
#pragma once

#include <memory>

#include "appkit/nsaction.h"
#include "appkit/nsview.h"

class NSScroller;

enum NSBorderType : NSUInteger {
    NSNoBorder = 0,
    NSLineBorder = 1,
    NSBezelBorder = 2,
    NSGrooveBorder = 3,
};

class NSClipView : public NSView {
public:
    explicit NSClipView(NSRect frame) : NSView(frame) {}
    const char* className() const override { return "NSClipView"; }
    bool isFlipped() const override { return true; }

    // The first subview, or null.
    NSView* documentView() const;
    // The origin kept within the document (the top-left when it is smaller).
    NSPoint constrainScrollPoint(NSPoint proposed) const;
    void scrollToPoint(NSPoint point);
    NSRect documentVisibleRect() const { return bounds(); }
};

class NSScrollView : public NSView, public NSActionTarget {
public:
    explicit NSScrollView(NSRect frame);
    ~NSScrollView() override;
    const char* className() const override { return "NSScrollView"; }
    bool isFlipped() const override { return true; }

    void setBorderType(NSBorderType type);
    NSBorderType borderType() const { return border; }
    // Makes or removes the scroller.
    void setHasVerticalScroller(bool on);
    void setHasHorizontalScroller(bool on);
    bool hasVerticalScroller() const { return vertical != nullptr; }
    bool hasHorizontalScroller() const { return horizontal != nullptr; }
    NSScroller* verticalScroller() const { return vertical; }
    NSScroller* horizontalScroller() const { return horizontal; }
    // The scrollers' thickness follows their control size at the next tile.
    NSClipView* contentView() const { return clip; }
    // Put into the clip view (retained there); null removes it.
    void setDocumentView(NSView* view);
    NSView* documentView() const { return clip->documentView(); }
    // The part of the document shown, in the document's coordinates.
    NSRect documentVisibleRect() const { return clip->documentVisibleRect(); }
    // The size the clip view has with the scrollers and border as set.
    NSSize contentSize() const { return clip->frame().size; }

    // Lays out the clip view and the scrollers.
    void tile();
    // The scrollers show the clip view's origin and the document's size.
    void reflectScrolledClipView();

    void resizeSubviewsWithOldSize(NSSize oldSize) override;
    void drawRect(NSRect dirty) override;
    void scrollWheel(NSEvent* event) override;

    // The scrollers' action ("scrollerAction:").
    bool respondsToSelector(SEL action) const override;
    bool tryToPerform(SEL action, NSObject* sender) override;

    // Points per line step of the scrollers' arrows and of the wheel.
    static constexpr CGFloat kLineScroll = 12;

private:
    NSScroller* makeScroller();
    void dropScroller(NSScroller*& scroller);
    void scrollerAction(NSScroller* scroller);
    void observe(NSView* document);

    NSClipView* clip;
    NSScroller* vertical = nullptr;
    NSScroller* horizontal = nullptr;
    NSBorderType border = NSNoBorder;
    // Cleared when the view goes, so that a document that outlives it no
    // longer calls back.
    std::shared_ptr<NSScrollView*> self;
};
