// The window system's application and its delegate: the program's start
// inside the loop and its end, the main menu, the guarded dispatch (Carbon
// key events first, exceptions logged), and the delegate's actions.
#include "frame/mac/cocoaapplication.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "appkit/nsbundle.h"
#include "appkit/nsexception.h"
#include "appkit/nsmenu.h"
#include "appkit/nsoffscreenbackend.h"
#include "appkit/nswindow.h"
#include "base/updatehandler.h"
#include "carbon/carbonevents.h"
#include "components/fmessage.h"
#include "components/fmessenger.h"
#include "edit/commands/gcommandmanager.h"
#include "frame/mac/cocoaeventhandler.h"
#include "frame/mac/cocoawindowflush.h"
#include "gui/core/ucontroller.h"
#include "gui/menus/umenu.h"
#include "gui/menus/umenubar.h"
#include "gui/views/uwindow.h"
#include "storage/fnfilesystem.h"
#include "storage/fnpath.h"
#include "support/freshprocess.h"
#include "support/recordingapplication.h"
#include "support/recordingcocoawindow.h"
#include "support/temporaryfolder.h"

using namespace Kestrovan;
using KestrovanTest::RecordingCocoaWindow;

namespace {

// Runs the bodies in child processes, because NSApp and the event handler are singletons that can
// be set up just once per process. The threadsafe style executes the test program anew for the
// child, so this SetUp runs there too and selects the offscreen backend before the handler is
// created. The parent sees the child's exit code and stderr alone, so the bodies report failed
// expectations by ending through exitWithTheFailures().
class CocoaApplicationTest : public testing::Test {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        setenv("KESTROVAN_WINDOW_BACKEND", "offscreen", 1);
    }
};

// Leaves two marks on stderr for the parent to match: whether the loop was already running at
// launch, and that the application object was destroyed before the process ended.
class LaunchingApplication : public KestrovanTest::RecordingApplication {
public:
    void onLaunched() override {
        std::fputs(NSApp->isRunning() ? "launched inside the loop\n" : "launched outside\n",
                   stderr);
    }
    ~LaunchingApplication() override { std::fputs("application released\n", stderr); }
};

// The window on the flush list serves as a clock: its callback runs from inside the loop and asks
// to quit at the tenth flush. The exit codes tell the wrong ways out apart: 3 if quit() returns, 4
// if run() returns. Success is 0, so quit() has to end the process itself, and the pattern also
// wants the application released by then.
TEST_F(CocoaApplicationTest, TheProgramStartsInsideTheLoopAndQuitEndsIt) {
    EXPECT_EXIT(
        {
            CocoaEventHandler& handler = CocoaEventHandler::instance();
            EXPECT_STREQ(NSApp->className(), "DWQLApplication");
            ASSERT_NE(getApplicationDelegate(), nullptr);
            EXPECT_EQ(NSApp->delegate(), getApplicationDelegate());
            new LaunchingApplication;
            RecordingCocoaWindow window;
            window.postponed = 1000;
            window.onFlush = [&] {
                if (window.flushes == 10) {
                    // Checked before quitting, since quit() ends the process with 0 and would hide
                    // an expectation that failed earlier.
                    if (testing::Test::HasFailure())
                        KestrovanTest::exitWithTheFailures();
                    handler.quit();
                    std::exit(3);
                }
            };
            addToWindowFlushList(&window);
            handler.run();
            std::exit(4);
        },
        testing::ExitedWithCode(0), "launched inside the loop\n(.|\n)*application released");
}

