/*
 * Joins framework windows to native Carbon windows: it creates or borrows the native window,
 * places and paints it, and turns Carbon events into calls on the UWindow. The constructor derives
 * class and attributes from the window's type and style; attachToNativeWindow then picks one of
 * two event paths, a root HIView served by rootViewEventHandler or windowEventHandler on the
 * window target. Both paths share the rules for activation, closing, size limits, keys and wheel.
 * Frames flow back through reportFrame, and a drawing pass publishes its context in
 * currentDrawContext, which clearRect needs. Handlers carry raw pointers, so the destructors
 * remove the handlers they keep.
 */
#include "frame/mac/carbon/carbonwindow.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "appkit/nsview.h"
#include "appkit/nswindow.h"
#include "components/fmessage.h"
#include "containers/cmdlinkedlist.h"
#include "frame/mac/carbon/ucarboneventhandler.h"
#include "frame/mac/machelpers.h"
#include "frame/mac/macpasteboard.h"
#include "gui/app/utimer.h"
#include "gui/core/ucontroller.h"
#include "gui/core/udesktop.h"
#include "gui/core/ukeycode.h"
#include "gui/graphics/uphysicaldrawdevice.h"
#include "gui/values/udataconverter.h"
#include "gui/views/udesktop.h"
#include "gui/views/udragpack.h"
#include "gui/views/uscreen.h"
#include "gui/views/utooltip.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

// QuickDraw rectangles list top before left and hold 16-bit values, so the order changes and
// larger coordinates are cut. A rectangle with left 10, top 20, right 110, bottom 70 becomes {20,
// 10, 70, 110}.
QDRect toQD(const URect& r) {
    return {int16_t(r.top), int16_t(r.left), int16_t(r.bottom), int16_t(r.right)};
}

// Undoes the order change of toQD; widening from 16 bits loses nothing.
URect fromQD(const QDRect& r) {
    return URect(r.left, r.top, r.right, r.bottom);
}

// Origin and size are truncated separately, so the width stays the same wherever the rectangle
// lies. Origin 10.7 with width 99.5 gives left 10 and right 109, although the exact right edge is
// 110.2.
URect fromHIRect(const HIRect& r) {
    int32 x = int32(r.origin.x), y = int32(r.origin.y);
    return URect(x, y, x + int32(r.size.width), y + int32(r.size.height));
}

// Maps Carbon button numbers to the framework's button bits. The numbers cross over: Carbon 2
// gives 4 and Carbon 3 gives 2. A primary click with the control key counts as button 2 would, so
// both return 4. Events without a button, such as plain moves, arrive here as 0 and give 0.
int16 convertButton(uint16_t button, UInt32 modifiers) {
    switch (button) {
        case 1:
            return (modifiers & controlKey) ? 4 : 1;
        case 2:
            return 4;
        case 3:
            return 2;
        default:
            return 0;
    }
}

}  // namespace

// The context of the drawing pass that runs (main thread only).
CGContextRef& currentDrawContext() {
    // Returned by reference so that a draw handler can save the old value, put in its own context
    // and restore the old one afterwards, which keeps nested passes right. The value is null while
    // no pass runs, and users have to test for that.
    static CGContextRef context = nullptr;
    return context;
}

void sendWheelMessage(UWindow* window, const Point& where, EventRef event, OSStatus& result);
// windowLevel tells which path calls: true from windowEventHandler, false from
// rootViewEventHandler. It changes which windows are reordered on activation, whether popups hear
// of deactivation and how size limits are worked out.
bool handleSharedWindowEvent(UWindow* window, EventRef event, UInt32 kind, bool windowLevel,
                             OSStatus& result);

// --- CarbonWindow -----------------------------------------------------------------

CarbonWindow::CarbonWindow(UWindow* w, WindowRef parent)
    : parentWindow(parent), window(w), windowType(w ? w->getWindowType() : 0) {
    // Without a framework window there is no type or style to go by, so nothing native is created.
    if (!w)
        return;
    uint32 s = style();
    // A child window with a parent lives inside the parent's native window. The hosted flag then
    // keeps title, position, size and window state calls away from that shared window, and keeps
    // the destructor from releasing it.
    if (windowType == UWindow::kChildWindow && parent) {
        nativeWindow = parent;
        hosted = true;
    } else {
        // Compositing is the default; the kCarbonWindow style is what turns it off. These
        // attributes are a wish, since they are later cut down to what the window class offers.
        WindowAttributes a = kWindowAsyncDragAttribute;
        if (!(s & kCarbonWindow))
            a |= kWindowCompositingAttribute;
        if (!(s & kFrame))
            a |= kWindowNoTitleBarAttribute;
        if (s & kSizable)
            a |= kWindowResizableAttribute | kWindowLiveResizeAttribute;
        if (s & kMaximize)
            a |= kWindowFullZoomAttribute;
        if (s & kMinimize)
            a |= kWindowCollapseBoxAttribute;
        if (s & kCloseButton)
            a |= kWindowCloseBoxAttribute;
        // Zero means that no native window is made. It stays zero for types without a case below,
        // for example a child window that was given no parent.
        WindowClass windowClass = 0;
        switch (windowType) {
            case UWindow::kDocumentWindow:
                windowClass = kDocumentWindowClass;
                break;
            case UWindow::kPanel:
                windowClass = kFloatingWindowClass;
                a |= kWindowHideOnSuspendAttribute;
                break;
            case UWindow::kModalDialog:
                // A framed dialog gets the system's movable modal class. A frameless one uses the
                // document class and is made modal by hand after creation. Both lose the close and
                // collapse boxes, even when the style asked for them.
                windowClass = (s & kFrame) ? kMovableModalWindowClass : kDocumentWindowClass;
                a &= ~(kWindowCloseBoxAttribute | kWindowCollapseBoxAttribute);
                break;
            case UWindow::kPopup:
                // A sizable popup needs the floating class with live resizing, and its title bar
                // is taken off. A fixed one can use the plain simple class.
                if (s & kSizable) {
                    windowClass = kFloatingWindowClass;
                    a |= kWindowLiveResizeAttribute | kWindowNoTitleBarAttribute |
                         kWindowResizableAttribute;
                } else {
                    windowClass = kSimpleWindowClass;
                }
                break;
            case UWindow::kOverlayWindow:
                windowClass = kOverlayWindowClass;
                // Assignment, not a further flag: it discards what was collected from the style,
                // compositing included. An overlay lets clicks through and is left out of window
                // cycling.
                a = kWindowIgnoreClicksAttribute | kWindowDoesNotCycleAttribute;
                break;
            default:
                break;
        }
        WindowRef made = nullptr;
        if (windowClass) {
            QDRect bounds = toQD(w->getBounds());
            // Creation fails when an attribute is asked for that the class does not support, so
            // the set is masked first. Since compositing may be lost in the mask, the constructor
            // later reads the real attributes back from the window.
            if (CreateNewWindow(windowClass, a & GetAvailableWindowAttributes(windowClass), &bounds,
                                &made) != noErr)
                made = nullptr;
        }
        if (made) {
            // Modal dialogs without a frame are application-modal.
            if (windowType == UWindow::kModalDialog && !(s & kFrame)) {
                // The document class has no modal behaviour of its own. Modality blocks the rest
                // of the application, the activation scope lets the dialog become active, and the
                // group puts it in the layer of movable modal windows.
                SetWindowModality(made, kWindowModalityAppModal, nullptr);
                SetWindowActivationScope(made, kWindowActivationScopeAll);
                SetWindowGroup(made, GetWindowGroupOfClass(kMovableModalWindowClass));
            }
            // Frameless no-erase windows draw a fully transparent content.
            if ((s & kNoErase) && !(s & kFrame)) {
                // Two handlers work together here: the one on the content view suppresses its
                // painting, the one on the window answers for the opaque region. Their references
                // are not kept, as they end with the targets they sit on.
                HIViewRef content = nullptr;
                static const EventTypeSpec draw{kEventClassControl, kEventControlDraw};
                static const EventTypeSpec region{kEventClassWindow, kEventWindowGetRegion};
                if (HIViewFindByID(HIViewGetRoot(made), kHIViewWindowContentID, &content) == noErr)
                    InstallEventHandler(HIViewGetEventTarget(content), transparentWindowHandler, 1,
                                        &draw, nullptr, nullptr);
                InstallEventHandler(GetWindowEventTarget(made), transparentWindowHandler, 1,
                                    &region, nullptr, nullptr);
            }
            if (windowType == UWindow::kPopup) {
                // With no activation scope, showing the popup does not take the active state from
                // the window beneath it. The utility group lifts it above ordinary windows.
                SetWindowActivationScope(made, kWindowActivationScopeNone);
                SetWindowGroup(made, GetWindowGroupOfClass(kUtilityWindowClass));
                // The events that may close the popup. The same list serves twice, for the handler
                // and for the queue search after it, and the count 5 has to match it in both
                // calls.
                static const EventTypeSpec closing[] = {
                    {kEventClassMouse, kEventMouseDown},
                    {kEventClassApplication, kEventAppDeactivated},
                    {kEventClassApplication, kEventAppHidden},
                    {kEventClassApplication, kEventAppActiveWindowChanged},
                    {kEventClassWindow, kEventWindowDeactivated}};
                // Installed on the dispatcher target, so that it sees clicks before they are
                // routed to a window, including those outside the popup. It gets the framework
                // window as a raw pointer and outlives the native window, which is why the
                // reference is kept and removed in the destructor.
                InstallEventHandler(GetEventDispatcherTarget(), popupAutoCloseHandler, 5, closing,
                                    w, &popupHandler);
                // An event that was queued before the popup opened, such as the very press that
                // opened it, would reach the new handler and could close the popup at once. The
                // zero timeout looks without waiting, and one matching event is taken out.
                EventRef waiting =
                    AcquireFirstMatchingEventInQueue(GetCurrentEventQueue(), 5, closing, 0);
                if (waiting) {
                    RemoveEventFromQueue(GetCurrentEventQueue(), waiting);
                    // Removing the event gives up the queue's reference; this gives up the one
                    // that acquiring it returned.
                    ReleaseEvent(waiting);
                }
            }
            // Has to be set before the next two calls, since moveTo and setTitle return at once
            // while there is no native window. Creation took the bounds as the content rectangle;
            // moveTo then puts the corner of the outer frame in place.
            nativeWindow = made;
            moveTo(Point(w->getFrame().left, w->getFrame().top));
            // The argument is ignored; setTitle reads the title from the framework window.
            setTitle(nullptr);
            HIViewRef grow = nullptr;
            // A transparent grow box lets the content beneath it show in the corner. Windows
            // without a grow box fail the search and skip this.
            if (HIViewFindByID(HIViewGetRoot(made), kHIViewWindowGrowBoxID, &grow) == noErr)
                HIGrowBoxViewSetTransparent(grow, true);
            if (windowType == UWindow::kOverlayWindow && parent) {
                static const EventTypeSpec owner[] = {{kEventClassWindow, kEventWindowCollapsing},
                                                      {kEventClassWindow, kEventWindowExpanded}};
                // The handler sits on the owner's window but gets the overlay as its data, so it
                // must be gone before the overlay is released. The destructor removes it through
                // ownerHandler.
                InstallEventHandler(GetWindowEventTarget(parent), overlayFollowerHandler, 2, owner,
                                    made, &ownerHandler);
                // The parent is known only as a native window, so the desktop is searched for the
                // framework window that stands on it.
                UPlatformWindowFilter filter(parent);
                UDesktop* desktop = UDesktop::peekInstance();
                UWindow* ownerWindow = desktop ? desktop->findWindow(filter) : nullptr;
                if (CarbonWindow* owner = ofWindow(ownerWindow)) {
                    previousGroup = GetWindowGroup(made);
                    // getChildGroup also moves the owner into the group it returns, so overlay and
                    // owner then sit in one group and can move together. When no group can be
                    // made, the overlay stays in the group of its class.
                    if (WindowGroupRef group = owner->getChildGroup()) {
                        joinedGroup = group;
                        SetWindowActivationScope(made, kWindowActivationScopeNone);
                        SetWindowGroup(made, joinedGroup);
                    }
                }
            }
        }
    }
    if (nativeWindow) {
        // Reads what the window really got, as a requested attribute may have been masked away and
        // a hosted window uses its parent's attributes. attachToNativeWindow chooses the event
        // path from this flag, so it has to be known first.
        WindowAttributes now = 0;
        GetWindowAttributes(nativeWindow, &now);
        compositing = (now & kWindowCompositingAttribute) != 0;
        // Overlays get neither a root view nor the window-level handler.
        if (windowType != UWindow::kOverlayWindow)
            attachToNativeWindow();
        // Screens opened outside a drawing pass draw through the port.
        if (!hosted)
            w->setNativeObject(this);
    }
    if (!hosted && nativeWindow) {
        QDRect r;
        GetWindowBounds(nativeWindow, kWindowStructureRgn, &r);
        // The desktop's main screen rectangle is preferred; the system's own is the fallback while
        // no desktop exists.
        const Rect* screen =
            UDesktop::peekInstance() ? &UDesktop::peekInstance()->getMainScreenRect() : nullptr;
        QDRect main = GetMainScreenRect();
        int32 screenTop = screen ? screen->top : main.top;
        // Pushes a window whose outer frame begins above the screen's top down by the difference,
        // keeping its height. With the screen top at 22 and a frame from 5 to 305, the shift is 17
        // and the frame becomes 22 to 322. The other edges are not checked.
        if (r.top < screenTop) {
            int16_t down = int16_t(screenTop - r.top);
            r.top = int16_t(r.top + down);
            r.bottom = int16_t(r.bottom + down);
            SetWindowBounds(nativeWindow, kWindowStructureRgn, &r);
        }
        // Tells the framework window the frame it really received, after the corrections above.
        reportFrame();
    } else if (hosted && rootView) {
        // createRootView leaves the view of a child window without a superview, so it is put into
        // the host's content view here.
        HIViewRef content = nullptr;
        if (HIViewFindByID(HIViewGetRoot(nativeWindow), kHIViewWindowContentID, &content) == noErr)
            HIViewAddSubview(content, rootView);
    }
}

