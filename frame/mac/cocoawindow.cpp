/*
 * Gives a framework window its native Cocoa window and carries state between the two. At load time
 * a maker function is registered; it builds a Carbon, child or Cocoa window according to the
 * framework window's style and type. Geometry requests go to the native window after y is flipped,
 * and reportFrame sends the resulting frame back, so the framework learns what Cocoa really did.
 * Drawing outside the display cycle runs between beginWindowDrawing and endWindowDrawing, which
 * queues the window for flushing. Kinds without a native window leave nativeWindow null, which the
 * methods must allow for.
 */
#include "frame/mac/cocoawindow.h"

#include <algorithm>
#include <cstring>

#include "appkit/cgwindowlevel.h"
#include "appkit/nsapplication.h"
#include "appkit/nscolor.h"
#include "appkit/nsexception.h"
#include "appkit/nsimage.h"
#include "appkit/nsscreen.h"
#include "appkit/nsstringobject.h"
#include "appkit/nswindow.h"
#include "components/fmessage.h"
#include "components/fmessenger.h"
#include "coregraphics/cgimage.h"
#include "frame/mac/autoreleasepool.h"
#include "frame/mac/carbon/carbonwindow.h"
#include "frame/mac/cocoachildwindow.h"
#include "frame/mac/cocoaconversions.h"
#include "frame/mac/cocoaeventhandler.h"
#include "frame/mac/cocoaview.h"
#include "frame/mac/cocoawindowdelegate.h"
#include "frame/mac/cocoawindowflush.h"
#include "frame/mac/machelpers.h"
#include "gui/core/ucontroller.h"
#include "gui/graphics/ubitmap.h"
#include "gui/graphics/ubrush.h"
#include "gui/views/udesktop.h"
#include "gui/views/uscreen.h"
#include "gui/views/utooltip.h"
#include "storage/fpath.h"

namespace Kestrovan {

namespace {

// The window posts this message to itself when it is to be shown under a parent that is still
// hidden; handleMessage answers it and may post it again.
constexpr const char* kDelayedAddChild = "delayed addChildWindow";

// Cocoa measures y upwards from the bottom of the screen, the framework downwards from the top, so
// a y is converted either way as height minus y. With a height of 900, framework y 50 is Cocoa y
// 850. Without a screen the height counts as 0.
double primaryScreenHeight() {
    NSScreen* screen = getMainScreen();
    return screen ? screen->frame().size.height : 0;
}

// The platform event handler when it is the Cocoa one.
CocoaEventHandler* cocoaEventHandler() {
    // Asking for the object adds a reference, which is given back at once; the result is therefore
    // borrowed and callers must not drop it. The class is checked by name before the cast, so
    // another kind of handler gives null.
    IPlatformEventHandler* handler = getPlatformEventHandler();
    FObject* object = handler ? FObject::unknownToObject(handler) : nullptr;
    if (!object)
        return nullptr;
    object->dropReference();  // the process holds it
    if (!object->isOfClass("CocoaEventHandler", true))
        return nullptr;
    return static_cast<CocoaEventHandler*>(object);
}

// Without kFrame the other style bits are ignored and the window is borderless. With it each bit
// adds its own mask: kFrame, kTitle and kCloseButton together give titled and closable, but
// neither resizable nor miniaturizable.
NSUInteger styleMaskFor(uint32 style) {
    if (!(style & UWindow::kFrame))
        return NSBorderlessWindowMask;
    NSUInteger mask = 0;
    if (style & UWindow::kTitle)
        mask |= NSTitledWindowMask;
    if (style & UWindow::kSizable)
        mask |= NSResizableWindowMask;
    if (style & UWindow::kCloseButton)
        mask |= NSClosableWindowMask;
    if (style & UWindow::kMinimize)
        mask |= NSMiniaturizableWindowMask;
    return mask;
}

// A window's native tooltips, as the tooltip collection asks for them.
class PlatformWindowToolTips : public CmObject, public IPlatformToolTips {
public:
    // Holds a reference on the platform window for its whole life, so the forwarded calls below
    // can't reach a window that is already gone.
    explicit PlatformWindowToolTips(IPlatformWindow* platform) : platform(platform) {
        platform->addReference();
    }
    ~PlatformWindowToolTips() override { platform->dropReference(); }
    CmObject* clone() const override { return nullptr; }
    // As with the other interface queries here, the pointer handed out carries a reference that
    // the caller has to drop.
    int32 getInterface(const FUID& iid, void** obj) override {
        if (iid == IPlatformToolTips::iid) {
            addReference();
            *obj = static_cast<IPlatformToolTips*>(this);
            return kResultOk;
        }
        return CmObject::getInterface(iid, obj);
    }
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }
    void updateToolTips(UView* view, const char16* text) override {
        platform->updateToolTips(view, text);
    }
    // The view is ignored: the tooltips of the whole window go, not just those of one view.
    void removeToolTips(UView*) override { platform->removeToolTips(); }

private:
    IPlatformWindow* platform;
};

// Framework windows get Cocoa windows while the platform layer is loaded.
const bool registered = [] {
    // Runs as a static initializer; the constant exists only so that these two hooks are set
    // before the framework makes its first window after loading. The tooltip hook makes a new
    // wrapper on each call and gives null for a window without a platform window.
    setPlatformWindowMaker(createCocoaPlatformWindow);
    UToolTipCollection::toolTipsOf = [](UWindow* window) -> IPlatformToolTips* {
        IPlatformWindow* platform = window ? window->getPlatformWindow() : nullptr;
        return platform ? new PlatformWindowToolTips(platform) : nullptr;
    };
    return true;
}();

}  // namespace