// The menu checks report their failures before Command-Q is sent, because that key ends the
// process with 0 whatever failed before. Status 3 means that the key event came back without
// terminating. The text from the atexit function shows that the process ended through exit(), with
// its handlers run.
TEST_F(CocoaApplicationTest, TheMenubarDescriptionBuildsTheApplicationAndHelpMenus) {
    EXPECT_EXIT(
        {
            CocoaEventHandler::instance();
            NSMenu* mainMenu = NSApp->mainMenu();
            ASSERT_NE(mainMenu, nullptr);
            ASSERT_EQ(mainMenu->numberOfItems(), 2);
            NSMenu* applicationMenu = mainMenu->itemAtIndex(0)->submenu();
            ASSERT_NE(applicationMenu, nullptr);
            EXPECT_NE(applicationMenu->itemWithTitle("About NewApplication"), nullptr);
            EXPECT_NE(applicationMenu->itemWithTitle("Preferences…"), nullptr);
            NSMenuItem* quit = applicationMenu->itemWithTitle("Quit NewApplication");
            ASSERT_NE(quit, nullptr);
            EXPECT_STREQ(mainMenu->itemAtIndex(1)->title().c_str(), "Help");

            // Quit is disabled while a modal window runs.
            auto* application = dynamic_cast<DWQLApplication*>(NSApp);
            ASSERT_NE(application, nullptr);
            EXPECT_TRUE(application->validateMenuItem(quit));
            NSWindow* panel = new NSWindow(CGRectMake(0, 0, 50, 50), 0);
            NSModalSession* session = NSApp->beginModalSessionForWindow(panel);
            EXPECT_FALSE(application->validateMenuItem(quit));
            NSApp->endModalSession(session);
            panel->release();
            if (testing::Test::HasFailure())
                KestrovanTest::exitWithTheFailures();

            // Command-Q goes through the main menu to terminate: the process
            // ends with status 0.
            std::atexit([] { std::fputs("exit handlers ran\n", stderr); });
            NSApp->sendEvent(NSEvent::keyEventWithType(NSKeyDown, {0, 0}, NSCommandKeyMask, 0, 0,
                                                       u"q", u"q", false, 12));
            std::exit(3);
        },
        testing::ExitedWithCode(0), "exit handlers ran");
}

// The delegate class is assigned to a plug-in's bundle before the event handler is first created,
// because that creation is where the choice is made. The host's application object then stays a
// plain NSApplication without a delegate or a main menu.
TEST_F(CocoaApplicationTest, LoadedIntoAnotherProgramItInstallsNoDelegate) {
    EXPECT_EXIT(
        {
            NSBundle* plugin = NSBundle::bundleWithPath("/tmp/Plugin.bundle");
            NSBundle::setBundleForClass(DWQLCocoa1250611512_AppDelegate::bundleClassKey(), plugin);
            plugin->release();
            CocoaEventHandler::instance();
            EXPECT_EQ(getApplicationDelegate(), nullptr);
            EXPECT_EQ(NSApp->delegate(), nullptr);
            EXPECT_STREQ(NSApp->className(), "NSApplication");
            EXPECT_EQ(NSApp->mainMenu(), nullptr);
            KestrovanTest::exitWithTheFailures();
        },
        testing::ExitedWithCode(0), "");
}

// Raises on a left mouse-down and prints the type of any other event, so a later line on stderr
// proves that dispatch survived the exception.
class RaisingWindow : public NSWindow {
public:
    RaisingWindow() : NSWindow(CGRectMake(0, 0, 50, 50), 0) {}
    void sendEvent(NSEvent* event) override {
        if (event->type() == NSLeftMouseDown)
            NSException::raise("NSInternalInconsistencyException", "a broken view");
        std::fprintf(stderr, "event %d reached the window\n", int(event->type()));
    }
};

// Both events are posted to the end of the queue, so the mouse-down that raises is sent before the
// mouse-up. If the exception left sendEvent(), the second pass would not happen and "event 2", the
// left mouse-up, would be missing from the output.
TEST_F(CocoaApplicationTest, AnExceptionInDispatchIsLoggedAndTheLoopGoesOn) {
    EXPECT_EXIT(
        {
            CocoaEventHandler::instance();
            RaisingWindow* window = new RaisingWindow;
            NSInteger number = window->windowNumber();
            NSApp->postEvent(NSEvent::mouseEventWithType(NSLeftMouseDown, {5, 5}, 0, 0, number, 1),
                             false);
            NSApp->postEvent(NSEvent::mouseEventWithType(NSLeftMouseUp, {5, 5}, 0, 0, number, 1),
                             false);
            for (int i = 0; i < 2; i++) {
                // Without an expiry date the call does not wait, so a lost event fails the
                // assertion below and does not hang the child.
                NSEvent* event = NSApp->nextEventMatchingMask(NSAnyEventMask, nullptr,
                                                              NSDefaultRunLoopMode, true);
                ASSERT_NE(event, nullptr);
                NSApp->sendEvent(event);
            }
            window->release();
            KestrovanTest::exitWithTheFailures();
        },
        testing::ExitedWithCode(0),
        "NSInternalInconsistencyException - a broken view\n(.|\n)*event 2 reached the window");
}

