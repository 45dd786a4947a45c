// Carbon windows, views and objects over the window-system stand-in: a
// WindowRef is a stand-in window of its own class (NSWindow underneath),
// with a window class, attributes, a group, a title, an alpha, collapsed and
// zoomed states, and a tree of HIViews under its root view (the content view
// has the identifier kHIViewWindowContentID). HIObject subclasses are
// registered by identifier and their instances are HIViews whose class
// handler sees the construct, initialise and destruct events and the kinds it
// asked for. Input that reaches the stand-in window (X11 or offscreen) is
// turned into Carbon mouse, keyboard and window events sent to the window's
// event target; drawing sends kEventControlDraw to the views.
//
// Carbon global coordinates are framework screen coordinates: the origin at
// the top-left of the main screen, v growing downwards. QuickDraw rectangles
// and points are named QDRect and QDPoint here (the framework has its own
// Rect and Point).
#pragma once

#include <cstdint>

#include "carbon/carbonevents.h"
#include "corefoundation/cfstring.h"
#include "coregraphics/cgcontext.h"
#include "coregraphics/hitheme.h"

class NSWindow;

typedef CGPoint HIPoint;
typedef CGSize HISize;
typedef uint32_t WindowClass;
typedef uint64_t WindowAttributes;
typedef uint32_t WindowRegionCode;
typedef uint32_t OptionBits;
typedef HIViewRef HIObjectRef;
typedef HIViewRef ControlRef;
typedef CFStringRef HIViewID;

struct QDRect {
    int16_t top, left, bottom, right;
};
struct QDPoint {
    int16_t v, h;
};

enum : OSStatus {
    errInvalidWindowRef = -5600,
    errWindowDoesNotFitOnscreen = -5606,
    errWindowNotFound = -5604,
    errHIObjectClassExists = -22080,
    errHIObjectClassNotFound = -22082,
    memFullErr = -108,
};

// Window classes.
enum : WindowClass {
    kMovableModalWindowClass = 4,
    kFloatingWindowClass = 5,
    kDocumentWindowClass = 6,
    kUtilityWindowClass = 8,
    kStandInMenuWindowClass = 9,  // the windows of open menus
    kOverlayWindowClass = 14,
    kSimpleWindowClass = 18,
};

// Window attributes.
enum : WindowAttributes {
    kWindowCloseBoxAttribute = 1u << 0,
    kWindowFullZoomAttribute = 3u << 1,
    kWindowCollapseBoxAttribute = 1u << 3,
    kWindowResizableAttribute = 1u << 4,
    kWindowNoTitleBarAttribute = 1u << 9,
    kWindowDoesNotCycleAttribute = 1u << 15,
    kWindowCompositingAttribute = 1u << 19,
    kWindowAsyncDragAttribute = 1u << 23,
    kWindowHideOnSuspendAttribute = 1u << 24,
    kWindowLiveResizeAttribute = 1u << 28,
    kWindowIgnoreClicksAttribute = 1u << 29,
};

enum : WindowRegionCode { kWindowStructureRgn = 32, kWindowContentRgn = 33, kWindowOpaqueRgn = 35 };