CarbonWindow::~CarbonWindow() {
    if (window) {
        // Screens kept for the idle pass end before the window goes.
        UScreen::releaseDeferredScreens(window);
        // Clears the link only while it still points here, so that an object set by someone else
        // in the meantime is left in place.
        if (window->getNativeObject() == this)
            window->setNativeObject(nullptr);
    }
    // The native window belongs to the host. What this object owns is its root view, so the view
    // is taken out of the tree and its creation reference released, and the rest of the teardown
    // is skipped.
    if (hosted) {
        if (rootView) {
            HIViewRemoveFromSuperview(rootView);
            HIObjectRelease(rootView);
        }
        rootView = nullptr;
        return;
    }
    // State 2 means that no modal session runs. A session still open has to end while the native
    // window exists, because runModal passes that window to the system.
    if (modalState != 2)
        runModal(2);
    // Both handlers hang on targets that are not this window's, the owner's window and the
    // dispatcher, so releasing the window would not remove them. They carry pointers that would
    // then dangle.
    if (ownerHandler)
        RemoveEventHandler(ownerHandler);
    if (popupHandler)
        RemoveEventHandler(popupHandler);
    // Gives up the reference from creating the group in getChildGroup.
    if (childGroup)
        ReleaseWindowGroup(childGroup);
    if (nativeWindow) {
        // The root view belongs to the window's tree from here on.
        if (rootView)
            HIObjectRelease(rootView);
        rootView = nullptr;
        ReleaseWindow(nativeWindow);
    }
    nativeWindow = nullptr;
}

// Returns null without a native window or when the port gives no context. A context returned here
// has to go back through endWindowDrawing to end the port's drawing.
CGContextRef CarbonWindow::beginWindowDrawing() {
    CGContextRef context = nullptr;
    if (!nativeWindow || QDBeginCGContext(GetWindowPort(nativeWindow), &context) != noErr)
        return nullptr;
    return context;
}

void CarbonWindow::endWindowDrawing(CGContextRef context) {
    // The system call clears the variable it is given, which here is the parameter's copy. The
    // caller's own pointer keeps its value but must not be used for drawing after this.
    if (nativeWindow && context)
        QDEndCGContext(GetWindowPort(nativeWindow), &context);
}

uint32 CarbonWindow::style() const {
    // Without a framework window the style is 0, so style tests read as not set.
    return window ? window->getStyle() : 0;
}

int32 CarbonWindow::getInterface(const FUID& iid, void** obj) {
    // The reference is added before the pointer is handed out, so the caller owns one and has to
    // drop it. Other interface ids go to the base class.
    if (iid == IPlatformWindow::iid) {
        addReference();
        *obj = static_cast<IPlatformWindow*>(this);
        return kResultOk;
    }
    return CmObject::getInterface(iid, obj);
}

// Finds the CarbonWindow behind a framework window, or null when there is none or the platform
// window is of another class. The event handlers use it to get from the UWindow back to this
// object.
CarbonWindow* CarbonWindow::ofWindow(UWindow* w) {
    IPlatformWindow* platform = w ? w->getPlatformWindow() : nullptr;
    FObject* object = platform ? FObject::unknownToObject(platform) : nullptr;
    if (!object)
        return nullptr;
    // The pointer is returned as a borrowed one: callers must not drop it or keep it beyond the
    // life of the platform window. The class test that follows is what makes the cast valid.
    object->dropReference();
    return object->isOfClass("CarbonWindow", false) ? static_cast<CarbonWindow*>(object) : nullptr;
}

// Chooses the event path. With the compositing style or a compositing window, a root view is
// created and installs its own handlers; otherwise windowEventHandler takes the window's events
// directly. A window uses one of the two, so the framework does not see an event twice.
void CarbonWindow::attachToNativeWindow() {
    uint32 s = style();
    if (s & kDialogBackground)
        SetThemeWindowBackground(nativeWindow, 1, false);
    if ((s & kCarbonCompositing) || compositing) {
        SetAutomaticControlDragTrackingEnabledForWindow(nativeWindow, true);
        // Drags of framework objects are offered to the window too.
        if (NSView* content = GetStandInWindow(nativeWindow)->contentView()) {
            // Registering replaces the whole list of types, so the present list is read, extended
            // and written back. The search avoids a double entry when another framework window has
            // already been attached to the same native window.
            std::vector<std::string> types = content->registeredDraggedTypes();
            if (std::find(types.begin(), types.end(), getPasteboardTypeName()) == types.end())
                types.push_back(getPasteboardTypeName());
            content->registerForDraggedTypes(types);
        }
        // Creating the view also installs its window-target handler, through UHIView::initialize.
        rootView = createRootView(window, nativeWindow);
    } else {
        // The kinds that windowEventHandler understands. The count 24 in the call below must
        // follow each change to this list.
        static const EventTypeSpec kinds[] = {
            {kEventClassWindow, kEventWindowDrawContent},
            {kEventClassWindow, kEventWindowGetClickActivation},
            {kEventClassWindow, kEventWindowActivated},
            {kEventClassWindow, kEventWindowDeactivated},
            {kEventClassWindow, kEventWindowClose},
            {kEventClassWindow, kEventWindowGetMinimumSize},
            {kEventClassWindow, kEventWindowGetMaximumSize},
            {kEventClassWindow, kEventWindowCollapse},
            {kEventClassWindow, kEventWindowExpanded},
            {kEventClassWindow, kEventWindowZoom},
            {kEventClassWindow, kEventWindowZoomed},
            {kEventClassWindow, kEventWindowResizeStarted},
            {kEventClassWindow, kEventWindowResizeCompleted},
            {kEventClassWindow, kEventWindowBoundsChanged},
            {kEventClassWindow, kEventWindowHandleContentClick},
            {kEventClassTextInput, kEventTextInputUnicodeForKeyEvent},
            {kEventClassKeyboard, kEventRawKeyDown},
            {kEventClassKeyboard, kEventRawKeyUp},
            {kEventClassKeyboard, kEventRawKeyRepeat},
            {kEventClassMouse, kEventMouseDragged},
            {kEventClassMouse, kEventMouseMoved},
            {kEventClassMouse, kEventMouseWheelMoved},
            {kEventClassMouse, kEventMouseDown},
            {kEventClassMouse, kEventMouseUp}};
        InstallEventHandler(GetWindowEventTarget(nativeWindow), windowEventHandler, 24, kinds,
                            window, nullptr);
    }
    // Events that the framework handlers report as not handled then get the standard window
    // behaviour, such as dragging by the title bar or tracking the close box.
    InstallStandardEventHandler(GetWindowEventTarget(nativeWindow));
}