// Swallows the events it gets and notes their types. An entry in the list therefore means that the
// window system's own dispatch ran for that event.
class LoggingWindow : public NSWindow {
public:
    LoggingWindow() : NSWindow(CGRectMake(0, 0, 50, 50), 0) {}
    void sendEvent(NSEvent* event) override { received.push_back(event->type()); }
    std::vector<int> received;
};

// Answer given by all the Carbon handlers below. They are plain functions without an object, so
// their answer and their log have to be globals.
OSStatus gCarbonAnswer = noErr;
std::vector<std::string> gCarbonLog;

// The user data is the name under which a handler was installed, so the log tells which target got
// the key. The suffix is added only when the event has a TXKB parameter with the value 1; offered
// starts at 0, so bytes that the call does not write cannot spoil the comparison.
OSStatus logCarbonKey(EventHandlerCallRef, EventRef event, void* name) {
    uint32_t offered = 0;
    bool marked = GetEventParameter(event, CarbonFourCC("TXKB"), typeBoolean, nullptr,
                                    sizeof offered, nullptr, &offered) == noErr &&
                  offered == 1;
    gCarbonLog.push_back(std::string(static_cast<const char*>(name)) + (marked ? " TXKB" : ""));
    return gCarbonAnswer;
}

// Body of the child process in the test below. It cannot be moved into EXPECT_EXIT as it stands:
// commas in declarations and braces would split the macro's arguments.
void routeKeysOfACarbonWindow() {
    CocoaEventHandler::instance();
    LoggingWindow* window = new LoggingWindow;
    window->makeKeyAndOrderFront();
    // Ties the window's number to a Carbon window. The key events below carry that number, which
    // is how the dispatch finds the Carbon targets.
    WindowRef carbon = CarbonRegisterWindow(uint32_t(window->windowNumber()));
    const EventTypeSpec keyDown{kEventClassKeyboard, kEventRawKeyDown};
    static char windowName[] = "window", fieldName[] = "field", buttonName[] = "button";
    InstallEventHandler(GetWindowEventTarget(carbon), logCarbonKey, 1, &keyDown, windowName,
                        nullptr);
    // The two views differ in their kind alone, to show that the TXKB mark depends on the focused
    // view being an edit text.
    ControlKind editText, pushButton;
    editText.signature = pushButton.signature = kControlKindSignatureApple;
    editText.kind = kControlKindEditText;
    pushButton.kind = CarbonFourCC("push");
    HIViewRef field = CarbonCreateView(carbon, editText);
    HIViewRef button = CarbonCreateView(carbon, pushButton);
    InstallEventHandler(HIViewGetEventTarget(field), logCarbonKey, 1, &keyDown, fieldName, nullptr);
    InstallEventHandler(HIViewGetEventTarget(button), logCarbonKey, 1, &keyDown, buttonName,
                        nullptr);
    // Sends one key-down through the application with a Carbon event attached. That event is
    // created without parameters, so a TXKB mark seen by a handler was put there during the
    // dispatch. It is released only after sendEvent() is done with it.
    auto send = [&] {
        EventRef carbonEvent = nullptr;
        CreateEvent(nullptr, kEventClassKeyboard, kEventRawKeyDown, 0, 0, &carbonEvent);
        NSEvent* event = NSEvent::keyEventWithType(NSKeyDown, {0, 0}, 0, 0, window->windowNumber(),
                                                   u"a", u"a", false, 0);
        event->setEventRef(carbonEvent);
        NSApp->sendEvent(event);
        ReleaseEvent(carbonEvent);
    };
    HIViewSetFocus(carbon, field);
    send();
    HIViewSetFocus(carbon, button);
    send();
    HIViewSetFocus(carbon, nullptr);
    send();
    // One entry per key: the focused view gets it, and the window's handler only when nothing has
    // the focus. Since noErr ends the dispatch, neither view passes the key on to the window, and
    // the NSWindow receives nothing.
    const std::vector<std::string> expected = {"field TXKB", "button", "window"};
    EXPECT_EQ(gCarbonLog, expected);
    EXPECT_TRUE(window->received.empty());
    // Carbon refuses: the window system's own dispatch takes it.
    gCarbonAnswer = eventNotHandledErr;
    // The focus is still empty, so the window's handler logs this key as the fourth entry before
    // refusing it; the mouse event further down must leave the count at 4.
    send();
    EXPECT_EQ(window->received, std::vector<int>{NSKeyDown});
    // A mouse event never goes to Carbon.
    NSApp->sendEvent(
        NSEvent::mouseEventWithType(NSLeftMouseDown, {5, 5}, 0, 0, window->windowNumber(), 1));
    EXPECT_EQ(gCarbonLog.size(), 4u);
    CarbonUnregisterWindow(carbon);
}

