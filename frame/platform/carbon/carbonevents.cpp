/*
 * Events are reference-counted records that reach handlers either directly through
 * SendEventToEventTarget or by way of the one main queue, which ReceiveNextEvent takes them from.
 * A send lists the target's matching handlers, newest first, and dispatch asks them until one
 * answers other than eventNotHandledErr; a handler can continue the same walk with
 * CallNextEventHandler. Each thread remembers the events it is dispatching and the handlers
 * removed meanwhile. The queue and each event's parameters have a lock, but the handler and window
 * lists have none, so their users must not change them from several threads at once.
 */
#include "carbon/carbonevents.h"
#include "carbon/carbonobjects.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "appkit/nsevent.h"
#include "mach/platformclock.h"

// The lock covers the parameters only. Class, kind and time are set in CreateEvent before the
// event is handed out and are read without it.
struct OpaqueEventRef {
    OSType eventClass;
    UInt32 kind;
    EventTime when;
    std::atomic<UInt32> references{1};
    struct Parameter {
        EventParamType type;
        std::vector<uint8_t> bytes;
    };
    std::mutex lock;
    std::map<EventParamName, Parameter> parameters;
};

// Each entry of events holds one reference, taken by PostEventToQueue. It passes to the caller of
// a pulling ReceiveNextEvent, or is dropped by RemoveEventFromQueue or FlushEventQueue.
struct OpaqueEventQueueRef {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<EventRef> events;
};

// The rest of a dispatch: the handlers still to ask, from the last asked.
struct OpaqueEventHandlerCallRef {
    // A snapshot taken at the send, not owned: handlers installed during the dispatch are not
    // asked for this event.
    std::vector<OpaqueEventHandlerRef*> rest;
    // Shared by dispatch and the CallNextEventHandler calls nested in it, so no handler is asked
    // twice.
    size_t next;
};

namespace {

// An empty list matches nothing here; ReceiveNextEvent, where no types means any event, tests for
// that before calling.
bool matches(EventRef event, UInt32 count, const EventTypeSpec* list) {
    for (UInt32 i = 0; i < count; ++i)
        if (list[i].eventClass == event->eventClass && list[i].eventKind == event->kind)
            return true;
    return false;
}

// Handlers removed while events are dispatched on this thread: a dispatch
// under way may still hold them, so they are kept (and skipped) until the
// outermost dispatch ends.
struct RemovedHandlers {
    // The depth of nested dispatches, counting both sends made by handlers and
    // CallNextEventHandler.
    int dispatching = 0;
    std::vector<std::unique_ptr<OpaqueEventHandlerRef>> kept;
};

// One per thread, so a removal is put off only for dispatches on the thread that removes.
RemovedHandlers& removedHandlers() {
    thread_local RemovedHandlers removed;
    return removed;
}

OSStatus dispatch(OpaqueEventHandlerCallRef& call, EventRef event) {
    RemovedHandlers& removed = removedHandlers();
    removed.dispatching++;
    OSStatus status = eventNotHandledErr;
    while (status == eventNotHandledErr && call.next < call.rest.size()) {
        // The index moves on before the call, so a nested CallNextEventHandler starts after this
        // handler. With A, B and C listed, A runs with next at 1; if A passes the event on and B
        // and C decline, next is 3 and the outer loop ends as well.
        OpaqueEventHandlerRef* handler = call.rest[call.next++];
        // RemoveEventHandler clears proc on a handler removed during a dispatch; such an entry is
        // passed over.
        if (handler->proc)
            status = handler->proc(&call, event, handler->userData);
    }
    // Only the outermost dispatch frees the kept handlers, because the call records of outer ones
    // may still point to them.
    if (--removed.dispatching == 0)
        removed.kept.clear();
    return status;
}

// The events being dispatched on this thread, the innermost last.
std::vector<EventRef>& dispatching() {
    thread_local std::vector<EventRef> events;
    return events;
}

std::vector<std::unique_ptr<OpaqueWindowPtr>>& windows() {
    return carbonWindowList();
}

}  // namespace

std::vector<std::unique_ptr<OpaqueWindowPtr>>& carbonWindowList() {
    // WindowRefs are the raw addresses of these objects; the unique_ptr keeps them in place while
    // the vector grows.
    static std::vector<std::unique_ptr<OpaqueWindowPtr>> list;
    return list;
}

OSStatus CreateEvent(void*, OSType eventClass, UInt32 kind, EventTime when, UInt32,
                     EventRef* outEvent) {
    if (!outEvent)
        return paramErr;
    auto* event = new OpaqueEventRef;
    event->eventClass = eventClass;
    event->kind = kind;
    event->when = when;
    *outEvent = event;
    return noErr;
}