// Gives null unless the platform window really is a CocoaWindow, since a framework window may also
// be served by a Carbon or a child window. The pointer is borrowed: it lives only as long as the
// window keeps its platform window.
CocoaWindow* CocoaWindow::ofWindow(UWindow* window) {
    IPlatformWindow* platform = window ? window->getPlatformWindow() : nullptr;
    FObject* object = platform ? FObject::unknownToObject(platform) : nullptr;
    if (!object)
        return nullptr;
    object->dropReference();  // the window holds it
    return object->isOfClass("CocoaWindow", false) ? static_cast<CocoaWindow*>(object) : nullptr;
}

CocoaWindow::CocoaWindow(UWindow* window, void* parent) : CocoaBaseWindow(window, parent) {
    AutoreleasePool pool;
    // Balanced by the release at the very end of the destructor. The retain also matters to
    // handleMessage, which takes a count of 1 to mean that this reference is the last one.
    if (parent)
        parentNSWindow()->retain();  // asked until this window goes
    if (window)
        makeNativeWindow();
}

// Picks the native class, level and shadow by window type, then places and titles the window
// before the delegate and content view are made. An unknown type returns from the switch with
// nativeWindow, delegate and contentView untouched.
void CocoaWindow::makeNativeWindow() {
    uint32 style = window->getStyle();
    NSUInteger mask = styleMaskFor(style);
    const URect& bounds = window->getBounds();
    NSRect content = CGRectMake(0, 0, bounds.getWidth(), bounds.getHeight());
    switch (window->getWindowType()) {
        case UWindow::kDocumentWindow:
            nativeWindow = new DWQLCocoa1250611512_DocumentWindow(content, mask);
            nativeWindow->setHasShadow(true);
            nativeWindow->setLevel(CGWindowLevelForKey(kCGNormalWindowLevelKey));
            break;
        case UWindow::kModalDialog:
            // A modal dialog never gets a close button, even when its style asks for one.
            nativeWindow = new DWQLCocoa1250611512_DocumentWindow(
                content, mask & ~NSUInteger(NSClosableWindowMask));
            nativeWindow->setHasShadow(true);
            nativeWindow->setLevel(CGWindowLevelForKey(kCGNormalWindowLevelKey));
            break;
        case UWindow::kPanel: {
            auto* panel =
                new DWQLCocoa1250611512_FloatingWindow(content, mask | NSUtilityWindowMask);
            panel->setFloatingPanel(true);
            panel->setHasShadow(true);
            panel->setLevel(CGWindowLevelForKey(kCGFloatingWindowLevelKey));
            nativeWindow = panel;
            break;
        }
        case UWindow::kPopup: {
            auto* popup = new DWQLCocoa1250611512_PopupWindow(content, mask | NSUtilityWindowMask);
            popup->setFloatingPanel(true);
            popup->setHasShadow(false);
            popup->setLevel(CGWindowLevelForKey(kCGPopUpMenuWindowLevelKey));
            nativeWindow = popup;
            break;
        }
        case UWindow::kOverlayWindow:
            nativeWindow = new DWQLCocoa1250611512_OverlayWindow(content, NSBorderlessWindowMask);
            nativeWindow->setOpaque(false);
            nativeWindow->setBackgroundColor(0, 0, 0, 0);  // clear where nothing is drawn
            nativeWindow->setHasShadow(false);
            // An overlay with a parent lets the mouse through to what lies below and shares the
            // parent's level, so it doesn't float above unrelated windows.
            if (NSWindow* parent = parentNSWindow()) {
                nativeWindow->setIgnoresMouseEvents(true);
                nativeWindow->setLevel(parent->level());
            }
            break;
        default:
            return;  // no native window for the other kinds
    }
    const URect& frame = window->getFrame();
    // The corner is copied into a Point first, because moveTo ends in reportFrame, which updates
    // the framework window's frame while the reference to it is still in use here.
    moveTo(Point(frame.left, frame.top));
    setTitle(window->getTitle());
    nativeWindow->useOptimizedDrawing(true);
    nativeWindow->setReleasedWhenClosed(true);
    // Nothing is drawn by the display cycle until setVisible turns this on; an overlay without
    // child views keeps it off and is drawn by hand.
    nativeWindow->setAutodisplay(false);
    delegate = new DWQLCocoa1250611512_WindowDelegate(this);
    auto* view = new DWQLCocoa1250611512_CocoaView(window, nativeWindow);
    // Such an overlay ignores mouse events anyway, so it needs no tracking areas.
    if (window->getWindowType() == UWindow::kOverlayWindow && parentNSWindow())
        view->setNeedsTrackingArea(false);
    nativeWindow->setContentView(view);
    view->release();  // the window holds it
    contentView = view;
    reportFrame();
    nativeWindow->setPreferredBackingLocation(1);
    // Marks this object as the window's native side. The destructor clears the mark only if it
    // still points here, so a successor that has taken over is left alone.
    window->setNativeObject(this);
}