TEST_F(CocoaApplicationTest, KeyEventsOfCarbonWindowsGoToCarbonFirst) {
    EXPECT_EXIT(
        {
            routeKeysOfACarbonWindow();
            KestrovanTest::exitWithTheFailures();
        },
        testing::ExitedWithCode(0), "");
}

// The delegate's actions, on a delegate of the test's own.
class InterpretRecorder : public CmObject {
public:
    // Claims to interpret whatever command it is asked about, then records the ones that arrive as
    // "category/name", for example "Edit/Copy". Other messages are answered 0, as not handled.
    int32 handleMessage(FMessage& message) override {
        if (message.isMessage("CanInterpret"))
            return 1;
        if (!message.isMessage("Interpret"))
            return 0;
        auto* action = static_cast<GAction*>(message.getObject("Action"));
        fired.push_back(String(action->getCategory()).chars8() + std::string("/") +
                        String(action->getName()).chars8());
        return 1;
    }
    std::vector<std::string> fired;
};

// Application that records the documents and About boxes passed to it by the delegate.
class DocumentApplication : public KestrovanTest::RecordingApplication {
public:
    // The name is stored before the size is tested, so size 2 means the second document itself.
    // Its refusal lets the test show that the delegate still goes on to the third.
    bool openFile(FNPath* path, int32 flags) override {
        opened.push_back(String(path->getName()).chars8());
        EXPECT_EQ(flags, 0);
        return opened.size() != 2;  // the second document does not open
    }
    int32 showAboutBox(int32 kind) override {
        aboutBoxes.push_back(kind);
        return 0;
    }
    std::vector<std::string> opened;
    std::vector<int32> aboutBoxes;
};

TEST(CocoaAppDelegateTest, StandardActionsFireTheirCommandsAndPreferencesNeedsAHandler) {
    auto* delegate = new DWQLCocoa1250611512_AppDelegate;
    auto* preferences = new NSMenuItem("Preferences…", "runPreferences:", u",");
    auto* other = new NSMenuItem("Other", "copy:", u"");
    // No command handler is registered yet, which disables Preferences; the Copy entry does not
    // depend on one.
    EXPECT_FALSE(delegate->validateMenuItem(preferences));
    EXPECT_TRUE(delegate->validateMenuItem(other));

    InterpretRecorder recorder;
    GCommandManager::instance()->addCommandHandler(&recorder);
    EXPECT_TRUE(delegate->validateMenuItem(preferences));
    // The order matters: the recorder's list further down names the resulting commands in the same
    // sequence.
    const char* actions[] = {"selectAll:",
                             "delete:",
                             "paste:",
                             "copy:",
                             "cut:",
                             "redo:",
                             "undo:",
                             "revertDocumentToSaved:",
                             "saveDocumentAs:",
                             "saveDocument:",
                             "performClose:",
                             "runPreferences:"};
    for (const char* action : actions) {
        EXPECT_TRUE(delegate->respondsToSelector(action)) << action;
        EXPECT_TRUE(delegate->tryToPerform(action, nullptr)) << action;
    }
    EXPECT_EQ(recorder.fired, (std::vector<std::string>{
                                  "Edit/Select All", "Edit/Delete", "Edit/Paste", "Edit/Copy",
                                  "Edit/Cut", "Edit/Redo", "Edit/Undo", "File/Revert",
                                  "File/Save As", "File/Save", "File/Close", "File/Preferences"}));
    // An unknown selector is refused by both calls and must not fire a command.
    EXPECT_FALSE(delegate->respondsToSelector("frobnicate:"));
    EXPECT_FALSE(delegate->tryToPerform("frobnicate:", nullptr));

    // A nil-targeted copy: walks to the application's delegate.
    NSApplicationDelegate* before = NSApp->delegate();
    NSApp->setDelegate(delegate);
    recorder.fired.clear();
    // With neither a target nor a sender, the action has to be resolved along the responder chain,
    // where the delegate just installed answers it.
    EXPECT_TRUE(NSSendAction("copy:", nullptr, nullptr));
    EXPECT_EQ(recorder.fired, std::vector<std::string>{"Edit/Copy"});
    // The former delegate goes back before this one is released, and the recorder leaves the
    // manager before it goes out of scope, so neither singleton keeps a pointer to a dead object.
    NSApp->setDelegate(before);
    GCommandManager::instance()->removeCommandHandler(&recorder);
    preferences->release();
    other->release();
    delegate->release();
}

