/*
 * Holds the application's event queue, window list, modal sessions and life cycle, and runs the
 * loops that join them. Events enter through postEvent, leave through nextEventMatchingMask, which
 * also polls the back end, runs timers and draws windows on each turn, and reach a window through
 * sendEvent. The main loop and the modal loops repeat those last two steps and differ in run-loop
 * mode, in waiting and in what ends them. queueLock guards only the queue; the windows and
 * sessions have no lock here. The last session in the list is the innermost and decides which
 * windows get input.
 */
#include "appkit/nsapplication.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "appkit/nsbackend.h"
#include "appkit/nsimage.h"
#include "appkit/nsmenu.h"
#include "appkit/nswindow.h"
#include "corefoundation/cfrunloop.h"

namespace {
NSApplication* sharedApp = nullptr;
NSApplication* makePlainApplication() {
    return new NSApplication;
}
}  // namespace

NSApplication* NSApplication::sharedApplication() {
    return sharedApplicationMadeBy(&makePlainApplication);
}

NSApplication* NSApplication::sharedApplicationMadeBy(NSApplication* (*make)()) {
    static std::mutex making;
    // The acquire load pairs with the release store below, so a thread that sees the pointer also
    // sees the finished object.
    if (NSApplication* app = __atomic_load_n(&sharedApp, __ATOMIC_ACQUIRE))
        return app;
    std::lock_guard<std::mutex> guard(making);
    // Checked again because another thread may have made the application while this one waited.
    // The maker must not ask for the shared application itself: the pointer is still null and the
    // mutex is held.
    if (!sharedApp)
        __atomic_store_n(&sharedApp, make ? make() : new NSApplication, __ATOMIC_RELEASE);
    return sharedApp;
}

void NSApplication::postEvent(NSEvent* event, bool atStart) {
    if (!event)
        return;
    // The queue owns one reference per entry, given up when the event is dequeued or discarded.
    event->retain();
    {
        std::lock_guard<std::mutex> guard(queueLock);
        if (atStart)
            queue.push_front(event);
        else
            queue.push_back(event);
    }
    // Wakes the loop only after the event is queued, so the turn that follows can find it.
    wakeUp();
}

void NSApplication::setApplicationIconImage(NSImage* image) {
    if (image == iconImage)
        return;
    // The new picture is retained before the old one is released, and the back end is told once
    // iconImage already holds the new one.
    if (image)
        image->retain();
    if (iconImage)
        iconImage->release();
    iconImage = image;
    NSGetWindowBackend()->applicationIconChanged();
}

void NSApplication::wakeUp() {
    NSGetWindowBackend()->wake();
}

size_t NSApplication::queuedCount() {
    std::lock_guard<std::mutex> guard(queueLock);
    return queue.size();
}

NSEvent* NSApplication::nextEventMatchingMask(unsigned long long mask, NSDate* limit, NSString mode,
                                              bool dequeue) {
    // Without a limit the deadline is now, which gives one full turn and no wait.
    const double until = limit ? limit->seconds() : NSDate::now();
    NSRunLoop* loop = NSRunLoop::currentRunLoop();
    for (;;) {
        NSGetWindowBackend()->pollEvents();
        double nextTimer = loop->runDue(mode ? mode : NSDefaultRunLoopMode);
        double nextCFTimer = serviceMainRunLoopTimers();
        // Takes the earlier of the two timers, negative meaning none: -1 and 50 give 50, 40 and 50
        // give 40.
        if (nextCFTimer >= 0 && (nextTimer < 0 || nextCFTimer < nextTimer))
            nextTimer = nextCFTimer;
        updateWindows();
        {
            std::lock_guard<std::mutex> guard(queueLock);
            for (auto it = queue.begin(); it != queue.end(); ++it) {
                NSEvent* event = *it;
                if (mask & NSEventMaskFromType(event->type())) {
                    if (dequeue) {
                        queue.erase(it);
                        // Passes the queue's reference to the current autorelease pool, so a
                        // caller that keeps the event beyond that pool must retain it. A peeked
                        // event stays the queue's.
                        event->autorelease();
                    }
                    return event;
                }
            }
        }
        double now = NSDate::now();
        // Tested after the queue, so an event already waiting is returned even when the deadline
        // has passed.
        if (now >= until)
            return nullptr;
        double wakeAt = until;
        // With now 100, until 105 and a timer at 102, the wait ends at 102 and the next turn runs
        // the timer.
        if (nextTimer >= 0 && nextTimer < wakeAt)
            wakeAt = nextTimer;
        // A timer already due skips the wait. A wake time of 1e14 or more is passed as -1 instead
        // of a date.
        if (wakeAt > now)
            NSGetWindowBackend()->waitForEvents(wakeAt >= 1e14 ? -1 : wakeAt);
    }
}