// Event classes, kinds and parameters beyond the event core's.
enum : OSType {
    kEventClassHIObject = CarbonFourCC("hiob"),
    kEventClassTextInput = CarbonFourCC("text"),
    kEventClassAppleEvent = CarbonFourCC("eppc"),
    kEventClassCommand = CarbonFourCC("cmds"),
    kEventClassMenu = CarbonFourCC("menu"),
    kEventClassVolume = CarbonFourCC("vol "),
};
enum : UInt32 {
    kEventAppActivated = 1,
    kEventAppDeactivated = 2,
    kEventAppActiveWindowChanged = 5,
    kEventAppHidden = 107,
    kEventHIObjectConstruct = 1,
    kEventHIObjectInitialize = 2,
    kEventHIObjectDestruct = 3,
    kEventMouseWheelMoved = 10,
    kEventRawKeyRepeat = 2,
    kEventRawKeyModifiersChanged = 4,
    kEventTextInputUnicodeForKeyEvent = 2,
    kEventWindowActivated = 5,
    kEventWindowDeactivated = 6,
    kEventWindowGetClickActivation = 7,
    kEventWindowBoundsChanging = 26,
    kEventWindowBoundsChanged = 27,
    kEventWindowResizeStarted = 28,
    kEventWindowResizeCompleted = 29,
    kEventWindowHandleContentClick = 85,
    kEventWindowGetRegion = 1002,
    kEventWindowCollapse = 66,
    kEventWindowCollapsed = 67,
    kEventWindowCollapsing = 86,
    kEventWindowExpanded = 70,
    kEventWindowZoom = 68,
    kEventWindowZoomed = 76,
    kEventWindowClose = 72,
    kEventWindowGetIdealSize = 80,
    kEventWindowGetMinimumSize = 81,
    kEventWindowGetMaximumSize = 82,
    kEventControlInitialize = 1000,
    kEventControlHitTest = 3,
    kEventControlGetPartRegion = 101,
    kEventControlBoundsChanged = 154,
    // Sent to a view when a subview was added (kEventParamControlSubview).
    kEventControlAddedSubControl = 152,
    // Sent to a window that is about to be shown.
    kEventWindowShowing = 22,
    kEventControlGetClickActivation = 17,
    kEventControlDragEnter = 18,
    kEventControlDragWithin = 19,
    kEventControlDragLeave = 20,
    kEventControlDragReceive = 21,
    kEventControlTrackingAreaEntered = 23,
    kEventControlTrackingAreaExited = 24,
};
enum : OSType {
    kEventParamDirectObject = CarbonFourCC("----"),
    kEventParamWindowRef = CarbonFourCC("wind"),
    kEventParamControlSubview = CarbonFourCC("csub"),
    kEventParamMouseLocation = CarbonFourCC("mloc"),
    kEventParamKeyModifiers = CarbonFourCC("kmod"),
    kEventParamClickCount = CarbonFourCC("ccnt"),
    kEventParamMouseWheelAxis = CarbonFourCC("mwax"),
    kEventParamMouseWheelDelta = CarbonFourCC("mwdl"),
    kEventParamKeyCode = CarbonFourCC("kcod"),
    kEventParamKeyMacCharCodes = CarbonFourCC("kchr"),
    kEventParamKeyboardType = CarbonFourCC("kbdt"),
    kEventParamTextInputSendKeyboardEvent = CarbonFourCC("tske"),
    kEventParamHIObjectInstance = CarbonFourCC("hioi"),
    kEventParamCGContextRef = CarbonFourCC("cntx"),
    kEventParamRgnHandle = CarbonFourCC("rgnh"),
    kEventParamControlRegion = CarbonFourCC("crgn"),
    kEventParamControlWouldAcceptDrop = CarbonFourCC("cldg"),
    kEventParamDragRef = CarbonFourCC("drag"),
    kEventParamCurrentBounds = CarbonFourCC("crct"),
    kEventParamAttributes = CarbonFourCC("attr"),
    kEventParamDimensions = CarbonFourCC("dims"),
    kEventParamClickActivation = CarbonFourCC("clac"),
    kEventParamWindowPartCode = CarbonFourCC("wpar"),
    kEventParamWindowRegionCode = CarbonFourCC("wshp"),
    typeVoidPtr = CarbonFourCC("void"),
    typeWindowRef = CarbonFourCC("wind"),
    typeHIPoint = CarbonFourCC("hipt"),
    typeHIObjectRef = CarbonFourCC("hiob"),
    typeQDPoint = CarbonFourCC("QDpt"),
    typeQDRectangle = CarbonFourCC("qdrt"),
    typeQDRgnHandle = CarbonFourCC("rgnh"),
    typeCGContextRef = CarbonFourCC("cntx"),
    typeChar = CarbonFourCC("TEXT"),
    typeSInt16 = CarbonFourCC("shor"),
    typeSInt32 = CarbonFourCC("long"),
    typeMouseWheelAxis = CarbonFourCC("mwax"),
    typeEventRef = CarbonFourCC("evrf"),
    typeDragRef = CarbonFourCC("drag"),
    typeControlRef = CarbonFourCC("ctrl"),
    typeClickActivationResult = CarbonFourCC("clac"),
    typeWindowPartCode = CarbonFourCC("wpar"),
    typeWindowRegionCode = CarbonFourCC("wshp"),
};
enum : uint16_t { kEventMouseWheelAxisX = 0, kEventMouseWheelAxisY = 1 };
// Bounds-change attributes (kEventParamAttributes of kEventWindowBoundsChanged).
enum : UInt32 {
    kWindowBoundsChangeUserDrag = 1u << 0,
    kWindowBoundsChangeUserResize = 1u << 1,
    kWindowBoundsChangeSizeChanged = 1u << 2,
    kWindowBoundsChangeOriginChanged = 1u << 3,
};
enum : int16_t { inZoomIn = 7, inZoomOut = 8 };
enum : UInt32 { kActivateAndHandleClick = 3 };
// Carbon modifier bits (GetCurrentKeyModifiers).
enum : UInt32 {
    cmdKey = 0x100,
    shiftKey = 0x200,
    alphaLock = 0x400,
    optionKey = 0x800,
    controlKey = 0x1000
};

