// UController: the platform-services controller. The one object through which
// the user interface reaches the event loop and through which everything
// else reaches the main thread: the idle passes (posted messages, deferred
// changes, idle receivers and handlers, objects released later), the posted
// notifications and quit requests, the quit protocol, the menu bar and the
// event loop; the state of the user's input (the current mouse event, the
// key modifiers and their names, the keyboard hooks and the route of a key),
// the busy window, the special folders and the bundle, the millisecond clock
// and the main-thread test.
//
// This library builds all of it. What it asks of the libraries above goes
// through slots that they fill when they load: the desktop and the windows
// (desktopControl, of the views), the menu bars (menuBarHandler and
// menuShortcutHandler, of the menus) and the busy dialog (busyDialogMaker,
// of the dialogs). A slot that is empty means there is nothing there: no
// desktop to route keys or focus to, no modal window, no menu bar to
// install, no busy dialog. The application object is reached through its
// global pointer and its inline virtual operations.
//
// Key modifier bits everywhere in the user interface: 1 Shift, 2 Option,
// 4 Command, 8 Control.
#pragma once

#include <pthread.h>

#include <vector>

#include "base/fslotregistry.h"
#include "base/rect.h"
#include "containers/cmobject.h"
#include "gui/core/iplatform.h"
#include "storage/fnpath.h"

namespace Kestrovan {

class FLock;
class FMessage;
class IDesktopControl;
class UApplication;
class UKeyCode;
class UMenuBar;
class UWindow;

class UController : public CmObject, public IPlatform2 {
    FCLASS(UController, CmObject)

public:
    enum ModifierBits : int32 { kShift = 1, kOption = 2, kCommand = 4, kControl = 8 };
    // The application kind of a framework that runs inside another program.
    static constexpr int32 kHostedApplication = 3;
    // Milliseconds within which a press must move to count as a drag.
    static constexpr int32 kDragDelay = 200;
    // The window flag of a closed window (in its window state word).
    static constexpr uint32 kWindowClosed = 0x400;
    // Double-click answers of the current mouse event.
    enum DoubleClick : int16 { kNotAsked = -1, kNoDoubleClick = 1, kDoubleClick = 2 };
    // Special folder kinds (getSpecialFolder).
    enum SpecialFolder : int32 {
        kApplicationFolderKind = 1,
        kFolder2Kind = 2,
        kLocalUtmpFolderKind = 3,
        kPreferencesFolderKind = 4,
        kHomeFolder = 5,
        kMusicFolder = 6,
        kDocumentsFolder = 7,
        kMoviesFolder = 8,
        kPicturesFolder = 9
    };

    // Becomes the process's controller; locates the application's folders
    // and starts the platform. When that fails the controller quits at once.
    explicit UController(int32 applicationKind = 0);
    ~UController() override;

    UController(const UController&) = delete;
    UController& operator=(const UController&) = delete;

    // The controller of the process; null until the application core makes
    // it.
    static UController* peekInstance() { return current; }
    // Its IPlatform2 part with one reference added; null without controller.
    static IPlatform2* getPlatform();

    // FUnknown: the IPlatform and IPlatform2 parts, else as FObject.
    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }
    // "Notification" (a text in the object attribute "Text") and "Quit".
    int32 handleMessage(FMessage& message) override;
    // Not cloned: a copy would share the locks and lists of the original.
    CmObject* clone() const override { return nullptr; }

    // --- The event loop and the idle pass ------------------------------------

    // Installs the menu bar, tells the platform that the application started
    // and runs its event loop; what follows runs when the loop returns.
    void run(UApplication* application);
    // One idle pass (at most every 5 to 10 ms; a call from inside a pass
    // only releases objects, delivers posted messages and deferred changes).
    // Always 1. Virtual, so that the libraries below reach it.
    virtual int32 onIdle();
    // One idle pass, the key modifiers read again, then the platform's
    // pending events and those that come within a tracking pass's wait.
    // For the loops that track the mouse or wait for the user. 1.
    int32 processPendingEvents() override;
    // The immediate update: as processPendingEvents, but the platform
    // handles only what is pending (the windows drawn) and never waits.
    void updateNow();
    // For long work: keeps the user interface alive (at most every 50 ms,
    // the platform's own dispatch at least every 250 ms).
    void serviceDuringWork();
    // Every pending platform event, then posted messages and deferred
    // changes. Virtual, so that the libraries below reach it.
    virtual void flushPendingWork();
    // One step of a modal loop: the platform's events when some are pending
    // (then whether the application goes on), else posted messages and
    // deferred changes (then 1).
    int32 serviceOnce();
    // A nested event loop until the window is closed; at once for null.
    // Virtual, so that the libraries below reach it.
    virtual void runModalLoop(UWindow* window);

    // "Idle" receivers; any thread. Removal goes by identity.
    virtual void addIdleReceiver(CmObject* object);
    virtual void removeIdleReceiver(CmObject* object);
    int32 addIdleHandler(IIdleHandler* handler) override;
    int32 removeIdleHandler(IIdleHandler* handler) override;
    std::vector<CmObject*> getIdleReceivers() const;
    std::vector<IIdleHandler*> getIdleHandlers() const;
    // The next idle pass releases the object (the caller's reference).
    void releaseLater(CmObject* object);