double NSApplication::serviceMainRunLoopTimers() {
    // On Linux the thread ID equals the process ID only on the main thread.
    if (syscall(SYS_gettid) != getpid())
        return -1;
    // Due timers and queued blocks of the main loop run once, without waiting.
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0, false);
    CFAbsoluteTime next = CFRunLoopGetNextTimerFireDate(CFRunLoopGetMain(), kCFRunLoopDefaultMode);
    if (next == 0)
        return -1;
    // From the loop's clock to the platform clock of the dates.
    double wait = next - CFAbsoluteTimeGetCurrent();
    // Only the distance is carried between the clocks: a timer at 500 on a loop clock of 498 is 2
    // seconds off, so a platform time of 90 gives 92. An overdue timer gives the present time.
    return NSDate::now() + (wait > 0 ? wait : 0);
}

void NSApplication::discardEventsMatchingMask(unsigned long long mask) {
    // Events are collected under the lock and released after it, so whatever their destruction
    // runs does not run while queueLock is held.
    std::vector<NSEvent*> dropped;
    {
        std::lock_guard<std::mutex> guard(queueLock);
        for (auto it = queue.begin(); it != queue.end();)
            if (mask & NSEventMaskFromType((*it)->type())) {
                dropped.push_back(*it);
                it = queue.erase(it);
            } else {
                ++it;
            }
    }
    for (NSEvent* event : dropped) event->release();
}

void NSApplication::sendEvent(NSEvent* event) {
    if (!event)
        return;
    NSWindow* window = nullptr;
    switch (event->type()) {
        case NSKeyDown:
        case NSKeyUp:
        case NSFlagsChanged:
            // Keyboard events go to the window that is key at dispatch, whatever window the event
            // names.
            window = key;
            break;
        default:
            window = event->window();
    }
    NSWindow* modal = modalWindow();
    // A modal window takes input: other windows get none (but may draw).
    if (modal && window && window != modal && event->type() != NSApplicationDefined) {
        // Climbs the parents, so a child of the modal window, or a child of that child, still gets
        // its events.
        NSWindow* parent = window;
        while (parent && parent != modal) parent = parent->parentWindow();
        if (!parent)
            return;
    }
    // Comes after the modal test, so a key-down kept from its window triggers no menu entry
    // either.
    if (event->type() == NSKeyDown && menu && menu->performKeyEquivalent(event))
        return;
    NSSend(window, &NSWindow::sendEvent, event);
}

void NSApplication::setMainMenu(NSMenu* mainMenu) {
    // Retained first, so setting the same menu again cannot free it in between.
    if (mainMenu)
        mainMenu->retain();
    if (menu)
        menu->release();
    menu = mainMenu;
}

void NSApplication::activateIgnoringOtherApps(bool) {
    if (active)
        return;
    // The delegate hears before the flag changes, so isActive() is still false during this call,
    // and still true in the matching call of deactivate().
    if (appDelegate)
        appDelegate->applicationWillBecomeActive();
    active = true;
}