// With no framework window key, an entry that sends its action along the
// responder chain reaches the delegate, which lets the entry answer: a
// disabled Undo of a menu of fixed states stays disabled and its key does
// nothing, while the enabled Redo fires.
TEST(CocoaAppDelegateTest, FrameworkEntriesThatReachTheDelegateAnswerForThemselves) {
    NSAutoreleasePool pool;
    NSOffscreenBackend backend;
    NSSetWindowBackend(&backend);
    auto* delegate = new DWQLCocoa1250611512_AppDelegate;
    NSApplicationDelegate* before = NSApp->delegate();
    NSApp->setDelegate(delegate);
    InterpretRecorder recorder;
    GCommandManager::instance()->addCommandHandler(&recorder);
    auto* mainMenu = new NSMenu("MainMenu");
    NSApp->setMainMenu(mainMenu);
    // The application keeps its own reference to the main menu, so the one from new is given up
    // here; setMainMenu(nullptr) at the end lets go of the last.
    mainMenu->release();

    auto* bar = new UMenuBar;
    auto* edit = new UMenu(u"Edit");
    edit->changeFlags(UMenuItem::kFixedState, true);
    UMenuItem* undo = edit->addCommandItem(u"Undo");
    undo->setName(kUndoMenuItem);
    // Undo and Redo share the letter z and differ in Shift alone, so the presses below also show
    // that a disabled Undo does not take the key of Redo or pass its own on to it.
    undo->setKey(UKeyCode(u'z', 0, UKeyCode::kCommand));
    undo->setEnabled(false);
    UMenuItem* redo = edit->addCommandItem(u"Redo");
    redo->setName(kRedoMenuItem);
    redo->setKey(UKeyCode(u'z', 0, UKeyCode::kCommand | UKeyCode::kShift));
    redo->setEnabled(true);
    bar->addMenu(edit);
    ASSERT_TRUE(bar->install(nullptr));
    // Precondition of the whole test: with a key window, the action could be answered before it
    // reached the delegate.
    ASSERT_EQ(NSApp->keyWindow(), nullptr);

    // Sends a key-down to the application with window number 0, so it belongs to no window and is
    // left to the main menu.
    auto press = [](const std::u16string& key, NSUInteger mask) {
        NSApp->sendEvent(
            NSEvent::keyEventWithType(NSKeyDown, {0, 0}, mask, 0, 0, key, key, false, 0));
    };
    press(u"z", NSCommandKeyMask);
    EXPECT_TRUE(recorder.fired.empty()) << "the disabled Undo fired";
    press(u"Z", NSCommandKeyMask | NSShiftKeyMask);
    EXPECT_EQ(recorder.fired, std::vector<std::string>{"Edit/Redo"});

    bar->dropReference();
    NSApp->setMainMenu(nullptr);
    GCommandManager::instance()->removeCommandHandler(&recorder);
    NSApp->setDelegate(before);
    delegate->release();
    // The backend is a local of this test, so the global pointer to it is cleared last, after the
    // menu and the delegate that may still use it are gone.
    NSSetWindowBackend(nullptr);
}

