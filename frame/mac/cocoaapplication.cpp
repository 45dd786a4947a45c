/*
 * Joins the Cocoa application object and its delegate to the framework. Key events are offered to
 * the Carbon focus or window before NSApplication dispatches them, and menu selectors are looked
 * up in two tables that lead to framework commands or delegate methods. Application callbacks such
 * as launch, quit, file opening, activation and the Dock menu are passed on to UApplication and
 * UController, and volume changes to FNFileSystem. Installation happens once and in a fixed order:
 * application object, delegate, menu bar, then the global pointer. Volume watching starts at
 * launch and has to stop before the delegate or the process goes.
 */
#include "frame/mac/cocoaapplication.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "appkit/nsbundle.h"
#include "appkit/nsmenu.h"
#include "appkit/nsstringobject.h"
#include "appkit/nswindow.h"
#include "carbon/carbonevents.h"
#include "containers/cmlinkedlist.h"
#include "frame/mac/cocoacommands.h"
#include "frame/mac/cocoaconversions.h"
#include "frame/mac/cocoaplatformmenu.h"
#include "frame/mac/cocoawindowflush.h"
#include "frame/mac/volumewatcher.h"
#include "gui/core/uapplication.h"
#include "gui/core/ucontroller.h"
#include "gui/core/udesktop.h"
#include "gui/menus/umenubar.h"
#include "gui/views/utooltip.h"
#include "gui/views/uwindow.h"
#include "storage/fnfilesystem.h"
#include "storage/fnpath.h"

using namespace Kestrovan;