EventRef RetainEvent(EventRef event) {
    if (event)
        event->references.fetch_add(1);
    return event;
}

void ReleaseEvent(EventRef event) {
    // fetch_sub gives the count before the subtraction, so 1 means this was the last reference.
    if (event && event->references.fetch_sub(1) == 1)
        delete event;
}

UInt32 GetEventRetainCount(EventRef event) {
    return event ? event->references.load() : 0;
}

OSType GetEventClass(EventRef event) {
    return event ? event->eventClass : 0;
}

UInt32 GetEventKind(EventRef event) {
    return event ? event->kind : 0;
}

// A size of zero is allowed with null data and stores a parameter without bytes.
OSStatus SetEventParameter(EventRef event, EventParamName name, EventParamType type, size_t size,
                           const void* data) {
    if (!event || (size && !data))
        return paramErr;
    std::lock_guard<std::mutex> guard(event->lock);
    auto bytes = static_cast<const uint8_t*>(data);
    event->parameters[name] = {type, std::vector<uint8_t>(bytes, bytes + size)};
    return noErr;
}

// The type must be the stored one exactly, as nothing is converted. A short buffer is not an
// error: of 8 stored bytes a 4-byte buffer gets 4, while actualSize reports 8. With null data the
// call only asks for the size.
OSStatus GetEventParameter(EventRef event, EventParamName name, EventParamType desiredType,
                           EventParamType* actualType, size_t bufferSize, size_t* actualSize,
                           void* data) {
    if (!event)
        return paramErr;
    std::lock_guard<std::mutex> guard(event->lock);
    auto found = event->parameters.find(name);
    if (found == event->parameters.end() || found->second.type != desiredType)
        return eventParameterNotFoundErr;
    const auto& bytes = found->second.bytes;
    if (actualType)
        *actualType = found->second.type;
    if (actualSize)
        *actualSize = bytes.size();
    if (data)
        std::memcpy(data, bytes.data(), std::min(bufferSize, bytes.size()));
    return noErr;
}

EventQueueRef GetMainEventQueue() {
    static OpaqueEventQueueRef queue;
    return &queue;
}

EventQueueRef GetCurrentEventQueue() {
    return GetMainEventQueue();
}

// Low and standard priority both go to the back in posting order. Of two high events, the one
// posted later comes out first.
OSStatus PostEventToQueue(EventQueueRef queue, EventRef event, EventPriority priority) {
    if (!queue || !event)
        return paramErr;
    RetainEvent(event);
    {
        std::lock_guard<std::mutex> guard(queue->lock);
        if (priority == kEventPriorityHigh)
            queue->events.push_front(event);
        else
            queue->events.push_back(event);
    }
    // All waiters are woken, since each may want other types and a single one woken might not take
    // this event.
    queue->changed.notify_all();
    return noErr;
}

// Takes out one entry only; an event posted twice stays queued once. An event not found gives
// eventInternalErr and keeps its references.
OSStatus RemoveEventFromQueue(EventQueueRef queue, EventRef event) {
    if (!queue || !event)
        return paramErr;
    {
        std::lock_guard<std::mutex> guard(queue->lock);
        auto found = std::find(queue->events.begin(), queue->events.end(), event);
        if (found == queue->events.end())
            return eventInternalErr;
        queue->events.erase(found);
    }
    ReleaseEvent(event);
    return noErr;
}

UInt32 GetNumEventsInQueue(EventQueueRef queue) {
    if (!queue)
        return 0;
    std::lock_guard<std::mutex> guard(queue->lock);
    return static_cast<UInt32>(queue->events.size());
}

void FlushEventQueue(EventQueueRef queue) {
    if (!queue)
        return;
    // Swapped out under the lock and released after it, so no event is destroyed while the queue
    // is held.
    std::deque<EventRef> dropped;
    {
        std::lock_guard<std::mutex> guard(queue->lock);
        dropped.swap(queue->events);
    }
    for (EventRef event : dropped) ReleaseEvent(event);
}

