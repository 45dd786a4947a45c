/*
 * Lays a transparent window over the visible part of a view and manages feedback that is drawn
 * there, or on the view itself, and erased later. Opening makes the native window and begins
 * watching the view and its scroll view; a frame change then leads through objectUpdated and the
 * posted size check to fitToView. UOverlayDrawing hands out ports, its drawing methods add what
 * they touch to one bounding area, and eraseAll passes that area to draw. In overlay mode the area
 * is kept in the overlay's coordinates, otherwise in those of the port.
 */
#include "gui/views/uoverlaywindow.h"

#include "components/fmessage.h"
#include "components/fmessenger.h"
#include "gui/graphics/ubrush.h"
#include "gui/graphics/uphysicaldrawdevice.h"
#include "gui/views/udesktop.h"
#include "gui/views/udrawport.h"
#include "gui/views/uscheme.h"

namespace Kestrovan {

namespace {

// The change a view signals when its frame changed.
constexpr int32 kFrameChanged = 11;
constexpr int32 kDestroyed = 2;

URect mapped(UDrawPort& port, const URect& rect) {
    URect out(rect);
    port.getTransform().transformRect(out);
    return out;
}

// Overlays may be as small as the feedback they show.
void allowAnySize(UWindow* window) {
    window->setSizeLimits(URect(1, 1, 100000, 100000));
}

}  // namespace

// --- UOverlayWindow -----------------------------------------------------------------------

UOverlayWindow::UOverlayWindow(const URect& frame, uint32 style) : UWindow(frame, "", style) {
    allowAnySize(this);
}

UOverlayWindow::UOverlayWindow(UView* view, uint32 style)
    : UWindow(view ? view->getBounds() : URect(), "", style), covered(view) {
    // The size limits must be opened up before the fit, which may ask for a very small frame.
    // Following the view starts later, in open.
    allowAnySize(this);
    fitToView(true);
}

UOverlayWindow::~UOverlayWindow() {
    // A size check still in the queue would otherwise be delivered to a destroyed window.
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(static_cast<CmObject*>(this));
    UDesktop* desktop = UDesktop::instance();
    const auto& windows = desktop->getWindows();
    // The desktop is told only while it still lists this window, so one that was closed earlier or
    // never opened is not reported.
    if (std::find(windows.begin(), windows.end(), static_cast<UView*>(this)) != windows.end())
        desktop->windowClosed(this);
    watch(false);
}

// The flag makes repeated calls harmless and keeps attaching and detaching in pairs. The scroll
// view found when watching starts is remembered, so the same object is detached even if the view
// sits in another one by then.
void UOverlayWindow::watch(bool on) {
    if (on == watching)
        return;
    watching = on;
    if (on) {
        scrollView = covered ? covered->findScrollView() : nullptr;
        if (scrollView)
            scrollView->attachDependent(this);
        if (covered)
            covered->attachDependent(this);
        return;
    }
    if (scrollView)
        scrollView->detachDependent(this);
    if (covered)
        covered->detachDependent(this);
    scrollView = nullptr;
}

int32 UOverlayWindow::handleMessage(FMessage& message) {
    if (message.isMessage(kSizeCheck)) {
        fitToView(true);
        return 1;
    }
    return 0;
}

void UOverlayWindow::objectUpdated(CmObject* changed, int32 message) {
    if (!changed || (changed != covered && changed != scrollView))
        return;
    // The scroll view going away ends the following in the same way as the covered view going.
    // watch(false) must run before covered is cleared, because it detaches through that pointer.
    if (message == kDestroyed) {
        // The view goes before its overlay: nothing is followed any more.
        watch(false);
        covered = nullptr;
        return;
    }
    if (message != kFrameChanged)
        return;
    // The posted check fits once more when it is delivered, which picks up moves that were not
    // finished when this signal came.
    if (FMessenger* messenger = FMessenger::instance())
        messenger->post(static_cast<CmObject*>(this), new FMessage(kSizeCheck), true);
    fitToView(true);
}

CmObject* UOverlayWindow::clone() const {
    // Only the overlay itself follows its view and hears when it goes: the
    // copy lies at the same place without a view to cover.
    return new UOverlayWindow(getFrame(), getStyle());
}

bool UOverlayWindow::drawBackground(const URect& region) {
    UDrawPort port(static_cast<UView*>(this));
    eraseRect(port, region);
    return true;
}

// The visible rect is in view coordinates and is shifted by the view's origin on the screen:
// visible (0, 20, 200, 100) with the origin at (300, 400) gives the frame (300, 420, 500, 500). A
// view with no visible part gives an empty frame at its origin.
void UOverlayWindow::fitToView(bool) {
    if (!covered)
        return;
    URect target;
    if (!covered->getVisibleRect(target))
        target = URect();
    Point origin;
    covered->localToScreenPoint(origin);
    target.offset(origin.h, origin.v);
    if (target.isEqual(getFrame()))
        return;
    // Taken before setFrame, since getFrame answers the new size afterwards and onSizeChanged
    // needs the old one.
    URect oldLocal(0, 0, getFrame().getWidth(), getFrame().getHeight());
    setFrame(target, true);
    onSizeChanged(oldLocal);
}

bool UOverlayWindow::open() {
    if (!getPlatformWindow()) {
        void* parent = nullptr;
        if (UWindow* window = covered ? covered->getWindow() : nullptr) {
            // Two style bits follow the covered window, set or cleared, and have to be in place
            // before the native window is made from this object.
            for (uint32 bit : {0x80000u, 0x100000u}) setStyleFlag(bit, window->hasStyle(bit));
            parent = window->getNativeWindow();
        }
        IPlatformWindow* made = createPlatformWindow(this, parent);
        if (!made)
            return false;
        setPlatformWindow(made);
        made->dropReference();  // the window holds its own
        made->setTransparency(getOpacity());
        // Reached only when a native window was made, so a failed creation leaves nothing
        // attached. A later open finds the native window and skips this whole block.
        watch(true);
    }
    if (!UWindow::open())
        return false;
    // It starts clear.
    updateNow();
    return true;
}

void UOverlayWindow::eraseRect(UDrawPort& port, const URect& rect) {
    UPhysicalDrawDevice* device = port.getDevice();
    CGContextRef context = device ? device->getContext() : nullptr;
    if (!context)
        return;
    // The context is used directly, so the port's transform has to be applied to the rect first.
    URect area = mapped(port, rect);
    CGRect r = CGRectMake(area.left, area.top, area.getWidth(), area.getHeight());
    CGContextSaveGState(context);
    CGContextClipToRect(context, r);
    // Clearing replaces the pixels, alpha included; painting a transparent colour with normal
    // blending would leave them as they are. The saved state keeps the clip from limiting later
    // drawing.
    CGContextClearRect(context, r);
    CGContextRestoreGState(context);
}

int32 UOverlayWindow::activate() {
    onActivate(true);
    return 1;
}

// --- UOverlayDrawing ----------------------------------------------------------------------

UOverlayDrawing::UOverlayDrawing() = default;

UOverlayDrawing::~UOverlayDrawing() {
    releaseOverlay();
}

void UOverlayDrawing::releaseOverlay() {
    UOverlayWindow* old = overlay;
    if (!old)
        return;
    // Cleared and detached before the close, so that signals sent while the window closes no
    // longer reach this drawing as news of its overlay.
    overlay = nullptr;
    old->detachDependent(this);
    // The last holder closes it; the close drops that reference.
    if (old->getReferenceCount() == 1)
        old->closeWindow();
    else
        old->dropReference();
}

void UOverlayDrawing::setOverlayWindow(UOverlayWindow* window) {
    // The new reference comes before the release so that setting the same window again keeps it: a
    // count of 1 goes to 2 and back to 1, where releasing first would close it.
    if (window)
        window->addReference();
    releaseOverlay();
    overlay = window;
    if (overlay)
        overlay->attachDependent(this);
}

void UOverlayDrawing::objectUpdated(CmObject* changed, int32 message) {
    if (changed && changed == overlay && message == kDestroyed) {
        // Going: no reference of ours is left to drop.
        overlay->detachDependent(this);
        overlay = nullptr;
    }
}

CmObject* UOverlayDrawing::clone() const {
    auto* copy = new UOverlayDrawing;
    copy->mode = mode;
    copy->drawn = drawn;
    copy->setOverlayWindow(overlay);
    return copy;
}

// The overlay is made over the view's whole window, not over the view alone; clip and translation
// then confine each port to the view. A view without a window gets a plain port on itself, even in
// overlay mode.
UDrawPort* UOverlayDrawing::createPort(UView* view) {
    if (!view)
        return nullptr;
    if (mode != kOverlay)
        return new UDrawPort(view);
    if (!overlay) {
        UWindow* window = view->getWindow();
        if (!window)
            return new UDrawPort(view);
        auto* made = new UOverlayWindow(window, 0);
        made->setOpacity(0.8f);
        made->open();
        overlay = made;  // the reference creation gave
        overlay->attachDependent(this);
    }
    auto* port = new UDrawPort(static_cast<UView*>(overlay));
    Point origin;
    view->localToWindowPoint(origin);
    URect visible;
    if (!view->getVisibleRect(visible))
        visible = URect();
    // For a view at (40, 60) in its window with (0, 0, 100, 50) visible, the clip is (40, 60, 140,
    // 110), and a point drawn at (5, 5) lands at (45, 65). The clip is already in window
    // coordinates, so it is set before the translation.
    visible.offset(origin.h, origin.v);
    port->setClipRect(visible);
    port->getTransform().translate(origin);
    return port;
}

void UOverlayDrawing::draw(const URect& area, UView* view, bool now) {
    if (!view)
        return;
    switch (mode) {
        case kOverlay:
            // Without an overlay nothing has been drawn on one, and asking createPort for a port
            // would open a window just to erase it.
            if (overlay)
                if (UDrawPort* port = createPort(view)) {
                    overlay->eraseRect(*port, area);
                    port->dropReference();
                }
            break;
        case kInvalidate:
            view->invalidRect(area);
            if (now)
                if (UWindow* window = view->getWindow())
                    window->updateNow();
            break;
        case kRedraw:
            if (now)
                view->redrawRect(area);
            else
                view->invalidRect(area);
            break;
        case kClearOnDevice:
            if (UDrawPort* port = createPort(view)) {
                port->clearRect(area);
                port->dropReference();
            }
            break;
        default:
            break;
    }
}

void UOverlayDrawing::eraseAll(UView* view, bool now) {
    if (drawn.isEmpty())
        return;
    URect area(drawn);
    if (mode == kOverlay && view) {
        // Recorded on the overlay: back into the view's coordinates.
        Point origin;
        // The window's origin seen from a view at (40, 60) is (-40, -60), so a recorded (45, 65,
        // 55, 75) becomes (5, 5, 15, 15). draw expects view coordinates because its port
        // translates them again.
        view->windowToLocalPoint(origin);
        area.offset(origin.h, origin.v);
    }
    draw(area, view, now);
    drawn = URect(0, 0, 0, 0);
}

void UOverlayDrawing::addDrawnRect(UDrawPort& port, const URect& rect) {
    URect r(rect);
    if (mode == kOverlay)
        port.getTransform().transformRect(r);
    // An empty record is replaced, not joined, so its own position does not stretch the area.
    // Later rects widen one bounding box, and the gaps between them are erased too.
    if (drawn.isEmpty())
        drawn = r;
    else
        drawn.join(r);
}

void UOverlayDrawing::paintMarker(UDrawPort& port, const URect& rect) {
    if (mode != kOverlay) {
        port.clearRect(rect);
        addDrawnRect(port, rect);
        return;
    }
    // The first brush covers one more pixel on the left and right, which stays visible as an edge
    // beside the second: a marker from 10 to 12 is painted from 9 to 13. The wide rect is the one
    // recorded, or the edges would survive an erase.
    URect wide(rect.left - 1, rect.top, rect.right + 1, rect.bottom);
    UBrush white{UColor(int32(1))};
    white.alpha = 0.8f;
    port.setBrush(white);
    port.paintRect(wide);
    UBrush black{UColor(int32(0))};
    black.alpha = 0.7f;
    port.setBrush(black);
    port.paintRect(rect);
    addDrawnRect(port, wide);
}

void UOverlayDrawing::frameRect(UDrawPort& port, const URect& rect) {
    if (mode == kOverlay)
        port.frameRect(rect);
    else
        port.clearRect(rect);
    addDrawnRect(port, rect);
}

void UOverlayDrawing::drawLabel(UDrawPort& port, const UPoint& point, const char16* text) {
    if (!text)
        return;
    UView* view = port.getView();
    UScheme* scheme = view ? view->getScheme() : nullptr;
    UFont font = scheme ? scheme->getFont(5) : UFont(0, 10);
    font.setMode(0);
    font.setColor(UColor(int32(0)));
    port.setFont(font);
    URect box;
    port.getStringRect(text, box);
    box.left -= 5;
    box.right += 5;
    int32 width = box.getWidth(), height = box.getHeight();
    // Only the size of the measured box is used. A text 40 wide and 12 high gives a width of 50
    // with its margins, and at point (100, 200) the box is (115, 214, 165, 226), below and to the
    // right of the point.
    box = URect(point.h + 15, point.v + height + 2, point.h + 15 + width, point.v + 2 * height + 2);
    port.resetBrush(1);
    port.resetPen(0);
    port.paintRect(box);
    port.frameRect(box);
    port.drawStringInRect(text, box, 1, 1);
    addDrawnRect(port, box);
}

}  // namespace Kestrovan