// The first queued event of one of the types, with a reference for the
// caller (it stays queued), or null.
EventRef AcquireFirstMatchingEventInQueue(EventQueueRef queue, UInt32 numTypes,
                                          const EventTypeSpec* list, OptionBits options);
// Seconds of the platform clock.
EventTime GetCurrentEventTime();

// --- Windows -----------------------------------------------------------------------
// The attributes a class can carry.
WindowAttributes GetAvailableWindowAttributes(WindowClass windowClass);
// A hidden window of the class with the content rectangle (global
// coordinates); paramErr for an unknown class or an empty rectangle.
OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes,
                         const QDRect* contentBounds, WindowRef* outWindow);
// Drops a reference; the last one disposes the window and its views.
void RetainWindow(WindowRef window);
void ReleaseWindow(WindowRef window);
bool IsValidWindowPtr(WindowRef window);
// The stand-in window underneath (never null for a live window).
NSWindow* GetStandInWindow(WindowRef window);
OSStatus GetWindowClass(WindowRef window, WindowClass* outClass);
OSStatus GetWindowAttributes(WindowRef window, WindowAttributes* outAttributes);
OSStatus ChangeWindowAttributes(WindowRef window, WindowAttributes set, WindowAttributes clear);
// Structure and content rectangles are the same here (the stand-in draws no
// frame of its own).
OSStatus GetWindowBounds(WindowRef window, WindowRegionCode region, QDRect* outBounds);
OSStatus SetWindowBounds(WindowRef window, WindowRegionCode region, const QDRect* bounds);
// The window's port rectangle: {0, 0, height, width}.
QDRect* GetWindowPortBounds(WindowRef window, QDRect* outBounds);
OSStatus SetWindowTitleWithCFString(WindowRef window, CFStringRef title);
OSStatus SetWindowAlpha(WindowRef window, float alpha);
OSStatus GetWindowAlpha(WindowRef window, float* outAlpha);
void ShowWindow(WindowRef window);
void HideWindow(WindowRef window);
bool IsWindowVisible(WindowRef window);
enum : UInt32 { kWindowFadeTransitionEffect = 4 };
enum : UInt32 { kWindowShowTransitionAction = 1, kWindowHideTransitionAction = 2 };
OSStatus TransitionWindow(WindowRef window, UInt32 effect, UInt32 action, const QDRect* bounds);
void SelectWindow(WindowRef window);
void BringToFront(WindowRef window);
void HiliteWindow(WindowRef window, bool hilited);
bool IsWindowHilited(WindowRef window);
WindowRef FrontWindow();
// The process's Carbon windows of a class (kAllWindowClasses: of any class)
// front to back: the visible ones in their order on the screen, then, unless
// only visible ones are asked for, the hidden ones. The first, and the one
// after a window (null after the last).
enum : WindowClass { kAllWindowClasses = 0xFFFFFFFFu };
WindowRef GetFrontWindowOfClass(WindowClass windowClass, bool mustBeVisible);
WindowRef GetNextWindowOfClass(WindowRef window, WindowClass windowClass, bool mustBeVisible);
// Collapsing sends kEventWindowCollapsing first, then kEventWindowCollapsed;
// expanding kEventWindowExpanded.
OSStatus CollapseWindow(WindowRef window, bool collapse);
bool IsWindowCollapsed(WindowRef window);
bool IsWindowInStandardState(WindowRef window, const QDPoint* idealSize, QDRect* idealState);
// inZoomOut: the standard state (the ideal size at the window's top-left, the
// main screen's size when null); inZoomIn: back to the user state. Sends
// kEventWindowZoomed.
OSStatus ZoomWindowIdeal(WindowRef window, int16_t partCode, QDPoint* idealSize);
// The window under a global point (front first) or null, with the part code
// (inContent 3 or inNoWindow 0).
int16_t FindWindow(QDPoint point, WindowRef* outWindow);
// The stand-in tells the window's event target of a close request with
// kEventWindowClose; unhandled, the standard handler disposes the window.
OSStatus InstallStandardEventHandler(EventTargetRef target);
// The dirty rectangle of the window (global-free, in window coordinates) and
// its invalidation.
OSStatus InvalWindowRect(WindowRef window, const QDRect* bounds);
OSStatus GetWindowInvalidRect(WindowRef window, QDRect* outBounds);
// Drawing into a window outside its drawing pass: the port is the window;
// the context comes with one graphics state saved and goes back flushed.
typedef WindowRef CGrafPtr;
CGrafPtr GetWindowPort(WindowRef window);
OSStatus QDBeginCGContext(CGrafPtr port, CGContextRef* outContext);
OSStatus QDEndCGContext(CGrafPtr port, CGContextRef* inOutContext);
void SetThemeWindowBackground(WindowRef window, ThemeBrush brush, bool update);
ThemeBrush GetThemeWindowBackground(WindowRef window);
void SetAutomaticControlDragTrackingEnabledForWindow(WindowRef window, bool enabled);
bool IsAutomaticControlDragTrackingEnabledForWindow(WindowRef window);

