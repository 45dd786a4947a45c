/*
 * Shows a framework window through a Carbon window and feeds the system's events back to it. The
 * constructor either creates a native window from the window's type and style, or, for a child
 * window with a parent, works inside the parent's native window (hosted) and leaves that window's
 * position, title and lifetime to its owner. Compositing windows get a root HIView whose UHIView
 * receives drawing, key, mouse and window events through one handler function, which calls the
 * UWindow. Geometry set here goes to the native window first; the resulting frame comes back to
 * the UWindow through reportFrame.
 */
#include "frame/mac/carbonwindow.h"

#include <cstdio>
#include <string>

#include "frame/mac/machelpers.h"
#include "gui/core/ucontroller.h"
#include "gui/core/ukeycode.h"
#include "gui/views/udesktop.h"
#include "gui/views/uscreen.h"
#include "gui/views/uwindow.h"

namespace Kestrovan {

namespace {

// QuickDraw rectangles hold 16-bit values in the order top, left, bottom, right, so coordinates
// must fit in an int16_t; larger ones would lose their upper bits.
QDRect toQD(const URect& r) {
    return {int16_t(r.top), int16_t(r.left), int16_t(r.bottom), int16_t(r.right)};
}

URect fromQD(const QDRect& r) {
    return URect(r.left, r.top, r.right, r.bottom);
}

// Origin and size are each cut to whole numbers before they are added, so the width does not
// depend on the origin's fraction: x 10.6 with width 20.7 gives left 10 and right 30.
URect fromHIRect(const HIRect& r) {
    int32 x = int32(r.origin.x), y = int32(r.origin.y);
    return URect(x, y, x + int32(r.size.width), y + int32(r.size.height));
}

// Maps Carbon's button numbers (1 primary, 2 secondary, 3 middle) to the framework's button bits
// 1, 4 and 2. A primary click with Control held counts as a secondary click and gives 4. Events
// without a button, such as plain moves, give 0.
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

// --- CarbonWindow -----------------------------------------------------------------

CarbonWindow::CarbonWindow(UWindow* w, WindowRef parent)
    : parentWindow(parent), window(w), windowType(w ? w->getWindowType() : 0) {
    // Without a window there is nothing to take style, bounds or title from; the object then stays
    // without a native window, which the other methods test for before they act.
    if (!w)
        return;
    uint32 s = style();
    // A child window draws inside its parent's native window. The hosted flag keeps the later
    // methods from moving, titling, hiding or releasing a window that belongs to the host.
    if (windowType == UWindow::kChildWindow && parent) {
        nativeWindow = parent;
        hosted = true;
    } else {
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
        // Class 0 means that no native window is made. That is the result for window types the
        // switch does not name, and for a child window without a parent.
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
                // A framed dialog gets the system's movable modal class. A frameless one is
                // created as a document window and made modal by hand further down.
                windowClass = (s & kFrame) ? kMovableModalWindowClass : kDocumentWindowClass;
                // Modal dialogs lose the close and collapse boxes even when the style asks for
                // them.
                a &= ~(kWindowCloseBoxAttribute | kWindowCollapseBoxAttribute);
                break;
            case UWindow::kPopup:
                // A sizable popup needs a class that supports resizing, so it becomes a floating
                // window with its title bar switched off; a fixed one is a simple window without
                // any frame.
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
                // This assignment replaces the attributes gathered from the style, compositing
                // included. An overlay is never clicked and is left out of window cycling.
                a = kWindowIgnoreClicksAttribute | kWindowDoesNotCycleAttribute;
                break;
            default:
                break;
        }
        WindowRef made = nullptr;
        if (windowClass) {
            QDRect bounds = toQD(w->getBounds());
            // CreateNewWindow refuses attributes that the class does not support, so the set is
            // first masked with what the class offers. An attribute asked for above can therefore
            // be absent from the finished window.
            if (CreateNewWindow(windowClass, a & GetAvailableWindowAttributes(windowClass), &bounds,
                                &made) != noErr)
                made = nullptr;
        }
        if (made) {
            // Modal dialogs without a frame are application-modal.
            if (windowType == UWindow::kModalDialog && !(s & kFrame)) {
                SetWindowModality(made, kWindowModalityAppModal, nullptr);
                SetWindowActivationScope(made, kWindowActivationScopeAll);
                SetWindowGroup(made, GetWindowGroupOfClass(kMovableModalWindowClass));
            }
            // A popup must not take the activation from the window it opens over, so its
            // activation scope is none. The utility group keeps it in front of ordinary document
            // windows.
            if (windowType == UWindow::kPopup) {
                SetWindowActivationScope(made, kWindowActivationScopeNone);
                SetWindowGroup(made, GetWindowGroupOfClass(kUtilityWindowClass));
            }
            // Must be set before the next two calls, because moveTo and setTitle return at once
            // while nativeWindow is null.
            nativeWindow = made;
            moveTo(Point(w->getFrame().left, w->getFrame().top));
            // The argument is ignored: setTitle reads the title from the UWindow itself.
            setTitle(nullptr);
            // The grow box is made transparent so that the content beneath it shows through in the
            // window's corner.
            HIViewRef grow = nullptr;
            if (HIViewFindByID(HIViewGetRoot(made), kHIViewWindowGrowBoxID, &grow) == noErr)
                HIGrowBoxViewSetTransparent(grow, true);
            // An overlay has to stay with the window it covers. The parent's WindowRef is traced
            // back to its UWindow through the desktop, then to that window's CarbonWindow, and the
            // overlay joins the owner's child group. If a link of this chain is missing, the
            // overlay stays in the group of its class.
            if (windowType == UWindow::kOverlayWindow && parent) {
                UPlatformWindowFilter filter(parent);
                UDesktop* desktop = UDesktop::peekInstance();
                UWindow* ownerWindow = desktop ? desktop->findWindow(filter) : nullptr;
                if (CarbonWindow* owner = ofWindow(ownerWindow)) {
                    // Remembered before the overlay changes groups, because the window knows only
                    // its current group afterwards.
                    previousGroup = GetWindowGroup(made);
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
        // The flag is read back from the window and not taken from the requested attributes: the
        // class mask may have dropped compositing, and a hosted window's attributes were chosen by
        // its host.
        WindowAttributes now = 0;
        GetWindowAttributes(nativeWindow, &now);
        compositing = (now & kWindowCompositingAttribute) != 0;
        // Overlays get neither a root view nor the standard event handler.
        if (windowType != UWindow::kOverlayWindow)
            attachToNativeWindow();
    }
    // A window whose structure starts above the main screen's top is moved down by the difference,
    // with its height kept: top -5 on a screen that starts at 0 becomes 0, and bottom 295 becomes
    // 300. The desktop's screen rectangle is preferred; without a desktop the system's own is
    // used.
    if (!hosted && nativeWindow) {
        QDRect r;
        GetWindowBounds(nativeWindow, kWindowStructureRgn, &r);
        const Rect* screen =
            UDesktop::peekInstance() ? &UDesktop::peekInstance()->getMainScreenRect() : nullptr;
        QDRect main = GetMainScreenRect();
        int32 screenTop = screen ? screen->top : main.top;
        if (r.top < screenTop) {
            int16_t down = int16_t(screenTop - r.top);
            r.top = int16_t(r.top + down);
            r.bottom = int16_t(r.bottom + down);
            SetWindowBounds(nativeWindow, kWindowStructureRgn, &r);
        }
        // The first report to the UWindow comes after the root view exists and the position is
        // corrected, so it carries the final frame and the content area of the root view.
        reportFrame();
    } else if (hosted && rootView) {
        HIViewRef content = nullptr;
        if (HIViewFindByID(HIViewGetRoot(nativeWindow), kHIViewWindowContentID, &content) == noErr)
            HIViewAddSubview(content, rootView);
    }
}

// Teardown depends on who owns the native window. A hosted object takes its view out of the host's
// tree and releases it, and the host's window lives on. Otherwise the modal session ends first,
// while the window still exists, then the handlers and the child group go, and the window goes
// last.
CarbonWindow::~CarbonWindow() {
    if (hosted) {
        if (rootView) {
            HIViewRemoveFromSuperview(rootView);
            HIObjectRelease(rootView);
        }
        rootView = nullptr;
        return;
    }
    if (modalState != 2)
        runModal(2);
    if (ownerHandler)
        RemoveEventHandler(ownerHandler);
    if (popupHandler)
        RemoveEventHandler(popupHandler);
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

uint32 CarbonWindow::style() const {
    return window ? window->getStyle() : 0;
}

// The reference added here belongs to the caller, who has to drop it. Other interface IDs are left
// to CmObject.
int32 CarbonWindow::getInterface(const FUID& iid, void** obj) {
    if (iid == IPlatformWindow::iid) {
        addReference();
        *obj = static_cast<IPlatformWindow*>(this);
        return kResultOk;
    }
    return CmObject::getInterface(iid, obj);
}

// Finds the CarbonWindow behind a framework window, or null when there is no platform window or it
// is of another class. The reference that came with unknownToObject is dropped at once, so the
// result is only borrowed: it is valid as long as the window keeps its platform window, and
// callers must not release it.
CarbonWindow* CarbonWindow::ofWindow(UWindow* w) {
    IPlatformWindow* platform = w ? w->getPlatformWindow() : nullptr;
    FObject* object = platform ? FObject::unknownToObject(platform) : nullptr;
    if (!object)
        return nullptr;
    object->dropReference();
    return object->isOfClass("CarbonWindow", false) ? static_cast<CarbonWindow*>(object) : nullptr;
}

// Called once from the constructor, after compositing is known. The root view is created when the
// style asks for it or the window composites; otherwise rootView stays null and the drawing and
// coordinate methods take their paths without a view.
void CarbonWindow::attachToNativeWindow() {
    uint32 s = style();
    if (s & kDialogBackground)
        SetThemeWindowBackground(nativeWindow, 1, false);
    if ((s & kCarbonCompositing) || compositing) {
        SetAutomaticControlDragTrackingEnabledForWindow(nativeWindow, true);
        rootView = createRootView(window, nativeWindow);
    }
    InstallStandardEventHandler(GetWindowEventTarget(nativeWindow));
}

// Returns the group that overlays join to stay with this window, created on first use. Null means
// that there is no native window or the group could not be created.
WindowGroupRef CarbonWindow::getChildGroup() {
    if (!childGroup && nativeWindow) {
        if (CreateWindowGroup(0x1F, &childGroup) != noErr)
            return nullptr;
        // The order matters: the new group takes the window's present group as its parent, and
        // only then does the window move into the new group. The other way round, GetWindowGroup
        // would return the new group and it would become its own parent.
        SetWindowGroupParent(childGroup, GetWindowGroup(nativeWindow));
        SetWindowGroup(nativeWindow, childGroup);
    }
    return childGroup;
}

// Fails when there is no root view, so callers must expect false for windows without compositing.
bool CarbonWindow::addSubview(HIViewRef view) {
    return rootView && HIViewAddSubview(rootView, view) == noErr;
}

// Tells the UWindow its outer frame on the screen and its content area within the window. Hosted
// windows are skipped, since the native frame is that of the host. A collapsed window without a
// root view reports an empty content area.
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
        // The frame is given in the superview's coordinates, but the conversion starts in the
        // view's own space, where its corner is 0, 0. A view of 400 by 300 that lies 22 below the
        // window's top thus yields left 0, top 22, right 400, bottom 322.
        f.origin = {0, 0};
        HIRectConvert(&f, kHICoordSpaceView, rootView, kHICoordSpaceWindow, nativeWindow);
        content = fromHIRect(f);
    } else if (!IsWindowCollapsed(nativeWindow)) {
        QDRect port;
        GetWindowPortBounds(nativeWindow, &port);
        content = fromQD(port);
    }
    window->updateFrameFromPlatform(fromQD(outer), content);
}

void CarbonWindow::fitRootViewToContent() {
    HIViewRef content = nullptr;
    if (!rootView || !nativeWindow ||
        HIViewFindByID(HIViewGetRoot(nativeWindow), kHIViewWindowContentID, &content) != noErr)
        return;
    HIRect c, r;
    if (HIViewGetFrame(content, &c) != noErr || HIViewGetFrame(rootView, &r) != noErr)
        return;
    // The root view keeps its origin and grows to the right and bottom edges of the content view:
    // with a content of 500 by 400 and an origin of 20, 10 the size becomes 480 by 390.
    r.size = {c.size.width - r.origin.x, c.size.height - r.origin.y};
    HIViewSetFrame(rootView, &r);
}

// Gives the pointer's position in the window's own coordinates. The root view converts from global
// coordinates when there is one; otherwise the UWindow does it.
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

// Reads the flag again from the native window. If the query fails, the last known value stays.
void CarbonWindow::updateCompositingFlag() {
    WindowAttributes a = 0;
    if (nativeWindow && GetWindowAttributes(nativeWindow, &a) == noErr)
        compositing = (a & kWindowCompositingAttribute) != 0;
}

// The root view is switched in both cases, as it is all that a hosted window may show or hide. The
// native window follows only when this object owns it.
void CarbonWindow::setVisible(bool visible) {
    if (rootView)
        HIViewSetVisible(rootView, visible);
    if (hosted || !nativeWindow)
        return;
    if (style() & kFade)
        TransitionWindow(nativeWindow, kWindowFadeTransitionEffect,
                         visible ? kWindowShowTransitionAction : kWindowHideTransitionAction,
                         nullptr);
    else if (visible)
        ShowWindow(nativeWindow);
    else
        HideWindow(nativeWindow);
}

void CarbonWindow::setTitle(const char16*) {
    if (hosted || !nativeWindow || !window)
        return;
    // The text is copied into a string first, so a null title becomes an empty one and CFString
    // gets a valid pointer and length.
    const char16* title = window->getTitle();
    std::u16string text(title ? title : u"");
    CFStringRef string = CFStringCreateWithCharacters(
        nullptr, reinterpret_cast<const UniChar*>(text.data()), CFIndex(text.size()));
    SetWindowTitleWithCFString(nativeWindow, string);
    if (string)
        CFRelease(string);
}

// Moves the outer frame, title bar included, so that its top left corner lies at p and the size
// stays. On the main screen the top is kept below the menu bar: with a bar 22 high, a request for
// top 5 ends at 22 and the bottom moves along.
void CarbonWindow::moveTo(const Point& p) {
    if (hosted || !nativeWindow)
        return;
    // While the group has the move-together attribute, moving this overlay would drag its owner
    // along. The attribute is taken off for the move and put back at the end, so a return between
    // the two would leave the group apart.
    if (joinedGroup)
        ChangeWindowGroupAttributes(joinedGroup, 0, kWindowGroupAttrMoveTogether);
    QDRect r;
    GetWindowBounds(nativeWindow, kWindowStructureRgn, &r);
    int16_t w = int16_t(r.right - r.left), h = int16_t(r.bottom - r.top);
    r = {int16_t(p.v), int16_t(p.h), int16_t(p.v + h), int16_t(p.h + w)};
    GDHandle device = nullptr;
    SetWindowBounds(nativeWindow, kWindowStructureRgn, &r);
    // The window is placed first and checked afterwards, because the system can tell which screen
    // holds most of it only once it is there. Other screens have no lower limit here.
    GetWindowGreatestAreaDevice(nativeWindow, kWindowStructureRgn, &device, nullptr);
    if (device == GetMainDevice() && r.top < GetMBarHeight()) {
        r.top = GetMBarHeight();
        r.bottom = int16_t(r.top + h);
        SetWindowBounds(nativeWindow, kWindowStructureRgn, &r);
    }
    if (joinedGroup)
        ChangeWindowGroupAttributes(joinedGroup, kWindowGroupAttrMoveTogether, 0);
}

// The size is that of the content region, unlike moveTo, which works on the structure region. The
// top left corner of the content stays where it is; title bar and borders are added outside.
void CarbonWindow::setSize(const Point& size) {
    if (hosted || !nativeWindow)
        return;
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

// Renders at once only what is already marked as needing display; a clean view costs nothing.
void CarbonWindow::updateNow() {
    if (rootView && HIViewGetNeedsDisplay(rootView))
        HIViewRender(rootView);
}

void CarbonWindow::activate() {
    if (!hosted && nativeWindow)
        SelectWindow(nativeWindow);
}

// With a root view the rectangle is marked in that view's coordinates. Without compositing,
// QuickDraw's update region of the window is used instead.
void CarbonWindow::invalidateRect(const Rect& r) {
    if (rootView && compositing) {
        HIRect h = CGRectMake(r.left, r.top, r.right - r.left, r.bottom - r.top);
        HIViewSetNeedsDisplayInRect(rootView, &h, true);
    } else if (nativeWindow) {
        QDRect q = toQD(URect(r));
        InvalWindowRect(nativeWindow, &q);
    }
}

void CarbonWindow::clearRect(const Rect&) {
    // The stand-in's content view starts every pass on a cleared buffer: the
    // background step has nothing left to erase.
}

// States are 0 for normal, 1 for collapsed and 2 for zoomed; other values do nothing. The current
// state is tested first, because zooming a window that is already in the wanted state would be a
// needless toggle.
void CarbonWindow::setWindowState(int32 state) {
    if (hosted || !nativeWindow)
        return;
    // The zoom is sent as an event, not done directly, so that handlers on the window see it just
    // as they would a click in the zoom box. If no event can be created, the window is zoomed
    // directly.
    auto zoom = [this](int16_t part) {
        EventRef event = nullptr;
        if (CreateEvent(nullptr, kEventClassWindow, kEventWindowZoom, 0, 1, &event) != noErr) {
            ZoomWindowIdeal(nativeWindow, part, nullptr);
            return;
        }
        WindowRef self = nativeWindow;
        SetEventParameter(event, kEventParamWindowPartCode, typeWindowPartCode, sizeof part, &part);
        SetEventParameter(event, kEventParamDirectObject, typeWindowRef, sizeof self, &self);
        // Nobody took the zoom: the standard answer zooms.
        if (SendEventToEventTarget(event, GetWindowEventTarget(nativeWindow)) != noErr)
            ZoomWindowIdeal(nativeWindow, part, nullptr);
        ReleaseEvent(event);
    };
    switch (state) {
        case 0:
            // A window in its standard state is zoomed back to its user size. Only if it is not
            // zoomed is it expanded from the Dock, so one call takes one of the two steps.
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

// Shifts p by the position of the root view, or of the content view or the window's root if there
// is none. p stays unchanged if no view is found.
void CarbonWindow::localToScreen(Point& p) {
    HIViewRef space = rootView;
    if (!space && nativeWindow &&
        HIViewFindByID(HIViewGetRoot(nativeWindow), kHIViewWindowContentID, &space) != noErr)
        space = HIViewGetRoot(nativeWindow);
    if (!space)
        return;
    // Converts the screen's corner into the view, which gives the view's position with the sign
    // reversed; hence the subtraction. For a view at 100, 50 the origin becomes -100, -50, and the
    // point 10, 10 ends as 110, 60.
    HIPoint origin{0, 0};
    HIPointConvert(&origin, kHICoordSpaceScreenPixel, nullptr, kHICoordSpaceView, space);
    p.h -= int32(origin.x);
    p.v -= int32(origin.y);
}

void CarbonWindow::setTransparency(float alpha) {
    if (!hosted && nativeWindow)
        SetWindowAlpha(nativeWindow, alpha);
}

// Moves the pixels already drawn inside r by delta; HIView marks the uncovered part for drawing.
// Without a root view nothing is scrolled.
void CarbonWindow::scrollRect(const Rect& r, const Point& delta) {
    if (!rootView)
        return;
    HIRect h = CGRectMake(r.left, r.top, r.right - r.left, r.bottom - r.top);
    HIViewScrollRect(rootView, &h, float(delta.h), float(delta.v));
}

// Mode 0 runs a modal loop and returns when it ends, mode 1 begins a modal state and returns at
// once, and mode 2 ends either. modalState records the kind in progress, 0 or 1, and is 2 when
// none is left.
void CarbonWindow::runModal(int32 mode) {
    switch (mode) {
        // The call blocks here. A handler that runs inside the loop ends it with runModal(2),
        // which finds modalState 0 and therefore quits the loop instead of ending a modal state.
        case 0:
            modalState = 0;
            RunAppModalLoopForWindow(nativeWindow);
            modalState = 2;
            break;
        case 1:
            modalState = 1;
            BeginAppModalStateForWindow(nativeWindow);
            break;
        case 2:
            // Begin must be paired with End, and Run with Quit, so the state that was stored on
            // entry decides which call is made.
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
    if (!object || !object->isOfClass("UWindow", true))
        return false;
    return static_cast<UWindow*>(object)->getNativeWindow() == nativeWindow;
}

// --- The root view ---------------------------------------------------------------------

namespace CarbonWindowNS {

// A single registerer serves all windows, so the HIView class is registered once and not for each
// window. As a function-local static it is built on first use and destroyed at exit.
HIClassRegisterer& getRegisterer() {
    static HIClassRegisterer registerer;
    return registerer;
}

// The class is unregistered before its ID string is released.
HIClassRegisterer::~HIClassRegisterer() {
    if (classRef)
        HIObjectUnregisterClass(classRef);
    if (classID)
        CFRelease(classID);
}

// The window handler holds this object as its data pointer, so it has to go before the object
// does; otherwise the next window event would reach freed memory.
UHIView::~UHIView() {
    if (windowHandler)
        RemoveEventHandler(windowHandler);
}

// Runs once, when the HIObject is initialized, and takes the two pointers that
// createRootViewObject put into the initialize event. If either is missing, no window handler is
// installed.
void UHIView::initialize(EventRef event) {
    GetEventParameter(event, kParamUWindow, typeVoidPtr, nullptr, sizeof window, nullptr, &window);
    GetEventParameter(event, kParamWindowRef, typeVoidPtr, nullptr, sizeof nativeWindow, nullptr,
                      &nativeWindow);
    if (window && nativeWindow) {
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
        // A child window lives in a host's window, so it does not listen for closing, zooming,
        // collapsing or size limits, which are the host's business. The counts 12 and 24 must
        // match the lengths of the two tables; change them together.
        bool isChild = window->isOfClass("UChildWindow", true);
        InstallEventHandler(GetWindowEventTarget(nativeWindow), rootViewClassHandler,
                            isChild ? 12 : 24, isChild ? child : other, this, &windowHandler);
    }
    if (view) {
        HIViewChangeFeatures(view, 0x02000502, 0);
        // A null shape makes the tracking area cover the entire view.
        HIViewNewTrackingArea(view, nullptr, 0, nullptr);
    }
}

int32 UHIView::handleMessage(FMessage&) {
    // Drag steps come with the drag support of the root view.
    return false;
}

}  // namespace CarbonWindowNS

using CarbonWindowNS::UHIView;

OSStatus createUHIView(HIObjectRef object, UHIView** out) {
    if (!out)
        return paramErr;
    *out = new UHIView(object);
    return noErr;
}

// Creates the HIObject for a root view and registers its class on the first call. On success the
// caller owns the reference in out.
OSStatus createRootViewObject(HIViewRef* out, UWindow* window, WindowRef nativeWindow) {
    CarbonWindowNS::HIClassRegisterer& registerer = CarbonWindowNS::getRegisterer();
    if (!registerer.classRef) {
        // The ID contains the address of the registerer. Two copies of this code in one process
        // have different addresses, so their class names do not clash.
        if (!registerer.classID) {
            char id[96];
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
        // The 15 is the length of the kinds table and must change with it. After a failure
        // classRef stays null, so the next call tries to register again with the same ID.
        if (HIObjectRegisterSubclass(registerer.classID, kHIViewClassID, 0, rootViewClassHandler,
                                     15, kinds, reinterpret_cast<void*>(&createUHIView),
                                     &registerer.classRef) != noErr)
            registerer.classRef = nullptr;
    }
    // HIObjectCreate hands this event to the class's initialize handler. It is the only way the
    // two pointers get to UHIView::initialize, so they must be set before the object is created.
    EventRef event = nullptr;
    OSStatus status = CreateEvent(nullptr, kEventClassHIObject, kEventHIObjectInitialize,
                                  GetCurrentEventTime(), 0, &event);
    if (status != noErr)
        return status;
    SetEventParameter(event, kParamUWindow, typeVoidPtr, sizeof window, &window);
    SetEventParameter(event, kParamWindowRef, typeVoidPtr, sizeof nativeWindow, &nativeWindow);
    status = HIObjectCreate(registerer.classID, event, out);
    ReleaseEvent(event);
    return status;
}

// Makes the root view and sizes it. Returns null if there is no window, no parent view or no
// object; the constructor then goes on without a root view.
HIViewRef CarbonWindow::createRootView(UWindow* window, WindowRef nativeWindow) {
    if (!window)
        return nullptr;
    if (window->getStyle() & kDialogBackground)
        SetThemeWindowBackground(nativeWindow, 1, false);
    WindowAttributes a = 0;
    GetWindowAttributes(nativeWindow, &a);
    HIViewRef parent = nullptr;
    // In a compositing window the parent is the content view. In others it is the root control,
    // which a window lacks until someone creates it.
    if (a & kWindowCompositingAttribute)
        HIViewFindByID(HIViewGetRoot(nativeWindow), kHIViewWindowContentID, &parent);
    else if (GetRootControl(nativeWindow, &parent) != noErr)
        CreateRootControl(nativeWindow, &parent);
    if (!parent)
        return nullptr;
    HIViewRef view = nullptr;
    if (createRootViewObject(&view, window, nativeWindow) != noErr || !view)
        return nullptr;
    // A child window's view gets the size of its own bounds and is not added to the parent here,
    // since it covers only part of the host; the constructor inserts it.
    if (window->isOfClass("UChildWindow", true)) {
        const URect& b = window->getBounds();
        HIRect f = CGRectMake(0, 0, b.getWidth(), b.getHeight());
        HIViewSetFrame(view, &f);
    } else {
        HIRect f;
        HIViewGetFrame(parent, &f);
        f.origin = {0, 0};
        HIViewSetFrame(view, &f);
        HIViewAddSubview(parent, view);
        // The layout is read before its bindings are replaced, so that its other settings stay as
        // they are. Bound on all four sides, the view follows each resize of the content view, and
        // the control's bounds event then reports the new frame.
        HILayoutInfo layout{0, {}};
        HIViewGetLayoutInfo(view, &layout);
        layout.binding = {{nullptr, kHILayoutBindTop, 0},
                          {nullptr, kHILayoutBindLeft, 0},
                          {nullptr, kHILayoutBindBottom, 0},
                          {nullptr, kHILayoutBindRight, 0}};
        HIViewSetLayoutInfo(view, &layout);
    }
    SetControlDragTrackingEnabled(view, true);
    return view;
}

// Entry point for both the HIView class and the window's event target. It answers the HIObject
// life cycle itself and passes the rest to rootViewEventHandler, with data as the UHIView.
OSStatus rootViewClassHandler(EventHandlerCallRef next, EventRef event, void* data) {
    if (GetEventClass(event) == kEventClassHIObject) {
        switch (GetEventKind(event)) {
            // During construction data is the value given at registration, not a view, and must
            // not be used as one. The new UHIView is returned in the event, and the toolbox passes
            // it as data from then on.
            case kEventHIObjectConstruct: {
                HIObjectRef instance = nullptr;
                if (GetEventParameter(event, kEventParamHIObjectInstance, typeHIObjectRef, nullptr,
                                      sizeof instance, nullptr, &instance) != noErr)
                    return paramErr;
                UHIView* view = new UHIView(instance);
                SetEventParameter(event, kEventParamHIObjectInstance, typeVoidPtr, sizeof view,
                                  &view);
                return noErr;
            }
            case kEventHIObjectInitialize: {
                // The base class has to be initialized first; the view's own setup relies on a
                // working HIView and is skipped if that step fails.
                OSStatus status = CallNextEventHandler(next, event);
                if (status == noErr && data)
                    static_cast<UHIView*>(data)->initialize(event);
                return status;
            }
            // Drops the reference that construction created. The UHIView's destructor then removes
            // the window handler.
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
    // A change of modifiers carries no character, so a missing parameter is accepted for that kind
    // alone. Other key events without a character or key code are ignored.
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
    // Modifier keys come as a new state and not as key presses, so the old and new states are
    // compared and each changed bit is sent as a press or release. From 1 to 3, bit 1 is equal and
    // skipped, while bit 2 is new and goes out as key down with virtual key 56.
    if (kind == kEventRawKeyModifiersChanged) {
        // The old state must be fetched before the new one is stored, or no difference would be
        // found.
        uint32 old = UController::getKeyModifiers();
        UController::setKeyModifiers(converted);
        static const struct {
            uint32 bit;
            uint8 key;
        } keys[] = {{1, 54}, {2, 56}, {4, 55}};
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
    UController::setKeyModifiers(converted);
    int16 outCharacter = 0, virtualKey = 0;
    // The character passes through uint8_t so that codes from 128 up stay positive: 0xE9 becomes
    // 233 and not 0xFFE9.
    if (!translateKey(char16(uint8_t(character)), int32(keyCode), outCharacter, virtualKey) ||
        !controller)
        return;
    UKeyCode key(char16(outCharacter), uint8(virtualKey), uint8(UController::getKeyModifiers()));
    bool consumed = kind == kEventRawKeyUp ? controller->dispatchKeyUp(key.toInt())
                                           : controller->dispatchKeyDown(key.toInt());
    if (consumed)
        result = noErr;
}

// Translates events into calls on the UWindow. It starts from eventNotHandledErr, which lets the
// toolbox offer the event to the next handler; noErr stops it here.
OSStatus rootViewEventHandler(UHIView* u, EventHandlerCallRef next, EventRef event) {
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
                // Deferral is off only while the window draws and is switched on again below, so
                // each way out of this case has to pass that line.
                window->setUpdateDeferred(false);
                // Without a region the whole window is drawn. With one, only its bounding box
                // counts: dirty corners at 0 to 10 and 90 to 100 give an area from 0 to 100.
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
                    window->drawRect(area);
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
                // The inherited answer is fetched first and then overwritten, so that a click into
                // an inactive window activates it and is handled as well.
                CallNextEventHandler(next, event);
                UInt32 activation = kActivateAndHandleClick;
                SetEventParameter(event, kEventParamClickActivation, typeClickActivationResult,
                                  sizeof activation, &activation);
                return noErr;
            }
            case kEventControlBoundsChanged:
                if (CarbonWindow* carbon = CarbonWindow::ofWindow(window))
                    carbon->reportFrame();
                return result;
            default:
                return result;
        }
    }
    if (eventClass == kEventClassKeyboard) {
        uint32_t offered = 0;
        // Events that carry this parameter are left unhandled here before the focus or the
        // framework sees them.
        if (GetEventParameter(event, CarbonFourCC("TXKB"), typeBoolean, nullptr, sizeof offered,
                              nullptr, &offered) == noErr)
            return result;
        ControlRef focus = nullptr;
        CarbonWindow* carbon = CarbonWindow::ofWindow(window);
        // If another control inside the window has the keyboard focus, it gets the key first, and
        // the framework sees only what neither it nor the next handler took.
        if (GetKeyboardFocus(u->nativeWindow, &focus) == noErr && focus &&
            (!carbon || focus != carbon->getRootView())) {
            // Without the no-propagation option an unhandled key would climb from the control to
            // the window's target, where this handler sits, and come back here.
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
        // The handler sits on the window, so it also sees clicks meant for other views, such as
        // embedded controls. Those are passed on untouched.
        if (target != u->view)
            return CallNextEventHandler(next, event);
        HIPoint location{0, 0};
        GetEventParameter(event, kEventParamMouseLocation, typeHIPoint, nullptr, sizeof location,
                          nullptr, &location);
        // The event gives the location in global coordinates, while the framework expects them
        // relative to the root view.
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
                // The standard handling goes first, and its result stands unless the framework
                // takes the click. Mouse up and moves do not make this call.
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
            default:
                break;
        }
        return result;
    }
    if (eventClass == kEventClassWindow) {
        switch (kind) {
            case kEventWindowClose:
                // Closing disposes the native window once, through the
                // CarbonWindow: the event is handled whatever the answer.
                window->requestClose();
                return noErr;
            case kEventWindowBoundsChanged: {
                UInt32 attributes = 0;
                GetEventParameter(event, kEventParamAttributes, typeUInt32, nullptr,
                                  sizeof attributes, nullptr, &attributes);
                CarbonWindow* carbon = CarbonWindow::ofWindow(window);
                if (!carbon)
                    return result;
                // For windows other than child windows, a size change needs no work here, because
                // the layout bindings resize the root view and its bounds event makes the report.
                // A pure move changes no view, so it has to be reported from this event.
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
            case kEventWindowActivated:
                window->onActivate(true);
                return result;
            case kEventWindowDeactivated:
                window->onActivate(false);
                return result;
            case kEventWindowCollapsed:
                window->minimize(true);
                return result;
            case kEventWindowExpanded:
                window->minimize(false);
                return result;
            case kEventWindowZoomed: {
                int16_t part = 0;
                GetEventParameter(event, kEventParamWindowPartCode, typeWindowPartCode, nullptr,
                                  sizeof part, nullptr, &part);
                // Zooming out means reaching the large standard size, which the framework calls
                // maximized; zooming in restores the user's size.
                window->maximize(part == inZoomOut);
                return result;
            }
            default:
                return result;
        }
    }
    return result;
}

}  // namespace Kestrovan
