/*
 * Draws for a view by mapping view coordinates through one transform and handing the calls to a
 * physical device. Construction finds the device, saves its state and clip, and narrows the clip
 * to what the view shows; destruction puts clip and state back and, for buffered drawing, first
 * copies the offscreen to the screen. In between, clip bounds every clip request, while savedClip
 * keeps the device's own clip in device coordinates. Pen, brush and font live in the device, not
 * in the port. Without a device, drawing calls do nothing.
 */
#include "gui/views/udrawport.h"

#include "gui/views/uoverlaywindow.h"
#include "gui/views/uscreen.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

UPoint moved(const UPoint& p, const UTransform2D& t) {
    UPoint q(p);
    t.transformPoint(q);
    return q;
}

// Maps a copy, so the caller's rectangle stays in view coordinates and can be used again.
URect moved(const URect& r, const UTransform2D& t) {
    URect q(r);
    t.transformRect(q);
    return q;
}

// Moves by whole offsets only, without scaling; it serves to carry a clip from the device's or
// window's coordinates into the view's.
URect shifted(const Rect& r, const Point& by) {
    return URect(r.left + by.h, r.top + by.v, r.right + by.h, r.bottom + by.v);
}

}  // namespace

UDrawPort::UDrawPort(UView* view) : view(view) {
    Point offset = findDevice(true);
    if (!device)
        return;
    // The order matters: the state is saved and the clip read before narrowClip replaces the
    // device's clip. Read later, savedClip would hold the narrowed one, and the destructor would
    // put that back.
    device->saveState();
    device->getClipRect(savedClip);
    narrowClip(offset);
}

// The update rectangle is kept as a pointer and read again in the destructor, so it must outlive
// the port. The offscreen's reference is used up in both branches: it is either held as device
// until the end or dropped at once.
UDrawPort::UDrawPort(UView* view, UOffscreen* offscreen, URect* updateRect, int16 copyMode)
    : view(view), updateRect(updateRect), copyMode(copyMode) {
    Point offset;
    if (view)
        view->localToWindow(offset);
    transform.translate(offset);
    if (updateRect && offscreen && offscreen->attachToView(true)) {
        device = offscreen;
        options |= kBuffered;
    } else {
        // Direct drawing instead of buffering: the area the offscreen would have covered becomes
        // the screen's clip. It must be read before the drop, which may end the offscreen.
        URect copied;
        if (offscreen) {
            copied = offscreen->getArea();
            offscreen->dropReference();
        }
        Point unused;
        device = view ? view->getScreen(unused) : nullptr;
        // This clip is set before the state is saved and read below, so savedClip will be this
        // area and narrowClip stays within it.
        if (device)
            device->setClipRect(copied);
    }
    if (!device)
        return;
    device->saveState();
    device->getClipRect(savedClip);
    narrowClip(offset);
}

UDrawPort::UDrawPort(UWindow* window) : view(window) {
    if (!window)
        return;
    // The port owns the new screen's first reference, which the destructor drops. The transform is
    // left at its default here.
    device = new UScreen(static_cast<UView*>(window));
    device->saveState();
    savedClip = window->getBounds();
    // clip has to be set before the call below, since setClipRect cuts its argument down to clip;
    // an empty clip would leave nothing.
    clip = savedClip;
    setClipRect(clip);
}

UDrawPort::UDrawPort(const UDrawPort& other)
    : UDrawDevice(),
      view(other.view),
      options(other.options),
      savedClip(other.savedClip),
      clip(other.clip),
      device(other.device),
      updateRect(other.updateRect),
      copyMode(other.copyMode) {
    transform.offsetH = other.transform.offsetH;
    transform.offsetV = other.transform.offsetV;
    transform.scaleH = other.transform.scaleH;
    transform.scaleV = other.transform.scaleV;
    // The copy restores nothing of its own: it takes a graphics-state level
    // so that its end balances.
    if (device) {
        // Both copies drop a reference and restore a state level when they end, so the second one
        // needs its own of each.
        device->addReference();
        device->saveState();
    }
}