// --- Screens -------------------------------------------------------------------------
struct OpaqueGDHandle;
typedef OpaqueGDHandle* GDHandle;
GDHandle GetMainDevice();
OSStatus GetWindowGreatestAreaDevice(WindowRef window, WindowRegionCode region, GDHandle* outDevice,
                                     QDRect* outRect);
// The height of the menu bar on the main screen.
int16_t GetMBarHeight();
// The main screen's rectangle in global coordinates.
QDRect GetMainScreenRect();
// The mouse in global coordinates.
void GetGlobalMouse(QDPoint* outPoint);

// --- Window groups, modality and activation ------------------------------------------------
struct OpaqueWindowGroupRef;
typedef OpaqueWindowGroupRef* WindowGroupRef;
typedef UInt32 WindowGroupAttributes;
enum : WindowGroupAttributes {
    kWindowGroupAttrSelectAsLayer = 1,
    kWindowGroupAttrMoveTogether = 2,
    kWindowGroupAttrLayerTogether = 4,
    kWindowGroupAttrSharedActivation = 8,
    kWindowGroupAttrHideOnCollapse = 16,
};
OSStatus CreateWindowGroup(WindowGroupAttributes attributes, WindowGroupRef* outGroup);
void ReleaseWindowGroup(WindowGroupRef group);
UInt32 GetWindowGroupRetainCount(WindowGroupRef group);
WindowGroupRef GetWindowGroupOfClass(WindowClass windowClass);
WindowGroupRef GetWindowGroup(WindowRef window);
OSStatus SetWindowGroup(WindowRef window, WindowGroupRef group);
OSStatus SetWindowGroupParent(WindowGroupRef group, WindowGroupRef parent);
WindowGroupRef GetWindowGroupParent(WindowGroupRef group);
WindowGroupAttributes GetWindowGroupAttributes(WindowGroupRef group);
OSStatus ChangeWindowGroupAttributes(WindowGroupRef group, WindowGroupAttributes set,
                                     WindowGroupAttributes clear);