// The order matters. Whatever could call back into this object goes first: the flush list entry,
// posted messages, the modal state, the delegate and the view's link to the framework window. Then
// the native window is hidden, detached and closed, and the parent is released last because
// detaching still needs it.
CocoaWindow::~CocoaWindow() {
    AutoreleasePool pool;
    getWindowFlushList().remove(this);
    // Without this a pending delayed message would reach a destroyed window. The cast matches the
    // one used when posting, so that the messenger sees the same address.
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(static_cast<CmObject*>(this));
    if (modalState != 2)
        runModal(2);
    if (window && window->getNativeObject() == this)
        window->setNativeObject(nullptr);
    if (delegate) {
        // The delegate is detached before the window closes, so closing sends it no notifications.
        if (nativeWindow)
            nativeWindow->setDelegate(nullptr);
        delegate->release();
        delegate = nullptr;
    }
    // The content view may outlive this window in the window system: it
    // forgets the framework window now.
    if (auto* view = dynamic_cast<DWQLCocoa1250611512_CocoaView*>(contentView);
        view && window && view->frameworkView() == window)
        view->setFrameworkView(nullptr);
    if (nativeWindow) {
        // Hidden while still a child: the parent shows again where it lay.
        nativeWindow->orderOut();
        if (NSWindow* parent = parentNSWindow())
            parent->removeChildWindow(nativeWindow);
        nativeWindow->setContentView(nullptr);
        nativeWindow->setViewsNeedDisplay(false);
        nativeWindow->close();
        nativeWindow->release();
        nativeWindow = nullptr;
    } else if (contentView) {
        contentView->removeFromSuperviewWithoutNeedingDisplay();
    }
    contentView = nullptr;
    if (toolTipOwner)
        toolTipOwner->release();
    toolTipOwner = nullptr;
    if (NSWindow* parent = parentNSWindow())
        parent->release();
}