TEST(CocoaAppDelegateTest, DocumentsTerminationAndAboutGoToTheApplication) {
    auto* delegate = new DWQLCocoa1250611512_AppDelegate;
    EXPECT_FALSE(delegate->applicationOpenFile("/tmp/none.syx"));       // no application yet
    EXPECT_EQ(delegate->applicationShouldTerminate(), NSTerminateNow);  // no controller
    EXPECT_EQ(delegate->applicationDockMenu(), nullptr);
    {
        // Constructing the application is enough for the delegate to find it. The inner scope ends
        // it before the delegate is released.
        DocumentApplication application;
        delegate->applicationOpenFiles({"/tmp/a.syx", "/tmp/b.syx", "/tmp/c.syx"});
        EXPECT_EQ(application.opened, (std::vector<std::string>{"a.syx", "b.syx", "c.syx"}));
        // This is the fourth document recorded, so openFile() accepts it and the delegate passes
        // that answer back.
        EXPECT_TRUE(delegate->applicationOpenFile("/tmp/d.syx"));
        EXPECT_TRUE(delegate->tryToPerform("orderFrontStandardAboutPanel:", nullptr));
        EXPECT_EQ(application.aboutBoxes, std::vector<int32>{0});
        EXPECT_EQ(delegate->applicationDockMenu(), nullptr);  // no controller
    }
    delegate->release();
}

// Three cases: no target and nobody who knows the action, a target that does not respond to it,
// and one that does. The first two have to come back as false without raising; true says that the
// action was delivered.
TEST(CocoaAppDelegateTest, TheApplicationSendsToATargetThatAnswersOnly) {
    DWQLApplication* application = new DWQLApplication;
    auto* delegate = new DWQLCocoa1250611512_AppDelegate;
    EXPECT_FALSE(application->sendAction("frobnicate:", nullptr, nullptr));
    EXPECT_FALSE(application->sendAction("frobnicate:", delegate, nullptr));
    EXPECT_TRUE(application->sendAction("orderFrontStandardAboutPanel:", delegate, nullptr));
    delegate->release();
    application->release();
}

class VolumeListener : public CmObject {
public:
    // Records the message and the name of the volume's root, or "-" if the message carries no
    // root, so a missing path would be visible in the comparison.
    int32 handleMessage(FMessage& message) override {
        auto* root = static_cast<FNPath*>(message.getObject("kRootPath"));
        heard.push_back(std::string(message.getMessageID()) + " " +
                        (root ? String(root->getName()).chars8() : std::string("-")));
        return 1;
    }
    std::vector<std::string> heard;
};

TEST(CocoaAppDelegateTest, VolumeNotificationsReachTheFileSystemsListeners) {
    auto* delegate = new DWQLCocoa1250611512_AppDelegate;
    VolumeListener listener;
    FNFileSystem::instance()->addVolumeListener(&listener);
    delegate->onMount({{"NSDevicePath", "/media/PULSAR"}});
    delegate->onUnmount({{"NSDevicePath", "/media/PULSAR"}});
    delegate->onMount({{"Other", "/media/X"}});  // no path: nothing
    // Delivers the messages that wait in the messenger's queue. It has to run before the listener
    // is removed, or the log would stay empty.
    FMessenger::instance()->dispatchPosted();
    FNFileSystem::instance()->removeVolumeListener(&listener);
    // Two entries for three notifications: the one without NSDevicePath produced no message. The
    // name is the last part of the path, so /media/PULSAR is heard as PULSAR.
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"VolMount PULSAR", "VolUnmount PULSAR"}));
    delegate->release();
}