OSStatus ReceiveNextEvent(UInt32 numTypes, const EventTypeSpec* list, EventTimeout timeout,
                          bool pullEvent, EventRef* outEvent) {
    if (!outEvent || (numTypes && !list))
        return paramErr;
    EventQueueRef queue = GetCurrentEventQueue();
    // The time-out runs on the platform clock, which tests may speed up.
    auto limit =
        std::chrono::steady_clock::now() +
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(std::max(timeout, 0.0) / PlatformClock::getScale()));
    // A negative time-out is clamped to zero for limit, which is then not used. At a clock scale
    // of 2, a time-out of 1 second waits half a real second.
    std::unique_lock<std::mutex> guard(queue->lock);
    // The queue is searched before the first wait, so a zero time-out still finds an event already
    // there. A wake-up without a matching event just searches again.
    for (;;) {
        for (auto it = queue->events.begin(); it != queue->events.end(); ++it) {
            if (numTypes && !matches(*it, numTypes, list))
                continue;
            *outEvent = *it;
            if (pullEvent)
                queue->events.erase(it);
            return noErr;
        }
        if (timeout < 0)
            queue->changed.wait(guard);
        else if (queue->changed.wait_until(guard, limit) == std::cv_status::timeout)
            break;
    }
    // An event may have been posted between the time-out and getting the lock back, so the queue
    // is searched once more.
    for (EventRef event : queue->events)
        if (!numTypes || matches(event, numTypes, list)) {
            *outEvent = event;
            // Erasing invalidates the range loop's iterators; this works because the function
            // returns straight after.
            if (pullEvent)
                queue->events.erase(std::find(queue->events.begin(), queue->events.end(), event));
            return noErr;
        }
    return eventLoopTimedOutErr;
}

EventTargetRef GetEventDispatcherTarget() {
    static OpaqueEventTargetRef target;
    return &target;
}

// A separate object from the dispatcher target: a handler installed on one is not asked for events
// sent to the other.
EventTargetRef GetApplicationEventTarget() {
    static OpaqueEventTargetRef target;
    return &target;
}

EventTargetRef NewEventTarget() {
    return new OpaqueEventTargetRef;
}

// The two shared targets are static objects and must not be deleted. Any other target takes its
// handlers with it, so their EventHandlerRefs end here too.
void DisposeEventTarget(EventTargetRef target) {
    if (target != GetEventDispatcherTarget() && target != GetApplicationEventTarget())
        delete target;
}

OSStatus InstallEventHandler(EventTargetRef target, EventHandlerUPP handler, UInt32 numTypes,
                             const EventTypeSpec* list, void* userData, EventHandlerRef* outRef) {
    if (!target || !handler || (numTypes && !list))
        return paramErr;
    auto entry = std::make_unique<OpaqueEventHandlerRef>(OpaqueEventHandlerRef{
        target, handler, std::vector<EventTypeSpec>(list, list + numTypes), userData});
    // The address stays good after the move below, which hands over the pointer and not the
    // object.
    if (outRef)
        *outRef = entry.get();
    target->handlers.push_back(std::move(entry));
    return noErr;
}

OSStatus RemoveEventHandler(EventHandlerRef handler) {
    if (!handler)
        return paramErr;
    // The handler is read to find its target, so the reference must still be alive. A second
    // removal within the same dispatch finds it kept but no longer listed, and gives paramErr.
    auto& handlers = handler->target->handlers;
    for (auto it = handlers.begin(); it != handlers.end(); ++it)
        if (it->get() == handler) {
            RemovedHandlers& removed = removedHandlers();
            if (removed.dispatching) {
                handler->proc = nullptr;
                // Moving the owner out leaves an empty pointer for the erase below, so the handler
                // itself lives on.
                removed.kept.push_back(std::move(*it));
            }
            handlers.erase(it);
            return noErr;
        }
    return paramErr;
}

OSStatus SendEventToEventTarget(EventRef event, EventTargetRef target) {
    if (!event || !target)
        return paramErr;
    OpaqueEventHandlerCallRef call{{}, 0};
    // The list is in order of installation, so walking it backwards asks the newest first.
    for (auto it = target->handlers.rbegin(); it != target->handlers.rend(); ++it) {
        const auto& types = (*it)->types;
        if (matches(event, static_cast<UInt32>(types.size()), types.data()))
            call.rest.push_back(it->get());
    }
    // The event is the current one while its handlers run.
    std::vector<EventRef>& current = dispatching();
    current.push_back(event);
    OSStatus status = dispatch(call, event);
    current.pop_back();
    return status;
}

// No reference is added; a caller that needs the event after the dispatch must retain it.
EventRef GetCurrentEvent() {
    const std::vector<EventRef>& current = dispatching();
    return current.empty() ? nullptr : current.back();
}

OSStatus SendEventToEventTargetWithOptions(EventRef event, EventTargetRef target, UInt32) {
    // Targets have no containers here: the event never propagates.
    return SendEventToEventTarget(event, target);
}

// Continues the walk of the send under way and gives eventNotHandledErr when no handler is left.
// GetCurrentEvent goes on naming the event that was sent.
OSStatus CallNextEventHandler(EventHandlerCallRef next, EventRef event) {
    if (!next || !event)
        return paramErr;
    return dispatch(*next, event);
}