UDrawPort::~UDrawPort() {
    if (!device)
        return;
    // The saved clip is already in device coordinates and goes straight to the device. The port's
    // own setClipRect would map it and cut it to the view's part.
    device->setClipRect(savedClip);
    auto* offscreen =
        device->isOfClass("UOffscreen", false) ? static_cast<UOffscreen*>(device) : nullptr;
    // The copy happens only for a port that drew into the offscreen, and only when that has no
    // bitmap attached. It has to precede the final drop, which may end the offscreen that holds
    // the drawing.
    if ((options & kBuffered) && offscreen && !offscreen->getBitmap()) {
        UScreen* screen = nullptr;
        // The target is asked of the parent, because the view itself may answer with the attached
        // offscreen as its screen. A view without a parent gets a new screen. Either way one
        // reference is held and dropped below.
        if (UView* parent = view ? view->getParent() : nullptr) {
            Point unused;
            screen = parent->getScreen(unused);
        } else if (view) {
            screen = new UScreen(view);
        }
        if (screen) {
            URect kept;
            // The target screen may be shared with other drawing, so its clip is noted here and
            // put back after the copy.
            screen->getClipRect(kept);
            if (!updateRect) {
                screen->setClipRect(moved(clip, transform));
                screen->applyClip();
                offscreen->copyToDevice(screen, nullptr, copyMode);
            } else {
                // The update rectangle is in view coordinates and is mapped to where the view lies
                // on the target.
                URect target = moved(*updateRect, transform);
                offscreen->copyToDevice(screen, &target, copyMode);
            }
            screen->setClipRect(kept);
            screen->dropReference();
        }
    }
    device->restoreState();
    device->dropReference();
    device = nullptr;
}

// Sets device, adds the offset to transform and returns that same offset, which narrowClip needs
// to go the other way. Without a view or screen, device is left as it was and the transform is
// untouched. The reference that getScreen gives passes to the port.
Point UDrawPort::findDevice(bool overlayCase) {
    Point offset;
    if (!view)
        return offset;
    UScreen* screen = view->getScreen(offset);
    if (!screen)
        return offset;
    device = screen;
    // The offset given by getScreen is the normal case; the two branches below replace it where
    // the device's origin is a different one.
    Point portOffset = offset;
    if (screen->isOfClass("UOffscreen", false)) {
        portOffset = Point();
        view->localToWindow(portOffset);
    } else if (overlayCase) {
        auto* owner = static_cast<UView*>(screen->getOwner());
        // Taken only when the screen belongs to a window other than the view's own. With the view
        // at (10, 5) in its window and the anchor's parent at (100, 50), the port offset is (-90,
        // -45).
        if (owner && owner != view->getWindow() && owner->isOfClass("UOverlayWindow", false)) {
            // An overlay window: the view's content origin in its window
            // less the window position of the overlay's anchor's parent.
            portOffset = Point();
            view->localToWindow(portOffset);
            UView* anchor = static_cast<UOverlayWindow*>(owner)->getCoveredView();
            if (UView* anchorParent = anchor ? anchor->getParent() : nullptr) {
                Point at;
                anchorParent->localToWindowPoint(at);
                portOffset.h -= at.h;
                portOffset.v -= at.v;
            }
        }
    }
    transform.translate(portOffset);
    return portOffset;
}

// Works in view coordinates. With offset (30, 40), a device clip of (0, 0, 200, 100) becomes (-30,
// -40, 170, 60); cut with a visible part of (0, 0, 100, 100) this gives a port clip of (0, 0, 100,
// 60). At scale 1 the device then receives (30, 40, 130, 100). No overlap gives an empty clip, so
// nothing is drawn.
void UDrawPort::narrowClip(const Point& offset) {
    URect visible;
    view->getVisibleRect(visible);
    URect deviceClip = shifted(savedClip, Point(-offset.h, -offset.v));
    if (!visible.intersect(deviceClip))
        visible = URect();
    clip = visible;
    setClipRect(clip);
}