namespace {

// Used both as the Quit item's action and in DWQLApplication's comparisons, so the two cannot
// drift apart.
constexpr const char* kTerminate = "terminate:";
constexpr const char* kRunPreferences = "runPreferences:";

NSApplication* makeApplication() {
    return new DWQLApplication;
}

// The standard actions and the commands they fire.
struct StandardAction {
    const char* action;
    // Category and command together name one framework command: "saveDocumentAs:" fires "File",
    // "Save As".
    const char* category;
    const char* command;
};
// A selector listed here is answered by the delegate with no further code, since
// respondsToSelector and tryToPerform both search this table.
constexpr StandardAction kStandardActions[] = {
    {"selectAll:", "Edit", "Select All"},
    {"delete:", "Edit", "Delete"},
    {"paste:", "Edit", "Paste"},
    {"copy:", "Edit", "Copy"},
    {"cut:", "Edit", "Cut"},
    {"redo:", "Edit", "Redo"},
    {"undo:", "Edit", "Undo"},
    {"revertDocumentToSaved:", "File", "Revert"},
    {"saveDocumentAs:", "File", "Save As"},
    {"saveDocument:", "File", "Save"},
    {"performClose:", "File", "Close"},
    {kRunPreferences, "File", "Preferences"},
};

// The other actions the delegate answers.
using DelegateAction = void (DWQLCocoa1250611512_AppDelegate::*)(NSObject*);
// For actions that need a delegate method and the sender, rather than a framework command.
struct OwnAction {
    const char* action;
    DelegateAction method;
};
const OwnAction kOwnActions[] = {
    {"selectWindowFromDock:", &DWQLCocoa1250611512_AppDelegate::selectWindowFromDock},
    {"orderFrontStandardAboutPanel:",
     &DWQLCocoa1250611512_AppDelegate::orderFrontStandardAboutPanel},
};

// The result points into the constant table, so it stays valid and is not to be freed. Null means
// the selector is not a standard action.
const StandardAction* findStandardAction(SEL action) {
    for (const StandardAction& entry : kStandardActions)
        if (NSEqualSelectors(action, entry.action))
            return &entry;
    return nullptr;
}

// Set as the last step of install(). It stays null when this code is loaded into another program.
DWQLCocoa1250611512_AppDelegate* gDelegate = nullptr;

// The "menubar" description: the main menu with the application menu
// (item 0) and the Help menu (item 1). Nothing shows a menu bar here; its
// key equivalents work through the main menu.
bool buildMenubar(NSObject*) {
    // Needs NSApp to exist already, which install() ensures by making the shared application
    // before it loads "menubar".
    NSMenu* mainMenu = new NSMenu("MainMenu");
    NSMenu* applicationMenu = new NSMenu("NewApplication");
    applicationMenu->addItemWithTitle("About NewApplication", "orderFrontStandardAboutPanel:", u"");
    applicationMenu->addItem(NSMenuItem::separatorItem());
    applicationMenu->addItemWithTitle("Preferences…", kRunPreferences, u",");
    applicationMenu->addItem(NSMenuItem::separatorItem());
    applicationMenu->addItemWithTitle("Quit NewApplication", kTerminate, u"q");
    NSMenu* helpMenu = new NSMenu("Help");
    helpMenu->addItemWithTitle("NewApplication Help", "showHelp:", u"?");
    // The two top-level items have no action of their own; they only carry their submenus.
    NSMenuItem* applicationItem = mainMenu->addItemWithTitle("NewApplication", nullptr, u"");
    mainMenu->setSubmenu(applicationMenu, applicationItem);
    NSMenuItem* helpItem = mainMenu->addItemWithTitle("Help", nullptr, u"");
    mainMenu->setSubmenu(helpMenu, helpItem);
    NSApp->setMainMenu(mainMenu);
    // Each menu is attached by now and retained by its holder, so only the references from new are
    // given up here.
    applicationMenu->release();
    helpMenu->release();
    mainMenu->release();
    return true;
}

// Does nothing without a file system or a device path. Both checks come before the path is
// allocated, so an early return leaves nothing to release.
void broadcastVolume(const char* message, const std::map<std::string, std::string>& userInfo) {
    FNFileSystem* fileSystem = FNFileSystem::instance();
    if (!fileSystem)
        return;
    auto found = userInfo.find("NSDevicePath");
    if (found == userInfo.end())
        return;
    FNPath* path = new FNPath(FNPath::kFile);
    path->setFromPosixPath(found->second.c_str());
    // The message takes the path over.
    fileSystem->broadcastVolumeMessage(message, path);
}

// The delegates that watch the volumes, so that no watcher's thread outlives
// the exit. Never destroyed: the exit handler may run after the statics have
// gone.
std::vector<DWQLCocoa1250611512_AppDelegate*>& watchingDelegates() {
    static auto* delegates = new std::vector<DWQLCocoa1250611512_AppDelegate*>;
    return *delegates;
}

void stopWatchingAtExit() {
    // Over a copy: each stop leaves the list.
    std::vector<DWQLCocoa1250611512_AppDelegate*> delegates = watchingDelegates();
    for (DWQLCocoa1250611512_AppDelegate* delegate : delegates) delegate->stopWatchingVolumes();
}

}  // namespace

// --- DWQLApplication ----------------------------------------------------------------

NSApplication* DWQLApplication::sharedApplication() {
    return NSApplication::sharedApplicationMadeBy(&makeApplication);
}

// A key event is offered to Carbon first and reaches NSApplication only if Carbon did not handle
// it. Other events go straight to NSApplication, and a null event is dropped.
void DWQLApplication::sendEvent(NSEvent* event) {
    guardCocoaCall([this, event] {
        if (!event)
            return;
        if (event->type() == NSKeyDown || event->type() == NSKeyUp) {
            WindowRef window = HIWindowFromCGWindowID(uint32_t(event->windowNumber()));
            EventRef carbonEvent = event->eventRef();
            if (window && carbonEvent) {
                // Starts as not handled, so that an event for which no target is found still falls
                // through to NSApplication.
                OSStatus status = eventNotHandledErr;
                HIViewRef focus = nullptr;
                if (HIViewGetFocus(window, &focus) == noErr && focus) {
                    ControlKind kind{};
                    // Only Apple's own edit text control gets the extra parameter; other focused
                    // views receive the event unchanged.
                    if (HIViewGetKind(focus, &kind) == noErr &&
                        kind.signature == kControlKindSignatureApple &&
                        kind.kind == kControlKindEditText) {
                        const uint32_t offered = 1;
                        SetEventParameter(carbonEvent, CarbonFourCC("TXKB"), typeBoolean,
                                          sizeof offered, &offered);
                    }
                    if (EventTargetRef target = HIViewGetEventTarget(focus))
                        status = SendEventToEventTarget(carbonEvent, target);
                } else if (EventTargetRef target = GetWindowEventTarget(window)) {
                    // Reached only when the window reports no focused view. A focused view without
                    // an event target does not fall back to the window. The option keeps the event
                    // from travelling on to targets beyond the window.
                    status = SendEventToEventTargetWithOptions(carbonEvent, target,
                                                               kEventTargetDontPropagate);
                }
                // Any status but noErr, including eventNotHandledErr, lets the normal dispatch
                // below run.
                if (status == noErr)
                    return;
            }
        }
        NSApplication::sendEvent(event);
    });
}