int32 CocoaWindow::getInterface(const FUID& iid, void** obj) {
    if (iid == IPlatformWindowAddOns::iid) {
        addReference();
        *obj = static_cast<IPlatformWindowAddOns*>(this);
        return kResultOk;
    }
    return CocoaBaseWindow::getInterface(iid, obj);
}

// Converts Cocoa's frame to framework coordinates and passes it on with the content area relative
// to the frame's top left. For a screen height of 900, a frame at (100, 200) of 400 by 322 and
// content 300 high at the same origin, the top is 900 - 322 - 200 = 378. The frame becomes (100,
// 378, 500, 700) and the bounds (0, 22, 400, 322), the 22 being the title bar.
void CocoaWindow::reportFrame() {
    if (!nativeWindow || !window)
        return;
    double p = primaryScreenHeight();
    NSRect f = nativeWindow->frame();
    NSRect k = nativeWindow->contentRectForFrameRect(f);
    int32 left = int32(f.origin.x);
    int32 top = int32(p - f.size.height - f.origin.y);
    URect frame(left, top, left + int32(f.size.width), top + int32(f.size.height));
    int32 bl = int32(f.origin.x - k.origin.x);
    int32 bt = int32(f.size.height - k.size.height);
    URect bounds(bl, bt, bl + int32(k.size.width), bt + int32(k.size.height));
    window->updateFrameFromPlatform(frame, bounds);
}

// Hiding also detaches the window from its parent, and showing attaches it again. Showing draws or
// enables drawing first, reports the frame, and only then brings the window on screen.
void CocoaWindow::setVisible(bool visible) {
    if (!nativeWindow)
        return;
    if (!visible) {
        nativeWindow->setAutodisplay(false);
        nativeWindow->orderOut();  // while a child, so that the parent shows again
        if (NSWindow* parent = parentNSWindow())
            parent->removeChildWindow(nativeWindow);
        return;
    }
    if (window->getWindowType() == UWindow::kOverlayWindow && !window->getFirstChild()) {
        // Drawn at once; it stays out of the display cycle.
        if (CGContextRef context = beginWindowDrawing()) {
            auto* screen = new UScreen(window, context);
            window->drawRect(window->getLocalRect());
            screen->dropReference();
            endWindowDrawing(context);
        }
    } else {
        nativeWindow->setAutodisplay(true);
    }
    reportFrame();
    contentView->setNeedsDisplay(true);
    if (NSWindow* parent = parentNSWindow()) {
        // A child is attached only to a visible parent. For a hidden one the window posts a
        // message to itself and tries again when it arrives.
        if (parent->isVisible()) {
            parent->addChildWindow(nativeWindow, NSWindowAbove);
        } else if (FMessenger* messenger = FMessenger::instance()) {
            messenger->post(static_cast<CmObject*>(this), new FMessage(kDelayedAddChild));
            return;
        }
    } else if (window->isOfClass("UPanel", true)) {
        // Panels come to the front without becoming the key window, so typing stays where it was.
        nativeWindow->orderFront();
    } else {
        nativeWindow->makeKeyAndOrderFront();
    }
    if (window->getStyle() & kStaysAbove)
        nativeWindow->setLevel(CGWindowLevelForKey(kCGStatusWindowLevelKey));
}