// Makes the group on first demand and returns the same one afterwards; a failed creation returns
// null. The window itself moves into its new group, and overlays join it from their constructor.
WindowGroupRef CarbonWindow::getChildGroup() {
    if (!childGroup && nativeWindow) {
        if (CreateWindowGroup(0x1F, &childGroup) != noErr)
            return nullptr;
        // This has to come before the window changes groups, because the parent is read from the
        // window's present group. In the other order the new group would be named as its own
        // parent.
        SetWindowGroupParent(childGroup, GetWindowGroup(nativeWindow));
        SetWindowGroup(nativeWindow, childGroup);
    }
    return childGroup;
}

bool CarbonWindow::addSubview(HIViewRef view) {
    // False when there is no root view, as on the window-level path, or when the system refuses
    // the view.
    return rootView && HIViewAddSubview(rootView, view) == noErr;
}

// Reads the native geometry and hands it to the framework window as an outer frame and a content
// rectangle. A hosted window reports nothing, since the native frame is its host's.
void CarbonWindow::reportFrame() {
    if (!nativeWindow || !window || hosted)
        return;
    QDRect outer;
    if (GetWindowBounds(nativeWindow, kWindowStructureRgn, &outer) != noErr)
        return;
    URect content;
    if (rootView) {
        HIRect f;
        HIViewGetFrame(rootView, &f);
        // The frame comes in the superview's coordinates, while the conversion below starts from
        // the view's own space, where the corner is zero. Keeping the old origin would count it
        // twice.
        f.origin = {0, 0};
        HIRectConvert(&f, kHICoordSpaceView, rootView, kHICoordSpaceWindow, nativeWindow);
        content = fromHIRect(f);
    } else if (!IsWindowCollapsed(nativeWindow)) {
        // Without a root view the port stands for the content. A collapsed window skips this and
        // passes on the default-constructed rectangle.
        QDRect port;
        GetWindowPortBounds(nativeWindow, &port);
        content = fromQD(port);
    }
    window->updateFrameFromPlatform(fromQD(outer), content);
}

// Stretches the root view to the right and bottom edges of the content view while its origin
// stays. With a content of 400 x 300 and the view at (0, 20), the size becomes 400 x 280. Hosted
// views need this on a resize, as createRootView gives them no layout binding.
void CarbonWindow::fitRootViewToContent() {
    HIViewRef content = nullptr;
    if (!rootView || !nativeWindow ||
        HIViewFindByID(HIViewGetRoot(nativeWindow), kHIViewWindowContentID, &content) != noErr)
        return;
    HIRect c, r;
    if (HIViewGetFrame(content, &c) != noErr || HIViewGetFrame(rootView, &r) != noErr)
        return;
    r.size = {c.size.width - r.origin.x, c.size.height - r.origin.y};
    HIViewSetFrame(rootView, &r);
}

// Gives the mouse position in the window's own coordinates: through the root view where there is
// one, otherwise through the framework's screen conversion. The event queue plays no part, so it
// also works between events.
bool CarbonWindow::getMouseLocation(Point& p) {
    QDPoint g;
    GetGlobalMouse(&g);
    if (rootView) {
        HIPoint h{double(g.h), double(g.v)};
        HIPointConvert(&h, kHICoordSpace72DPIGlobal, nullptr, kHICoordSpaceView, rootView);
        p = Point(int32(h.x), int32(h.y));
    } else if (window) {
        p = Point(g.h, g.v);
        window->screenToLocalPoint(p);
    }
    return true;
}

// Refreshes the flag that invalidateRect goes by. When the attributes cannot be read, the old
// value stays.
void CarbonWindow::updateCompositingFlag() {
    WindowAttributes a = 0;
    if (nativeWindow && GetWindowAttributes(nativeWindow, &a) == noErr)
        compositing = (a & kWindowCompositingAttribute) != 0;
}

void CarbonWindow::setVisible(bool visible) {
    // For a hosted window this is the whole effect, as showing or hiding the native window would
    // act on the host.
    if (rootView)
        HIViewSetVisible(rootView, visible);
    if (hosted || !nativeWindow)
        return;
    // The fade style goes through a window transition in both directions; other windows are shown
    // or hidden at once.
    if (style() & kFade)
        TransitionWindow(nativeWindow, kWindowFadeTransitionEffect,
                         visible ? kWindowShowTransitionAction : kWindowHideTransitionAction,
                         nullptr);
    else if (visible)
        ShowWindow(nativeWindow);
    else
        HideWindow(nativeWindow);
}

// The parameter is unused: the title comes from the framework window, with a null title shown as
// empty text. That window must therefore hold the new title before the call.
void CarbonWindow::setTitle(const char16*) {
    if (hosted || !nativeWindow || !window)
        return;
    const char16* title = window->getTitle();
    std::u16string text(title ? title : u"");
    CFStringRef string = CFStringCreateWithCharacters(
        nullptr, reinterpret_cast<const UniChar*>(text.data()), CFIndex(text.size()));
    SetWindowTitleWithCFString(nativeWindow, string);
    // Creating the string can fail and give null, which CFRelease does not accept.
    if (string)
        CFRelease(string);
}

// Moves the corner of the outer frame, title bar included, to p and keeps the size. A frame of 300
// x 200 moved to h 100, v 50 gets top 50, left 100, bottom 250 and right 400.
void CarbonWindow::moveTo(const Point& p) {
    if (hosted || !nativeWindow)
        return;
    // An overlay shares a group whose windows move together. The attribute is cleared for the time
    // of the move, so that the overlay can be placed without dragging its owner along, and set
    // again at the end. A return between the two places would leave it off.
    if (joinedGroup)
        ChangeWindowGroupAttributes(joinedGroup, 0, kWindowGroupAttrMoveTogether);
    QDRect r;
    GetWindowBounds(nativeWindow, kWindowStructureRgn, &r);
    int16_t w = int16_t(r.right - r.left), h = int16_t(r.bottom - r.top);
    r = {int16_t(p.v), int16_t(p.h), int16_t(p.v + h), int16_t(p.h + w)};
    GDHandle device = nullptr;
    SetWindowBounds(nativeWindow, kWindowStructureRgn, &r);
    // The screen holding the largest part of the window is known only once the window is at its
    // new place, so the menu bar test needs this first move.
    GetWindowGreatestAreaDevice(nativeWindow, kWindowStructureRgn, &device, nullptr);
    // The menu bar counts on the main screen alone. With a bar of 22 and a window 200 high placed
    // at 5, the top becomes 22 and the bottom 222.
    if (device == GetMainDevice() && r.top < GetMBarHeight()) {
        r.top = GetMBarHeight();
        r.bottom = int16_t(r.top + h);
        SetWindowBounds(nativeWindow, kWindowStructureRgn, &r);
    }
    if (joinedGroup)
        ChangeWindowGroupAttributes(joinedGroup, kWindowGroupAttrMoveTogether, 0);
}

// The size is that of the content, unlike moveTo, which works on the outer frame; the title bar
// comes on top of it. The content's top left corner stays in place.
void CarbonWindow::setSize(const Point& size) {
    if (hosted || !nativeWindow)
        return;
    // As in moveTo, the group must not react while an overlay is resized.
    if (joinedGroup)
        ChangeWindowGroupAttributes(joinedGroup, 0, kWindowGroupAttrMoveTogether);
    QDRect r;
    GetWindowBounds(nativeWindow, kWindowContentRgn, &r);
    r.right = int16_t(r.left + size.h);
    r.bottom = int16_t(r.top + size.v);
    SetWindowBounds(nativeWindow, kWindowContentRgn, &r);
    if (joinedGroup)
        ChangeWindowGroupAttributes(joinedGroup, kWindowGroupAttrMoveTogether, 0);
}

void CarbonWindow::updateNow() {
    // Renders at once instead of waiting for the next event loop pass, but not when nothing is
    // marked as dirty.
    if (rootView && HIViewGetNeedsDisplay(rootView))
        HIViewRender(rootView);
}

void CarbonWindow::activate() {
    // Selecting brings the window to the front and activates it. A hosted window leaves that to
    // its host.
    if (!hosted && nativeWindow)
        SelectWindow(nativeWindow);
}

void CarbonWindow::invalidateRect(const Rect& r) {
    // The flag is tested besides the view because the kCarbonCompositing style can give a root
    // view to a window that does not composite. Such a window is invalidated through its port,
    // like one without a root view.
    if (rootView && compositing) {
        HIRect h = CGRectMake(r.left, r.top, r.right - r.left, r.bottom - r.top);
        HIViewSetNeedsDisplayInRect(rootView, &h, true);
    } else if (nativeWindow) {
        QDRect q = toQD(URect(r));
        InvalWindowRect(nativeWindow, &q);
    }
}

void CarbonWindow::clearRect(const Rect& r) {
    uint32 s = style();
    // A no-erase window keeps what is there and paints its own background.
    if (!window || (s & kNoErase))
        return;
    if (s & kDialogBackground) {
        Point offset(0, 0);
        // The screen comes with a reference that is dropped after the fill.
        if (UScreen* screen = window->getScreen(offset)) {
            fillThemeBackground(*screen, r);
            screen->dropReference();
        }
        return;
    }
    // The window's background colour on the context of the pass that runs.
    const UBrush* brush = window->getBackgroundColor();
    // This is null outside a drawing pass, and then nothing is filled. The draw handlers set it
    // just around drawRect.
    CGContextRef context = currentDrawContext();
    if (!brush || !context)
        return;
    // The colour is unpacked as red, green and blue from the high byte down, each scaled to the
    // range 0 to 1. 0x336699 gives 51, 102 and 153, that is 0.2, 0.4 and 0.6. Opacity comes from
    // the brush and not from this word.
    uint32 rgb = brush->color.getRGB();
    // Saving and restoring keeps the fill colour from leaking into the drawing that follows in the
    // same pass.
    CGContextSaveGState(context);
    CGContextSetRGBFillColor(context, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                             (rgb & 0xFF) / 255.0, brush->alpha);
    CGContextFillRect(context, CGRectMake(r.left, r.top, r.right - r.left, r.bottom - r.top));
    CGContextRestoreGState(context);
}