bool DWQLApplication::sendAction(SEL action, NSObject* target, NSObject* sender) {
    if (NSSendAction(action, target, sender))
        return true;
    // Second route, for targets that NSSendAction could not serve but that answer selectors
    // through NSActionTarget. The target's claim to respond decides the result; what tryToPerform
    // returns is not looked at.
    auto* answering = dynamic_cast<NSActionTarget*>(target);
    if (target && answering && answering->respondsToSelector(action)) {
        answering->tryToPerform(action, sender);
        return true;
    }
    return false;
}

// Quit is disabled while a modal window is up. Other items, and a null item, count as valid.
bool DWQLApplication::validateMenuItem(NSMenuItem* item) {
    if (item && NSEqualSelectors(item->action(), kTerminate) && modalWindow())
        return false;
    return true;
}

bool DWQLApplication::respondsToSelector(SEL action) const {
    return NSEqualSelectors(action, kTerminate);
}

// Must accept exactly what respondsToSelector accepts, because sendAction asks that first.
bool DWQLApplication::tryToPerform(SEL action, NSObject*) {
    if (!NSEqualSelectors(action, kTerminate))
        return false;
    terminate();
    return true;
}

// --- The delegate --------------------------------------------------------------------

DWQLCocoa1250611512_AppDelegate* DWQLCocoa1250611512_AppDelegate::instance() {
    // The static runs install() once and keeps its result, even a null one. Code reached from
    // install() must not call this method, as the static would still be initialising.
    static DWQLCocoa1250611512_AppDelegate* installed = install();
    return installed;
}

const void* DWQLCocoa1250611512_AppDelegate::bundleClassKey() {
    // Only the address matters: it lies inside this binary, which lets install() find the bundle
    // the code was loaded from.
    static const char classKey = 0;
    return &classKey;
}

DWQLCocoa1250611512_AppDelegate* DWQLCocoa1250611512_AppDelegate::install() {
    // The bundles match only when this code belongs to the running program itself.
    if (NSBundle::mainBundle() != NSBundle::bundleForClass(bundleClassKey())) {
        // Loaded into another program: the host's application stays.
        NSApplicationLoad();
        return nullptr;
    }
    auto* delegate = new DWQLCocoa1250611512_AppDelegate;
    // Has to come before the menu bar is loaded: this call creates the application object that
    // buildMenubar reaches as NSApp.
    DWQLApplication::sharedApplication()->setDelegate(delegate);
    // The builder must be registered before loadNibNamed asks for that name.
    NSBundle::registerNib("menubar", &buildMenubar);
    NSBundle::loadNibNamed("menubar", delegate);
    gDelegate = delegate;
    return delegate;
}

DWQLCocoa1250611512_AppDelegate::~DWQLCocoa1250611512_AppDelegate() {
    // The watcher's callback and the list of watching delegates both hold a bare pointer to this
    // object, so both must let go before it is destroyed.
    stopWatchingVolumes();
}

void DWQLCocoa1250611512_AppDelegate::applicationDidFinishLaunching() {
    // The result is ignored: a launch goes on even when volumes cannot be watched.
    startWatchingVolumes();
    // Without an application object (a program that runs the loop before
    // making one) there is nothing to start.
    if (UApplication* application = getApplication())
        application->onLaunched();
}