// Windows of a move-together group move with the one moved.
typedef UInt32 WindowModality;
enum : WindowModality { kWindowModalityNone = 0, kWindowModalityAppModal = 2 };
OSStatus SetWindowModality(WindowRef window, WindowModality modality, WindowRef parent);
WindowModality GetWindowModality(WindowRef window);
typedef UInt32 WindowActivationScope;
enum : WindowActivationScope { kWindowActivationScopeNone = 0, kWindowActivationScopeAll = 2 };
OSStatus SetWindowActivationScope(WindowRef window, WindowActivationScope scope);
WindowActivationScope GetWindowActivationScope(WindowRef window);
// The application-modal calls: a blocking loop run on the main run loop
// until QuitAppModalLoopForWindow, and a modal state.
OSStatus RunAppModalLoopForWindow(WindowRef window);
OSStatus QuitAppModalLoopForWindow(WindowRef window);
OSStatus BeginAppModalStateForWindow(WindowRef window);
OSStatus EndAppModalStateForWindow(WindowRef window);
// The window of the modal loop or state that runs, or null.
WindowRef GetAppModalWindow();

// --- HIObjects and HIViews -----------------------------------------------------------------------
struct OpaqueHIObjectClassRef;
typedef OpaqueHIObjectClassRef* HIObjectClassRef;
typedef UInt32 HIViewFeatures;
enum : HIViewFeatures {
    kHIViewFeatureSupportsLiveFeedback = 1u << 10,
    kHIViewFeatureGetsFocusOnClick = 1u << 8,
    kHIViewFeatureIsOpaque = 1u << 25,
    kHIViewFeatureAllowsSubviews = 1u << 1,
};
// The class identifier of the plain view base class.
CFStringRef HIViewClassID();
#define kHIViewClassID HIViewClassID()
// The identifiers of a window's standard views.
enum : OSType {
    kHIViewWindowContentID = CarbonFourCC("cnvw"),
    kHIViewWindowGrowBoxID = CarbonFourCC("grow")
};

// Registers a subclass of the base: its handler gets the listed kinds of
// every instance, and kEventHIObjectConstruct with kEventParamHIObjectInstance
// (typeHIObjectRef) — the handler replaces that parameter with typeVoidPtr
// user data for all later events. errHIObjectClassExists for a taken
// identifier.
OSStatus HIObjectRegisterSubclass(CFStringRef classID, CFStringRef baseClassID, OptionBits options,
                                  EventHandlerUPP handler, UInt32 numEvents,
                                  const EventTypeSpec* list, void* constructData,
                                  HIObjectClassRef* outClass);
OSStatus HIObjectUnregisterClass(HIObjectClassRef objectClass);
// An instance with one reference: construct, then the initialise event
// (the base's initialisation answers noErr at the end of its chain).
OSStatus HIObjectCreate(CFStringRef classID, EventRef initializeEvent, HIObjectRef* outObject);
// The instance data of the object's class (what its construct handler
// stored), or null when the object is not of that class.
void* HIObjectDynamicCast(HIObjectRef object, CFStringRef classID);
void HIObjectRetain(HIObjectRef object);
// The last reference sends kEventHIObjectDestruct and frees the view (with
// its subviews' references).
void HIObjectRelease(HIObjectRef object);
UInt32 HIObjectGetRetainCount(HIObjectRef object);