// The Dock menu lists the windows of the menu bar's Windows menu and brings
// the chosen one to the front; with a controller and its menu bar, and
// windows opened on the window system.
void checkDockMenu() {
    // Home, configuration, data and temporary folders are redirected before the event handler
    // exists, so whatever the program reads or writes from its start on stays inside this folder
    // and does not depend on the user's settings.
    KestrovanTest::TemporaryFolder folder;
    for (const char* sub : {"home", "config", "data", "tmp"}) folder.makeFolder(sub);
    setenv("HOME", (folder / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    setenv("TMPDIR", (folder / "tmp").c_str(), 1);
    CocoaEventHandler::instance();
    DWQLCocoa1250611512_AppDelegate* delegate = getApplicationDelegate();
    ASSERT_NE(delegate, nullptr);
    KestrovanTest::RecordingApplication application;
    UpdateHandler::instance(true);
    auto* controller = new UController;
    EXPECT_EQ(delegate->applicationDockMenu(), nullptr);  // no menu bar
    auto* bar = new UMenuBar;
    controller->installMenuBar(bar);
    // The delegate answers with no menu at all, not an empty one, in each state that has nothing
    // to show: no menu bar, no Windows menu, and a Windows menu without entries.
    EXPECT_EQ(delegate->applicationDockMenu(), nullptr);  // no Windows menu
    ASSERT_TRUE(bar->addWindowsMenu());
    EXPECT_EQ(delegate->applicationDockMenu(), nullptr);  // nothing listed

    // The Windows menu lists the windows of a main window; the first is a
    // Carbon window.
    auto* main = new UWindow(URect(0, 0, 80, 60), "main");
    ASSERT_TRUE(main->open());
    std::vector<UWindow*> listed;
    constexpr uint32 kCarbonStyle = 0x80000;
    for (const char16* title :
         {u"Classic", u"Upload", u"Settings", u"Fen\u00eatre", u"\u65e5\u672c"}) {
        // The list is empty on the first pass alone, so "Classic" becomes the Carbon window and
        // the other four open as Cocoa windows.
        auto* window =
            new UWindow(URect(100, 100, 180, 160), "listed", listed.empty() ? kCarbonStyle : 0);
        window->setTitle(title);
        // Made a child of the main window before it opens, since the Windows menu lists the
        // windows that belong to a main window.
        main->addChildWindow(window);
        ASSERT_TRUE(window->open());
        listed.push_back(window);
    }
    auto* shown = static_cast<NSWindow*>(listed[4]->getNativeWindow());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(NSApp->keyWindow(), shown) << "the last one opened is in front";

    NSMenu* menu = delegate->applicationDockMenu();
    ASSERT_NE(menu, nullptr);
    // Five entries for six open windows: the main window itself is not listed.
    ASSERT_EQ(menu->numberOfItems(), 5);
    EXPECT_EQ(menu->itemAtIndex(0)->title(), "Classic");
    EXPECT_EQ(menu->itemAtIndex(1)->title(), "Upload");
    EXPECT_EQ(menu->itemAtIndex(2)->title(), "Settings");
    // Titles keep every character (the menu's titles are UTF-8).
    EXPECT_EQ(menu->itemAtIndex(3)->title(), "Fen\xC3\xAAtre");
    // The two characters U+65E5 and U+672C take three bytes each in UTF-8.
    EXPECT_EQ(menu->itemAtIndex(4)->title(), "\xE6\x97\xA5\xE6\x9C\xAC");
    NSMenuItem* item = menu->itemAtIndex(2);
    // The entries act on the delegate directly, so choosing one does not depend on which window is
    // key.
    EXPECT_EQ(item->target(), delegate);

    // Choosing "Settings" brings its window to the front of the window
    // system and of the framework's window order.
    EXPECT_TRUE(menu->performActionForItemAtIndex(2));
    EXPECT_EQ(NSApp->keyWindow(), static_cast<NSWindow*>(listed[2]->getNativeWindow()));
    EXPECT_TRUE(listed[2]->isFrontWindow());
    EXPECT_FALSE(listed[4]->isFrontWindow());
    // So does the Carbon window, which has no Cocoa window of its own.
    EXPECT_TRUE(menu->performActionForItemAtIndex(0));
    EXPECT_TRUE(listed[0]->isFrontWindow());
    EXPECT_FALSE(listed[2]->isFrontWindow());
    // The caller owns the menu it was given and releases it. A menu does not follow later changes
    // here: the test asks for a new one after closing a window.
    menu->release();

    // A window that closes leaves the Dock menu with it.
    listed[1]->closeWindow();
    menu = delegate->applicationDockMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->numberOfItems(), 4);
    // With "Upload" closed, "Settings" moves up from index 2 to index 1.
    EXPECT_EQ(menu->itemAtIndex(1)->title(), "Settings");
    menu->release();

    // The rest close as at the program's end, taking their platform windows.
    for (UWindow* window : {listed[0], listed[2], listed[3], listed[4], main})
        window->closeWindow();
    // The controller and its menu bar are still there, but with all windows closed the answer is
    // again no menu.
    EXPECT_EQ(delegate->applicationDockMenu(), nullptr);
}

// Needs a child process of its own, since checkDockMenu() changes environment variables and leaves
// its controller and menu bar in place.
TEST_F(CocoaApplicationTest, TheDockMenuListsTheWindowsAndBringsOneToTheFront) {
    EXPECT_EXIT(
        {
            checkDockMenu();
            KestrovanTest::exitWithTheFailures();
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