// The controller's quit decides, and a false result cancels the termination. With no controller
// there is nothing to ask, so the program ends at once.
NSApplicationTerminateReply DWQLCocoa1250611512_AppDelegate::applicationShouldTerminate() {
    UController* controller = UController::peekInstance();
    if (!controller)
        return NSTerminateNow;
    return controller->quit(false) ? NSTerminateNow : NSTerminateCancel;
}

bool DWQLCocoa1250611512_AppDelegate::applicationOpenFile(const std::string& path) {
    UApplication* application = getApplication();
    if (!application)
        return false;
    FNPath* file = new FNPath(FNPath::kFile);
    file->setFromPosixPath(path.c_str());
    bool opened = application->openFile(file, 0);
    // Dropped whether or not the file opened. Unlike the path in broadcastVolume, this one is not
    // taken over by the call.
    file->dropReference();
    return opened;
}

void DWQLCocoa1250611512_AppDelegate::applicationOpenFiles(const std::vector<std::string>& paths) {
    // Results are ignored, so a file that fails to open does not stop the ones after it.
    for (const std::string& path : paths) applicationOpenFile(path);
}

void DWQLCocoa1250611512_AppDelegate::applicationWillBecomeActive() {
    if (UController* controller = UController::peekInstance()) {
        // The state word is 0 while active and 1 after resigning, and is exchanged before the
        // controller hears of the change.
        controller->exchangeStateWord(0);
        controller->setApplicationActive(true);
    }
}

void DWQLCocoa1250611512_AppDelegate::applicationWillResignActive() {
    // Done before the controller check, so tooltips go away even when there is no controller.
    UToolTipCollection::hide();
    if (UController* controller = UController::peekInstance()) {
        controller->exchangeStateWord(1);
        controller->setApplicationActive(false);
    }
}

void DWQLCocoa1250611512_AppDelegate::applicationDisplayLost() {
    if (UApplication* application = getApplication())
        application->onDisplayLost();
}

// Builds one item per window the menu bar collects, afresh on each call. Returns null, not an
// empty menu, when the application, menu bar or windows are missing.
NSMenu* DWQLCocoa1250611512_AppDelegate::applicationDockMenu() {
    UController* controller = UController::peekInstance();
    UMenuBar* bar = controller ? controller->getMenuBar() : nullptr;
    if (!getApplication() || !bar)
        return nullptr;
    CmLinkedList windows;
    // The list only points at the windows, so its destruction at the end of this method leaves
    // them alone.
    windows.setOwnership(CmContainer::kPointsOnly);
    if (!bar->collectWindows(windows) || windows.isEmpty())
        return nullptr;
    NSMenu* menu = new NSMenu("");
    for (int32 i = 0; i < windows.getCount(); i++) {
        auto* window = static_cast<UWindow*>(windows.at(i));
        const char16* title = window->getTitle();
        // An untitled window still gets an item, with an empty title.
        NSMenuItem* item = menu->addItemWithTitle(NSUTF8FromUTF16(title ? title : u""),
                                                  "selectWindowFromDock:", u"");
        item->setTarget(this);
        // Carries the window from the menu item to selectWindowFromDock. The item retains its
        // represented object, so autorelease gives up only this method's reference.
        auto* carrier = (new DWQLCocoa_DockMenuWindowObject)->initWithUWindow(window);
        item->setRepresentedObject(carrier);
        carrier->autorelease();
    }
    return menu;
}

// A sender that is not a menu item, or one without a carrier, is ignored. If the carrier has no
// window, the application is still brought forward.
void DWQLCocoa1250611512_AppDelegate::selectWindowFromDock(NSObject* sender) {
    auto* item = dynamic_cast<NSMenuItem*>(sender);
    auto* carrier =
        item ? dynamic_cast<DWQLCocoa_DockMenuWindowObject*>(item->representedObject()) : nullptr;
    if (!carrier)
        return;
    if (UWindow* window = carrier->uwindow())
        window->toFront();
    NSApp->activateIgnoringOtherApps(true);
}

