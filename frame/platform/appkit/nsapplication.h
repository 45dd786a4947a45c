// The application object: the event queue (peek or dequeue, by mask, until
// a deadline, in a run-loop mode), dispatch, the main loop, modal loops and
// sessions, key and main windows, and terminate.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "appkit/nsevent.h"
#include "appkit/nsrunloop.h"

class NSMenu;
class NSWindow;
class NSMenu;

enum : NSInteger {
    NSModalResponseStop = -1000,
    NSModalResponseAbort = -1001,
    NSModalResponseContinue = -1002,
};

enum NSApplicationTerminateReply : NSUInteger { NSTerminateCancel = 0, NSTerminateNow = 1 };

// The application's delegate: told of the application's life; not retained.
class NSImage;

class NSApplicationDelegate {
public:
    virtual ~NSApplicationDelegate() = default;
    // Once, when the main loop first runs.
    virtual void applicationDidFinishLaunching() {}
    virtual NSApplicationTerminateReply applicationShouldTerminate() { return NSTerminateNow; }
    virtual void applicationWillBecomeActive() {}
    virtual void applicationWillResignActive() {}
    // A document to open (a path); false when it was not opened.
    virtual bool applicationOpenFile(const std::string&) { return false; }
    // Several documents to open, in order.
    virtual void applicationOpenFiles(const std::vector<std::string>& paths) {
        for (const std::string& path : paths) applicationOpenFile(path);
    }
    // The menu the Dock shows for the application (the caller releases it);
    // null for none.
    virtual NSMenu* applicationDockMenu() { return nullptr; }
    // The connection to the display is gone (the X server ended): the
    // process ends as soon as this returns, without exit handlers. What can
    // be kept without the display (the settings) is saved here; nothing may
    // show a window or touch one.
    virtual void applicationDisplayLost() {}
};

struct NSModalSession {
    NSWindow* window;
    NSInteger response;
    // The window the session blocks that the user worked in: the window of
    // the session around it, else the main (or key) window; null for none.
    NSWindow* owner = nullptr;
    // The level the window had when the session raised it to the modal-panel
    // level (-1 when it was not raised).
    NSInteger raisedFrom = -1;
};

class NSApplication : public NSObject {
public:
    const char* className() const override { return "NSApplication"; }
    // The shared application, made on the first call.
    static NSApplication* sharedApplication();
    // The shared application; when there is none yet, make() makes it (an
    // application of a subclass). The maker is an argument, not a stored
    // slot: the program's platform layer (DWQLApplication::sharedApplication,
    // frame/mac/cocoaapplication.cpp) passes the maker of its subclass on its
    // first call, before anything else asks for the shared application;
    // tests that never start that layer get the plain NSApplication.
    static NSApplication* sharedApplicationMadeBy(NSApplication* (*make)());

    // Adds an event to the queue, at its front with atStart; any thread.
    void postEvent(NSEvent* event, bool atStart);
    // The first queued event matching mask, waiting until limit (null: no
    // wait) while the run loop turns in mode; with dequeue it is taken off
    // the queue (autoreleased), otherwise left there. Null when none came.
    NSEvent* nextEventMatchingMask(unsigned long long mask, NSDate* limit, NSString mode,
                                   bool dequeue);
    void discardEventsMatchingMask(unsigned long long mask);
    // Sends an event to its window (keys to the key window).
    virtual void sendEvent(NSEvent* event);

    NSApplicationDelegate* delegate() const { return appDelegate; }
    void setDelegate(NSApplicationDelegate* delegate) { appDelegate = delegate; }
    // Activation: the delegate hears of changes.
    void activateIgnoringOtherApps(bool);
    void deactivate();
    bool isActive() const { return active; }
    // Hands a document to the delegate.
    bool openFile(const std::string& path);
    void openFiles(const std::vector<std::string>& paths);


    // Activates the application and tells the delegate that it finished
    // launching; the first run does it.
    void finishLaunching();