UInt32 GetCurrentButtonState() {
    return static_cast<UInt32>(NSEvent::pressedMouseButtons() & 0x7);
}

UInt32 GetCurrentKeyModifiers() {
    NSUInteger flags = NSEvent::modifierFlagsNow();
    UInt32 modifiers = 0;
    if (flags & NSCommandKeyMask)
        modifiers |= 0x100;
    if (flags & NSShiftKeyMask)
        modifiers |= 0x200;
    if (flags & NSAlphaShiftKeyMask)
        modifiers |= 0x400;
    if (flags & NSAlternateKeyMask)
        modifiers |= 0x800;
    if (flags & NSControlKeyMask)
        modifiers |= 0x1000;
    return modifiers;
}

UInt32 GetDblTime() {
    // Adding a half before the cast rounds to the nearest tick: 0.33 s is 19.8 ticks and gives 20.
    return static_cast<UInt32>(NSEvent::doubleClickInterval() * 60 + 0.5);
}

WindowRef HIWindowFromCGWindowID(uint32_t windowID) {
    for (auto& window : windows())
        if (window->id == windowID)
            return window.get();
    return nullptr;
}

WindowRef CarbonRegisterWindow(uint32_t windowID) {
    windows().push_back(std::make_unique<OpaqueWindowPtr>());
    windows().back()->id = windowID;
    windows().back()->target = NewEventTarget();
    return windows().back().get();
}

// The window is looked up by address, so an unknown one is ignored. Targets are raw pointers and
// must be disposed before the erase destroys the window and its views.
void CarbonUnregisterWindow(WindowRef window) {
    auto& list = windows();
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == window) {
            for (auto& view : window->views) DisposeEventTarget(view->target);
            DisposeEventTarget(window->target);
            list.erase(it);
            return;
        }
}

EventTargetRef GetWindowEventTarget(WindowRef window) {
    return window ? window->target : nullptr;
}

// The window owns the view, so the reference is good until the window is unregistered.
HIViewRef CarbonCreateView(WindowRef window, ControlKind kind) {
    if (!window)
        return nullptr;
    auto view = std::make_unique<OpaqueControlRef>();
    view->kind = kind;
    view->target = NewEventTarget();
    view->window = window;
    window->views.push_back(std::move(view));
    return window->views.back().get();
}

// A null view clears the focus.
OSStatus HIViewSetFocus(WindowRef window, HIViewRef view) {
    if (!window)
        return paramErr;
    window->focus = view;
    return noErr;
}

OSStatus HIViewGetFocus(WindowRef window, HIViewRef* outView) {
    if (!window || !outView)
        return paramErr;
    *outView = window->focus;
    return noErr;
}

OSStatus HIViewGetKind(HIViewRef view, ControlKind* outKind) {
    if (!view || !outKind)
        return errUnknownControl;
    *outKind = view->kind;
    return noErr;
}

EventTargetRef HIViewGetEventTarget(HIViewRef view) {
    return view ? view->target : nullptr;
}

namespace {
// Seconds from 1 January 1904 to 1 January 2001.
constexpr double kSeconds1904To2001 = 3061152000.0;
}  // namespace

OSStatus UCConvertUTCDateTimeToCFAbsoluteTime(const UTCDateTime* utc, double* absolute) {
    if (!utc || !absolute)
        return paramErr;
    // The high part is widened before the shift, since a 16-bit value would be promoted only to
    // int, too narrow for a shift by 32.
    double seconds = double(uint64_t(utc->highSeconds) << 32 | utc->lowSeconds);
    *absolute = seconds + utc->fraction / 65536.0 - kSeconds1904To2001;
    return noErr;
}

OSStatus UCConvertCFAbsoluteTimeToUTCDateTime(double absolute, UTCDateTime* utc) {
    if (!utc)
        return paramErr;
    double since1904 = absolute + kSeconds1904To2001;
    // Written as a negated comparison so that a NaN is refused as well.
    if (!(since1904 >= 0) || since1904 >= double(uint64_t(1) << 48))
        return paramErr;
    uint64_t whole = uint64_t(since1904);
    // For absolute 0 the whole seconds are 3061152000, below 2^32, so high is 0 and low holds them
    // all. At 1233815296 the sum is exactly 2^32, giving high 1 and low 0.
    utc->highSeconds = uint16_t(whole >> 32);
    utc->lowSeconds = uint32_t(whole);
    // The remainder is below 1, so the product stays below 65536 and fits; 0.25 s gives 16384.
    utc->fraction = uint16_t((since1904 - double(whole)) * 65536.0);
    return noErr;
}