void DWQLCocoa1250611512_AppDelegate::orderFrontStandardAboutPanel(NSObject*) {
    if (UApplication* application = getApplication())
        application->showAboutBox(0);
}

void DWQLCocoa1250611512_AppDelegate::onMount(const std::map<std::string, std::string>& userInfo) {
    broadcastVolume("VolMount", userInfo);
}

void DWQLCocoa1250611512_AppDelegate::onUnmount(
    const std::map<std::string, std::string>& userInfo) {
    broadcastVolume("VolUnmount", userInfo);
}

// May be called again: it returns true if already watching. After a failed start the field is
// still null, so a later call tries afresh.
bool DWQLCocoa1250611512_AppDelegate::startWatchingVolumes() {
    if (volumeWatcher)
        return true;
    // Captures this without holding a reference, so the watcher must be stopped before the
    // delegate goes.
    auto* watcher = new VolumeWatcher([this](const VolumeChange& change) {
        const std::map<std::string, std::string> userInfo{{"NSDevicePath", change.mountPoint}};
        if (change.mounted)
            onMount(userInfo);
        else
            onUnmount(userInfo);
    });
    if (!watcher->start()) {
        watcher->dropReference();
        return false;
    }
    // Stored only after a successful start, so a non-null field means a started watcher that needs
    // stopping.
    volumeWatcher = watcher;
    // Registered once, after the statics were made (the messenger among
    // them, which the stop needs): the handler runs before they go.
    static const bool exitHandlerRegistered = std::atexit(&stopWatchingAtExit) == 0;
    (void)exitHandlerRegistered;
    watchingDelegates().push_back(this);
    return true;
}

// Safe to repeat: if the exit handler has already stopped the watcher, the destructor's call finds
// null and returns. The watcher is stopped before its reference is dropped.
void DWQLCocoa1250611512_AppDelegate::stopWatchingVolumes() {
    if (!volumeWatcher)
        return;
    std::erase(watchingDelegates(), this);
    volumeWatcher->stop();
    volumeWatcher->dropReference();
    volumeWatcher = nullptr;
}

bool DWQLCocoa1250611512_AppDelegate::validateMenuItem(NSMenuItem* item) {
    // A framework entry (one that answers uMenuItem) answers for itself.
    if (auto* frameworkItem = dynamic_cast<DWQLCocoa1250611512_MenuItem*>(item))
        return frameworkItem->validateUMenuItem();
    // Preferences is enabled only while the framework command it fires can run. Other plain items
    // are always enabled.
    if (item && NSEqualSelectors(item->action(), kRunPreferences))
        return canFireFrameworkCommand("File", "Preferences");
    return true;
}

// Searches the same two tables as tryToPerform, so the answers agree. "paste:" is found in the
// first and "selectWindowFromDock:" in the second; "terminate:" is in neither and is left to
// DWQLApplication.
bool DWQLCocoa1250611512_AppDelegate::respondsToSelector(SEL action) const {
    if (findStandardAction(action))
        return true;
    for (const OwnAction& entry : kOwnActions)
        if (NSEqualSelectors(action, entry.action))
            return true;
    return false;
}

// True means the selector was known, not that the command succeeded: "runPreferences:" fires
// "File", "Preferences" and returns true whatever follows.
bool DWQLCocoa1250611512_AppDelegate::tryToPerform(SEL action, NSObject* sender) {
    if (const StandardAction* entry = findStandardAction(action)) {
        fireFrameworkCommand(entry->category, entry->command);
        return true;
    }
    for (const OwnAction& entry : kOwnActions)
        if (NSEqualSelectors(action, entry.action)) {
            (this->*entry.method)(sender);
            return true;
        }
    return false;
}

namespace Kestrovan {

// Unlike instance(), this never installs anything, so callers must expect null before install()
// has finished.
DWQLCocoa1250611512_AppDelegate* getApplicationDelegate() {
    return gDelegate;
}

}  // namespace Kestrovan