    // Runs the main loop until stop (noticed after the event being handled,
    // so a stop from a timer needs an event posted behind it) or terminate.
    virtual void run();
    void stop();
    bool isRunning() const { return running; }
    // Asks the delegate (and shouldTerminate); when both agree, tells the
    // observers and ends the process with status 0 (exit handlers run).
    // Refused, it returns and nothing changes.
    virtual void terminate();
    std::function<bool()> shouldTerminate;
    std::vector<std::function<void()>> willTerminate;
    bool isTerminated() const { return terminated; }

    NSInteger runModalForWindow(NSWindow* window);
    void stopModal() { stopModalWithCode(NSModalResponseStop); }
    void stopModalWithCode(NSInteger code);
    void abortModal() { stopModalWithCode(NSModalResponseAbort); }
    NSModalSession* beginModalSessionForWindow(NSWindow* window);
    // Handles what is queued now in the modal mode, without waiting.
    NSInteger runModalSession(NSModalSession* session);
    void endModalSession(NSModalSession* session);
    NSWindow* modalWindow() const;
    // The modal window that keeps the window from input: the innermost
    // session's window, unless the window is that window, one of its child
    // windows, or a window that works while a modal window runs (menus,
    // popups); null when nothing blocks it.
    NSWindow* modalWindowBlocking(const NSWindow* window) const;

    // The program's own picture (retained; null: none), which the window
    // system shows for its windows, and the name by which the window system
    // groups them (empty: the executable's name). Set by the program before
    // it opens its windows; a new picture reaches the windows already open.
    void setApplicationIconImage(NSImage* image);
    NSImage* applicationIconImage() const { return iconImage; }
    void setApplicationName(const std::string& name) { programName = name; }
    const std::string& applicationName() const { return programName; }

    NSWindow* keyWindow() const { return key; }
    // The key window (or the application) lost the keyboard: an event of
    // kind NSAppKitDefined is queued (subtype NSApplicationDeactivatedEventType
    // or NSWindowLostFocusEventType) so that a wait for a key ends.
    void postFocusLost(NSWindow* window);
    NSWindow* mainWindow() const { return main; }
    const std::vector<NSWindow*>& windows() const { return windowList; }
    NSWindow* windowWithWindowNumber(NSInteger number) const;
    // The display pass: windows with views needing display draw them.
    void updateWindows();
    void wakeUp();

    // The main menu (retained); its key equivalents are matched before the
    // key window sees a key-down event.
    NSMenu* mainMenu() const { return menu; }
    void setMainMenu(NSMenu* mainMenu);

    // For the windows.
    void addWindow(NSWindow* window);
    void removeWindow(NSWindow* window);
    void setKeyWindow(NSWindow* window);
    void setMainWindow(NSWindow* window) { main = window; }
    // The window that takes the keyboard when the key window goes: the
    // window of the innermost modal session still shown, else the main
    // window, else the frontmost shown window that can be main; null when
    // none is left.
    NSWindow* nextKeyWindow(const NSWindow* leaving) const;
    size_t queuedCount();

private:
    // Runs what is due on the main thread's core run loop (its timers and
    // blocks: Timer and UTimer live there) and answers when its next timer
    // fires on the platform clock, negative for none. Other threads: -1.
    double serviceMainRunLoopTimers();

    std::mutex queueLock;
    std::deque<NSEvent*> queue;
    std::vector<NSWindow*> windowList;
    std::vector<NSModalSession*> sessions;
    NSWindow* key = nullptr;
    NSWindow* main = nullptr;
    bool running = false;
    bool terminated = false;
    bool launched = false;
    bool active = false;
    NSApplicationDelegate* appDelegate = nullptr;
    NSMenu* menu = nullptr;
    NSImage* iconImage = nullptr;
    std::string programName;
};

// Prepares the window system for use by code loaded into a program that
// runs its own application; true when it is ready.
bool NSApplicationLoad();

// The application, as NSApp.
#define NSApp (NSApplication::sharedApplication())