void NSApplication::deactivate() {
    if (!active)
        return;
    if (appDelegate)
        appDelegate->applicationWillResignActive();
    active = false;
    postFocusLost(nullptr);
}

void NSApplication::postFocusLost(NSWindow* window) {
    postEvent(NSEvent::otherEventWithType(
                  NSAppKitDefined, {0, 0}, 0, NSDate::now(), window ? window->windowNumber() : 0,
                  window ? NSWindowLostFocusEventType : NSApplicationDeactivatedEventType, 0, 0),
              false);
}

bool NSApplication::openFile(const std::string& path) {
    return appDelegate && appDelegate->applicationOpenFile(path);
}

void NSApplication::openFiles(const std::vector<std::string>& paths) {
    if (appDelegate)
        appDelegate->applicationOpenFiles(paths);
}

void NSApplication::finishLaunching() {
    // Set before the delegate is called, so a run() started from there does not launch a second
    // time.
    launched = true;
    activateIgnoringOtherApps(true);
    if (appDelegate)
        appDelegate->applicationDidFinishLaunching();
}

void NSApplication::run() {
    running = true;
    if (!launched)
        finishLaunching();
    while (running) {
        // A pool for each turn releases the dequeued event and other autoreleased objects before
        // the next wait.
        NSAutoreleasePool pool;
        NSEvent* event = nextEventMatchingMask(NSAnyEventMask, NSDate::distantFuture(),
                                               NSDefaultRunLoopMode, true);
        if (event)
            sendEvent(event);
    }
}

void NSApplication::stop() {
    running = false;
}

void NSApplication::terminate() {
    // Both questions come before any observer runs, so a refusal leaves no half-finished shutdown.
    if (appDelegate && appDelegate->applicationShouldTerminate() == NSTerminateCancel)
        return;
    if (shouldTerminate && !shouldTerminate())
        return;
    // Observers must not add to or remove from willTerminate, which is being iterated here.
    for (auto& observer : willTerminate) observer();
    terminated = true;
    running = false;
    std::exit(0);
}

NSModalSession* NSApplication::beginModalSessionForWindow(NSWindow* window) {
    // The session is allocated here and stays valid until endModalSession deletes it.
    auto* session = new NSModalSession{window, NSModalResponseContinue};
    if (window) {
        // The window the user worked in, which the session blocks: the
        // window system keeps the modal window over it and hands it the
        // keyboard in its place.
        NSWindow* owner = sessions.empty() ? (main ? main : key) : sessions.back()->window;
        if (owner && owner != window && !owner->isClosed() && !owner->foreignParent()) {
            // Recorded only when the back end is told, so that endModalSession knows whether there
            // is a block to undo.
            session->owner = owner;
            NSGetWindowBackend()->windowModalChanged(window, owner);
        }
        // The window of a modal session comes above every ordinary and
        // pinned window for the session: an alert run while a window of the
        // modal-panel level is up would otherwise open hidden behind it,
        // out of the user's reach.
        if (window->level() < NSModalPanelWindowLevel) {
            session->raisedFrom = window->level();
            window->setLevel(NSModalPanelWindowLevel);
        }
        // The session is not yet in the list here, so modalWindow() still names the outer
        // session's window, if there is one, while this window comes forward.
        window->makeKeyAndOrderFront();
    }
    sessions.push_back(session);
    return session;
}

NSInteger NSApplication::runModalSession(NSModalSession* session) {
    if (!session)
        return NSModalResponseAbort;
    while (session->response == NSModalResponseContinue) {
        NSAutoreleasePool pool;
        // The null limit makes each fetch return at once. An empty queue ends the loop with the
        // response still NSModalResponseContinue, and the caller calls again later.
        NSEvent* event =
            nextEventMatchingMask(NSAnyEventMask, nullptr, NSModalPanelRunLoopMode, true);
        if (!event)
            break;
        sendEvent(event);
    }
    return session->response;
}