// Finishes what setVisible put off. Each round either attaches the child, posts the message once
// more or gives up.
int32 CocoaWindow::handleMessage(FMessage& message) {
    if (!message.isMessage(kDelayedAddChild))
        return CmObject::handleMessage(message);
    NSWindow* parent = parentNSWindow();
    // Asked again while the parent is hidden; given up once the parent was
    // closed or nobody but this window holds it any more.
    if (!parent || !nativeWindow || parent->isClosed() || parent->retainCount() <= 1)
        return 1;
    if (parent->isVisible())
        parent->addChildWindow(nativeWindow, NSWindowAbove);
    else if (FMessenger* messenger = FMessenger::instance())
        messenger->post(static_cast<CmObject*>(this), new FMessage(kDelayedAddChild));
    return 1;
}

void CocoaWindow::setTitle(const char16* title) {
    if (!nativeWindow)
        return;
    String text(title ? title : u"");
    nativeWindow->setTitle(toNSString(text)->UTF8String());
}

// Places the top left corner, but keeps it within the visible frame of the screen that contains
// the point, or of the window's own screen if none does. With a height of 900 and a visible frame
// ending at y 877, a request for top 0 gives Cocoa y 900, is clamped to 877, and is reported back
// as top 23.
void CocoaWindow::moveTo(const Point& topLeft) {
    if (!nativeWindow)
        return;
    double p = primaryScreenHeight();
    NSPoint target{double(topLeft.h), p - topLeft.v};
    NSRect visible = nativeWindow->screen().visibleFrame;
    bool found = false;
    for (NSScreen* screen : NSScreen::screens())
        if (NSPointInRect(target, screen->frame())) {
            visible = screen->visibleFrame();
            found = true;
            break;
        }
    (void)found;
    // Both ends of the visible frame count as inside.
    bool inside =
        target.x >= visible.origin.x && target.x <= visible.origin.x + visible.size.width &&
        target.y >= visible.origin.y && target.y <= visible.origin.y + visible.size.height;
    if (!inside) {
        target.x = std::clamp(target.x, visible.origin.x, visible.origin.x + visible.size.width);
        target.y = std::clamp(target.y, visible.origin.y, visible.origin.y + visible.size.height);
    }
    nativeWindow->setFrameTopLeftPoint(target);
    reportFrame();
}

// Adjusts p.v by the height the frame would gain or lose if the same content had the style mask of
// the given type. If the frame is 322 high now and would be 316, p.v grows by 6. Only the utility
// bit of the mask depends on the type, and p.h is left alone.
void CocoaWindow::getFrameBorders(int32 windowType, Point& p) {
    if (!nativeWindow)
        return;
    NSUInteger mask = nativeWindow->styleMask();
    if (windowType == UWindow::kPanel || windowType == UWindow::kPopup)
        mask |= NSUtilityWindowMask;
    else
        mask &= ~NSUInteger(NSUtilityWindowMask);
    NSRect f = nativeWindow->frame();
    NSRect content = nativeWindow->contentRectForFrameRect(f);
    double h = NSWindow::frameRectForContentRect(content, mask).size.height;
    p.v = int32(p.v - (h - f.size.height));
}

// The size is that of the content, so the frame around it is computed first. Cocoa's origin is the
// bottom edge, which must therefore sink by as much as the frame grows: from y 200 and height 322
// to height 422, the origin moves to 100 and the top stays at 522.
void CocoaWindow::setSize(const Point& size) {
    if (!nativeWindow)
        return;
    NSRect f = nativeWindow->frame();
    NSRect k = nativeWindow->contentRectForFrameRect(f);
    NSRect n =
        nativeWindow->frameRectForContentRect(CGRectMake(k.origin.x, k.origin.y, size.h, size.v));
    // The top edge stays where it is.
    NSRect target = CGRectMake(n.origin.x, f.origin.y - (n.size.height - f.size.height),
                               n.size.width, n.size.height);
    nativeWindow->setFrame(target, nativeWindow->isVisible());
}

void CocoaWindow::center() {
    NSSend(nativeWindow, &NSWindow::center);
}

// A hidden window stays hidden: activation only reorders windows already on screen. Panels don't
// take the key status.
void CocoaWindow::activate() {
    if (!nativeWindow || !nativeWindow->isVisible())
        return;
    if (window->getWindowType() == UWindow::kPanel)
        nativeWindow->orderFront();
    else
        nativeWindow->makeKeyAndOrderFront();
}