// State 0 restores, 1 collapses and 2 zooms; other values do nothing. The present state is tested
// first for 0 and 2, so that asking twice for the same state does not toggle it.
void CarbonWindow::setWindowState(int32 state) {
    if (hosted || !nativeWindow)
        return;
    // Sends a zoom event to the window instead of zooming directly, so that the handlers on the
    // window see it as they would a click in the zoom box. When the event cannot even be created,
    // the window is zoomed directly.
    auto zoom = [this](int16_t part) {
        EventRef event = nullptr;
        if (CreateEvent(nullptr, kEventClassWindow, kEventWindowZoom, 0, 1, &event) != noErr) {
            ZoomWindowIdeal(nativeWindow, part, nullptr);
            return;
        }
        WindowRef self = nativeWindow;
        // Part code and window have to be in the event before it is sent. The values are copied
        // into it, so the locals need not outlive this block.
        SetEventParameter(event, kEventParamWindowPartCode, typeWindowPartCode, sizeof part, &part);
        SetEventParameter(event, kEventParamDirectObject, typeWindowRef, sizeof self, &self);
        // Nobody took the zoom: the standard answer zooms.
        if (SendEventToEventTarget(event, GetWindowEventTarget(nativeWindow)) != noErr)
            ZoomWindowIdeal(nativeWindow, part, nullptr);
        ReleaseEvent(event);
    };
    switch (state) {
        case 0:
            // The zoomed state is looked at first; a window that is not zoomed but collapsed is
            // expanded instead.
            if (IsWindowInStandardState(nativeWindow, nullptr, nullptr))
                zoom(inZoomIn);
            else if (IsWindowCollapsed(nativeWindow))
                CollapseWindow(nativeWindow, false);
            break;
        case 1:
            CollapseWindow(nativeWindow, true);
            break;
        case 2:
            if (!IsWindowInStandardState(nativeWindow, nullptr, nullptr))
                zoom(inZoomOut);
            break;
        default:
            break;
    }
}

// Converts a point of the window's content to screen coordinates, in the root view's space or else
// in that of the content view or, failing that, the window's root view. Without a native window
// the point stays as it was.
void CarbonWindow::localToScreen(Point& p) {
    HIViewRef space = rootView;
    if (!space && nativeWindow &&
        HIViewFindByID(HIViewGetRoot(nativeWindow), kHIViewWindowContentID, &space) != noErr)
        space = HIViewGetRoot(nativeWindow);
    if (!space)
        return;
    HIPoint origin{0, 0};
    // Converts the screen's origin into the view and not the other way round, so the result is the
    // view's position with its sign reversed, and it is subtracted. For a view at (100, 50) the
    // origin becomes (-100, -50), and the point (10, 10) becomes (110, 60).
    HIPointConvert(&origin, kHICoordSpaceScreenPixel, nullptr, kHICoordSpaceView, space);
    p.h -= int32(origin.x);
    p.v -= int32(origin.y);
}

void CarbonWindow::setTransparency(float alpha) {
    // The alpha applies to the native window as a whole, so a hosted window must not set it.
    if (!hosted && nativeWindow)
        SetWindowAlpha(nativeWindow, alpha);
}

void CarbonWindow::scrollRect(const Rect& r, const Point& delta) {
    if (!rootView)
        return;
    HIRect h = CGRectMake(r.left, r.top, r.right - r.left, r.bottom - r.top);
    // Moves the pixels already drawn; the uncovered strip is left for a later draw. This works
    // through the view, hence the test above: windows on the window-level path do not scroll here.
    HIViewScrollRect(rootView, &h, float(delta.h), float(delta.v));
}

// Mode 0 runs a modal loop and returns when it has ended, mode 1 begins a modal state and returns
// at once, mode 2 ends either. modalState remembers which kind is open, since the two need
// different calls to end.
void CarbonWindow::runModal(int32 mode) {
    switch (mode) {
        case 0:
            modalState = 0;
            // Blocks here. A call with mode 2 from inside the loop finds modalState 0 and quits
            // the loop, after which this call goes on.
            RunAppModalLoopForWindow(nativeWindow);
            modalState = 2;
            break;
        case 1:
            modalState = 1;
            BeginAppModalStateForWindow(nativeWindow);
            break;
        case 2:
            // Beginning and ending a modal state must pair up; otherwise the modal loop is told to
            // quit.
            if (modalState == 1)
                EndAppModalStateForWindow(nativeWindow);
            else
                QuitAppModalLoopForWindow(nativeWindow);
            modalState = 2;
            break;
        default:
            break;
    }
}

// --- UPlatformWindowFilter -----------------------------------------------------------

bool UPlatformWindowFilter::accept(CmObject* object) {
    // The class test comes first because the filter takes plain CmObjects, and the cast below is
    // valid for a UWindow only.
    if (!object || !object->isOfClass("UWindow", true))
        return false;
    return static_cast<UWindow*>(object)->getNativeWindow() == nativeWindow;
}

// --- The root view ---------------------------------------------------------------------

namespace CarbonWindowNS {

// One record for the process, made on first use and destroyed at exit, when its destructor
// unregisters the view class. The views share the class registered in it.
HIClassRegisterer& getRegisterer() {
    static HIClassRegisterer registerer;
    return registerer;
}

HIClassRegisterer::~HIClassRegisterer() {
    if (classRef)
        HIObjectUnregisterClass(classRef);
    if (classID)
        CFRelease(classID);
}

// Timer and window handler both hold a pointer to this view, so they have to end with it.
UHIView::~UHIView() {
    if (dragTimer)
        UTimer::destroy(dragTimer);
    if (windowHandler)
        RemoveEventHandler(windowHandler);
}

// Runs once the base class has been initialised. The event carries the two pointers that
// createRootViewObject put into it; they cannot be constructor arguments, because the system
// constructs the object.
void UHIView::initialize(EventRef event) {
    GetEventParameter(event, kParamUWindow, typeVoidPtr, nullptr, sizeof window, nullptr, &window);
    GetEventParameter(event, kParamWindowRef, typeVoidPtr, nullptr, sizeof nativeWindow, nullptr,
                      &nativeWindow);
    if (window && nativeWindow) {
        // The shorter list is for child windows, which share the native window of their host.
        // Closing, size limits, zooming and collapsing concern that window and are left out.
        static const EventTypeSpec child[] = {{kEventClassWindow, kEventWindowBoundsChanged},
                                              {kEventClassWindow, kEventWindowActivated},
                                              {kEventClassWindow, kEventWindowDeactivated},
                                              {kEventClassKeyboard, kEventRawKeyDown},
                                              {kEventClassKeyboard, kEventRawKeyRepeat},
                                              {kEventClassKeyboard, kEventRawKeyUp},
                                              {kEventClassKeyboard, kEventRawKeyModifiersChanged},
                                              {kEventClassMouse, kEventMouseDown},
                                              {kEventClassMouse, kEventMouseUp},
                                              {kEventClassMouse, kEventMouseMoved},
                                              {kEventClassMouse, kEventMouseDragged},
                                              {kEventClassMouse, kEventMouseWheelMoved}};
        static const EventTypeSpec other[] = {{kEventClassWindow, kEventWindowBoundsChanging},
                                              {kEventClassWindow, kEventWindowBoundsChanged},
                                              {kEventClassWindow, kEventWindowActivated},
                                              {kEventClassWindow, kEventWindowDeactivated},
                                              {kEventClassWindow, kEventWindowGetMinimumSize},
                                              {kEventClassWindow, kEventWindowGetMaximumSize},
                                              {kEventClassWindow, kEventWindowGetIdealSize},
                                              {kEventClassWindow, kEventWindowClose},
                                              {kEventClassWindow, kEventWindowResizeStarted},
                                              {kEventClassWindow, kEventWindowResizeCompleted},
                                              {kEventClassWindow, kEventWindowCollapse},
                                              {kEventClassWindow, kEventWindowCollapsed},
                                              {kEventClassWindow, kEventWindowZoomed},
                                              {kEventClassWindow, kEventWindowZoom},
                                              {kEventClassWindow, kEventWindowExpanded},
                                              {kEventClassKeyboard, kEventRawKeyDown},
                                              {kEventClassKeyboard, kEventRawKeyRepeat},
                                              {kEventClassKeyboard, kEventRawKeyUp},
                                              {kEventClassKeyboard, kEventRawKeyModifiersChanged},
                                              {kEventClassMouse, kEventMouseDown},
                                              {kEventClassMouse, kEventMouseUp},
                                              {kEventClassMouse, kEventMouseMoved},
                                              {kEventClassMouse, kEventMouseDragged},
                                              {kEventClassMouse, kEventMouseWheelMoved}};
        bool isChild = window->isOfClass("UChildWindow", true);
        // The window events go to the same handler as the view's class events, with this view as
        // data. The counts 12 and 24 must match the two lists above.
        InstallEventHandler(GetWindowEventTarget(nativeWindow), rootViewClassHandler,
                            isChild ? 12 : 24, isChild ? child : other, this, &windowHandler);
    }
    if (view) {
        HIViewChangeFeatures(view, 0x02000502, 0);
        // A tracking area without a shape covers the whole view. It is the source of the entered
        // and exited events that rootViewEventHandler turns into mouse calls.
        HIViewNewTrackingArea(view, nullptr, 0, nullptr);
    }
}

int32 UHIView::handleMessage(FMessage& message) {
    // While a drag rests inside the view, the timer runs drag steps at the
    // present mouse position.
    if (!message.isMessage("Timer") || !dragInside)
        return false;
    // The drag may have ended between two ticks, so the pack is looked up on each tick instead of
    // being stored.
    UDragPack* pack = UDragPack::getCurrent();
    IPlatformEventHandler* platform = getPlatformEventHandler();
    if (!pack || !platform)
        return false;
    Point mouse;
    platform->getMouseLocation(mouse);
    pack->dragMove(mouse, -1, false);
    return true;
}

}  // namespace CarbonWindowNS

using CarbonWindowNS::UHIView;

OSStatus createUHIView(HIObjectRef object, UHIView** out) {
    if (!out)
        return paramErr;
    *out = new UHIView(object);
    return noErr;
}

