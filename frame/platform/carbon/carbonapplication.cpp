/*
 * Runs a Carbon-style event loop on top of the AppKit application object, with the timers, menu
 * command states and Apple event handlers that go with it. Each pass of the loop serves the Carbon
 * queue first and gives AppKit a short turn only when that queue is empty. Timers are wrappers
 * around run loop timers. The registries are function-local statics without a lock, so callers
 * have to stay on one thread.
 */
#include "carbon/carbonapplication.h"

#include <map>
#include <memory>
#include <set>
#include <utility>

#include "appkit/nsapplication.h"
#include "appkit/nsevent.h"
#include "appkit/nsrunloop.h"

struct OpaqueEventLoopRef {};

struct OpaqueEventLoopTimerRef {
    NSTimer* timer = nullptr;
};

namespace {

std::set<EventLoopTimerRef>& liveTimers() {
    static std::set<EventLoopTimerRef> timers;
    return timers;
}

int& loopDepth() {
    static int depth = 0;
    return depth;
}

// A stack with one entry per running loop, each pointing at a local of that loop's frame, so an
// entry must be popped before its frame returns.
std::vector<bool*>& quitFlags() {
    static std::vector<bool*> flags;
    return flags;
}

std::map<std::pair<AEEventClass, AEEventID>, std::pair<AEEventHandlerUPP, void*>>& aeHandlers() {
    static std::map<std::pair<AEEventClass, AEEventID>, std::pair<AEEventHandlerUPP, void*>> map;
    return map;
}

std::set<MenuCommand>& enabledCommands() {
    static std::set<MenuCommand> commands;
    return commands;
}

}  // namespace

EventLoopRef GetCurrentEventLoop() {
    static OpaqueEventLoopRef loop;
    return &loop;
}

EventLoopRef GetMainEventLoop() {
    return GetCurrentEventLoop();
}

OSStatus InstallEventLoopTimer(EventLoopRef loop, EventTimerInterval delay,
                               EventTimerInterval interval, EventLoopTimerUPP proc, void* userData,
                               EventLoopTimerRef* outTimer) {
    if (!loop || !proc || !outTimer)
        return paramErr;
    auto* made = new OpaqueEventLoopTimerRef;
    // The first firing after the delay, then every interval.
    made->timer =
        NSTimer::timerWithTimeInterval(interval > 0 ? interval : delay, interval > 0,
                                       [made, proc, userData](NSTimer*) { proc(made, userData); });
    // The wrapper's own reference, which keeps the timer valid for RemoveEventLoopTimer even after
    // a one-shot has fired.
    made->timer->retain();
    // Overrides the first firing, which would otherwise come one interval from now: delay 0.5 and
    // interval 2 fire at 0.5, 2.5 and 4.5 seconds.
    made->timer->setFireDate(NSDate::now() + delay);
    NSRunLoop::currentRunLoop()->addTimer(made->timer, NSRunLoopCommonModes);
    liveTimers().insert(made);
    *outTimer = made;
    return noErr;
}

OSStatus RemoveEventLoopTimer(EventLoopTimerRef timer) {
    // The set is searched by pointer value before anything is dereferenced, so a second removal
    // gets paramErr. A fired one-shot stays in the set, and is counted, until removed here.
    if (!timer || !liveTimers().erase(timer))
        return paramErr;
    timer->timer->invalidate();
    timer->timer->release();
    delete timer;
    return noErr;
}

UInt32 CarbonCountEventLoopTimers() {
    return UInt32(liveTimers().size());
}

void RunApplicationEventLoop() {
    bool quit = false;
    quitFlags().push_back(&quit);
    ++loopDepth();
    while (!quit) {
        EventRef event = nullptr;
        if (ReceiveNextEvent(0, nullptr, kEventDurationNoWait, true, &event) == noErr) {
            SendEventToEventTarget(event, GetEventDispatcherTarget());
            ReleaseEvent(event);
            // Back to the quit test, so a handler that quits ends the loop before another event is
            // taken.
            continue;
        }
        NSAutoreleasePool pool;
        // Waits at most 5 ms, since the loop looks at the Carbon queue again only after this
        // returns.
        if (NSEvent* ns = NSApp->nextEventMatchingMask(NSAnyEventMask,
                                                       NSDate::dateWithTimeIntervalSinceNow(0.005),
                                                       NSDefaultRunLoopMode, true))
            NSApp->sendEvent(ns);
    }
    --loopDepth();
    quitFlags().pop_back();
}

