/*
 * Passes AppKit's window callbacks on to the framework window and lets popups give way to menus
 * and Carbon windows. A callback runs from the delegate through its CocoaWindow to the UWindow;
 * where a link it needs is null, it does nothing or gives a default answer. Size questions are put
 * to UWindow::canResize as content rectangles, and a refusal is answered with the rectangle as
 * that call left it. Popups use the same path: a menu that starts tracking or an event on a
 * watched Carbon window calls the delegate's windowDidResignKey directly.
 */
#include "frame/mac/cocoawindowdelegate.h"

#include <iterator>
#include <memory>

#include "appkit/cgwindowlevel.h"
#include "appkit/nsapplication.h"
#include "appkit/nsmenu.h"
#include "appkit/nsnotificationcenter.h"
#include "appkit/nsrunloop.h"
#include "frame/mac/cocoaeventhandler.h"
#include "frame/mac/cocoatextedit.h"
#include "frame/mac/cocoawindow.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"

using Kestrovan::CocoaWindow;
using Kestrovan::UDesktop;
using Kestrovan::URect;
using Kestrovan::UWindow;

DWQLCocoa1250611512_WindowDelegate::DWQLCocoa1250611512_WindowDelegate(CocoaWindow* window)
    : window(window) {
    // The native window has to exist by now: without one nothing is attached, and no other method
    // of this class attaches it later.
    if (NSWindow* native = window ? window->getNSWindow() : nullptr)
        native->setDelegate(this);
}

DWQLCocoa1250611512_WindowDelegate::~DWQLCocoa1250611512_WindowDelegate() {
    // The editor is reference counted and may outlast this release if something else still holds
    // it, so its link to the text control is cut first.
    if (textFieldFieldEditor) {
        textFieldFieldEditor->setTextEdit(nullptr);
        textFieldFieldEditor->release();
    }
}

UWindow* DWQLCocoa1250611512_WindowDelegate::uwindow() const {
    return window ? window->getWindow() : nullptr;
}

void DWQLCocoa1250611512_WindowDelegate::windowDidBecomeKey(NSWindow*) {
    UWindow* framework = uwindow();
    if (!framework)
        return;
    UDesktop* desktop = UDesktop::instance();
    desktop->bringWindowToFront(framework);
    // Asked after bringWindowToFront, so a change made by that call counts. The test also spares
    // an active window a second activation when become-key and become-main both arrive, since both
    // end here.
    if (desktop->getActiveWindow() != framework)
        framework->onActivate(true);
}

void DWQLCocoa1250611512_WindowDelegate::windowDidBecomeMain(NSWindow* native) {
    windowDidBecomeKey(native);
}

void DWQLCocoa1250611512_WindowDelegate::windowDidResignKey(NSWindow*) {
    UWindow* framework = uwindow();
    // Only popups and panels go inactive with the key. A document that loses the key to a panel
    // but stays main remains active until windowDidResignMain.
    if (framework && (framework->getWindowType() == UWindow::kPopup ||
                      framework->getWindowType() == UWindow::kPanel))
        framework->onActivate(false);
}

void DWQLCocoa1250611512_WindowDelegate::windowDidResignMain(NSWindow*) {
    if (UWindow* framework = uwindow())
        framework->onActivate(false);
}

bool DWQLCocoa1250611512_WindowDelegate::windowShouldClose(NSWindow* native) {
    UWindow* framework = uwindow();
    if (!framework)
        return true;
    // Closing the framework window releases its Cocoa window, this delegate
    // among it, while the window system is still inside its close: both
    // stay until the current autorelease pool drains.
    if (native)
        native->retain()->autorelease();
    retain()->autorelease();
    // The close is decided and done by the framework window.
    framework->addReference();
    // The close may drop the last other reference to the framework window; the one taken above
    // keeps the object valid until the answer is back.
    bool closed = framework->requestClose();
    framework->dropReference();
    return closed;
}

void DWQLCocoa1250611512_WindowDelegate::windowDidMove(NSWindow*) {
    if (window)
        window->reportFrame();
}

void DWQLCocoa1250611512_WindowDelegate::windowDidResize(NSWindow*) {
    if (window)
        window->reportFrame();
}

bool DWQLCocoa1250611512_WindowDelegate::windowShouldZoom(NSWindow* native, NSRect) {
    // The question comes before the zoom, so isZoomed still tells the old state and its opposite
    // is the target: a normal window gets maximize(true), a zoomed one maximize(false).
    if (UWindow* framework = uwindow())
        framework->maximize(!native->isZoomed());
    return true;
}