// Creates the HIObject for a root view and registers its class on the first call. The creation
// reference goes to the caller, and CarbonWindow's destructor releases it.
OSStatus createRootViewObject(HIViewRef* out, UWindow* window, WindowRef nativeWindow) {
    CarbonWindowNS::HIClassRegisterer& registerer = CarbonWindowNS::getRegisterer();
    if (!registerer.classRef) {
        // The name is kept apart from the class reference: when registration fails, the next call
        // tries again with the same name.
        if (!registerer.classID) {
            char id[96];
            // Class names are shared by the whole process. The address of the registerer makes the
            // name differ between two loaded copies of this code, each of which has its own static
            // registerer.
            std::snprintf(
                id, sizeof id, "org.kestrovan.rootview.%llu",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(&registerer)));
            registerer.classID = CFStringCreateWithCString(nullptr, id, kCFStringEncodingUTF8);
        }
        static const EventTypeSpec kinds[] = {
            {kEventClassHIObject, kEventHIObjectConstruct},
            {kEventClassHIObject, kEventHIObjectInitialize},
            {kEventClassHIObject, kEventHIObjectDestruct},
            {kEventClassControl, kEventControlDragEnter},
            {kEventClassControl, kEventControlDragWithin},
            {kEventClassControl, kEventControlDragLeave},
            {kEventClassControl, kEventControlDragReceive},
            {kEventClassControl, kEventControlInitialize},
            {kEventClassControl, kEventControlDraw},
            {kEventClassControl, kEventControlHitTest},
            {kEventClassControl, kEventControlGetPartRegion},
            {kEventClassControl, kEventControlBoundsChanged},
            {kEventClassControl, kEventControlGetClickActivation},
            {kEventClassControl, kEventControlTrackingAreaEntered},
            {kEventClassControl, kEventControlTrackingAreaExited}};
        // The handler is the same one that later serves the window events. When registration fails
        // the reference stays null, and the creation below then reports an error to the caller.
        if (HIObjectRegisterSubclass(registerer.classID, kHIViewClassID, 0, rootViewClassHandler,
                                     15, kinds, reinterpret_cast<void*>(&createUHIView),
                                     &registerer.classRef) != noErr)
            registerer.classRef = nullptr;
    }
    EventRef event = nullptr;
    OSStatus status = CreateEvent(nullptr, kEventClassHIObject, kEventHIObjectInitialize,
                                  GetCurrentEventTime(), 0, &event);
    if (status != noErr)
        return status;
    // rootViewClassHandler passes this event on to UHIView::initialize, which reads both pointers
    // under the same parameter names. They are set before the object is created, as initialisation
    // happens inside that call.
    SetEventParameter(event, kParamUWindow, typeVoidPtr, sizeof window, &window);
    SetEventParameter(event, kParamWindowRef, typeVoidPtr, sizeof nativeWindow, &nativeWindow);
    status = HIObjectCreate(registerer.classID, event, out);
    ReleaseEvent(event);
    return status;
}

HIViewRef CarbonWindow::createRootView(UWindow* window, WindowRef nativeWindow) {
    if (!window)
        return nullptr;
    if (window->getStyle() & kDialogBackground)
        SetThemeWindowBackground(nativeWindow, 1, false);
    WindowAttributes a = 0;
    GetWindowAttributes(nativeWindow, &a);
    HIViewRef parent = nullptr;
    // A compositing window takes its views inside the content view. Otherwise the old root control
    // is the parent, and it is created when the window does not have one yet.
    if (a & kWindowCompositingAttribute)
        HIViewFindByID(HIViewGetRoot(nativeWindow), kHIViewWindowContentID, &parent);
    else if (GetRootControl(nativeWindow, &parent) != noErr)
        CreateRootControl(nativeWindow, &parent);
    if (!parent)
        return nullptr;
    HIViewRef view = nullptr;
    if (createRootViewObject(&view, window, nativeWindow) != noErr || !view)
        return nullptr;
    // A child window's view gets just its size here. The constructor puts it into the host's
    // content view.
    if (window->isOfClass("UChildWindow", true)) {
        const URect& b = window->getBounds();
        HIRect f = CGRectMake(0, 0, b.getWidth(), b.getHeight());
        HIViewSetFrame(view, &f);
    } else {
        HIRect f;
        HIViewGetFrame(parent, &f);
        // The parent's frame is given in its own superview's coordinates. Inside the parent the
        // view has to start at zero.
        f.origin = {0, 0};
        HIViewSetFrame(view, &f);
        HIViewAddSubview(parent, view);
        // The layout is read first so that just the binding changes. Tying the four sides, where
        // null stands for the superview, makes the view follow each resize of the window without
        // code here.
        HILayoutInfo layout{0, {}};
        HIViewGetLayoutInfo(view, &layout);
        layout.binding = {{nullptr, kHILayoutBindTop, 0},
                          {nullptr, kHILayoutBindLeft, 0},
                          {nullptr, kHILayoutBindBottom, 0},
                          {nullptr, kHILayoutBindRight, 0}};
        HIViewSetLayoutInfo(view, &layout);
    }
    // Without this the view would get no drag events, and handleDragStep would not run.
    SetControlDragTrackingEnabled(view, true);
    return view;
}

// Serves two kinds of event: life cycle events of the view class and the control, window, mouse
// and keyboard events that go on to rootViewEventHandler. The meaning of data depends on this:
// before construction it is the registration value, afterwards the UHIView.
OSStatus rootViewClassHandler(EventHandlerCallRef next, EventRef event, void* data) {
    if (GetEventClass(event) == kEventClassHIObject) {
        switch (GetEventKind(event)) {
            case kEventHIObjectConstruct: {
                HIObjectRef instance = nullptr;
                if (GetEventParameter(event, kEventParamHIObjectInstance, typeHIObjectRef, nullptr,
                                      sizeof instance, nullptr, &instance) != noErr)
                    return paramErr;
                UHIView* view = new UHIView(instance);
                // Replaces the instance in the event by the framework's view object. The system
                // hands that pointer back as data in the later events of this instance.
                SetEventParameter(event, kEventParamHIObjectInstance, typeVoidPtr, sizeof view,
                                  &view);
                return noErr;
            }
            case kEventHIObjectInitialize: {
                // The base class must be initialised before the view's own part, which installs
                // handlers and changes view features. A failure there skips that part.
                OSStatus status = CallNextEventHandler(next, event);
                if (status == noErr && data)
                    static_cast<UHIView*>(data)->initialize(event);
                return status;
            }
            // Drops the reference made at construction. Reporting the event as not handled lets
            // the base class finish its own destruction.
            case kEventHIObjectDestruct:
                if (data)
                    static_cast<UHIView*>(data)->dropReference();
                return eventNotHandledErr;
            default:
                return eventNotHandledErr;
        }
    }
    if (!data)
        return eventNotHandledErr;
    return rootViewEventHandler(static_cast<UHIView*>(data), next, event);
}

// --- Root view events -------------------------------------------------------------------

void handleCarbonKeyEvent(EventRef event, uint32 kind, OSStatus& result) {
    char character = 0;
    UInt32 keyCode = 0, modifiers = 0;
    // Events for modifier keys carry no character, so a missing one ends the handling for other
    // kinds only. The same holds for the key code.
    if (GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr,
                          &character) != noErr &&
        kind != kEventRawKeyModifiersChanged)
        return;
    if (GetEventParameter(event, kEventParamKeyCode, typeUInt32, nullptr, sizeof keyCode, nullptr,
                          &keyCode) != noErr &&
        kind != kEventRawKeyModifiersChanged)
        return;
    GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers,
                      nullptr, &modifiers);
    UController* controller = UController::peekInstance();
    uint32 converted = uint32(convertCarbonModifiers(modifiers));
    if (kind == kEventRawKeyModifiersChanged) {
        // The old state has to be read before the new one is stored, as the difference between the
        // two tells which keys moved.
        uint32 old = UController::getKeyModifiers();
        UController::setKeyModifiers(converted);
        static const struct {
            uint32 bit;
            uint8 key;
        } keys[] = {{1, 54}, {2, 56}, {4, 55}};
        // Turns one modifier event into a separate key down or key up for each bit that changed.
        // Going from 1 to 3 leaves bit 1 alone and sends a key down for the entry with bit 2,
        // whose key is 56; going back sends the key up.
        for (const auto& entry : keys) {
            if ((old & entry.bit) == (converted & entry.bit) || !controller)
                continue;
            UKeyCode key(0, entry.key, uint8(converted));
            bool consumed = (converted & entry.bit) ? controller->dispatchKeyDown(key.toInt())
                                                    : controller->dispatchKeyUp(key.toInt());
            if (consumed)
                result = noErr;
        }
        return;
    }
    // Stored before the dispatch, because the key code below takes its modifiers from the
    // controller.
    UController::setKeyModifiers(converted);
    int16 outCharacter = 0, virtualKey = 0;
    // The cast through an unsigned byte matters for characters above 127: where char is signed,
    // 0xE9 would widen to 0xFFE9 instead of 0x00E9. Keys that cannot be translated leave the
    // result alone, so the event goes on.
    if (!translateKey(char16(uint8_t(character)), int32(keyCode), outCharacter, virtualKey) ||
        !controller)
        return;
    UKeyCode key{char16(outCharacter), uint8(virtualKey), uint8(UController::getKeyModifiers())};
    // Repeats take the key down branch as well. The result changes only when the framework
    // consumed the key; otherwise other handlers may still use it.
    bool consumed = kind == kEventRawKeyUp ? controller->dispatchKeyUp(key.toInt())
                                           : controller->dispatchKeyDown(key.toInt());
    if (consumed)
        result = noErr;
}

// --- Shared window-event rules -------------------------------------------------------------

namespace {

// Names the windows that take part in the front window order on activation. Child windows count on
// the window-level path alone.
bool isDialogLike(UWindow* window, bool childToo) {
    return window->isOfClass("UDocWindow", true) || window->isOfClass("UDialog", true) ||
           (childToo && window->isOfClass("UChildWindow", true));
}

void activateWindow(UWindow* window, bool windowLevel) {
    UDesktop* desktop = UDesktop::peekInstance();
    if (desktop && isDialogLike(window, windowLevel)) {
        // The window that was in front is closed off first: its highlight goes, it loses focus and
        // hears of its deactivation. Then the new one is raised, natively and in the desktop's
        // order, so the two orders stay in step. When this window is in front already, there is
        // nothing to change.
        UWindow* front = desktop->findWindowByType(UWindow::kDocumentWindow);
        if (front != window) {
            if (front) {
                HiliteWindow(static_cast<WindowRef>(front->getNativeWindow()), false);
                front->onLooseFocus();
                front->onActivate(false);
            }
            auto native = static_cast<WindowRef>(window->getNativeWindow());
            BringToFront(native);
            HiliteWindow(native, true);
            desktop->bringWindowToFront(window);
        }
    }
    // While the desktop restores a layout, the root view path does not report the activation. The
    // window order above has been brought up to date by then.
    if (!windowLevel && desktop && (desktop->getWindowState() & UDesktop::kRestoringLayout))
        return;
    window->onActivate(true);
}

// The size limits of a resize, at least 10 x 10.
OSStatus answerSizeLimit(UWindow* window, EventRef event, bool maximum, bool rootView) {
    // The limits come packed in one rectangle: left and top hold the minimum, right and bottom the
    // maximum. Limits of (0, 40, 800, 600) give 10 x 40 as the minimum, because of the floor of
    // 10, and 800 x 600 as the maximum.
    URect limits;
    window->getSizeLimits(limits);
    int32 minW = std::max<int32>(limits.left, 10), minH = std::max<int32>(limits.top, 10);
    int32 w = maximum ? limits.right : minW, h = maximum ? limits.bottom : minH;
    // On the root view path the window may still correct the size through canResize. A maximum
    // with a set width is then cut to the desktop's frame, so an 800 wide limit on a 640 wide
    // desktop answers 640.
    if (rootView) {
        URect asked(0, 0, w, h);
        window->canResize(asked);
        w = asked.getWidth();
        h = asked.getHeight();
        if (maximum && limits.right > 0)
            if (UDesktop* desktop = UDesktop::peekInstance()) {
                const Rect& frame = desktop->getDesktopFrame();
                w = std::min(w, frame.right - frame.left);
                h = std::min(h, frame.bottom - frame.top);
            }
    }
    // A QuickDraw point holds the vertical value first, so the height comes before the width.
    QDPoint size{int16_t(h), int16_t(w)};
    SetEventParameter(event, kEventParamDimensions, typeQDPoint, sizeof size, &size);
    return noErr;
}

}  // namespace