void NSApplication::endModalSession(NSModalSession* session) {
    // The old level returns only if the window is still at the level the session gave it; a level
    // set meanwhile is kept.
    if (session && session->window && session->raisedFrom >= 0 &&
        session->window->level() == NSModalPanelWindowLevel)
        session->window->setLevel(session->raisedFrom);
    if (session && session->window && session->owner)
        NSGetWindowBackend()->windowModalChanged(session->window, nullptr);
    // Removed by value, so a session need not be the innermost to be ended. The pointer is invalid
    // afterwards.
    std::erase(sessions, session);
    delete session;
}

void NSApplication::stopModalWithCode(NSInteger code) {
    // Ends only the innermost session; its loop notices once the current event is handled, and
    // outer sessions keep their own responses.
    if (!sessions.empty())
        sessions.back()->response = code;
}

NSWindow* NSApplication::modalWindow() const {
    return sessions.empty() ? nullptr : sessions.back()->window;
}

NSWindow* NSApplication::modalWindowBlocking(const NSWindow* window) const {
    NSWindow* modal = modalWindow();
    if (!modal || !window || window->worksWhenModal())
        return nullptr;
    // Starts at the window itself, so the modal window is not blocked by its own session.
    for (const NSWindow* w = window; w; w = w->parentWindow())
        if (w == modal)
            return nullptr;
    return modal;
}

NSInteger NSApplication::runModalForWindow(NSWindow* window) {
    NSModalSession* session = beginModalSessionForWindow(window);
    while (session->response == NSModalResponseContinue) {
        NSAutoreleasePool pool;
        NSEvent* event = nextEventMatchingMask(NSAnyEventMask, NSDate::distantFuture(),
                                               NSModalPanelRunLoopMode, true);
        if (event)
            sendEvent(event);
    }
    // Read before endModalSession deletes the session.
    NSInteger response = session->response;
    endModalSession(session);
    return response;
}

NSWindow* NSApplication::windowWithWindowNumber(NSInteger number) const {
    for (NSWindow* window : windowList)
        if (window->windowNumber() == number)
            return window;
    return nullptr;
}

void NSApplication::updateWindows() {
    // Iterates over a copy, because drawing may add or remove windows and so invalidate iterators
    // into windowList.
    std::vector<NSWindow*> list = windowList;
    for (NSWindow* window : list)
        if (window->isVisible() && window->isAutodisplay()) {
            window->displayIfNeeded();
            // What views drew outside the pass reaches the screen once per
            // turn of the loop.
            window->flushWindowIfNeeded();
        }
}

void NSApplication::setKeyWindow(NSWindow* window) {
    key = window;
    if (window)
        NSGetWindowBackend()->windowBecameKey(window);
}

NSWindow* NSApplication::nextKeyWindow(const NSWindow* leaving) const {
    // The leaving window is ruled out explicitly, since it may still be visible and able to be key
    // when this is asked.
    auto takes = [leaving](NSWindow* window) {
        return window && window != leaving && window->isVisible() && window->canBecomeKeyWindow();
    };
    for (auto session = sessions.rbegin(); session != sessions.rend(); ++session)
        if (takes((*session)->window))
            return (*session)->window;
    if (takes(main))
        return main;
    // This last search also requires that the window can be main, so one that can only be key is
    // passed over.
    for (NSWindow* window : NSWindow::orderedWindows())
        if (takes(window) && window->canBecomeMainWindow())
            return window;
    return nullptr;
}

void NSApplication::addWindow(NSWindow* window) {
    // The list holds plain pointers without retaining them, so a window must be removed before it
    // is destroyed.
    windowList.push_back(window);
}

void NSApplication::removeWindow(NSWindow* window) {
    std::erase(windowList, window);
    // Clears the key and main pointers so neither is left dangling; no successor is chosen here.
    if (key == window)
        key = nullptr;
    if (main == window)
        main = nullptr;
}

bool NSApplicationLoad() {
    return NSApplication::sharedApplication() != nullptr;
}
