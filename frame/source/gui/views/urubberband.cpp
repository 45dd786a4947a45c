/*
 * Draws a band into an overlay and moves it by erasing the old shape, changing the rectangle and
 * drawing the new one. Both halves go through drawStep, where the shown flag decides: while it is
 * set the step ends after erasing, otherwise it goes on to draw. The rectangle must therefore not
 * change between drawing and erasing, which is why track and setRect hide first. The registry lets
 * bands over the same window find the overlay already made for it, and messages from the scroll
 * values widen the next erase to the whole overlay.
 */
#include "gui/views/urubberband.h"

#include <algorithm>

#include "containers/cmlinkedlist.h"
#include "gui/graphics/uphysicaldrawdevice.h"
#include "gui/views/udesktop.h"
#include "gui/views/udrawport.h"
#include "gui/views/uoverlaywindow.h"
#include "gui/views/uscheme.h"
#include "gui/views/uscroller.h"

namespace Kestrovan {

namespace {

constexpr int32 kListSelectColor = 30;

CGRect cgRect(double left, double top, double right, double bottom) {
    return CGRectMake(left, top, right - left, bottom - top);
}

}  // namespace

// --- The registry -------------------------------------------------------------------------

CmLinkedList& TransWindowConnection::registry() {
    // The list is made on the first call, so it is ready whenever the first band needs it.
    static CmLinkedList list;
    return list;
}

TransWindowConnection* TransWindowConnection::find(const UWindow* window) {
    CmLinkedList& list = registry();
    for (int32 i = 0; i < list.getCount(); i++) {
        auto* entry = static_cast<TransWindowConnection*>(list.at(i));
        if (entry->window == window)
            return entry;
    }
    return nullptr;
}

TransWindowConnection* TransWindowConnection::findOverlay(const UOverlayWindow* overlay) {
    CmLinkedList& list = registry();
    for (int32 i = 0; i < list.getCount(); i++) {
        auto* entry = static_cast<TransWindowConnection*>(list.at(i));
        if (entry->overlay == overlay)
            return entry;
    }
    return nullptr;
}

// --- The band -----------------------------------------------------------------------------

URubberBand::URubberBand(UView* view, const URect& start, const UPoint& mouse, uint16 flags)
    : view(view), rect(start), flags(flags) {
    // The distance from the mouse to the band's top left corner. Only moving reads it, to keep the
    // grabbed spot under the mouse.
    grabOffset = Point(mouse.h - start.left, mouse.v - start.top);
    UWindow* window = view ? view->getWindow() : nullptr;
    // A band joining an existing overlay adds its own reference, while the band that creates one
    // keeps the reference the new object starts with. Without a window the overlay stays null and
    // drawStep does nothing.
    if (TransWindowConnection* entry = window ? TransWindowConnection::find(window) : nullptr) {
        overlay = entry->overlay;
        overlay->addReference();
    } else if (window) {
        overlay = new UOverlayWindow(window, 0);
        CmLinkedList& list = TransWindowConnection::registry();
        list.setOwnership(CmContainer::kOwns);
        list.add(new TransWindowConnection(window, overlay));
    }
    watchScrollValues(true);
}

URubberBand::URubberBand(const URect& start, const UPoint& mouse, uint16 flags)
    : view(nullptr), rect(start), flags(flags) {
    if (flags & kMove)
        grabOffset = Point(mouse.h - start.left, mouse.v - start.top);
    const Rect& desktop = UDesktop::instance()->getDesktopFrame();
    overlay =
        new UOverlayWindow(URect(desktop.left, desktop.top, desktop.right, desktop.bottom), 0);
}

URubberBand::~URubberBand() {
    if (overlay) {
        TransWindowConnection* entry = TransWindowConnection::findOverlay(overlay);
        // A count of 1 means this is the last band. The entry is removed before the overlay
        // closes, so that no later band can find a closed overlay through the registry. A
        // free-standing overlay has no entry and is simply closed.
        if (overlay->getReferenceCount() == 1) {
            if (entry)
                TransWindowConnection::registry().remove(entry);
            // Closing drops the last reference; a never opened overlay goes
            // the same way.
            overlay->closeWindow();
        } else {
            overlay->dropReference();
        }
        overlay = nullptr;
    }
    watchScrollValues(false);
}

// Switching off clears each slot as it detaches, so a value that already went away in
// objectUpdated is skipped. A view outside a scroll view leaves both slots null.
void URubberBand::watchScrollValues(bool on) {
    if (!on) {
        for (UValue*& value : scrollValues)
            if (value) {
                value->detachDependent(this);
                value = nullptr;
            }
        return;
    }
    IScrollViewValues* face = scrollViewValuesOf(view ? view->findScrollView() : nullptr);
    if (!face)
        return;
    scrollValues[0] = face->getHorizontalValue();
    scrollValues[1] = face->getVerticalValue();
    for (UValue* value : scrollValues)
        if (value)
            value->attachDependent(this);
}

void URubberBand::objectUpdated(CmObject* changed, int32 message) {
    if (!changed)
        return;
    for (UValue*& value : scrollValues) {
        if (changed != value)
            continue;
        // Scrolling moves the view's origin, so the band's old pixels no longer lie where its
        // rectangle now maps to. Erasing just the band would leave them behind.
        if (message == 1)
            eraseAll = true;
        else if (message == 2) {
            value->detachDependent(this);  // the value goes: nothing to watch
            value = nullptr;
        }
    }
}

void URubberBand::setLimits(const URect& newLimits) {
    limits = newLimits;
}

void URubberBand::setRect(const URect& newRect, const UPoint& mouse, bool redraw) {
    // The old band has to be erased while rect still describes it.
    if (redraw)
        hide();
    rect = newRect;
    if (flags & kMove)
        grabOffset = Point(mouse.h - newRect.left, mouse.v - newRect.top);
    if (redraw)
        show();
}

void URubberBand::track(const UPoint& mouse) {
    // An unmoved mouse leaves the band as it is, which avoids flicker, but a band that is not yet
    // visible is still drawn.
    if (mouse.h == lastPoint.h && mouse.v == lastPoint.v) {
        if (!shown)
            show();
        return;
    }
    lastPoint = mouse;
    hide();
    if (flags & kLine) {
        rect.right = mouse.h;
        rect.bottom = mouse.v;
    } else if (flags & kMove) {
        int32 width = rect.getWidth(), height = rect.getHeight();
        // Computed in 64 bits, because the default limits reach almost to the ends of the 32-bit
        // range and the sums could overflow. With limits 0 to 100, width 30, grab offset 10 and
        // the mouse at 95, left becomes 85, the right edge would be 115, and left is pulled back
        // to 70.
        int64 left = int64(mouse.h) - grabOffset.h, top = int64(mouse.v) - grabOffset.v;
        left = std::max<int64>(left, limits.left);
        // This test comes second, so a band wider than the limits keeps to the right limit and
        // sticks out on the left.
        if (left + width > limits.right)
            left = int64(limits.right) - width;
        top = std::max<int64>(top, limits.top);
        if (top + height > limits.bottom)
            top = int64(limits.bottom) - height;
        rect = URect(int32(left), int32(top), int32(left + width), int32(top + height));
    } else {
        bool turnH = false, turnV = false;
        bool crossing = (flags & kEdgesMayCross) != 0;
        if (flags & kLeftEdge) {
            rect.left = mouse.h;
            // An edge dragged past its opposite either stops there, giving width 0, or marks a
            // turn. With left 10, right 50 and the right edge dragged to 4, the band becomes 10 to
            // 10 without crossing and 4 to 10 with it.
            if (rect.left > rect.right) {
                if (crossing)
                    turnH = true;
                else
                    rect.left = rect.right;
            }
        }
        if (flags & kRightEdge) {
            rect.right = mouse.h;
            if (rect.right < rect.left) {
                if (crossing)
                    turnH = true;
                else
                    rect.right = rect.left;
            }
        }
        if (flags & kTopEdge) {
            rect.top = mouse.v;
            if (rect.top > rect.bottom) {
                if (crossing)
                    turnV = true;
                else
                    rect.top = rect.bottom;
            }
        }
        if (flags & kBottomEdge) {
            rect.bottom = mouse.v;
            if (rect.bottom < rect.top) {
                if (crossing)
                    turnV = true;
                else
                    rect.bottom = rect.top;
            }
        }
        // After a turn the mouse holds the opposite edge, so the edge flags change places together
        // with the coordinates. When both flags or neither are set, they stay as they were.
        auto exchange = [this](uint16 a, uint16 b) {
            bool hadA = flags & a, hadB = flags & b;
            flags = uint16((flags & ~(a | b)) | (hadA ? b : 0) | (hadB ? a : 0));
        };
        if (turnH) {
            exchange(kLeftEdge, kRightEdge);
            std::swap(rect.left, rect.right);
        }
        if (turnV) {
            exchange(kTopEdge, kBottomEdge);
            std::swap(rect.top, rect.bottom);
        }
        rect.left = std::max(rect.left, limits.left);
        rect.top = std::max(rect.top, limits.top);
        rect.right = std::min(rect.right, limits.right);
        rect.bottom = std::min(rect.bottom, limits.bottom);
    }
    show();
}

void URubberBand::show() {
    // A band with neither width nor height is not drawn at first; a purely horizontal or vertical
    // line still is.
    if (!shown && rect.right == rect.left && rect.bottom == rect.top)
        return;
    drawStep(nullptr, rect);
    shown = true;
}

void URubberBand::hide() {
    if (!shown)
        return;
    // Because shown is still set, this call only erases. The flag may be cleared only afterwards,
    // or the band would be drawn again instead.
    show();
    shown = false;
}

void URubberBand::drawStep(UDrawPort*, const URect& band) {
    if (!overlay)
        return;
    if (!overlay->isOpen())
        overlay->open();
    // The band and the view's visible part in the overlay's coordinates
    // (the view's content origin on the overlay, scroll offset included).
    Point origin;
    URect visible;
    UScheme* scheme = nullptr;
    if (view) {
        view->localToScreenPoint(origin);
        if (!view->getVisibleRect(visible))
            visible = URect();
        scheme = view->getScheme();
    } else {
        scheme = UScheme::getCurrent(UScheme::mainScheme);
        visible = URect(0, 0, overlay->getWidth(), overlay->getHeight());
        const Rect& desktop = UDesktop::instance()->getDesktopFrame();
        origin = Point(desktop.left, desktop.top);
        visible.offset(origin.h, origin.v);
    }
    // Turns the screen origin into an overlay origin: with the view at 300 on the screen, the
    // overlay at 100 and the band's left at 10, the band lands at 210.
    origin.h -= overlay->getFrame().left;
    origin.v -= overlay->getFrame().top;
    URect mapped(band);
    mapped.offset(origin.h, origin.v);
    visible.offset(origin.h, origin.v);

    UDrawPort port(static_cast<UView*>(overlay));
    // Minimum and maximum are needed because a line may run up or to the left. The extra unit on
    // each side takes in the half of the outline that lies outside the rectangle.
    URect eraseArea(
        std::min(mapped.left, mapped.right) - 1, std::min(mapped.top, mapped.bottom) - 1,
        std::max(mapped.left, mapped.right) + 1, std::max(mapped.top, mapped.bottom) + 1);
    if (eraseAll) {
        overlay->drawBackground(overlay->getLocalRect());
        eraseAll = false;
    } else {
        overlay->eraseRect(port, eraseArea);
    }
    if (shown)
        return;
    UPhysicalDrawDevice* device = port.getDevice();
    CGContextRef context = device ? device->getContext() : nullptr;
    if (!context)
        return;
    // Clipping to the erase area as well as to the visible part ensures that the next erase
    // reaches everything drawn here, including the thick line's margin.
    URect clip(visible);
    if (!clip.intersect(eraseArea))
        return;
    CGContextSaveGState(context);
    CGContextClipToRect(context, cgRect(clip.left, clip.top, clip.right, clip.bottom));
    CGContextSetShouldAntialias(context, true);
    if (!(flags & kLine)) {
        CGContextSetLineWidth(context, 1.0);
        UColor fill = scheme ? scheme->getColor(kListSelectColor) : UColor(uint32(0x3875d7));
        CGContextSetRGBFillColor(context, fill.red / 65536.0, fill.green / 65536.0,
                                 fill.blue / 65536.0, 0.15);
        CGRect r = cgRect(mapped.left, mapped.top, mapped.right, mapped.bottom);
        CGContextFillRect(context, r);
        // A dark outline with a light one inside it keeps the band visible on any background.
        CGContextSetRGBStrokeColor(context, 0, 0, 0, 0.8);
        CGContextStrokeRect(context, r);
        CGContextSetRGBStrokeColor(context, 1, 1, 1, 0.8);
        CGContextStrokeRect(context, cgRect(mapped.left + 1.5, mapped.top + 1.5, mapped.right - 1.5,
                                            mapped.bottom - 1.5));
    } else {
        // The wide white stroke goes first and the narrow dark one on top, leaving a light border
        // on both sides of the line.
        for (int pass = 0; pass < 2; pass++) {
            CGContextBeginPath(context);
            CGContextMoveToPoint(context, mapped.left, mapped.top);
            CGContextAddLineToPoint(context, mapped.right, mapped.bottom);
            CGContextClosePath(context);
            CGContextSetLineWidth(context, pass == 0 ? 3.0 : 1.0);
            if (pass == 0)
                CGContextSetRGBStrokeColor(context, 1, 1, 1, 1.0);
            else
                CGContextSetRGBStrokeColor(context, 0, 0, 0, 0.8);
            CGContextStrokePath(context);
        }
    }
    CGContextRestoreGState(context);
}

}  // namespace Kestrovan