NSRect DWQLCocoa1250611512_WindowDelegate::windowWillUseStandardFrame(NSWindow* native,
                                                                      NSRect defaultFrame) {
    NSRect k = native->contentRectForFrameRect(defaultFrame);
    UWindow* framework = uwindow();
    if (!framework)
        return defaultFrame;
    URect limits;
    framework->getSizeLimits(limits);
    NSRect current = native->frame();
    // A limit of 0 or less means no limit. With a content area of 1440 x 850 and limits of 800 and
    // 0, the width becomes 800 and x stays where the window is now, while height and y keep the
    // default frame's values.
    if (limits.right > 0 && limits.right < k.size.width) {
        k.size.width = limits.right;
        k.origin.x = current.origin.x;
    }
    if (limits.bottom > 0 && limits.bottom < k.size.height) {
        k.size.height = limits.bottom;
        k.origin.y = current.origin.y;
    }
    // Each edge is cut to a whole number by itself, so a width can come out one larger than its
    // own whole part: x 10.5 and width 100.5 give edges 10 and 111, a width of 101.
    URect size(int32(k.origin.x), int32(k.origin.y), int32(k.origin.x + k.size.width),
               int32(k.origin.y + k.size.height));
    double x = size.left, y = size.top, width = size.getWidth(), height = size.getHeight();
    // canResize takes the rectangle by reference and may correct it. After a refusal the size is
    // therefore read again and the window keeps its present origin; after a yes the values read
    // before the call stand.
    if (!framework->canResize(size)) {
        width = size.getWidth();
        height = size.getHeight();
        x = current.origin.x;
        y = current.origin.y;
    }
    return native->frameRectForContentRect(CGRectMake(x, y, width, height));
}

NSSize DWQLCocoa1250611512_WindowDelegate::windowWillResizeToSize(NSWindow* native,
                                                                  NSSize proposed) {
    UWindow* framework = uwindow();
    if (!framework)
        return proposed;
    // canResize judges the content, not the frame. With a title bar of 28, a proposed 300 x 228 is
    // asked as 300 x 200; if that is refused and corrected to 400 x 200, the answer is 400 x 228.
    // An accepted proposal goes back untouched, without the rounding to whole numbers.
    NSRect k = native->contentRectForFrameRect(CGRectMake(0, 0, proposed.width, proposed.height));
    URect size(int32(k.origin.x), int32(k.origin.y), int32(k.origin.x + k.size.width),
               int32(k.origin.y + k.size.height));
    if (framework->canResize(size))
        return proposed;
    NSRect f = native->frameRectForContentRect(
        CGRectMake(size.left, size.top, size.getWidth(), size.getHeight()));
    return f.size;
}

void DWQLCocoa1250611512_WindowDelegate::windowDidMiniaturize(NSWindow*) {
    if (UWindow* framework = uwindow())
        framework->setState(UWindow::kMinimized);
}

void DWQLCocoa1250611512_WindowDelegate::windowDidDeminiaturize(NSWindow* native) {
    // A window may have been zoomed when it was miniaturised, so the state to return to is read
    // from the native window.
    if (UWindow* framework = uwindow())
        framework->setState(native->isZoomed() ? UWindow::kMaximized : UWindow::kNormal);
}

NSTextView* DWQLCocoa1250611512_WindowDelegate::windowWillReturnFieldEditor(NSWindow*,
                                                                            NSObject* client) {
    auto* field = dynamic_cast<DWQLCocoa1250611512_TextField*>(client);
    // Null makes AppKit use its own field editor for this client.
    if (!field)
        return nullptr;
    if (!textFieldFieldEditor) {
        // Made for the first text field that asks and kept until the delegate goes; the caller
        // gets no reference of its own. As a field editor it takes Tab and Return as the end of
        // editing, not as text.
        textFieldFieldEditor = new DWQLCocoa1250611512_TextField_FieldEditor(field->textEdit());
        textFieldFieldEditor->setFieldEditor(true);
    } else if (textFieldFieldEditor->textEdit() != field->textEdit()) {
        textFieldFieldEditor->setTextEdit(field->textEdit());
    }
    return textFieldFieldEditor;
}

void DWQLCocoa1250611512_WindowDelegate::onTimer() {
    Kestrovan::IPlatformEventHandler* handler = Kestrovan::getPlatformEventHandler();
    Kestrovan::FObject* object = handler ? Kestrovan::FObject::unknownToObject(handler) : nullptr;
    if (!object)
        return;
    object->dropReference();  // the process holds it
    // The cast below is valid only for this class, so a handler of another kind gets no idle pass.
    if (object->isOfClass("CocoaEventHandler", true))
        Kestrovan::CocoaEventHandler::runIdlePass(
            static_cast<Kestrovan::CocoaEventHandler*>(object));
}

// --- The window classes ------------------------------------------------------------

void DWQLCocoa1250611512_DocumentWindow::setLevel(NSInteger level) {
    // The style is reached through the delegate, so a level set before the delegate is attached
    // passes unchanged. Afterwards each requested level is replaced when the style bit is set.
    auto* owner = dynamic_cast<DWQLCocoa1250611512_WindowDelegate*>(delegate());
    CocoaWindow* cocoa = owner ? owner->frameworkWindow() : nullptr;
    UWindow* framework = cocoa ? cocoa->getWindow() : nullptr;
    if (framework && (framework->getStyle() & CocoaWindow::kStaysAbove))
        level = CGWindowLevelForKey(kCGModalPanelWindowLevelKey);
    NSWindow::setLevel(level);
}