// Offers a wheel turn to the framework's views as a message until one of them takes it. The order
// is the temporary focus view, then the views under the mouse from the end of the collected list.
// The result becomes noErr only when one handled it.
void sendWheelMessage(UWindow* window, const Point& where, EventRef event, OSStatus& result) {
    // The starting values stand when the event lacks a parameter: a vertical turn by zero.
    uint16_t axis = kEventMouseWheelAxisY;
    int32_t delta = 0;
    GetEventParameter(event, kEventParamMouseWheelAxis, typeMouseWheelAxis, nullptr, sizeof axis,
                      nullptr, &axis);
    GetEventParameter(event, kEventParamMouseWheelDelta, typeSInt32, nullptr, sizeof delta, nullptr,
                      &delta);
    bool horizontal = axis == kEventMouseWheelAxisX;
    // The horizontal delta changes its sign before it goes into the message; the vertical one is
    // passed as it comes.
    if (horizontal)
        delta = -delta;
    auto* message = new FMessage("Wheel");
    message->setInt("Distance", delta);
    message->setInt("Axis", axis == kEventMouseWheelAxisY ? 1 : 2);
    UDesktop* desktop = UDesktop::peekInstance();
    bool handled = false;
    if (desktop && desktop->getTemporaryFocusView() &&
        desktop->getTemporaryFocusView()->handleMessage(*message)) {
        handled = true;
    } else if (desktop && desktop->getCaptureWindow() && desktop->getCaptureWindow() != window) {
        // Another window has captured the mouse, so this one must not react. The result stays
        // unhandled, and the message's reference has to be dropped on this exit too.
        message->dropReference();
        return;
    } else {
        CmDLinkedList views;
        window->collectViewsAt(where, views, true, nullptr);
        CmDLinkedListIterator it(&views);
        // A horizontal turn goes to the scroll views first, so that another view lying over one
        // does not take it. If none accepts, the second loop asks the whole list again, the scroll
        // views included.
        if (horizontal)
            for (it.last(); !handled && !it.done();) {
                CmObject* view = it.previous();
                if (view->isOfClass("UScrollView", true) &&
                    static_cast<UView*>(view)->handleMessage(*message))
                    handled = true;
            }
        for (it.last(); !handled && !it.done();)
            if (static_cast<UView*>(it.previous())->handleMessage(*message))
                handled = true;
    }
    message->dropReference();
    if (handled)
        result = noErr;
}

// Window events both window handlers treat alike; true when the kind is one
// of them.
bool handleSharedWindowEvent(UWindow* window, EventRef event, UInt32 kind, bool windowLevel,
                             OSStatus& result) {
    switch (kind) {
        case kEventWindowActivated:
            activateWindow(window, windowLevel);
            return true;
        case kEventWindowDeactivated:
            // On the window-level path popups are not told here. popupAutoCloseHandler deactivates
            // them on an outside click or an application event.
            if (!(windowLevel && window->isOfClass("UPopupWindow", true)))
                window->onActivate(false);
            return true;
        case kEventWindowClose:
            // Closing disposes the native window once, through the
            // CarbonWindow: the event is handled whatever the answer.
            window->requestClose();
            result = noErr;
            return true;
        case kEventWindowResizeStarted:
            window->onSizeStart();
            return true;
        case kEventWindowResizeCompleted:
            window->onSizeEnd();
            return true;
        case kEventWindowGetMinimumSize:
        case kEventWindowGetMaximumSize:
            // The last argument is the reverse of windowLevel: the canResize and desktop
            // corrections apply to the root view path.
            result =
                answerSizeLimit(window, event, kind == kEventWindowGetMaximumSize, !windowLevel);
            return true;
        // Expanding is common to both paths, collapsing is not: windowEventHandler reacts before
        // the collapse, rootViewEventHandler after it.
        case kEventWindowExpanded:
            window->minimize(false);
            return true;
        default:
            return false;
    }
}

// --- Drag steps ----------------------------------------------------------------------------

namespace {

// The Carbon modifier word last seen during a drag (255 when none).
UInt32 lastDragModifiers = 255;

// The field is cleared before the timer is destroyed, so code that runs during the destruction
// finds no timer. Calling this without a timer is allowed and just resets the flag.
void endDragTimer(UHIView* u) {
    if (u->dragTimer) {
        UTimer* timer = u->dragTimer;
        u->dragTimer = nullptr;
        UTimer::destroy(timer);
    }
    u->dragInside = false;
}

}  // namespace

// Carries a native drag through the framework's drag pack: enter starts it, within moves it, leave
// or receive ends it. The window gets points in its own coordinates, the pack gets screen points.
OSStatus handleDragStep(UHIView* u, UInt32 kind, EventRef event) {
    DragRef drag = nullptr;
    UWindow* window = u->window;
    if (!window ||
        GetEventParameter(event, kEventParamDragRef, typeDragRef, nullptr, sizeof drag, nullptr,
                          &drag) != noErr ||
        !drag)
        return eventNotHandledErr;
    QDPoint mouse{0, 0};
    GetDragMouse(drag, &mouse, nullptr);
    Point screen(mouse.h, mouse.v);
    Point local(screen);
    window->screenToLocalPoint(local);
    SInt16 carbonModifiers = 0;
    GetDragModifiers(drag, &carbonModifiers, nullptr, nullptr);
    // Going through 16 unsigned bits keeps the top bit from being extended, so 0x8000 stays 0x8000
    // in the wider word.
    UInt32 word = uint16_t(carbonModifiers);
    int32 modifiers = convertCarbonModifiers(word);
    switch (kind) {
        case kEventControlDragEnter: {
            window->handleMouseEvent(UWindow::kDragEnter, local, 0, modifiers);
            PasteboardRef board = nullptr;
            if (GetDragPasteboard(drag, &board) != noErr || !board)
                return eventNotHandledErr;
            // The package's first reference is given up once the converter has been built on it.
            // The converter stays with the drag when startDrag accepts it and is dropped here
            // otherwise.
            auto* package = new CarbonPasteboardDataPackage(board);
            auto* converter = new UDataConverter(package, false);
            package->dropReference();
            if (!UDragPack::startDrag(converter, window))
                converter->dropReference();
            // Tells the system that this view may take the drop; without that answer it sends no
            // further steps for this drag. Whether the drop is really allowed is decided on
            // receive.
            Boolean accept = true;
            SetEventParameter(event, kEventParamControlWouldAcceptDrop, typeBoolean, sizeof accept,
                              &accept);
            // A timer left from an earlier entry is used again. It drives UHIView::handleMessage
            // while the mouse rests and no drag events come.
            if (!u->dragTimer)
                u->dragTimer = new UTimer(u, 0, 10);
            u->dragInside = true;
            return noErr;
        }
        case kEventControlDragWithin: {
            window->handleMouseEvent(UWindow::kDragOver, local, 0, modifiers);
            // Off while the step runs, so that a timer tick arriving meanwhile does not start a
            // second dragMove inside this one.
            u->dragInside = false;
            if (UDragPack* pack = UDragPack::getCurrent())
                pack->dragMove(screen, -1, false);
            u->dragInside = true;
            // Looked up again after the step, as the pointer from before dragMove may no longer be
            // the current pack. The cursor is then set only when the modifier word differs from
            // the last one seen.
            UDragPack* pack = UDragPack::getCurrent();
            if (pack && word != lastDragModifiers) {
                UController::setKeyModifiers(uint32(modifiers));
                SetThemeCursor(pack->wantsCopy(modifiers) ? kThemeCopyArrowCursor
                                                          : kThemeArrowCursor);
                lastDragModifiers = word;
            }
            return noErr;
        }
        case kEventControlDragLeave:
            // No timer means that no entry is open here, for instance because a drop has already
            // ended it, so there is nothing to leave.
            if (!u->dragTimer)
                return eventNotHandledErr;
            window->handleMouseEvent(UWindow::kDragLeave, local, 0, 0);
            if (UDragPack* pack = UDragPack::getCurrent())
                pack->leaveWindow(screen);
            SetThemeCursor(kThemeArrowCursor);
            lastDragModifiers = 255;
            endDragTimer(u);
            return noErr;
        case kEventControlDragReceive: {
            UDragPack* pack = UDragPack::getCurrent();
            if (!pack || !pack->isDropAllowed())
                return eventNotHandledErr;
            // The timer stops before the drop is carried out, so that no tick moves a pack that is
            // being dropped.
            endDragTimer(u);
            pack->trackDrop(screen, modifiers);
            return noErr;
        }
        default:
            return eventNotHandledErr;
    }
}