void UDrawPort::rebind() {
    // findDevice adds its offset to what the transform holds, so the old offset must go first. The
    // flag is cleared with it, since the shift it stands for is lost in the reset.
    transform.reset();
    options &= ~kIgnoringContentOffset;
    if (device) {
        device->dropReference();
        device = nullptr;
    }
    findDevice(false);
    if (!device)
        return;
    // Here the port's clip is the view's whole visible part; unlike in narrowClip, savedClip takes
    // no part.
    view->getVisibleRect(clip);
    setClipRect(clip);
}

void UDrawPort::lineTo(const UPoint& p) {
    if (device)
        device->lineTo(moved(p, transform));
}

void UDrawPort::moveTo(const UPoint& p) {
    if (device)
        device->moveTo(moved(p, transform));
}

void UDrawPort::moveBy(const UPoint& d) {
    if (!device)
        return;
    // A distance is scaled but never offset: with a scale of 2 both ways, (5, 3) becomes (10, 6).
    // Adding the view's offset would move the position by the view's place in the window.
    UPoint q(d);
    if (transform.scaleH != 1)
        q.h *= transform.scaleH;
    if (transform.scaleV != 1)
        q.v *= transform.scaleV;
    device->moveBy(q);
}

void UDrawPort::drawLineSegments(int32* coords, int32 count) {
    if (!device || !coords)
        return;
    // The array holds h and v in turn and is rewritten in place. Afterwards the caller's values
    // are device coordinates, so they must be filled in anew before another call. The loop bound
    // leaves an odd last value unmapped.
    for (int32 i = 0; i + 1 < count; i += 2) {
        Point p(coords[i], coords[i + 1]);
        transform.transformPoint(p);
        coords[i] = p.h;
        coords[i + 1] = p.v;
    }
    device->drawLineSegments(coords, count);
}

void UDrawPort::eraseRect(const URect& r) {
    if (!device)
        return;
    UWindow* window = view ? view->getWindow() : nullptr;
    const UBrush* background = window ? window->getBackgroundColor() : nullptr;
    // The background brush stays set on the device after the call; code that fills next has to set
    // its own. A default brush serves when no window or background is found.
    device->setBrush(background ? *background : UBrush());
    // The port's own paintRect is called, not the device's, so that the rectangle is mapped
    // exactly once.
    paintRect(r);
}

#define KESTROVAN_PORT_RECT(name)              \
    void UDrawPort::name(const URect& r) {     \
        if (device)                            \
            device->name(moved(r, transform)); \
    }
KESTROVAN_PORT_RECT(frameRect)
KESTROVAN_PORT_RECT(paintRect)
KESTROVAN_PORT_RECT(clearRect)
#undef KESTROVAN_PORT_RECT

void UDrawPort::fillRoundRect(const URect& r, int32 radius) {
    if (device)
        device->fillRoundRect(moved(r, transform), radius);
}

void UDrawPort::frameEllipse(const URect& r, float start, float arc) {
    if (device)
        device->frameEllipse(moved(r, transform), start, arc);
}

void UDrawPort::fillEllipse(const URect& r, float start, float arc) {
    if (device)
        device->fillEllipse(moved(r, transform), start, arc);
}

namespace {

// A copy of the polygon with every point moved.
UPolygon movedPolygon(const UPolygon& p, const UTransform2D& t) {
    // The points go into a new polygon because the caller's is const and may be drawn again. A
    // count of zero is replaced by 2 for the constructor; the copy still receives only the points
    // that exist.
    UPolygon copy(p.getCount() > 0 ? p.getCount() : 2);
    for (int32 i = 0; i < p.getPointCount(); i++) {
        Point q = p.getPoint(i);
        t.transformPoint(q);
        copy.addPoint(q);
    }
    return copy;
}

}  // namespace