DWQLCocoa1250611512_PopupWindow::DWQLCocoa1250611512_PopupWindow(NSRect contentRect,
                                                                 NSUInteger styleMask)
    : NSPanel(contentRect, styleMask) {
    // The menu observer is bound to the main menu present at this moment; with none, only the key
    // observer is added. Both blocks hold a bare pointer to the popup, so the destructor has to
    // remove them.
    NSNotificationCenter* center = NSNotificationCenter::defaultCenter();
    // A menu of the menu bar starts tracking: the popup gives way.
    if (NSMenu* bar = NSApp->mainMenu())
        center->addObserver(
            this, [this](const NSNotification&) { menuTrackingStart(); },
            "NSMenuDidBeginTrackingNotification", bar);
    center->addObserver(
        this, [this](const NSNotification&) { didBecomeKey(); }, "NSWindowDidBecomeKeyNotification",
        this);
}

DWQLCocoa1250611512_PopupWindow::~DWQLCocoa1250611512_PopupWindow() {
    removeCarbonEventHandlers();
    NSNotificationCenter::defaultCenter()->removeObserver(this);
}

void DWQLCocoa1250611512_PopupWindow::orderOut() {
    // A hidden popup closes on nothing: a Carbon window closed meanwhile
    // goes at once, not when the popup is key again.
    removeCarbonEventHandlers();
    NSPanel::orderOut();
}

void DWQLCocoa1250611512_PopupWindow::menuTrackingStart() {
    // Called although the window system has not taken the key away. The delegate ignores the
    // window argument, so null will do.
    if (NSWindowDelegate* owner = delegate())
        owner->windowDidResignKey(nullptr);
}

void DWQLCocoa1250611512_PopupWindow::didBecomeKey() {
    // The pending turn holds the popup, as a delayed perform holds its
    // target; it lets go whether it runs or is dropped.
    std::shared_ptr<DWQLCocoa1250611512_PopupWindow> held(
        static_cast<DWQLCocoa1250611512_PopupWindow*>(retain()),
        [](DWQLCocoa1250611512_PopupWindow* popup) { popup->release(); });
    // A delay of 0 still means a later turn, not this call. The common modes let that turn come
    // during modal loops and event tracking too.
    NSRunLoop::currentRunLoop()->performAfterDelay([held] { held->installCarbonEventHandlers(); },
                                                   0.0, {NSRunLoopCommonModes});
}

void DWQLCocoa1250611512_PopupWindow::installCarbonEventHandlers() {
    static const EventTypeSpec watched[] = {{kEventClassWindow, kEventWindowBoundsChanging},
                                            {kEventClassWindow, kEventWindowActivated},
                                            {kEventClassWindow, kEventWindowGetMinimumSize},
                                            {kEventClassWindow, kEventWindowGetMaximumSize},
                                            {kEventClassWindow, kEventWindowResizeStarted},
                                            {kEventClassWindow, kEventWindowCollapse},
                                            {kEventClassWindow, kEventWindowZoom},
                                            {kEventClassMouse, kEventMouseDown}};
    // The windows of an earlier turn as key are watched afresh: one handler
    // on each window now visible, none on a window gone since. A popup
    // hidden before this turn came watches none.
    removeCarbonEventHandlers();
    if (!isVisible())
        return;
    for (WindowRef window = GetFrontWindowOfClass(kAllWindowClasses, true); window;
         window = GetNextWindowOfClass(window, kAllWindowClasses, true)) {
        EventHandlerRef handler = nullptr;
        // The popup travels as user data and comes back as the handler's last argument. A window
        // that refuses the handler is skipped before it is retained, so each list entry has both a
        // handler and a reference.
        if (InstallEventHandler(GetWindowEventTarget(window), &popupWindowCarbonEventHandler,
                                UInt32(std::size(watched)), watched, this, &handler) != noErr)
            continue;
        // Kept, so that the handler can be removed however long the window
        // lasts.
        RetainWindow(window);
        windowEventHandlers.push_back({window, handler});
    }
}

void DWQLCocoa1250611512_PopupWindow::removeCarbonEventHandlers() {
    for (const WatchedWindow& watched : windowEventHandlers) {
        // The handler goes while the window is still held, because releasing the window first
        // could destroy it together with its handlers. The emptied list makes a second call
        // harmless, as when orderOut is followed by the destructor.
        RemoveEventHandler(watched.handler);
        ReleaseWindow(watched.window);
    }
    windowEventHandlers.clear();
}

OSStatus DWQLCocoa1250611512_PopupWindow::popupWindowCarbonEventHandler(EventHandlerCallRef,
                                                                        EventRef, void* popup) {
    // This call may close the popup, so nothing after it uses the pointer.
    if (NSWindowDelegate* owner = static_cast<DWQLCocoa1250611512_PopupWindow*>(popup)->delegate())
        owner->windowDidResignKey(nullptr);
    return eventNotHandledErr;
}
