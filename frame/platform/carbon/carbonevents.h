// The Carbon event core: typed events with parameters, the main event queue
// (taken from with a time-out), event targets with chains of handlers, and
// the state of the mouse buttons and modifier keys as the window system's
// back end sees it. Carbon windows exist only when something registers one
// (their focused view and event targets); the window system's own windows
// are not Carbon windows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "carbon/keyboardlayout.h"

typedef uint32_t OSType;
typedef uint32_t UInt32;
typedef uint32_t EventParamName;
typedef uint32_t EventParamType;
typedef double EventTimeout;  // seconds
typedef double EventTime;     // seconds

// A four-character code as one number ("mous" is 0x6D6F7573).
constexpr OSType CarbonFourCC(const char (&text)[5]) {
    return OSType(uint8_t(text[0])) << 24 | OSType(uint8_t(text[1])) << 16 |
           OSType(uint8_t(text[2])) << 8 | OSType(uint8_t(text[3]));
}

enum : OSStatus {
    eventParameterNotFoundErr = -9870,
    eventNotHandledErr = -9874,
    eventLoopTimedOutErr = -9875,
    eventInternalErr = -9868,
    errUnknownControl = -30584,
};

enum : OSType {
    kEventClassMouse = CarbonFourCC("mous"),
    kEventClassKeyboard = CarbonFourCC("keyb"),
    kEventClassWindow = CarbonFourCC("wind"),
    kEventClassControl = CarbonFourCC("cntl"),
    kEventClassApplication = CarbonFourCC("appl"),
};
enum : UInt32 {
    kEventMouseDown = 1,
    kEventMouseUp = 2,
    kEventMouseMoved = 5,
    kEventMouseDragged = 6,
    kEventWindowUpdate = 1,
    kEventWindowDrawContent = 2,
    kEventControlDraw = 4,
    kEventRawKeyDown = 1,
    kEventRawKeyUp = 3,
};
// Parameter names and types.
enum : OSType {
    kEventParamMouseButton = CarbonFourCC("mbtn"),
    typeMouseButton = CarbonFourCC("mbtn"),
    typeBoolean = CarbonFourCC("bool"),
    typeUInt32 = CarbonFourCC("magn"),
};
// Options of SendEventToEventTargetWithOptions: the event goes to the target
// only, not on to its containers.
enum : UInt32 { kEventTargetDontPropagate = 1 };
enum EventPriority : int16_t {
    kEventPriorityLow = 0,
    kEventPriorityStandard = 1,
    kEventPriorityHigh = 2
};

inline constexpr EventTimeout kEventDurationNoWait = 0;
inline constexpr EventTimeout kEventDurationForever = -1;

struct EventTypeSpec {
    OSType eventClass;
    UInt32 eventKind;
};

struct OpaqueEventRef;
typedef OpaqueEventRef* EventRef;
struct OpaqueEventQueueRef;
typedef OpaqueEventQueueRef* EventQueueRef;
struct OpaqueEventTargetRef;
typedef OpaqueEventTargetRef* EventTargetRef;
struct OpaqueEventHandlerRef;
typedef OpaqueEventHandlerRef* EventHandlerRef;
struct OpaqueEventHandlerCallRef;
typedef OpaqueEventHandlerCallRef* EventHandlerCallRef;
typedef OSStatus (*EventHandlerProcPtr)(EventHandlerCallRef next, EventRef event, void* userData);
typedef EventHandlerProcPtr EventHandlerUPP;
inline EventHandlerUPP NewEventHandlerUPP(EventHandlerProcPtr proc) {
    return proc;
}

// --- Events ------------------------------------------------------------------------
// A new event with one reference (the caller's).
OSStatus CreateEvent(void* allocator, OSType eventClass, UInt32 kind, EventTime when, UInt32 flags,
                     EventRef* outEvent);
EventRef RetainEvent(EventRef event);
void ReleaseEvent(EventRef event);
UInt32 GetEventRetainCount(EventRef event);
OSType GetEventClass(EventRef event);
UInt32 GetEventKind(EventRef event);
// Stores a copy of size bytes under the name (replacing an earlier one).
OSStatus SetEventParameter(EventRef event, EventParamName name, EventParamType type, size_t size,
                           const void* data);
// Copies the parameter into data (at most bufferSize bytes); a parameter of
// another type or a missing one gives eventParameterNotFoundErr.
OSStatus GetEventParameter(EventRef event, EventParamName name, EventParamType desiredType,
                           EventParamType* actualType, size_t bufferSize, size_t* actualSize,
                           void* data);