void UDrawPort::framePolygon(const UPolygon& p) {
    if (device)
        device->framePolygon(movedPolygon(p, transform));
}

void UDrawPort::fillPolygon(const UPolygon& p) {
    if (device)
        device->fillPolygon(movedPolygon(p, transform));
}

void UDrawPort::drawPolyline(const UPolygon& p) {
    if (device)
        device->drawPolyline(movedPolygon(p, transform));
}

void UDrawPort::setPen(const UPen& pen) {
    if (!device)
        return;
    // The fields are written straight into the device's own pen through the reference. The width
    // stays in device units: a width of 2 under a scale of 3 remains 2, not 6.
    UPen& target = device->getPen();
    target.style = pen.style;
    target.dotted = pen.dotted;
    target.width = pen.width;  // not scaled
    target.color = pen.color;
    target.alpha = pen.alpha;
    target.antialias = pen.antialias;
}

void UDrawPort::resetPen(int32 colourIndex) {
    // Unlike the device's own reset, alpha and antialiasing go back too.
    if (device)
        device->setPen(UPen(colourIndex));
}

namespace {
// What a port without a device answers for its pen, brush and font.
template <class T>
T& standIn() {
    // One object per type serves all ports. It is reset at each call, so values written through an
    // earlier reference do not last, and two such references are the same object.
    static T value;
    value = T();
    return value;
}
}  // namespace

UPen& UDrawPort::getPen() {
    return device ? device->getPen() : standIn<UPen>();
}

UBrush& UDrawPort::setBrush(const UBrush& brush) {
    return device ? device->setBrush(brush) : standIn<UBrush>();
}

void UDrawPort::resetBrush(int32 colourIndex) {
    if (device)
        device->setBrush(UBrush(colourIndex));
}

UBrush& UDrawPort::getBrush() {
    return device ? device->getBrush() : standIn<UBrush>();
}

void UDrawPort::setFont(const UFont& font) {
    if (!device)
        return;
    if (transform.scaleV == 1) {
        device->setFont(font);
        return;
    }
    UFont scaled(font);
    // Text height follows the vertical scale: size 12 at a scale of 1.5 is set as 18. The caller's
    // font is const, so a copy carries the new size.
    scaled.setSize(font.getSize() * transform.scaleV);
    device->setFont(scaled);
}

UFont& UDrawPort::getFont() {
    return device ? device->getFont() : standIn<UFont>();
}

void UDrawPort::drawStringInRect(const char16* text, const URect& r, int32 flags, int32 inset) {
    if (device)
        device->drawStringInRect(text, moved(r, transform), flags, inset);
}

void UDrawPort::drawString(const char16* text, const UPoint& p) {
    if (device)
        device->drawString(text, moved(p, transform));
}

void UDrawPort::drawChar(char16 c, const UPoint& p) {
    if (device)
        device->drawChar(c, moved(p, transform));
}

int32 UDrawPort::getStringWidth(const char16* text) {
    // The device measures with the font it holds, and the result is passed on without going
    // through the transform.
    return device ? device->getStringWidth(text) : 0;
}

void UDrawPort::getStringRect(const char16* text, URect& out) {
    if (device)
        device->getStringRect(text, out);
    else
        out = URect();
}

void UDrawPort::getFontMetrics(UTextMetrics& out) {
    if (device)
        device->getFontMetrics(out);
}

void UDrawPort::drawBitmap(UBitmap* b, const UPoint& p, int16 mode) {
    if (device)
        device->drawBitmap(b, moved(p, transform), mode);
}

void UDrawPort::drawBitmapRect(UBitmap* b, const URect& src, const URect& dst, int16 mode) {
    // Only the destination lies in the view's space; the source counts in the bitmap's own pixels
    // and must not be mapped. drawImage follows the same rule.
    if (device)
        device->drawBitmapRect(b, src, moved(dst, transform), mode);
}