OSStatus rootViewEventHandler(UHIView* u, EventHandlerCallRef next, EventRef event) {
    // Not handled is the starting answer; a branch changes it when the framework has taken the
    // event, and the system deals with the rest.
    OSStatus result = eventNotHandledErr;
    UWindow* window = u->window;
    if (!window)
        return result;
    OSType eventClass = GetEventClass(event);
    UInt32 kind = GetEventKind(event);
    if (eventClass == kEventClassControl) {
        switch (kind) {
            case kEventControlDraw: {
                CGContextRef context = nullptr;
                GetEventParameter(event, kEventParamCGContextRef, typeCGContextRef, nullptr,
                                  sizeof context, nullptr, &context);
                window->setUpdateDeferred(false);
                // The whole window is the fallback when the event names no region. A region is
                // reduced to its bounding box, so more than the dirty part may be drawn, but not
                // less.
                URect area(0, 0, window->getBounds().getWidth(), window->getBounds().getHeight());
                RgnHandle region = nullptr;
                if (GetEventParameter(event, kEventParamRgnHandle, typeQDRgnHandle, nullptr,
                                      sizeof region, nullptr, &region) == noErr &&
                    region) {
                    QDRect bounds;
                    GetRegionBounds(region, &bounds);
                    area = fromQD(bounds);
                }
                if (context) {
                    auto* screen = new UScreen(window, context);
                    screen->setClipRect(area);
                    screen->saveState();
                    // The outer context is put back after drawRect, so a pass that is started
                    // during another one leaves that one's context intact.
                    CGContextRef before = currentDrawContext();
                    currentDrawContext() = context;
                    window->drawRect(area);
                    currentDrawContext() = before;
                    screen->restoreState();
                    screen->dropReference();
                }
                window->setUpdateDeferred(true);
                return noErr;
            }
            case kEventControlHitTest:
            case kEventControlInitialize:
                return noErr;
            case kEventControlGetClickActivation: {
                // The default answer is fetched first and then replaced. In the opposite order it
                // would overwrite this one, and the click that activates a window would not also
                // work in it.
                CallNextEventHandler(next, event);
                UInt32 activation = kActivateAndHandleClick;
                SetEventParameter(event, kEventParamClickActivation, typeClickActivationResult,
                                  sizeof activation, &activation);
                return noErr;
            }
            case kEventControlBoundsChanged:
                // A root view bound to its parent changes with the window, so this is how resizes
                // of ordinary windows reach the framework.
                if (CarbonWindow* carbon = CarbonWindow::ofWindow(window))
                    carbon->reportFrame();
                return result;
            case kEventControlGetPartRegion: {
                RgnHandle region = nullptr;
                if (GetEventParameter(event, kEventParamControlRegion, typeQDRgnHandle, nullptr,
                                      sizeof region, nullptr, &region) != noErr ||
                    !region)
                    return result;
                // The part code is not read: each part is answered with the full rectangle of the
                // window at origin zero.
                QDRect local = toQD(
                    URect(0, 0, window->getBounds().getWidth(), window->getBounds().getHeight()));
                RectRgn(region, &local);
                SetEventParameter(event, kEventParamRgnHandle, typeQDRgnHandle, sizeof region,
                                  &region);
                return noErr;
            }
            case kEventControlDragEnter:
            case kEventControlDragWithin:
            case kEventControlDragLeave:
            case kEventControlDragReceive:
                return handleDragStep(u, kind, event);
            case kEventControlTrackingAreaEntered:
            case kEventControlTrackingAreaExited: {
                HIPoint p{0, 0};
                UInt32 modifiers = 0;
                GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof p,
                                  nullptr, &p);
                GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr,
                                  sizeof modifiers, nullptr, &modifiers);
                // Entering is passed as code 0, the same as a mouse move, and leaving as code 1.
                window->handleMouseEvent(kind == kEventControlTrackingAreaEntered ? 0 : 1,
                                         Point(int32(p.x), int32(p.y)), 0,
                                         convertCarbonModifiers(modifiers));
                return result;
            }
            default:
                return result;
        }
    }
    if (eventClass == kEventClassKeyboard) {
        uint32_t offered = 0;
        // Only the presence of this parameter counts, its value is not used. A key event that
        // carries it is not treated again here.
        if (GetEventParameter(event, CarbonFourCC("TXKB"), typeBoolean, nullptr, sizeof offered,
                              nullptr, &offered) == noErr)
            return result;
        ControlRef focus = nullptr;
        CarbonWindow* carbon = CarbonWindow::ofWindow(window);
        // A native control inside the window, such as a text view, can hold the keyboard focus. It
        // gets the key before the framework does; the root view itself does not count as such a
        // control.
        if (GetKeyboardFocus(u->nativeWindow, &focus) == noErr && focus &&
            (!carbon || focus != carbon->getRootView())) {
            // Without propagation the event cannot climb from the control back to the window
            // target and into this handler again.
            OSStatus status = SendEventToEventTargetWithOptions(event, HIViewGetEventTarget(focus),
                                                                kEventTargetDontPropagate);
            if (status == eventNotHandledErr)
                status = CallNextEventHandler(next, event);
            if (status != eventNotHandledErr)
                return status;
        }
        handleCarbonKeyEvent(event, kind, result);
        return result;
    }
    if (eventClass == kEventClassMouse) {
        HIViewRef target = nullptr;
        HIViewGetViewForMouseEvent(HIViewGetRoot(u->nativeWindow), event, &target);
        // This handler sits on the window and so sees mouse events for other views too. Those over
        // an embedded native view or another root view are passed on, which keeps a click from
        // being handled twice.
        if (target != u->view)
            return CallNextEventHandler(next, event);
        HIPoint location{0, 0};
        GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof location,
                          nullptr, &location);
        // The event carries screen coordinates, while the framework expects points relative to the
        // view.
        HIPointConvert(&location, kHICoordSpace72DPIGlobal, nullptr, kHICoordSpaceView, u->view);
        Point where(int32(location.x), int32(location.y));
        uint16_t button = 0;
        UInt32 modifiers = 0;
        GetEventParameter(event, kEventParamMouseButton, typeMouseButton, nullptr, sizeof button,
                          nullptr, &button);
        GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers,
                          nullptr, &modifiers);
        int16 buttons = convertButton(button, modifiers);
        int32 mods = convertCarbonModifiers(modifiers);
        switch (kind) {
            case kEventMouseDown:
                // The other handlers see the press before the framework does. Their answer stands
                // unless the window takes the press itself.
                result = CallNextEventHandler(next, event);
                if (window->handleMouseEvent(2, where, buttons, mods))
                    result = noErr;
                break;
            case kEventMouseUp:
                if (window->handleMouseEvent(3, where, buttons, mods))
                    result = noErr;
                break;
            case kEventMouseMoved:
            case kEventMouseDragged:
                if (window->handleMouseEvent(0, where, buttons, mods))
                    result = noErr;
                break;
            case kEventMouseWheelMoved:
                sendWheelMessage(window, where, event, result);
                break;
            default:
                break;
        }
        return result;
    }
    if (eventClass == kEventClassWindow) {
        // The system carries out collapse and zoom. The framework hears of them afterwards,
        // through the collapsed and zoomed events below.
        if (kind == kEventWindowCollapse || kind == kEventWindowZoom)
            return result;
        if (handleSharedWindowEvent(window, event, kind, false, result))
            return result;
        switch (kind) {
            case kEventWindowBoundsChanging: {
                QDRect proposed;
                if (GetEventParameter(event, kEventParamCurrentBounds, typeQDRectangle, nullptr,
                                      sizeof proposed, nullptr, &proposed) != noErr)
                    return result;
                URect size(0, 0, proposed.right - proposed.left, proposed.bottom - proposed.top);
                // canResize may correct the size it is given. When it agrees, the proposal stands;
                // when it does not, the corrected size is written back from the same top left
                // corner. A proposed width of 300 corrected to 320 moves the right edge by 20.
                if (window->canResize(size))
                    return result;
                proposed.right = int16_t(proposed.left + size.getWidth());
                proposed.bottom = int16_t(proposed.top + size.getHeight());
                SetEventParameter(event, kEventParamCurrentBounds, typeQDRectangle, sizeof proposed,
                                  &proposed);
                return noErr;
            }
            case kEventWindowGetIdealSize: {
                // Starts from the largest value, so a window that sets no limits has no upper
                // bound. With left and top put to zero the rectangle describes the maximum size
                // alone.
                URect ideal(0, 0, 0x7FFFFFFF, 0x7FFFFFFF);
                window->getSizeLimits(ideal);
                ideal.left = 0;
                ideal.top = 0;
                window->canResize(ideal);
                // The point holds 16-bit values. Without the cap, an unlimited 0x7FFFFFFF would be
                // cut to -1.
                QDPoint size{int16_t(std::min<int32>(ideal.getHeight(), 0x7FFF)),
                             int16_t(std::min<int32>(ideal.getWidth(), 0x7FFF))};
                SetEventParameter(event, kEventParamDimensions, typeQDPoint, sizeof size, &size);
                return result;
            }
            case kEventWindowBoundsChanged: {
                UInt32 attributes = 0;
                GetEventParameter(event, kEventParamAttributes, typeUInt32, nullptr,
                                  sizeof attributes, nullptr, &attributes);
                CarbonWindow* carbon = CarbonWindow::ofWindow(window);
                if (!carbon)
                    return result;
                // On a size change just the child windows need work, since their views are not
                // bound to the content. The others follow by layout and report through the
                // control's bounds event. A pure move changes no view, so it is reported here.
                if (attributes & kWindowBoundsChangeSizeChanged) {
                    if (window->getWindowType() == UWindow::kChildWindow) {
                        carbon->fitRootViewToContent();
                        carbon->reportFrame();
                    }
                } else if (attributes &
                           (kWindowBoundsChangeUserDrag | kWindowBoundsChangeOriginChanged)) {
                    carbon->reportFrame();
                }
                return result;
            }
            case kEventWindowCollapsed:
                window->minimize(true);
                return result;
            case kEventWindowZoomed: {
                int16_t part = 0;
                GetEventParameter(event, kEventParamWindowPartCode, typeWindowPartCode, nullptr,
                                  sizeof part, nullptr, &part);
                // The zoom-out part means the window went to its large state; any other part, or
                // none, counts as restored.
                window->maximize(part == inZoomOut);
                return result;
            }
            default:
                return result;
        }
    }
    return result;
}

// --- The window-level, popup, overlay and transparent-content handlers -------------------------

namespace {

// Works like CarbonWindow::ofWindow: the reference is dropped at once and the pointer returned is
// borrowed. Null when there is no handler or it is of another class.
UCarbonEventHandler* carbonEventHandler() {
    IPlatformEventHandler* handler = getPlatformEventHandler();
    FObject* object = handler ? FObject::unknownToObject(handler) : nullptr;
    if (!object)
        return nullptr;
    object->dropReference();
    return object->isOfClass("UCarbonEventHandler", false)
               ? static_cast<UCarbonEventHandler*>(object)
               : nullptr;
}

}  // namespace

