#include "app/pulsarbrickapp.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "app/ppulsarbrickloadersetup.h"
#include "app/quitsignals.h"
#include "appkit/nsapplication.h"
#include "appkit/nsimage.h"
#include "appkit/nsmenuwindow.h"
#include "appkit/nssavepanel.h"
#include "components/fmessage.h"
#include "components/fmessenger.h"
#include "corefoundation/cfbundle.h"
#include "corefoundation/cfurl.h"
#include "coregraphics/cgimage.h"
#include "devices/pport.h"
#include "devices/pportregistry.h"
#include "devices/ppulsarbrickloader.h"
#include "devices/pstudio.h"
#include "gui/app/ualertcontroller.h"
#include "gui/app/uthreadui.h"
#include "gui/core/ucontroller.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"
#include "storage/fdefaults.h"
#include "storage/fxmlarchive.h"
#include "storage/ualert.h"

namespace Kestrovan {

namespace {

// The name of the program's picture in its resources.
constexpr const char* kIconName = "pulsarbrick-uploader.png";
// Posted to the application to answer a pending quit request.
constexpr const char* kQuitRequest = "Pulsarbrick Quit Request";

// The running executable's path as its bundle names it (links resolved);
// empty when it cannot be found.
std::string executablePath() {
    CFBundleRef bundle = CFBundleGetMainBundle();
    CFURLRef location = bundle ? CFBundleCopyBundleURL(bundle) : nullptr;
    char buffer[4096];
    const bool found =
        location && CFURLGetFileSystemRepresentation(
                        location, true, reinterpret_cast<UInt8*>(buffer), sizeof buffer);
    if (location)
        CFRelease(location);
    return found ? std::string(buffer) : std::string();
}

// The program's picture, from the resources beside the executable's real
// location (the "Contents/Resources" folder of the built program, or a
// "Resources" folder), under the program's own name or the executable's;
// null when there is none.
NSImage* findProgramIcon() {
    const std::string executable = executablePath();
    if (executable.empty())
        return nullptr;
    const size_t slash = executable.rfind('/');
    const std::string folder = executable.substr(0, slash);
    const std::string named = executable.substr(slash + 1) + ".png";
    for (const char* resources : {"/Contents/Resources/", "/Resources/"})
        for (const std::string& name : {std::string(kIconName), named}) {
            const std::string path = folder + resources + name;
            CGDataProviderRef provider = CGDataProviderCreateWithFilename(path.c_str());
            if (!provider)
                continue;
            CGImageRef image = CGImageCreateWithPNGDataProvider(provider, nullptr, true,
                                                                kCGRenderingIntentDefault);
            CGDataProviderRelease(provider);
            if (!image)
                continue;
            auto* icon = new NSImage(image, NSSize{0, 0});
            CGImageRelease(image);
            return icon;
        }
    return nullptr;
}

}  // namespace

PulsarbrickApp::PulsarbrickApp()
    : UApplication(kStandAlone, kTitle),
      // The start's notices, gathered from the first file the start reads
      // (the language choice, read before an alert can be shown whole) and
      // told together once the window can be shown (applyStoredSettings).
      startRefusals(std::make_unique<FXmlArchive::RefusedLoads>()) {
    // The studio becomes the process's studio as it is made.
    new PStudio;
}

PulsarbrickApp::~PulsarbrickApp() {
    // The settings go to disk while the devices and their ports are still
    // there for the save hooks to store. The quit signals are still taken
    // meanwhile: the notice of a save that fails waits for an OK, and the
    // idle passes of its modal run answer a request from outside (a
    // logout's) that comes while it waits (see answerQuitRequest).
    // A start cut short tells what it refused before what it fails to save,
    // and so does a quit that comes while one of the start's notices waits
    // for its OK: the notices after it go to the standard error output.
    startRefusals.reset();
    FXmlArchive::RefusedLoads::tellTheRest();
    savingAtQuit = true;
    if (FDefaultPool* pool = FDefaultPool::instance())
        pool->save(true);
    savingAtQuit = false;
    if (receivingIdle)
        if (UController* controller = UController::peekInstance())
            controller->removeIdleReceiver(this);
    if (FMessenger* messenger = FMessenger::instance())
        messenger->cancelPosted(static_cast<CmObject*>(this));
    if (PStudio* studio = PStudio::getStudio()) {
        studio->shutdown();
        studio->removeAllDevices();
        studio->dropReference();
    }
}

void PulsarbrickApp::applyStoredSettings() {
    // Every start-up procedure has run: the auto savers and load hooks they
    // registered get their stored state now. Only from here on does the
    // pool save, so a start that fails never overwrites the stored file.
    if (FDefaultPool* pool = FDefaultPool::instance())
        pool->applyLoadedData();
    startRefusals.reset();
}

void PulsarbrickApp::onLaunched() {
    applyStoredSettings();
    // A quit asked for during the start's notices (see answerQuitRequest):
    // the window never opens, and the program quits from here.
    if (!quitPending)
        PPulsarbrickLoaderSetup::runDialog();
    if (UController* controller = UController::peekInstance())
        controller->quit(0);
}

bool PulsarbrickApp::initApplication() {
    // The window system groups the windows by the program's name and shows
    // its picture for them; the alert boxes show the picture too.
    NSApplication* platform = NSApplication::sharedApplication();
    platform->setApplicationName(kTitle);
    if (NSImage* icon = findProgramIcon()) {
        platform->setApplicationIconImage(icon);
        icon->release();
    }
    if (UController* controller = UController::peekInstance(); controller && !receivingIdle) {
        QuitSignals::install();
        controller->addIdleReceiver(this);
        receivingIdle = true;
    }
    // The stored settings, before the devices are made: the loader connects
    // to the MIDI ports chosen in an earlier run as the studio starts it.
    if (FDefaultPool* pool = FDefaultPool::instance())
        pool->load();
    if (PStudio* studio = PStudio::getStudio())
        studio->detectDevices();
    if (PPortRegistry* registry = PPortRegistry::peekInstance()) {
        for (int32 i = 0; i < registry->getPortCount(); i++)
            if (PPort* port = registry->getPort(i))
                port->setVisible(true);
    }
    return true;
}

void PulsarbrickApp::onDisplayLost() {
    // Called on the main thread where the display's loss was found, which
    // never goes back to the display: whatever follows is told on the
    // standard error output.
    AlertGlobals::alertBox = nullptr;
    gSettingsNoticesUnattended = true;
    PStudio* studio = PStudio::getStudio();
    PDevice* device = studio ? studio->findDevice(PPulsarbrickLoader::kDeviceName) : nullptr;
    auto* loader = device && device->isOfClass("PPulsarbrickLoader", true)
                       ? static_cast<PPulsarbrickLoader*>(device)
                       : nullptr;
    if (loader && (loader->isBusy() || !loader->joinUploadThread(0))) {
        std::fprintf(stderr,
                     "The display went during the firmware upload; the upload goes on to its "
                     "end.\n");
        // The upload's alerts, which the main thread will never show, are
        // told on the standard error output by the upload thread itself,
        // which then goes on.
        UThreadUI::setRequestsEnded(true);
        loader->joinUploadThread(-1);
    }
    // A success posted for the window (the upload ended, its alert not yet
    // shown) is told the same way.
    if (FMessenger* messenger = FMessenger::instance(); loader && messenger) {
        if (messenger->hasPosted(static_cast<CmObject*>(loader),
                                 PPulsarbrickLoader::kSuccessMessage)) {
            FMessage success(PPulsarbrickLoader::kSuccessMessage);
            loader->handleMessage(success);
        }
    }
    // The settings, the chosen ports among them.
    UApplication::onDisplayLost();
}

int32 PulsarbrickApp::handleMessage(FMessage& message) {
    if (message.isMessage("Idle")) {
        if (QuitSignals::takeRequest()) {
            quitPending = true;
            // Nobody may be there to answer a notice (a logout's request):
            // what a save fails to write is told on the standard error
            // output, and the quit does not wait for an OK.
            gSettingsNoticesUnattended = true;
        }
        // Answered as a posted message, outside the idle pass: closing the
        // window takes back the messages posted to it, which must not wait on
        // the messenger while the pass holds the controller's idle lock.
        if (quitPending)
            if (FMessenger* messenger = FMessenger::instance())
                messenger->post(static_cast<CmObject*>(this), new FMessage(kQuitRequest), true);
        return 0;
    }
    if (message.isMessage(kQuitRequest)) {
        if (quitPending)
            answerQuitRequest();
        return 0;
    }
    return UApplication::handleMessage(message);
}

void PulsarbrickApp::answerQuitRequest() {
    // The window has gone and the settings are being written: the program
    // ends once they are. A notice of a save that failed, which nobody may
    // be there to answer, is closed as answered once the request has waited
    // its seconds; what it says is on the standard error output already.
    if (savingAtQuit) {
        NSWindow* modal = NSApplication::sharedApplication()->modalWindow();
        if (modal && QuitSignals::anySignalEndsAtOnce())
            cancelModalWindow(modal, false);
        return;
    }
    UDesktop* desktop = UDesktop::peekInstance();
    UWindow* window =
        desktop ? desktop->findWindowByControllerId("PPulsarbrickLoaderSetup") : nullptr;
    if (!window || !window->isOpen()) {
        // One of the start's notices, shown before the window: it is on the
        // standard error output already and closes as answered; the start
        // goes on, tells what it has not shown there, and quits where the
        // window would have opened (onLaunched), never from inside the
        // delivery of this message.
        if (NSWindow* notice = NSApplication::sharedApplication()->modalWindow()) {
            cancelModalWindow(notice, false);
            return;
        }
        quitPending = false;
        if (UController* controller = UController::peekInstance())
            controller->quit(0);
        return;
    }
    // Not while an alert, the file dialog or a menu is open over the window:
    // the request waits until the user has answered it, but not for ever (a
    // logout's request finds nobody to answer): once it has waited as long
    // as a second signal is waited for, the menu is closed as dismissed, the
    // alert or dialog as cancelled (the menu first: it may be open over the
    // dialog), and a later pass answers the request.
    NSWindow* modal = NSApplication::sharedApplication()->modalWindow();
    const bool menuOpen = !NSMenuTracking::openWindows().empty();
    if (modal != window->getNativeWindow() || menuOpen) {
        if (QuitSignals::anySignalEndsAtOnce()) {
            if (menuOpen)
                NSMenuTracking::cancel();
            else if (modal)
                cancelModalWindow(modal);
        }
        return;
    }
    auto* setup = dynamic_cast<PPulsarbrickLoaderSetup*>(window->getController());
    // During an upload the window refuses, and the request waits for its end.
    if (setup && setup->quitUnlessBusy())
        quitPending = false;
}

void PulsarbrickApp::cancelModalWindow(NSWindow* modal, bool tellAlert) {
    // An alert or a dialog of the framework closes without a button: an
    // alert answers 0, a dialog its cancel.
    if (UDesktop* desktop = UDesktop::peekInstance())
        for (UWindow* each : desktop->getWindows())
            if (each->getNativeWindow() == modal) {
                if (tellAlert)
                    tellClosedAlert(each);
                each->closeWindow();
                return;
            }
    // The file dialog is cancelled as its Cancel does, any other modal run
    // stopped; the loop that waits for its next event sees it with an event
    // behind it.
    NSApplication* application = NSApplication::sharedApplication();
    if (auto* panel = dynamic_cast<NSSavePanel*>(modal))
        panel->cancel();
    else
        application->abortModal();
    application->postEvent(
        NSEvent::otherEventWithType(NSApplicationDefined, {0, 0}, 0, NSDate::now(), 0, 0, 0, 0),
        false);
}

void PulsarbrickApp::tellClosedAlert(UWindow* window) {
    // What the alert said (an upload's result among others) is seen by
    // nobody: it goes to the standard error output, where a log keeps it.
    IController* controller = window->getController();
    void* found = nullptr;
    if (!controller || controller->getInterface(FObject::iid, &found) != kResultOk || !found)
        return;
    auto* object = static_cast<FObject*>(found);
    if (object->isOfClass(CmObject::kClassName, true) &&
        object->isOfClass(UAlertController::kClassName, true))
        if (const char16* text = static_cast<UAlertController*>(object)->getText()) {
            String line(text);
            line.narrow(65001);
            if (line.chars8())
                std::fprintf(stderr, "%s\n", line.chars8());
        }
    object->dropReference();
}

int32 startApplication() {
    // Its folders (the translations, the resources) are found from the
    // program's own file: without it the program cannot start.
    if (!CFBundleGetMainBundle()) {
        std::fprintf(stderr,
                     "%s: cannot find the program's own file (neither /proc/self/exe nor the "
                     "path it was started by names it), so it cannot find its folders\n",
                     program_invocation_short_name);
        return 1;
    }
    auto* application = new PulsarbrickApp;
    application->run();
    application->dropReference();
    return 0;
}

}  // namespace Kestrovan
