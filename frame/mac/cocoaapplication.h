// The window system's application object and its delegate, tied to the
// framework: DWQLApplication guards every event it dispatches and hands key
// events of Carbon windows to Carbon; the delegate turns the application's
// life (launch, termination, activation, documents, the Dock menu) and the
// standard Edit and File actions into calls on the application object, the
// controller and the commands. The "menubar" description builds the main
// menu: the application menu (About, Preferences, Quit) and Help.
#pragma once

#include <map>
#include <string>

#include "appkit/nsaction.h"
#include "appkit/nsapplication.h"
#include "appkit/nsview.h"

namespace Kestrovan {
class UWindow;
class VolumeWatcher;
}  // namespace Kestrovan

class DWQLApplication : public NSApplication, public NSActionTarget, public NSMenuItemValidation {
public:
    const char* className() const override { return "DWQLApplication"; }
    // Makes a DWQLApplication the shared application (when none exists yet).
    static NSApplication* sharedApplication();

    // Inside the exception guard: a key event of a Carbon window goes to
    // its focused view (or the window, not propagated); what Carbon does not
    // take goes to the window system's own dispatch.
    void sendEvent(NSEvent* event) override;
    // The window system's sending first; when that finds no one, the target
    // itself when it answers the action.
    bool sendAction(SEL action, NSObject* target, NSObject* sender);
    // Quit is disabled while a modal window runs.
    bool validateMenuItem(NSMenuItem* item) override;

    // "terminate:".
    bool respondsToSelector(SEL action) const override;
    bool tryToPerform(SEL action, NSObject* sender) override;
};

class DWQLCocoa1250611512_AppDelegate : public NSResponder,
                                        public NSApplicationDelegate,
                                        public NSActionTarget,
                                        public NSMenuItemValidation {
public:
    const char* className() const override { return "DWQLCocoa1250611512_AppDelegate"; }

    // Made and installed on the first call (with the shared application and
    // the main menu) when the framework is the program's own code; null
    // when it is loaded into another program. Later calls answer the same.
    static DWQLCocoa1250611512_AppDelegate* instance();
    // What stands for the class when its bundle is asked for.
    static const void* bundleClassKey();

    // Starts watching the volumes, then starts the application object's main
    // operation.
    void applicationDidFinishLaunching() override;
    NSApplicationTerminateReply applicationShouldTerminate() override;
    bool applicationOpenFile(const std::string& path) override;
    void applicationOpenFiles(const std::vector<std::string>& paths) override;
    void applicationWillBecomeActive() override;
    void applicationWillResignActive() override;
    // The application saves what it can without the display
    // (UApplication::onDisplayLost).
    void applicationDisplayLost() override;
    // The windows the controller's menu bar lists in its Windows menu, in
    // that order, one entry each; null when there is nothing to list.
    NSMenu* applicationDockMenu() override;

    // The entry's window comes to the front, then the application.
    void selectWindowFromDock(NSObject* item);
    void orderFrontStandardAboutPanel(NSObject* sender);
    // A volume was mounted or unmounted; the notification's user info
    // carries the path under "NSDevicePath".
    void onMount(const std::map<std::string, std::string>& userInfo);
    void onUnmount(const std::map<std::string, std::string>& userInfo);
    // The mounts and unmounts of the system reach onMount and onUnmount on
    // the main thread while the delegate watches them: from launch until
    // it goes, or until the process exits, whichever comes first. False when
    // the mount table cannot be watched.
    bool startWatchingVolumes();
    void stopWatchingVolumes();
    // The watcher while the volumes are watched, else null.
    Kestrovan::VolumeWatcher* getVolumeWatcher() const { return volumeWatcher; }

    // A framework entry answers for itself; Preferences is enabled while its
    // command can fire; anything else is enabled.
    bool validateMenuItem(NSMenuItem* item) override;

    // The standard actions and the Dock's and About's: by the table of the
    // actions the class answers.
    bool respondsToSelector(SEL action) const override;
    bool tryToPerform(SEL action, NSObject* sender) override;

protected:
    // Stops watching the volumes.
    ~DWQLCocoa1250611512_AppDelegate() override;

private:
    static DWQLCocoa1250611512_AppDelegate* install();

    Kestrovan::VolumeWatcher* volumeWatcher = nullptr;
};

// The object a Dock menu entry carries to find its window again; the window
// is not retained.
class DWQLCocoa_DockMenuWindowObject : public NSObject {
public:
    const char* className() const override { return "DWQLCocoa_DockMenuWindowObject"; }
    DWQLCocoa_DockMenuWindowObject* initWithUWindow(Kestrovan::UWindow* window) {
        uwindowField = window;
        return this;
    }
    Kestrovan::UWindow* uwindow() const { return uwindowField; }

private:
    Kestrovan::UWindow* uwindowField = nullptr;
};

namespace Kestrovan {
// The delegate the event handler installed (null when none).
DWQLCocoa1250611512_AppDelegate* getApplicationDelegate();
}  // namespace Kestrovan