void QuitApplicationEventLoop() {
    // Ends the innermost loop only; an outer one goes on once the nested call returns.
    if (!quitFlags().empty())
        *quitFlags().back() = true;
}

bool IsApplicationEventLoopRunning() {
    return loopDepth() > 0;
}

OSStatus FlushEventsMatchingListFromQueue(EventQueueRef queue, UInt32 numTypes,
                                          const EventTypeSpec* list) {
    if (!queue || !numTypes || !list)
        return paramErr;
    EventRef event = nullptr;
    while (ReceiveNextEvent(numTypes, list, kEventDurationNoWait, true, &event) == noErr)
        ReleaseEvent(event);
    return noErr;
}

UInt32 GetCurrentEventButtonState() {
    return GetCurrentButtonState();
}

bool CheckEventQueueForUserCancel() {
    static const EventTypeSpec keys{kEventClassKeyboard, kEventRawKeyDown};
    EventRef event = nullptr;
    // The event is left in the queue (pull is false), so it is not released here and the normal
    // dispatch still gets it.
    if (ReceiveNextEvent(1, &keys, kEventDurationNoWait, false, &event) != noErr)
        return false;
    // Zeroed first, so a parameter that can't be read counts as no cancel.
    char c = 0;
    UInt32 modifiers = 0;
    GetEventParameter(event, kEventParamKeyMacCharCodes, typeChar, nullptr, 1, nullptr, &c);
    GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers,
                      nullptr, &modifiers);
    // Escape, or Command with a period.
    return c == 0x1B || (c == '.' && (modifiers & cmdKey));
}

void HiliteMenu(int16_t) {}

bool IsPointInMenuBar(QDPoint point) {
    QDRect main = GetMainScreenRect();
    // Left and top edges are inside, right and bottom outside: with top 0 and a bar height of 22,
    // v from 0 to 21 hits.
    return point.h >= main.left && point.h < main.right && point.v >= main.top &&
           point.v < main.top + GetMBarHeight();
}

long MenuSelect(QDPoint) {
    return 0;
}

void EnableMenuCommand(MenuRef, MenuCommand command) {
    // Commands count as disabled until enabled here. The menu argument is ignored, so one command
    // has the same state in every menu.
    enabledCommands().insert(command);
}

void DisableMenuCommand(MenuRef, MenuCommand command) {
    enabledCommands().erase(command);
}

bool IsMenuCommandEnabled(MenuRef, MenuCommand command) {
    return enabledCommands().count(command) != 0;
}

OSStatus AEInstallEventHandler(AEEventClass eventClass, AEEventID eventID,
                               AEEventHandlerUPP handler, void* refcon, bool) {
    if (!handler)
        return paramErr;
    // A second install for the same class and ID replaces the earlier handler and its refcon.
    aeHandlers()[{eventClass, eventID}] = {handler, refcon};
    return noErr;
}

OSStatus AERemoveEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP handler,
                              bool) {
    auto found = aeHandlers().find({eventClass, eventID});
    // Only the handler now installed can be removed; one that has been replaced gets the error and
    // leaves its successor in place.
    if (found == aeHandlers().end() || found->second.first != handler)
        return errAEEventNotHandled;
    aeHandlers().erase(found);
    return noErr;
}

OSStatus AESendInProcess(const AppleEvent& event) {
    auto found = aeHandlers().find({event.eventClass, event.eventID});
    if (found == aeHandlers().end())
        return errAEEventNotHandled;
    AppleEvent reply;
    // Runs the handler synchronously and passes on its status; the reply is discarded on return.
    return found->second.first(&event, &reply, found->second.second);
}

OSStatus AEGetDirectDocuments(const AppleEvent* event, std::vector<std::string>* outPaths) {
    if (!event || !outPaths)
        return paramErr;
    if (!event->hasDirectList)
        return errAEDescNotFound;
    *outPaths = event->documents;
    return noErr;
}
