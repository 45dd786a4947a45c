/*
 * Gives a framework window its NSWindow and carries frames, events, drawing and modal state
 * between the two. The framework's v grows downward from the top of the primary screen while
 * NSWindow frames grow upward from its bottom, so screen positions are flipped by that screen's
 * height on the way through. A flipped content view and a delegate call back into the owning
 * object, which cuts them off before it goes. Drawing arrives through the display pass, or through
 * a paired beginWindowDrawing and endWindowDrawing, after which the window waits in one shared
 * list for an idle flush.
 */
#include "gui/views/uappkitwindow.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "appkit/nsapplication.h"
#include "appkit/nsstringobject.h"
#include "appkit/nswindow.h"
#include "gui/core/iplatform.h"
#include "gui/core/ucontroller.h"
#include "gui/core/udesktop.h"
#include "gui/graphics/ubrush.h"
#include "gui/views/uscreen.h"

namespace Kestrovan {

namespace {

// The height about which every vertical screen position is flipped. With 900, a framework bottom
// edge of 400 becomes the native y 500. It is 0 when no screen is reported.
double primaryHeight() {
    auto screens = NSGetWindowBackend()->screens();
    return screens.empty() ? 0 : screens.front().frame.size.height;
}

// Null text becomes an empty string, so titles may be passed on unchecked.
std::string utf8(const char16* text) {
    return text ? NSUTF8FromUTF16(text) : std::string();
}

// The list is allocated once and never freed, so a window destroyed while the program exits can
// still take itself out of it.
std::vector<UAppKitWindow*>& pendingFlushes() {
    static std::vector<UAppKitWindow*>* list = new std::vector<UAppKitWindow*>;
    return *list;
}

// Popups and overlays are borderless whatever their style bits say. Other types always get a title
// bar, and either of the two sizing bits makes them resizable.
NSUInteger styleMaskFor(UWindow* window) {
    int32 type = window->getWindowType();
    if (type == UWindow::kPopup || type == UWindow::kOverlayWindow)
        return NSBorderlessWindowMask;
    uint32 style = window->getStyle();
    NSUInteger mask = NSTitledWindowMask;
    if (style & UWindow::kCloseButton)
        mask |= NSClosableWindowMask;
    if (style & UWindow::kMinimize)
        mask |= NSMiniaturizableWindowMask;
    if (style & (UWindow::kSizable | UWindow::kSizeGrip))
        mask |= NSResizableWindowMask;
    return mask;
}

}  // namespace

// The content view: flipped, so that its coordinates are the framework
// window's; the display pass draws the window's view tree through it.
class UAppKitWindow::Content : public NSView {
public:
    Content(UAppKitWindow* owner, NSRect frame) : NSView(frame), owner(owner) {}
    bool isFlipped() const override { return true; }
    bool acceptsFirstResponder() override { return true; }
    void drawRect(NSRect dirty) override {
        // The owner is null once the platform window has been destroyed, which a content view
        // retained elsewhere can outlive.
        UWindow* window = owner ? owner->window : nullptr;
        NSGraphicsContext* current = NSGraphicsContext::currentContext();
        if (!window || !current || !current->graphicsPort())
            return;
        // Rounded outward so that partly covered pixels are redrawn: x 10.4 with width 5.2 ends at
        // 15.6 and gives the range 10 to 16.
        URect region(int32(std::floor(dirty.origin.x)), int32(std::floor(dirty.origin.y)),
                     int32(std::ceil(dirty.origin.x + dirty.size.width)),
                     int32(std::ceil(dirty.origin.y + dirty.size.height)));
        // The window's screen for this pass, on the context of the pass.
        auto* screen = new UScreen(window, current->graphicsPort());
        window->drawRect(region);
        screen->dropReference();
    }
    void mouseDown(NSEvent* event) override {
        if (UWindow* window = owner ? owner->window : nullptr)
            window->onMouseDown(toWindow(event));
    }
    void rightMouseDown(NSEvent* event) override { mouseDown(event); }
    void mouseUp(NSEvent* event) override {
        if (UWindow* window = owner ? owner->window : nullptr)
            window->onMouseUp(toWindow(event));
    }
    // The event's y grows upward from the bottom, the framework's v downward from the top: in a
    // view 300 high, y 290.5 leaves 9.5 and gives v 9. Using floor, not truncation, keeps points
    // just outside the left or top edge negative.
    Point toWindow(NSEvent* event) const {
        NSPoint p = event->locationInWindow();
        return Point(int32(std::floor(p.x)), int32(std::floor(frame().size.height - p.y)));
    }
    UAppKitWindow* owner;
};

// Passes the NSWindow's notifications on to the framework window. The owner is used without a null
// check, which holds because the destructor detaches the delegate before deleting it.
class UAppKitWindow::Delegate : public NSWindowDelegate {
public:
    explicit Delegate(UAppKitWindow* owner) : owner(owner) {}
    bool windowShouldClose(NSWindow*) override {
        // The close box and the window manager's request go through the
        // window's own closing, with its controller's consent.
        if (UWindow* window = owner->window)
            window->postClose();
        // The native close is always refused; the window goes away only through the close posted
        // above.
        return false;
    }
    void windowDidMove(NSWindow*) override { owner->reportFrame(); }
    void windowDidResize(NSWindow*) override { owner->reportFrame(); }
    void windowDidBecomeKey(NSWindow*) override {
        if (UWindow* window = owner->window)
            window->onActivate(true);
    }
    void windowDidResignKey(NSWindow*) override {
        if (UWindow* window = owner->window)
            window->onActivate(false);
    }
    void windowDidMiniaturize(NSWindow*) override {
        // Only a state the framework does not have yet is passed on. Otherwise a minimize that
        // began in the framework would come back to it as a new request.
        if (UWindow* window = owner->window; window && !window->isMinimized())
            window->minimize(true);
    }
    void windowDidDeminiaturize(NSWindow*) override {
        if (UWindow* window = owner->window; window && window->isMinimized())
            window->minimize(false);
    }
    UAppKitWindow* owner;
};

// Flushes the pending windows at the controller's next idle pass, then
// leaves the idle handlers.
class UAppKitWindow::IdleFlush : public IIdleHandler {
public:
    int32 getInterface(const FUID& iid, void** obj) override {
        if (supplyInterface<IIdleHandler>(this, iid, obj))
            return kResultOk;
        *obj = nullptr;
        return kNoInterface;
    }
    // The count is constant because the single instance lives as long as the program and must not
    // be deleted by a release.
    int32 addReference() override { return 1; }
    int32 dropReference() override { return 1; }
    void onIdle() override {
        UAppKitWindow::flushPendingWindows();
        if (UController* controller = UController::peekInstance())
            controller->removeIdleHandler(this);
        // Cleared so that the next flushLater registers the handler again; left set, later drawing
        // would wait in the list without an idle pass to flush it.
        registered = false;
    }
    bool registered = false;
};

namespace {

// One handler serves all windows, since a flush empties the whole shared list.
UAppKitWindow::IdleFlush* idleFlush() {
    static auto* flush = new UAppKitWindow::IdleFlush;
    return flush;
}

}  // namespace

UAppKitWindow::UAppKitWindow(UWindow* window, void* parent) : window(window) {
    const Rect& f = window->getFrame();
    double height = primaryHeight();
    // A native rectangle starts at its lower left corner, so the framework's bottom edge gives y:
    // on a screen 900 high, top 100 and bottom 400 give y 500 and height 300.
    NSRect rect = CGRectMake(f.left, height - f.bottom, f.getWidth(), f.getHeight());
    nsWindow = new NSWindow(rect, styleMaskFor(window));
    int32 type = window->getWindowType();
    if (type == UWindow::kPopup)
        nsWindow->setLevel(NSPopUpMenuWindowLevel);
    else if (type == UWindow::kModalDialog)
        nsWindow->setLevel(NSModalPanelWindowLevel);
    // An NSWindow releases itself on closing by default. The destructor releases it here, so that
    // must be off or the window would be released twice.
    nsWindow->setReleasedWhenClosed(false);
    std::string title = utf8(window->getTitle());
    nsWindow->setTitle(title);
    content = new Content(this, CGRectMake(0, 0, f.getWidth(), f.getHeight()));
    nsWindow->setContentView(content);
    content->release();  // the window holds it
    // The NSWindow does not retain its delegate, so this object owns it and deletes it.
    delegate = new Delegate(this);
    nsWindow->setDelegate(delegate);
    window->setNativeObject(this);
    if (type == UWindow::kOverlayWindow) {
        // An overlay is clear where nothing is drawn, lets the mouse through
        // and stays above the window it lies over, moving with it.
        nsWindow->setOpaque(false);
        nsWindow->setBackgroundColor(0, 0, 0, 0);
        nsWindow->setHasShadow(false);
        nsWindow->setIgnoresMouseEvents(true);
        auto* over = static_cast<NSWindow*>(parent);
        const auto& all = NSApplication::sharedApplication()->windows();
        // The handle is compared with the application's windows before it is used, so one that is
        // not among them is not dereferenced. The overlay then stays on its own, without a parent
        // or the parent's level.
        if (over && std::find(all.begin(), all.end(), over) != all.end()) {
            nsWindow->setLevel(over->level());
            over->addChildWindow(nsWindow, NSWindowAbove);
        }
    }
}

UAppKitWindow::~UAppKitWindow() {
    // Leaves the shared list first, so that no later flush reaches a destroyed window.
    std::erase(pendingFlushes(), this);
    if (window && window->getNativeObject() == this)
        window->setNativeObject(nullptr);
    if (modalState == 1 && modalSession)
        NSApplication::sharedApplication()->endModalSession(
            static_cast<NSModalSession*>(modalSession));
    // The view and the delegate are disconnected before the window is ordered out and released,
    // because either step may still cause callbacks. The delegate is deleted last, when nothing
    // points to it any more.
    content->owner = nullptr;
    nsWindow->setDelegate(nullptr);
    nsWindow->orderOut();
    nsWindow->release();
    delete delegate;
}

void UAppKitWindow::installPlatformWindowMaker() {
    setPlatformWindowMaker([](UWindow* window, void* parent) -> IPlatformWindow* {
        return window ? new UAppKitWindow(window, parent) : nullptr;
    });
    // The desktop's area: the primary screen's visible frame, v down.
    auto screens = NSGetWindowBackend()->screens();
    if (!screens.empty()) {
        NSRect all = screens.front().frame;
        NSRect visible = screens.front().visibleFrame;
        // The visible frame's top edge turned to v down: with a full height of 900 and a visible
        // frame at y 80 that is 796 high, top is 900 - 876 = 24 and the bottom 820. Without a
        // screen the desktop keeps the frame it has.
        int top = int(all.size.height - (visible.origin.y + visible.size.height));
        UDesktop::instance()->setDesktopFrame(int(visible.origin.x), top,
                                              int(visible.origin.x + visible.size.width),
                                              int(top + visible.size.height));
    }
}

int32 UAppKitWindow::getInterface(const FUID& iid, void** obj) {
    // The interface is one of several bases, so the cast is needed to give the address of that
    // part. The caller owns the reference added here.
    if (iid == IPlatformWindow::iid) {
        addReference();
        *obj = static_cast<IPlatformWindow*>(this);
        return kResultOk;
    }
    return CmObject::getInterface(iid, obj);
}

void UAppKitWindow::reportFrame() {
    if (!window)
        return;
    NSRect f = nsWindow->frame();
    int32 left = int32(std::lround(f.origin.x));
    int32 width = int32(std::lround(f.size.width));
    int32 h = int32(std::lround(f.size.height));
    // The flip of the constructor in reverse: 900 - 500 - 300 gives top 100. Right and bottom are
    // later built from the rounded width and height, so rounding the position cannot alter the
    // size.
    int32 top = int32(std::lround(primaryHeight() - f.origin.y - f.size.height));
    window->updateFrameFromPlatform(URect(left, top, left + width, top + h), URect(0, 0, width, h));
}

void UAppKitWindow::setVisible(bool visible) {
    if (!visible) {
        nsWindow->orderOut();
        return;
    }
    int32 type = window ? window->getWindowType() : 0;
    // Popups and overlays come to the front without becoming key, so the keyboard stays with the
    // window that has it.
    if (type == UWindow::kPopup || type == UWindow::kOverlayWindow)
        nsWindow->orderFront();
    else
        nsWindow->makeKeyAndOrderFront();
}

void UAppKitWindow::setTitle(const char16* title) {
    nsWindow->setTitle(utf8(title));
}

void UAppKitWindow::moveTo(const Point& topLeft) {
    // This call takes the upper left corner, so only the axis is flipped and the window's height
    // plays no part.
    nsWindow->setFrameTopLeftPoint({double(topLeft.h), primaryHeight() - topLeft.v});
    reportFrame();
}

void UAppKitWindow::setSize(const Point& size) {
    NSRect f = nsWindow->frame();
    // Native frames are anchored at the bottom, so y must move for the top edge to stay: y 500
    // with height 300 has its top at 800, and a new height of 200 needs y 600.
    double top = f.origin.y + f.size.height;
    nsWindow->setFrame(CGRectMake(f.origin.x, top - size.v, size.h, size.v), false);
    reportFrame();
}

void UAppKitWindow::updateNow() {
    nsWindow->displayIfNeeded();
    nsWindow->flushWindowIfNeeded();
    // Everything drawn so far has just been flushed, so the idle pass need not do it again.
    std::erase(pendingFlushes(), this);
}

void UAppKitWindow::center() {
    nsWindow->center();
    reportFrame();
}

void UAppKitWindow::activate() {
    nsWindow->makeKeyAndOrderFront();
}

void UAppKitWindow::invalidateRect(const Rect& r) {
    if (r.isEmpty())
        return;
    // The content view is flipped, so window coordinates go through unchanged.
    content->setNeedsDisplayInRect(CGRectMake(r.left, r.top, r.getWidth(), r.getHeight()));
}

void UAppKitWindow::clearRect(const Rect&) {
    // The display pass has filled the area with the native background; a
    // fully transparent window background clears the whole content.
    const UBrush* brush = window ? window->getBackgroundColor() : nullptr;
    NSGraphicsContext* current = NSGraphicsContext::currentContext();
    if (brush && brush->alpha == 0.0f && current && current->graphicsPort())
        CGContextClearRect(current->graphicsPort(), content->bounds());
}

// State 1 minimizes and 2 zooms; any other value brings the window back to its normal size. Since
// performZoom toggles, it is called only when the present zoom differs from the one wanted.
void UAppKitWindow::setWindowState(int32 state) {
    if (state == 1) {
        nsWindow->miniaturize();
        return;
    }
    if (nsWindow->isMiniaturized())
        nsWindow->deminiaturize();
    if ((state == 2) != nsWindow->isZoomed())
        nsWindow->performZoom();
    reportFrame();
}

void* UAppKitWindow::getNativeWindow() {
    return nsWindow;
}

void UAppKitWindow::localToScreen(Point& p) {
    if (!window)
        return;
    p.h += window->getFrame().left;
    p.v += window->getFrame().top;
}

void UAppKitWindow::setBackground(const UBrush& brush) {
    // Splits 0xRRGGBB into parts from 0 to 1: 0xFF8000 gives 1, about 0.502 and 0. The opacity
    // comes from the brush, not from the colour.
    uint32 rgb = brush.getColor().getRGB();
    nsWindow->setBackgroundColor(((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                                 (rgb & 0xFF) / 255.0, brush.alpha);
}

void UAppKitWindow::setTransparency(float alpha) {
    nsWindow->setAlphaValue(alpha);
}

void UAppKitWindow::scrollRect(const Rect& r, const Point& delta) {
    NSRect area = CGRectMake(r.left, r.top, r.getWidth(), r.getHeight());
    content->scrollRectBy(area, CGSizeMake(delta.h, delta.v));
    // What the move uncovered is drawn again.
    Rect kept(r);
    kept.offset(delta.h, delta.v);
    // What remains of the moved area inside r is still valid. For r from 0 to 100 and a delta of
    // 10 downward that is 10 to 100, and the strip 0 to 10 is drawn again. Moved by its whole size
    // or more, nothing remains and all of r is redrawn. A diagonal move invalidates two strips,
    // which share a corner.
    if (!kept.intersect(r)) {
        invalidateRect(r);
        return;
    }
    if (delta.v > 0)
        invalidateRect(Rect(r.left, r.top, r.right, kept.top));
    else if (delta.v < 0)
        invalidateRect(Rect(r.left, kept.bottom, r.right, r.bottom));
    if (delta.h > 0)
        invalidateRect(Rect(r.left, r.top, kept.left, r.bottom));
    else if (delta.h < 0)
        invalidateRect(Rect(kept.right, r.top, r.right, r.bottom));
}

// Mode 0 blocks in a modal loop, mode 1 opens a session and returns, and any other mode ends
// whichever of them is running and becomes the new state.
void UAppKitWindow::runModal(int32 mode) {
    NSApplication* application = NSApplication::sharedApplication();
    if (mode == 0) {
        // Set before the loop starts, because the call that ends it arrives from inside the loop
        // and must find 0 to stop it.
        modalState = 0;
        addReference();  // alive until the loop returns
        application->runModalForWindow(nsWindow);
        // Still 0 means the loop ended without such a call; otherwise the state that call stored
        // is kept.
        if (modalState == 0)
            modalState = 2;
        dropReference();
        return;
    }
    if (mode == 1) {
        // A repeated request keeps the running session, whose pointer would otherwise be lost and
        // the session never ended.
        if (modalState != 1)
            modalSession = application->beginModalSessionForWindow(nsWindow);
        modalState = 1;
        return;
    }
    if (modalState == 0)
        application->stopModal();
    else if (modalState == 1 && modalSession)
        application->endModalSession(static_cast<NSModalSession*>(modalSession));
    // Forgotten at once, so that no later call can end the same session twice.
    modalSession = nullptr;
    modalState = mode;
}

// On null nothing is locked or saved, so endWindowDrawing must not follow. Any other result needs
// exactly one matching call.
CGContextRef UAppKitWindow::beginWindowDrawing() {
    if (!content->lockFocusIfCanDraw())
        return nullptr;
    CGContextRef context = nsWindow->graphicsContext();
    CGContextSaveGState(context);
    return context;
}

void UAppKitWindow::endWindowDrawing(CGContextRef context) {
    // Undone in reverse order: the context's state is restored while the view still has the focus.
    CGContextRestoreGState(context);
    content->unlockFocus();
    flushLater();
}

void UAppKitWindow::flushLater() {
    auto& pending = pendingFlushes();
    if (std::find(pending.begin(), pending.end(), this) == pending.end())
        pending.push_back(this);
    IdleFlush* flush = idleFlush();
    if (flush->registered)
        return;
    // Without a controller the flag stays false, so a later call tries again. Until then the
    // window stays listed for updateNow or a direct flush.
    if (UController* controller = UController::peekInstance()) {
        controller->addIdleHandler(flush);
        flush->registered = true;
    }
}

void UAppKitWindow::flushPendingWindows() {
    // The list is emptied before the loop, so a window queued during a flush joins the next round
    // and does not disturb this iteration.
    std::vector<UAppKitWindow*> pending = std::move(pendingFlushes());
    pendingFlushes().clear();
    for (UAppKitWindow* window : pending) window->nsWindow->flushWindowIfNeeded();
}

}  // namespace Kestrovan