// --- The queue ---------------------------------------------------------------------
EventQueueRef GetMainEventQueue();
EventQueueRef GetCurrentEventQueue();
// Adds a reference to the event and queues it (high priority at the front);
// any thread.
OSStatus PostEventToQueue(EventQueueRef queue, EventRef event, EventPriority priority);
OSStatus RemoveEventFromQueue(EventQueueRef queue, EventRef event);
UInt32 GetNumEventsInQueue(EventQueueRef queue);
void FlushEventQueue(EventQueueRef queue);
// The first queued event of one of the types, waiting up to timeout seconds
// (negative: without limit); pulled, it leaves the queue and the caller owns
// it, otherwise it stays queued and the answer is only a look. None in time:
// eventLoopTimedOutErr.
OSStatus ReceiveNextEvent(UInt32 numTypes, const EventTypeSpec* list, EventTimeout timeout,
                          bool pullEvent, EventRef* outEvent);

// --- Targets and handlers ------------------------------------------------------------
// The dispatcher (the application's own) target.
EventTargetRef GetEventDispatcherTarget();
EventTargetRef GetApplicationEventTarget();
// A target of its own (a window's or a view's), kept until disposed.
EventTargetRef NewEventTarget();
void DisposeEventTarget(EventTargetRef target);
// Handlers installed later are asked first.
OSStatus InstallEventHandler(EventTargetRef target, EventHandlerUPP handler, UInt32 numTypes,
                             const EventTypeSpec* list, void* userData, EventHandlerRef* outRef);
// A handler removed while an event is dispatched is not asked any more.
OSStatus RemoveEventHandler(EventHandlerRef handler);
// Offers the event to the target's handlers in turn until one answers other
// than eventNotHandledErr; eventNotHandledErr when none took it.
OSStatus SendEventToEventTarget(EventRef event, EventTargetRef target);
OSStatus SendEventToEventTargetWithOptions(EventRef event, EventTargetRef target, UInt32 options);
// From inside a handler: the handlers after it.
OSStatus CallNextEventHandler(EventHandlerCallRef next, EventRef event);

// --- Input state -------------------------------------------------------------------------
// Bit 0 primary, bit 1 secondary, bit 2 tertiary button held now.
UInt32 GetCurrentButtonState();
// 0x100 command, 0x200 shift, 0x400 caps lock, 0x800 option, 0x1000 control.
UInt32 GetCurrentKeyModifiers();
// The double-click interval in ticks (1/60 s).
UInt32 GetDblTime();

// --- Windows and views ----------------------------------------------------------------
struct OpaqueWindowPtr;
typedef OpaqueWindowPtr* WindowRef;
struct OpaqueControlRef;
typedef OpaqueControlRef* HIViewRef;
struct ControlKind {
    OSType signature;
    OSType kind;
};
enum : OSType {
    kControlKindSignatureApple = CarbonFourCC("appl"),
    kControlKindEditText = CarbonFourCC("etxt")
};

// A Carbon window for the window number, or null. Windows are registered by
// the Carbon window code under the window system's number.
WindowRef HIWindowFromCGWindowID(uint32_t windowID);
WindowRef CarbonRegisterWindow(uint32_t windowID);
void CarbonUnregisterWindow(WindowRef window);
EventTargetRef GetWindowEventTarget(WindowRef window);
// A view of the window with its kind; the window's focus.
HIViewRef CarbonCreateView(WindowRef window, ControlKind kind);
OSStatus HIViewSetFocus(WindowRef window, HIViewRef view);
OSStatus HIViewGetFocus(WindowRef window, HIViewRef* outView);
OSStatus HIViewGetKind(HIViewRef view, ControlKind* outKind);
EventTargetRef HIViewGetEventTarget(HIViewRef view);

// --- Dates ---------------------------------------------------------------------------------
// Seconds since 1 January 1904 UTC: 48-bit whole seconds and 1/65536 ones.
struct UTCDateTime {
    uint16_t highSeconds;
    uint32_t lowSeconds;
    uint16_t fraction;
};
// Seconds since 1 January 2001 UTC (the Core Foundation clock).
OSStatus UCConvertUTCDateTimeToCFAbsoluteTime(const UTCDateTime* utc, double* absolute);
// paramErr for a moment before 1904 or past the 48-bit range.
OSStatus UCConvertCFAbsoluteTimeToUTCDateTime(double absolute, UTCDateTime* utc);