void CocoaWindow::setWindowState(int32 state) {
    if (!nativeWindow)
        return;
    switch (state) {
        case UWindow::kNormal:
            // performZoom is a toggle, so each state asks isZoomed first; without the test, a
            // second request for the same state would undo the first.
            if (nativeWindow->isZoomed())
                nativeWindow->performZoom();
            if (nativeWindow->isMiniaturized())
                nativeWindow->deminiaturize();
            break;
        case UWindow::kMinimized:
            if (!nativeWindow->isMiniaturized())
                nativeWindow->miniaturize();
            break;
        case UWindow::kMaximized:
            if (!nativeWindow->isZoomed())
                nativeWindow->performZoom();
            break;
        default:
            break;
    }
}

// The system background style wins over the brush, then a pattern, then a fully transparent brush,
// then its plain colour. Overlays are left out so that they keep the clear background given when
// they were made.
void CocoaWindow::setBackground(const UBrush& brush) {
    if (!nativeWindow || window->getWindowType() == UWindow::kOverlayWindow)
        return;
    NSColor* colour = nullptr;
    if (window->getStyle() & kSystemBackground)
        colour = NSColor::windowBackgroundColor();
    else if (UBitmap* pattern = brush.getPattern()) {
        // The pattern's picture tiles the background; a bitmap without one
        // changes nothing.
        CGImageRef image = pattern->getCGImage();
        NSImage* picture = image ? makeNSImage(image, 1.0f) : nullptr;
        if (picture) {
            colour = NSColor::colorWithPatternImage(picture);
            // The colour keeps the picture it needs, so the reference from makeNSImage is given
            // back here, and the one on the CGImage just below on both paths.
            picture->release();
        }
        CGImageRelease(image);
        if (!colour)
            return;
    } else if (brush.alpha == 0.0f)
        colour = NSColor::clearColor();
    else
        colour = static_cast<NSColor*>(makeNSColor(brush.getColor(), brush.alpha)->autorelease());
    if (colour)
        nativeWindow->setBackgroundColor(colour);
}

// The window is declared opaque only if the alpha, the background brush and the window type all
// allow it, since Cocoa draws nothing behind an opaque window. With alpha 1 and a brush of alpha
// 0.5 it stays non-opaque at full alpha value; a missing brush has the same effect.
void CocoaWindow::setTransparency(float alpha) {
    if (!nativeWindow)
        return;
    const UBrush* brush = window->getBackgroundColor();
    if (alpha == 1.0f && window->getWindowType() != UWindow::kOverlayWindow && brush &&
        brush->alpha == 1.0f) {
        nativeWindow->setOpaque(true);
        nativeWindow->setAlphaValue(1.0);
        return;
    }
    nativeWindow->setOpaque(false);
    nativeWindow->setAlphaValue(alpha);
}

void CocoaWindow::updateNow() {
    CocoaEventHandler* handler = cocoaEventHandler();
    if (handler && handler->isRunning())
        return;  // the display cycle draws
    if (nativeWindow && nativeWindow->isVisible())
        contentView->displayIfNeeded();
}