// The event path for windows without a root view. It gets the framework window as data and does by
// itself what the view's control events do on the other path, including drawing and click
// activation.
OSStatus windowEventHandler(EventHandlerCallRef next, EventRef event, void* data) {
    auto* window = static_cast<UWindow*>(data);
    OSStatus result = eventNotHandledErr;
    if (!window)
        return result;
    // The platform handler is given the current event before anything is dispatched, so that code
    // reached from here can ask for it.
    UCarbonEventHandler* platform = carbonEventHandler();
    if (platform)
        platform->setCurrentEvent(event);
    OSType eventClass = GetEventClass(event);
    UInt32 kind = GetEventKind(event);
    if (eventClass == kEventClassWindow) {
        switch (kind) {
            case kEventWindowResizeStarted:
            case kEventWindowResizeCompleted:
                // The framework stays idle-driven during a live resize.
                handleSharedWindowEvent(window, event, kind, true, result);
                if (platform) {
                    if (kind == kEventWindowResizeStarted)
                        platform->startIdleTimer();
                    else
                        platform->stopIdleTimer();
                }
                return result;
            case kEventWindowDrawContent: {
                CGContextRef context = nullptr;
                GetEventParameter(event, kEventParamCGContextRef, typeCGContextRef, nullptr,
                                  sizeof context, nullptr, &context);
                QDRect dirty{};
                GetWindowInvalidRect(static_cast<WindowRef>(window->getNativeWindow()), &dirty);
                URect area = fromQD(dirty);
                // An empty dirty rectangle is taken to mean the whole window, so a draw event is
                // not answered with nothing drawn.
                if (area.isEmpty())
                    area = URect(0, 0, window->getBounds().getWidth(),
                                 window->getBounds().getHeight());
                window->setUpdateDeferred(false);
                if (context) {
                    auto* screen = new UScreen(window, context);
                    screen->setClipRect(area);
                    screen->saveState();
                    CGContextRef before = currentDrawContext();
                    currentDrawContext() = context;
                    window->drawRect(area);
                    currentDrawContext() = before;
                    screen->restoreState();
                    screen->dropReference();
                }
                return noErr;
            }
            case kEventWindowGetClickActivation: {
                UInt32 activation = kActivateAndHandleClick;
                SetEventParameter(event, kEventParamClickActivation, typeClickActivationResult,
                                  sizeof activation, &activation);
                return noErr;
            }
            case kEventWindowCollapse:
                // Told before the collapse takes place; the unhandled result lets the system carry
                // it out.
                window->minimize(true);
                return result;
            case kEventWindowZoom:
                window->maximize(!window->isMaximized());
                return result;
            case kEventWindowZoomed: {
                URect old = window->getBounds();
                window->onSizeChanged(old);
                return result;
            }
            case kEventWindowBoundsChanged:
                if (CarbonWindow* carbon = CarbonWindow::ofWindow(window))
                    carbon->reportFrame();
                return result;
            case kEventWindowHandleContentClick: {
                // A click in the content: the window's own press handling.
                UToolTipCollection::hide();
                HIPoint global{0, 0};
                uint16_t button = 0;
                UInt32 modifiers = 0;
                GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr,
                                  sizeof global, nullptr, &global);
                GetEventParameter(event, kEventParamMouseButton, typeMouseButton, nullptr,
                                  sizeof button, nullptr, &button);
                GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr,
                                  sizeof modifiers, nullptr, &modifiers);
                UController::setKeyModifiers(uint32(convertCarbonModifiers(modifiers)));
                Point where(int32(global.x), int32(global.y));
                // The controller is given the screen point, so this has to happen before the next
                // call turns it into window coordinates for onMouseDown.
                if (UController* controller = UController::peekInstance())
                    controller->setMouseEvent(where, convertButton(button, modifiers));
                window->screenToLocalPoint(where);
                if (window->onMouseDown(where))
                    result = noErr;
                return result;
            }
            default:
                handleSharedWindowEvent(window, event, kind, true, result);
                return result;
        }
    }
    if (eventClass == kEventClassTextInput && kind == kEventTextInputUnicodeForKeyEvent) {
        // The key event inside the text input goes to the framework first.
        EventRef raw = nullptr;
        // The text input event wraps the original key event, and character, code and modifiers are
        // read from that inner one.
        if (GetEventParameter(event, kEventParamTextInputSendKeyboardEvent, typeEventRef, nullptr,
                              sizeof raw, nullptr, &raw) == noErr &&
            raw) {
            char character = 0;
            UInt32 keyCode = 0, modifiers = 0;
            GetEventParameter(raw, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr,
                              &character);
            GetEventParameter(raw, kEventParamKeyCode, typeUInt32, nullptr, sizeof keyCode, nullptr,
                              &keyCode);
            GetEventParameter(raw, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers,
                              nullptr, &modifiers);
            UController::setKeyModifiers(uint32(convertCarbonModifiers(modifiers)));
            int16 outCharacter = 0, virtualKey = 0;
            UController* controller = UController::peekInstance();
            if (controller && translateKey(char16(uint8_t(character)), int32(keyCode), outCharacter,
                                           virtualKey)) {
                UKeyCode key{char16(outCharacter), uint8(virtualKey),
                             uint8(UController::getKeyModifiers())};
                // A key that the framework consumes ends here and is not entered as text.
                if (controller->dispatchKeyDown(key.toInt()))
                    return noErr;
            }
        }
        // Otherwise it goes on as a keyboard event of its own kind.
        eventClass = kEventClassKeyboard;
    }
    if (eventClass == kEventClassKeyboard) {
        uint32_t offered = 0;
        // Such a key goes straight to the next handler and does not reach the framework from here.
        if (GetEventParameter(event, CarbonFourCC("TXKB"), typeBoolean, nullptr, sizeof offered,
                              nullptr, &offered) == noErr)
            return CallNextEventHandler(next, event);
        handleCarbonKeyEvent(event, kind, result);
        return result;
    }
    if (eventClass == kEventClassMouse) {
        HIPoint global{0, 0};
        uint16_t button = 0;
        UInt32 modifiers = 0;
        GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof global,
                          nullptr, &global);
        GetEventParameter(event, kEventParamMouseButton, typeMouseButton, nullptr, sizeof button,
                          nullptr, &button);
        GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers,
                          nullptr, &modifiers);
        Point where(int32(global.x), int32(global.y));
        window->screenToLocalPoint(where);
        int16 buttons = convertButton(button, modifiers);
        int32 mods = convertCarbonModifiers(modifiers);
        switch (kind) {
            case kEventMouseDown:
            case kEventMouseUp:
                if (window->handleMouseEvent(kind == kEventMouseDown ? 2 : 3, where, buttons, mods))
                    result = noErr;
                break;
            case kEventMouseMoved:
            case kEventMouseDragged:
                // The answer is not used: moves stay unhandled, so other handlers see them as
                // well.
                window->handleMouseEvent(0, where, buttons, mods);
                break;
            case kEventMouseWheelMoved:
                sendWheelMessage(window, where, event, result);
                break;
            default:
                break;
        }
    }
    return result;
}

// Sees closing events for the whole application while a popup exists. Apart from a click that
// closes the popup, events are passed on, whether or not the popup was deactivated.
OSStatus popupAutoCloseHandler(EventHandlerCallRef next, EventRef event, void* data) {
    auto* popup = static_cast<UWindow*>(data);
    if (!popup)
        return CallNextEventHandler(next, event);
    OSType eventClass = GetEventClass(event);
    UInt32 kind = GetEventKind(event);
    if (eventClass == kEventClassApplication) {
        // The application was hidden or deactivated, or its active window changed. The popup is
        // told, and the event still reaches the others.
        popup->onActivate(false);
        return CallNextEventHandler(next, event);
    }
    if (eventClass == kEventClassMouse && kind == kEventMouseDown) {
        HIPoint global{0, 0};
        GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof global,
                          nullptr, &global);
        WindowRef clicked = nullptr;
        // The point is built with the vertical value first. A click outside the program's windows
        // finds none, so the target is null and differs from the popup, which counts as a click
        // outside.
        FindWindow(QDPoint{int16_t(global.y), int16_t(global.x)}, &clicked);
        UPlatformWindowFilter filter(clicked);
        UDesktop* desktop = UDesktop::peekInstance();
        UWindow* target = clicked && desktop ? desktop->findWindow(filter) : nullptr;
        WindowClass windowClass = 0;
        GetWindowClass(clicked, &windowClass);
        // While a popup menu of the program is open the click is the menu's.
        UController* controller = UController::peekInstance();
        bool menuOpen = controller && controller->getPopupMenuFlag();
        // The popup closes when the click is in another window, unless a menu is involved: either
        // the controller's menu flag is set or the window hit is of the menu class.
        if (target != popup && !menuOpen && windowClass != kStandInMenuWindowClass) {
            popup->onActivate(false);
            // The click is used up by closing, so it does not also act on what lies beneath.
            return noErr;
        }
    }
    return CallNextEventHandler(next, event);
}

// Runs on the owner's events and keeps the overlay in step: hidden as the owner collapses, shown
// and raised once it has expanded. The result stays unhandled, so the owner's own handlers still
// run.
OSStatus overlayFollowerHandler(EventHandlerCallRef, EventRef event, void* data) {
    auto overlay = static_cast<WindowRef>(data);
    if (GetEventKind(event) == kEventWindowExpanded) {
        ShowWindow(overlay);
        BringToFront(overlay);
    } else if (GetEventKind(event) == kEventWindowCollapsing) {
        HideWindow(overlay);
    }
    return eventNotHandledErr;
}

OSStatus transparentWindowHandler(EventHandlerCallRef next, EventRef event, void*) {
    if (GetEventClass(event) == kEventClassControl && GetEventKind(event) == kEventControlDraw) {
        CGContextRef context = nullptr;
        if (GetEventParameter(event, kEventParamCGContextRef, typeCGContextRef, nullptr,
                              sizeof context, nullptr, &context) != noErr ||
            !context)
            return eventNotHandledErr;
        // Set before the default handler draws, so what it paints has no effect and the content
        // stays see-through.
        CGContextSetAlpha(context, 0.0);
        return CallNextEventHandler(next, event);
    }
    if (GetEventClass(event) == kEventClassWindow && GetEventKind(event) == kEventWindowGetRegion) {
        UInt32 code = 0;
        GetEventParameter(event, kEventParamWindowRegionCode, typeWindowRegionCode, nullptr,
                          sizeof code, nullptr, &code);
        // The opaque region is answered without adding any area to it, so no part of the window is
        // declared opaque. Other regions get the default answer.
        if (code == kWindowOpaqueRgn)
            return noErr;
    }
    return eventNotHandledErr;
}

}  // namespace Kestrovan