    // Any thread: posted to the controller, handled by an idle pass.
    void postNotification(const char16* text);
    void postQuit();
    // The quit protocol: the application and the windows must agree. The
    // quit flag.
    bool quit(int32 ignored = 0);
    bool isQuitting() override { return quitting != 0; }

    // Stores the bar (null for none); puts it on the platform at once only
    // when one was installed before. 1.
    int32 installMenuBar(UMenuBar* menuBar);
    UMenuBar* getMenuBar() const { return menuBar; }

    // --- The faces of the libraries above ------------------------------------

    // The desktop and its windows; the view library fills it.
    using DesktopControlFinder = IDesktopControl* (*)();
    static inline DesktopControlFinder desktopControl = nullptr;
    static inline const FSlot desktopControlSlot{&desktopControl, "UController::desktopControl",
                                                 "kestrovan_gui_core",
                                                 FSlot::filledBy("kestrovan_gui_views")};
    // What the controller asks of a menu bar; the menus library fills it.
    enum class MenuBarRequest { kInstall, kUninstall, kAddReference, kDropReference };
    using MenuBarHandler = void (*)(UMenuBar* bar, MenuBarRequest request);
    static inline MenuBarHandler menuBarHandler = nullptr;
    static inline const FSlot menuBarHandlerSlot{&menuBarHandler, "UController::menuBarHandler",
                                                 "kestrovan_gui_core",
                                                 FSlot::filledBy("kestrovan_gui_menus")};
    // Whether the bar took the key as one of its shortcuts; the menus
    // library fills it.
    using MenuShortcutHandler = bool (*)(UMenuBar* bar, const UKeyCode& code);
    static inline MenuShortcutHandler menuShortcutHandler = nullptr;
    static inline const FSlot menuShortcutHandlerSlot{
        &menuShortcutHandler, "UController::menuShortcutHandler", "kestrovan_gui_core",
        FSlot::filledBy("kestrovan_gui_menus")};

    // The main thread's answers to the worker threads' requests (UThreadUI):
    // told whether they have ended when a controller is made (a start that
    // failed runs no loop) and once its quit is agreed, from when every
    // request waiting for the main thread, and every later one, is answered
    // as cancelled; the dialogs library fills it.
    using WorkerRequestsEnd = void (*)(bool ended);
    static inline WorkerRequestsEnd workerRequestsEnd = nullptr;
    static inline const FSlot workerRequestsEndSlot{
        &workerRequestsEnd, "UController::workerRequestsEnd", "kestrovan_gui_core",
        FSlot::filledBy("kestrovan_gui_app")};

    // --- Application state and input -----------------------------------------

    void setApplicationActive(bool active);
    bool isApplicationActive() override { return active != 0; }
    // While not 0, windows do not turn mouse moves into hover processing.
    // Answers the previous word.
    virtual int32 exchangeStateWord(int32 value);
    int32 getStateWord() const { return stateWord; }
    // 1 while a menu shows itself as a popup, 0 otherwise.
    int32 getPopupMenuFlag() const { return popupMenuFlag; }
    void setPopupMenuFlag(int32 value) { popupMenuFlag = value; }
    // Whether an idle pass is delivering "Idle" to its receivers and
    // handlers right now (firing a command waits until it is over).
    bool isDeliveringIdle() const { return dispatching != 0; }
    int32 getDragDelay() const { return dragDelay; }
    // In milliseconds; the "Drag Delay" preference sets it.
    void setDragDelay(int32 milliseconds) { dragDelay = milliseconds; }

    // A new mouse event: its position and buttons; the double-click and drag
    // answers are asked anew.
    void setMouseEvent(const Point& position, int16 buttons);
    Point& getMouseEventPosition(Point& point) const;
    int16 getMouseButtons() const { return mouseButtons; }
    // Asked of the platform at most once per mouse event.
    bool isDoubleClick() override;
    // Once detected, the drag stays detected for the event.
    bool detectDrag() override;
    // The buttons held now, asked of the platform. Virtual, so that the
    // libraries below reach it.
    virtual int16 getCurrentMouseButtons();

    // The key modifiers of the current event.
    static uint32 getKeyModifiers() { return keyModifiers; }
    static void setKeyModifiers(uint32 modifiers) { keyModifiers = modifiers; }
    int32 getKeyModifierBits() override { return int32(keyModifiers); }
    // Reads the modifiers held now from the platform and stores them.
    void refreshKeyModifiers();
    // "Shift", then "Command", "Option", "Control", joined by "+"; the text
    // stays valid until the next call (main thread).
    static const char16* getModifierText(int32 bits);
    // The bits named anywhere in the text: "Shift"; "Alt" or "Option";
    // "Ctrl" or "Command"; "Meta" or "Control".
    static int32 parseModifierText(const char16* text);