void UDrawPort::drawImage(UBitmap* image, const URect& src, const URect& dst, int32 alpha,
                          int16 mode) {
    if (device)
        device->drawImage(image, src, moved(dst, transform), alpha, mode);
}

// Path points are not changed; the path is given the port's transform instead. This overwrites the
// transform the path had, and it stays there after the call, so one path can be used with several
// ports in turn.
void UDrawPort::transformPath(UDrawPath* path) const {
    path->transform.offsetH = transform.offsetH;
    path->transform.offsetV = transform.offsetV;
    path->transform.scaleH = transform.scaleH;
    path->transform.scaleV = transform.scaleV;
}

void UDrawPort::strokePath(UDrawPath* path, bool build) {
    if (!device || !path)
        return;
    transformPath(path);
    device->strokePath(path, build);
}

void UDrawPort::fillPath(UDrawPath* path, bool build) {
    if (!device || !path)
        return;
    transformPath(path);
    device->fillPath(path, build);
}

void UDrawPort::applyPath(UDrawPath* path) {
    if (!device || !path)
        return;
    transformPath(path);
    device->applyPath(path);
}

void UDrawPort::setShadow(const UShadow* shadow) {
    if (device)
        device->setShadow(shadow);
}

// Cuts the request to the port's clip without changing that clip, so a later call can widen the
// area again up to it. With clip (0, 0, 100, 60), a request of (50, 50, 200, 200) gives (50, 50,
// 100, 60).
void UDrawPort::setClipRect(const URect& r) {
    if (!device)
        return;
    URect within(r);
    if (!within.intersect(clip))
        within = URect();
    device->setClipRect(moved(within, transform));
}

void UDrawPort::getClipRect(URect& out) {
    if (!device) {
        out = clip;
        return;
    }
    device->getClipRect(out);
    // The device answers in its own coordinates, so the mapping is undone to give the caller view
    // coordinates, the same space setClipRect takes.
    transform.inverseRect(out);
}

bool UDrawPort::prepareText() {
    return device && device->prepareText();
}

bool UDrawPort::applyBrush() {
    return device && device->applyBrush();
}

void UDrawPort::ignoreContentOffset() {
    // The flag makes a repeated call do nothing; otherwise the offset would be taken off twice.
    if ((options & kIgnoringContentOffset) || !view)
        return;
    options |= kIgnoringContentOffset;
    const URect& bounds = view->getBounds();
    // With bounds starting at (10, 20) this shifts by (-10, -20), and restoreContentOffset adds
    // (10, 20) again. The two cancel only if the view's bounds have the same origin at both calls.
    transform.translate(Point(-bounds.left, -bounds.top));
    Point p;
    // Starting from (0, 0), p becomes the window's origin in the view's coordinates. It carries
    // savedClip into the space that getVisibleFrame uses, so the two can be cut with each other.
    view->windowToViewPoint(p);
    view->getVisibleFrame(clip);
    if (!clip.intersect(shifted(savedClip, p)))
        clip = URect();
    // clip must already hold its new value here, because setClipRect cuts against it and maps with
    // the transform changed above.
    setClipRect(clip);
}

void UDrawPort::restoreContentOffset() {
    if (!(options & kIgnoringContentOffset) || !view)
        return;
    options &= ~kIgnoringContentOffset;
    const URect& bounds = view->getBounds();
    transform.translate(Point(bounds.left, bounds.top));
    Point p;
    // The window's origin is now wanted in local coordinates, which include the content offset, to
    // match getVisibleRect below.
    view->windowToLocalPoint(p);
    view->getVisibleRect(clip);
    if (!clip.intersect(shifted(savedClip, p)))
        clip = URect();
    setClipRect(clip);
}

}  // namespace Kestrovan