// Mode 0 blocks in a nested modal loop, mode 1 opens a session and returns, and any other mode
// ends whichever of the two is active. Ending a blocking loop happens through a second call, made
// while the first is still waiting inside runModalForWindow. Each enterModal(true) is paired with
// enterModal(false) by that ending call, which modalState allows only once.
void CocoaWindow::runModal(int32 mode) {
    NSApplication* application = NSApplication::sharedApplication();
    if (mode == 0) {
        UDesktop::instance()->enterModal(true);
        // The loop can run code that drops the last outside reference; this one keeps the object
        // alive until the loop has returned.
        addReference();
        guardCocoaCall([&] {
            modalState = 0;
            CocoaEventHandler* handler = cocoaEventHandler();
            // When the framework's own loop isn't running, or is held up in its idle pass, a timer
            // calls the delegate 60 times a second in its place. It is added for the modal and
            // event tracking modes too, as a run loop fires only the timers of its current mode.
            if (handler && (handler->isInIdlePass() || !handler->isRunning()) && delegate) {
                DWQLCocoa1250611512_WindowDelegate* target = delegate;
                modalTimer = NSTimer::timerWithTimeInterval(
                    1.0 / 60, true, [target](NSTimer*) { target->onTimer(); });
                NSRunLoop* loop = NSRunLoop::currentRunLoop();
                loop->addTimer(modalTimer, NSModalPanelRunLoopMode);
                loop->addTimer(modalTimer, NSEventTrackingRunLoopMode);
                loop->addTimer(modalTimer, NSRunLoopCommonModes);
            }
            if (nativeWindow)
                application->runModalForWindow(nativeWindow);
        });
        // The timer holds a bare pointer to the delegate, so it has to stop before the reference
        // is dropped, which may destroy this object. Nothing of the object may be touched after
        // that.
        if (modalTimer)
            modalTimer->invalidate();
        modalTimer = nullptr;
        dropReference();
        return;
    }
    if (mode == 1) {
        UDesktop::instance()->enterModal(true);
        if (nativeWindow)
            modalSession = application->beginModalSessionForWindow(nativeWindow);
        modalState = 1;
        return;
    }
    // The state is read before it is overwritten: 0 stops the blocking loop, 1 ends the session,
    // and anything else means there is nothing to end.
    int32 was = modalState;
    if (was == 0) {
        application->stopModalWithCode(0);
        // Wakes the loop, which notices the stop after an event.
        application->postEvent(
            NSEvent::otherEventWithType(NSApplicationDefined, {0, 0}, 0, 0, 0, 0, 0, 0), false);
    } else if (was == 1 && modalSession) {
        application->endModalSession(modalSession);
        modalSession = nullptr;
    }
    if (was == 0 || was == 1)
        UDesktop::instance()->enterModal(false);
    modalState = mode;
}

// A missing, failing or empty path clears the represented file and counts as success; false means
// there is no native window or the path gave no text.
bool CocoaWindow::setRepresentedFile(const FPath* path) {
    if (!nativeWindow)
        return false;
    String full;
    if (!path || !path->getFullPath(full) || full.isEmpty()) {
        nativeWindow->setRepresentedURL("");
        return true;
    }
    std::string text = toNSString(full)->UTF8String();
    if (text.empty())
        return false;
    nativeWindow->setRepresentedURL("file://" + text);
    return true;
}

bool CocoaWindow::setDocumentEdited(bool edited) {
    NSSend(nativeWindow, &NSWindow::setDocumentEdited, edited);
    return true;
}

CGContextRef CocoaWindow::beginWindowDrawing() {
    return Kestrovan::beginWindowDrawing(this);
}

void CocoaWindow::endWindowDrawing(CGContextRef context) {
    Kestrovan::endWindowDrawing(this, context);
}

// For example, a last flush at 0xFFFFFFF0 and a now of 0x10 differ by 32, so a flush is due
// although now is the smaller number. A difference of exactly 20 is not yet enough.
bool CocoaWindow::isFlushDue(uint32 now, uint32 lastFlush) {
    // The difference of the 32-bit clock, read as signed, is right across
    // its wrap.
    return int32(now - lastFlush) > 20;
}

// Limits how often the drawing is flushed. False means it was too early and nothing was done, so a
// caller may try again later.
bool CocoaWindow::flushGraphics() {
    uint32 now = UController::readTicks();
    if (!isFlushDue(now, lastFlushTicks))
        return false;
    if (contentView) {
        contentView->lockFocus();
        if (NSGraphicsContext* current = NSGraphicsContext::currentContext())
            current->flushGraphics();
        contentView->unlockFocus();
    }
    // The clock is read again, so the interval counts from the end of the flush and a slow flush
    // isn't followed at once by another.
    lastFlushTicks = UController::readTicks();
    return true;
}