    // The hook added last is asked first. Hooks are not counted.
    void addKeyboardHook(IKeyboardHook* hook);
    void removeKeyboardHook(IKeyboardHook* hook);
    const std::vector<IKeyboardHook*>& getKeyboardHooks() const { return keyboardHooks; }
    // Every key event of the platform goes here; true when consumed.
    bool dispatchKeyDown(uint32 key);
    bool dispatchKeyUp(uint32 key);
    bool waitForKeyRelease(uint32 key);

    // --- Busy state and cursor -----------------------------------------------

    // A progress dialog disables the application; its maker (title, text,
    // cancel flag) belongs to the dialogs above the core, which fill the slot:
    // it answers the dialog opened and shown, with the reference that the
    // busy state keeps, or null when no window can be shown.
    using BusyDialogMaker = UWindow* (*)(const char16* title, const char16* text,
                                         int32* cancelFlag);
    static inline BusyDialogMaker busyDialogMaker = nullptr;
    static inline const FSlot busyDialogMakerSlot{&busyDialogMaker, "UController::busyDialogMaker",
                                                  "kestrovan_gui_core",
                                                  FSlot::filledBy("kestrovan_gui_app")};

    int32 disableApplication(const char16* text) override;
    int32 disableApplicationWithWindow(FUnknown* window) override;
    int32 enableApplication() override;
    // The busy window, or null.
    static UWindow* getBusyWindow();
    bool isModalActive() override;
    void setWaitCursor(bool on) override;
    bool isWaitCursor() override;
    void showMouseCursor(bool show) override;

    // --- Folders and names ---------------------------------------------------

    // Start-up: the application folder from the main bundle, the scratch,
    // preferences and application-support folders; then the platform's
    // initialize. False when there is no bundle.
    bool locateApplicationFolders(int32 applicationKind);
    static FNPath& getPreferencesFolder() { return folderAt(0); }
    static FNPath& getLocalUtmpFolder() { return folderAt(1); }
    static FNPath& getApplicationFolder() { return folderAt(2); }
    static FNPath& getFolder2() { return folderAt(3); }
    static FNPath& getApplicationSupportFolder() { return folderAt(4); }
    // A new path (the caller's) for a kind of SpecialFolder, or null.
    FNPath* getSpecialFolder(int32 kind);
    // The bundle's file name; the application object's name (also after
    // setApplicationName).
    static const String& getBundleName();
    static const String& getApplicationName();
    // The computer's host name and the user's full name; unchanged when
    // unknown.
    void getHostName(String& name);
    void getUserName(String& name);

    // --- Clock and threads ---------------------------------------------------

    // Milliseconds since the system started, as a wrapping 32-bit count:
    // compare two readings as (int32)(a - b). Any thread.
    static uint32 readTicks();
    uint32 getTicks() override { return readTicks(); }
    // Any thread.
    void sleep(int32 milliseconds) override;
    // Sleeps until the clock reaches the tick value; at once when it has.
    void sleepUntil(uint32 ticks);
    // Whether the caller runs on the main thread: the thread that made the
    // controller (before there is one, the thread that loaded the program).
    static bool isMainThread() { return pthread_equal(pthread_self(), mainThread) != 0; }
    bool isMainThreadCaller() override { return isMainThread(); }

    // --- Platform pass-throughs ----------------------------------------------

    bool preventDisplaySleep(bool prevent);
    int32 countPendingEvents();
    // Dispatches; true when the application goes on (is not quitting).
    bool dispatchPendingEvents();
    void terminatePlatform();
    bool isUserCancelPending() override;
    void callPlatformReserved();

private:
    static inline UController* current = nullptr;
    static inline uint32 keyModifiers = 0;
    static inline pthread_t mainThread = pthread_self();

    // The storage library keeps them, so that the libraries below reach them.
    static FNPath& folderAt(int32 index) { return FNPath::standardFolder(index); }

    // One idle pass, the key modifiers read again, then one pass of the
    // platform's event pump with the wait given (seconds).
    void updateWithin(double wait);
    // Releases every object of the release-later list.
    void emptyReleaseList();
    void deliverPostedWork();
    // The route of a key for the views and windows, after the hooks.
    bool routeKeyDown(uint32 key);
    // The desktop, or null when no library above answers for it.
    static IDesktopControl* desktop() { return desktopControl ? desktopControl() : nullptr; }
    // Passes the request to the handler; nothing for a null bar.
    static void askMenuBar(UMenuBar* bar, MenuBarRequest request) {
        if (bar && menuBarHandler)
            menuBarHandler(bar, request);
    }

    int32 quitting = 0;
    int32 active = 1;
    int32 stateWord = 0;
    int32 popupMenuFlag = 0;
    int32 inIdle = 0;
    int32 dispatching = 0;
    int32 dragDelay = kDragDelay;
    UMenuBar* menuBar = nullptr;
    FLock* idleLock;
    std::vector<CmObject*> idleReceivers;
    FLock* releaseLock;
    Point mousePosition;
    int16 mouseButtons = 0;
    int16 doubleClick = kNotAsked;
    int32 dragDetected = 0;
    std::vector<IKeyboardHook*> keyboardHooks;
    std::vector<CmObject*> releaseList;
};

}  // namespace Kestrovan