// The window's root view and its standard views (by identifier).
HIViewRef HIViewGetRoot(WindowRef window);
OSStatus HIViewFindByID(HIViewRef start, OSType id, HIViewRef* outView);
OSStatus GetRootControl(WindowRef window, ControlRef* outControl);
OSStatus CreateRootControl(WindowRef window, ControlRef* outControl);
WindowRef HIViewGetWindow(HIViewRef view);
// The subview holds a reference of its parent. The parent then gets
// kEventControlAddedSubControl with the subview.
OSStatus HIViewAddSubview(HIViewRef parent, HIViewRef subview);
OSStatus HIViewRemoveFromSuperview(HIViewRef view);
HIViewRef HIViewGetSuperview(HIViewRef view);
UInt32 HIViewCountSubviews(HIViewRef view);
HIViewRef HIViewGetSubview(HIViewRef view, UInt32 index);
// Frames in the parent's coordinates; a changed frame sends
// kEventControlBoundsChanged to the view and lays out its bound subviews.
OSStatus HIViewGetFrame(HIViewRef view, HIRect* outFrame);
OSStatus HIViewSetFrame(HIViewRef view, const HIRect* frame);
// Moves the frame by (dx, dy).
OSStatus HIViewMoveBy(HIViewRef view, float dx, float dy);
OSStatus HIViewSetVisible(HIViewRef view, bool visible);
bool HIViewIsVisible(HIViewRef view);
OSStatus HIViewSetNeedsDisplayInRect(HIViewRef view, const HIRect* rect, bool needsDisplay);
bool HIViewGetNeedsDisplay(HIViewRef view);
// The view's pending rectangle (view coordinates), empty when none.
HIRect HIViewGetInvalidRect(HIViewRef view);
// Draws the view and its subviews at once (kEventControlDraw with the
// window's context and the pending area as region bounds).
OSStatus HIViewRender(HIViewRef view);
// Moves the pixels of the rectangle by (dx, dy) and invalidates the
// uncovered part.
OSStatus HIViewScrollRect(HIViewRef view, const HIRect* rect, float dx, float dy);
OSStatus HIViewChangeFeatures(HIViewRef view, HIViewFeatures set, HIViewFeatures clear);
HIViewFeatures HIViewGetFeatures(HIViewRef view);
OSStatus HIViewNewTrackingArea(HIViewRef view, const void* shape, uint64_t id, void** outArea);
UInt32 HIViewCountTrackingAreas(HIViewRef view);
OSStatus SetControlDragTrackingEnabled(HIViewRef view, bool enabled);
bool IsControlDragTrackingEnabled(HIViewRef view);
OSStatus HIGrowBoxViewSetTransparent(HIViewRef growBox, bool transparent);
// The deepest visible view under a global point in the window (from root).
OSStatus HIViewGetViewForMouseEvent(HIViewRef root, EventRef event, HIViewRef* outView);
OSStatus GetKeyboardFocus(WindowRef window, ControlRef* outControl);
// Part 0 (kControlFocusNoPart) takes the focus from the control when it
// has it; any other part gives it the focus.
OSStatus SetKeyboardFocus(WindowRef window, ControlRef control, int16_t part);

// Coordinate spaces of HIPointConvert and HIRectConvert.
enum : UInt32 {
    kHICoordSpace72DPIGlobal = 1,
    kHICoordSpaceScreenPixel = 2,
    kHICoordSpaceWindow = 3,
    kHICoordSpaceView = 4
};
// object is the window for the window space, the view for the view space,
// unused for the global ones (both global spaces are the same here).
OSStatus HIPointConvert(HIPoint* point, UInt32 sourceSpace, void* sourceObject, UInt32 destSpace,
                        void* destObject);
OSStatus HIRectConvert(HIRect* rect, UInt32 sourceSpace, void* sourceObject, UInt32 destSpace,
                       void* destObject);

// Layout bindings: each side of the view to the same side of its parent.
typedef UInt32 HILayoutBindingKind;
enum : HILayoutBindingKind {
    kHILayoutBindNone = 0,
    kHILayoutBindTop = 1,
    kHILayoutBindLeft = 2,
    kHILayoutBindBottom = 3,
    kHILayoutBindRight = 4
};
struct HISideBinding {
    HIViewRef toView;  // null: the parent
    HILayoutBindingKind kind;
    float offset;
};
struct HIBinding {
    HISideBinding top, left, bottom, right;
};
struct HILayoutInfo {
    UInt32 version;
    HIBinding binding;
};
OSStatus HIViewGetLayoutInfo(HIViewRef view, HILayoutInfo* outInfo);
OSStatus HIViewSetLayoutInfo(HIViewRef view, const HILayoutInfo* info);

// --- Regions (rectangles only) -------------------------------------------------------------
struct OpaqueRgnHandle;
typedef OpaqueRgnHandle* RgnHandle;
RgnHandle NewRgn();
void DisposeRgn(RgnHandle region);
void RectRgn(RgnHandle region, const QDRect* rect);
QDRect* GetRegionBounds(RgnHandle region, QDRect* outBounds);