OpaqueWindowPtr* CocoaWindow::getWindowRef() const {
    return nativeWindow ? nativeWindow->windowRef() : nullptr;
}

bool CocoaWindow::isVideoMemoryBacked() const {
    return nativeWindow && nativeWindow->preferredBackingLocation() == 1;
}

void CocoaWindow::setVideoMemoryBacked(bool videoMemory) {
    NSSend(nativeWindow, &NSWindow::setPreferredBackingLocation, NSInteger(videoMemory ? 1 : 2));
}

// Asks for the pointer's present place rather than that of the last event, and converts it from
// window to view coordinates, truncating fractions. Without a native window or view, p keeps its
// old value.
void CocoaWindow::getMouseLocation(Point& p) const {
    if (!nativeWindow || !contentView)
        return;
    NSPoint base = nativeWindow->mouseLocationOutsideOfEventStream();
    NSPoint local = contentView->convertPointFromBase(base);
    p = Point(int32(local.x), int32(local.y));
}

// Minimized wins over zoomed: 1 is reported for a minimized window, 2 for a zoomed one and 0
// otherwise.
void CocoaWindow::reportZoomState(bool minimized) {
    if (!window)
        return;
    window->setState(minimized ? 1 : (nativeWindow && nativeWindow->isZoomed() ? 2 : 0));
}

// The new view takes the old one's frame and place in the superview; if the old one has no
// superview, the new view is put inside it instead.
void CocoaWindow::replaceContentView(NSView* view) {
    if (!view || !nativeWindow)
        return;
    if (contentView && contentView->superview()) {
        NSView* holder = contentView->superview();
        NSRect frame = contentView->frame();
        contentView->removeFromSuperview();
        view->setFrame(frame);
        holder->addSubview(view);
    } else if (contentView) {
        contentView->addSubview(view);
    }
}

// On success the view's focus is locked and the graphics state saved, and endWindowDrawing must
// undo both. On failure nothing stays locked and null is returned.
CGContextRef beginWindowDrawing(CocoaWindow* window) {
    NSView* view = window ? window->getContentView() : nullptr;
    if (!view || !view->lockFocusIfCanDraw())
        return nullptr;
    NSGraphicsContext* current = NSGraphicsContext::currentContext();
    CGContextRef context = current ? current->graphicsPort() : nullptr;
    if (!context) {
        view->unlockFocus();
        return nullptr;
    }
    CGContextSaveGState(context);
    return context;
}

void endWindowDrawing(CocoaWindow* window, CGContextRef context) {
    if (!context || !window)
        return;
    // Undone in the reverse order of beginWindowDrawing: the state is restored while the context
    // still has focus. The window then joins the flush list, from which the destructor removes it.
    CGContextRestoreGState(context);
    if (NSView* view = window->getContentView())
        view->unlockFocus();
    addToWindowFlushList(window);
}

// A Carbon style with a child window but no valid Carbon host falls through to a Cocoa child
// window; other types get a Carbon window, without a host if theirs isn't valid. A Cocoa exception
// during construction is logged and gives null, so callers must expect a window without a platform
// side.
IPlatformWindow* createCocoaPlatformWindow(UWindow* window, void* parent) {
    if (!window)
        return nullptr;
    // The Carbon styles (0x80000, 0x100000) make a Carbon window; a child
    // window with a Carbon host lives in the host's Carbon window.
    if (window->getStyle() & (CocoaWindow::kCarbonWindow | CocoaWindow::kCarbonCompositing)) {
        auto host = static_cast<WindowRef>(parent);
        if (window->getWindowType() != UWindow::kChildWindow || IsValidWindowPtr(host))
            return new CarbonWindow(window, IsValidWindowPtr(host) ? host : nullptr);
    }
    CocoaBaseWindow* made = nullptr;
    try {
        if (window->getWindowType() == UWindow::kChildWindow)
            made = new CocoaChildWindow(window, parent);
        else
            made = new CocoaWindow(window, parent);
    } catch (const NSException& exception) {
        logCocoaException(exception);
        return nullptr;
    }
    return made;
}

}  // namespace Kestrovan
