// The harness of the tests that use the uploader as a person would: the
// application runs in a fresh child of the test program, on the X server,
// with the in-process MIDI services and a simulated Pulsarbrick on their
// virtual endpoints, its clock running faster, and a script of steps makes
// the XTest clicks and keys on the main thread once what the user would
// wait for has come. Here are what the script sees of the uploader, what it
// does, the script itself, the steps that choose the device's ports, the
// child's start and the tests' fixture.
//
// Its Xlib headers come last: include it after the stand-in's headers, as
// Xlib's macros would break them.
#pragma once

#include <cairo.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/ppulsarbrickloadersetup.h"
#include "app/pulsarbrickapp.h"
#include "appkit/nsapplication.h"
#include "appkit/nsbutton.h"
#include "appkit/nsmenuwindow.h"
#include "appkit/nsrunloop.h"
#include "appkit/nssavepanel.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "base/updatehandler.h"
#include "containers/cmdlinkedlist.h"
#include "coremidi/midiservices.h"
#include "coremidi/miditestcontrol.h"
#include "devices/pmidisetupview.h"
#include "devices/ppulsarbrickloader.h"
#include "devices/pstudio.h"
#include "frame/mac/cocoaeventhandler.h"
#include "gui/app/ualertcontroller.h"
#include "gui/app/upathselectorview.h"
#include "gui/controls/ucontrol.h"
#include "gui/popups/uoptionmenu.h"
#include "gui/values/uvalue.h"
#include "gui/values/uvaluecontainer.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"
#include "support/childdeadline.h"
#include "support/clockscale.h"
#include "support/simulatedpulsarbrick.h"
#include "support/temporaryfolder.h"
#include "support/viewtree.h"
#include "x11display.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace Kestrovan {
// Named: the test sources that use it compile together in one unit.
namespace UploaderScript {

using KestrovanTest::collect;
using KestrovanTest::inWindow;
using KestrovanTest::SimulatedPulsarbrick;
using KestrovanTest::TemporaryFolder;
typedef PPulsarbrickLoader Loader;

class Script;

// The variable by which a test hands its children one settings folder.
constexpr const char* kSettingsVariable = "UPLOADER_FLOW_SETTINGS";

// How much faster the clock runs in the child.
constexpr double kClockFactor = 5.0;

// What one child run keeps until the process ends.
struct Run {
    NSX11Backend* backend = nullptr;
    ClockScale* scale = nullptr;
    Script* script = nullptr;
    SimulatedPulsarbrick* device = nullptr;
    TemporaryFolder* folder = nullptr;
    // The checks of what the quit left (see atTheEnd).
    std::vector<std::function<void()>> atEnd;
};
inline Run run;

// At the end of the child (the application quits through exit, once its
// settings are saved): the checks of what the quit left run, the failures
// of the child's checks are written where the parent shows them and the
// child ends with 1; without failures the device and the folder go and the
// line the parent waits for is written.
inline void reportAtExit() {
    for (const std::function<void()>& check : run.atEnd) check();
    const testing::TestResult* result =
        testing::UnitTest::GetInstance()->current_test_info()->result();
    bool failed = false;
    for (int i = 0; i < result->total_part_count(); i++) {
        const testing::TestPartResult& part = result->GetTestPartResult(i);
        if (part.failed()) {
            failed = true;
            std::fprintf(stderr, "%s:%d: %s\n", part.file_name() ? part.file_name() : "?",
                         part.line_number(), part.message());
        }
    }
    if (failed)
        std::_Exit(1);
    if (run.device) {
        run.device->unpublish();
        delete run.device;
        run.device = nullptr;
    }
    delete run.folder;
    run.folder = nullptr;
    std::fputs("the uploader quit\n", stderr);
}

// --- What the user sees -------------------------------------------------------------

inline Loader* loader() {
    PStudio* studio = PStudio::getStudio();
    PDevice* device = studio ? studio->findDevice(Loader::kDeviceName) : nullptr;
    return device && device->isOfClass("PPulsarbrickLoader", true) ? static_cast<Loader*>(device)
                                                                   : nullptr;
}

inline std::string text(UValue* value) {
    if (!value)
        return "(none)";
    String shown;
    value->toString(shown);
    shown.narrow(65001);
    return shown.chars8() ? shown.chars8() : "";
}

inline std::string loaderText(int32 tag) {
    Loader* device = loader();
    return device ? text(device->getValues()->getValueByTag(tag)) : "(no loader)";
}

inline UWindow* uploaderWindow() {
    UDesktop* desktop = UDesktop::peekInstance();
    UWindow* window =
        desktop ? desktop->findWindowByControllerId("PPulsarbrickLoaderSetup") : nullptr;
    return window && window->isOpen() ? window : nullptr;
}

inline PPulsarbrickLoaderSetup* setup() {
    UWindow* window = uploaderWindow();
    return window ? dynamic_cast<PPulsarbrickLoaderSetup*>(window->getController()) : nullptr;
}

inline UValue* own(int32 tag) {
    PPulsarbrickLoaderSetup* controller = setup();
    return controller ? controller->getValues()->getValueByTag(tag) : nullptr;
}

// The open alert box, when one is up.
inline UWindow* alertWindow() {
    UDesktop* desktop = UDesktop::peekInstance();
    UWindow* window = desktop ? desktop->findWindowByControllerId("UAlertController") : nullptr;
    return window && window->isOpen() ? window : nullptr;
}

inline std::string text8(const std::u16string& text) {
    String copy(text.c_str());
    copy.narrow(65001);
    return copy.chars8() ? copy.chars8() : "";
}

inline std::u16string alertText(UWindow* alert) {
    CmDLinkedList found;
    found.setOwnership(CmContainer::kPointsOnly);
    if (!alert->collectChildrenOfClass("UTextView", found, true))
        return u"(no text)";
    const char16* title = static_cast<UView*>(found.at(0))->getTitle();
    return title ? title : u"";
}

// Brings the screen up to date: the values' pending changes reach the
// controls (as the idle pass delivers them), the server's pending events
// (the exposures of a panel that went away among them) are handled, and
// the windows are drawn and shown.
inline void drawNow() {
    UpdateHandler::instance()->deliverDeferredChanges(nullptr);
    run.backend->sync();
    run.backend->pollEvents();
    NSApplication::sharedApplication()->updateWindows();
    run.backend->sync();
}

inline std::vector<UView*> viewsOf(UWindow* window) {
    std::vector<UView*> all;
    if (window)
        collect(window, all);
    return all;
}

// The first view of the window bound to the value.
inline UView* viewOf(UValue* value) {
    for (UView* view : viewsOf(uploaderWindow()))
        if (auto* control = dynamic_cast<UControl*>(view); control && control->getValue() == value)
            return view;
    return nullptr;
}

inline UOptionMenu* portMenu(int32 tag) {
    for (UView* view : viewsOf(uploaderWindow()))
        if (auto* menu = dynamic_cast<UOptionMenu*>(view))
            if (menu->getValue() && menu->getValue()->getTag() == tag)
                return menu;
    return nullptr;
}

inline UPathSelectorView* pathSelector() {
    for (UView* view : viewsOf(uploaderWindow()))
        if (auto* selector = dynamic_cast<UPathSelectorView*>(view))
            return selector;
    return nullptr;
}

// The text field of the path selector, where a path is typed; null without.
inline UView* pathField() {
    CmDLinkedList found;
    found.setOwnership(CmContainer::kPointsOnly);
    if (!pathSelector() || !pathSelector()->collectChildrenOfClass("UTextEdit", found, true))
        return nullptr;
    return static_cast<UView*>(found.at(0));
}

// The open panel of Browse, while it runs.
inline NSSavePanel* openPanel() {
    return dynamic_cast<NSSavePanel*>(NSApplication::sharedApplication()->modalWindow());
}

// The windows and the loader's state, for a step that waits in vain.
inline std::string describe() {
    std::string out;
    if (UDesktop* desktop = UDesktop::peekInstance())
        for (UWindow* window : desktop->getWindows()) {
            String title(window->getTitle() ? window->getTitle() : u"");
            title.narrow(65001);
            out += std::string("window \"") + (title.chars8() ? title.chars8() : "") + "\" " +
                   window->getClassName() + (window->isOpen() ? " open" : " closed");
            void* found = nullptr;
            if (IController* controller = window->getController();
                controller && controller->getInterface(FObject::iid, &found) == kResultOk && found)
                out += std::string(" controller ") + static_cast<FObject*>(found)->getClassName();
            if (window == alertWindow())
                out += " text \"" + text8(alertText(window)) + "\"";
            out += "\n";
        }
    if (Loader* device = loader())
        out += std::string("loader ") + (device->isBusy() ? "busy" : "idle") + ", status \"" +
               loaderText(Loader::kStatusTag) + "\"\n";
    return out;
}

// --- What the user does -------------------------------------------------------------

inline void clickScreen(int x, int y) {
    Display* display = run.backend->display();
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
}

// A click at a point of the native window's content (top-left origin).
inline void clickIn(const NSWindow* window, int x, int y) {
    Display* display = run.backend->display();
    ::Window child;
    int ox = 0, oy = 0;
    XTranslateCoordinates(display, run.backend->xwindow(window), DefaultRootWindow(display), 0, 0,
                          &ox, &oy, &child);
    clickScreen(ox + x, oy + y);
}

inline void clickView(UView* view) {
    ASSERT_NE(view, nullptr);
    Rect r = inWindow(view);
    clickIn(static_cast<NSWindow*>(view->getWindow()->getNativeWindow()), (r.left + r.right) / 2,
            (r.top + r.bottom) / 2);
}

inline void tap(KeySym sym, bool shifted = false) {
    Display* display = run.backend->display();
    KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    KeyCode code = XKeysymToKeycode(display, sym);
    if (shifted)
        XTestFakeKeyEvent(display, shift, True, CurrentTime);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    if (shifted)
        XTestFakeKeyEvent(display, shift, False, CurrentTime);
    XSync(display, False);
}

// The window as the screen shows it once it is up to date (drawNow), kept
// under the name in the build folder; null when none could be taken (a
// failure).
inline cairo_surface_t* shoot(UWindow* window, const char* name) {
    drawNow();
    cairo_surface_t* shot =
        run.backend->screenshot(static_cast<NSWindow*>(window->getNativeWindow()));
    if (shot)
        EXPECT_EQ(
            cairo_surface_write_to_png(shot, (std::string(SCREENSHOT_FOLDER) + "/" + name).c_str()),
            CAIRO_STATUS_SUCCESS);
    else
        ADD_FAILURE() << "no screenshot " << name;
    return shot;
}

// The open menu's row whose title holds the text, clicked; false without.
// The titles of the rows up to that one go to `titles`, when given.
inline bool chooseMenuRow(const std::string& part, std::vector<std::string>* titles = nullptr) {
    const auto& open = NSMenuTracking::openWindows();
    if (open.empty())
        return false;
    NSMenuWindow* menu = open.front();
    for (size_t row = 0; row < menu->rows().size(); row++) {
        const std::string& title = menu->rows()[row]->title();
        if (titles)
            titles->push_back(title);
        if (title.find(part) != std::string::npos) {
            NSRect r = menu->rowRect(NSInteger(row));
            clickIn(menu, int(r.origin.x + r.size.width / 2), int(r.origin.y + r.size.height / 2));
            return true;
        }
    }
    return false;
}

// The open panel's entry of the name chosen and its OK clicked.
inline void chooseInOpenPanel(const std::string& name) {
    NSSavePanel* panel = openPanel();
    ASSERT_NE(panel, nullptr);
    const auto& entries = panel->entries();
    for (size_t i = 0; i < entries.size(); i++)
        if (entries[i].name == name)
            panel->selectEntryAtIndex(NSInteger(i), false);
    NSRect ok = panel->okButton()->frame();
    clickIn(panel, int(ok.origin.x + ok.size.width / 2), int(ok.origin.y + ok.size.height / 2));
}

// --- The script -------------------------------------------------------------------------

// A step runs its action once its condition has held for a few turns of
// the loop; a condition that does not come within a minute fails the run.
// A run whose main thread hangs (no turn of the loop comes) ends by the
// child's deadline a little later, naming the step it waited for.
struct Step {
    std::string what;
    std::function<bool()> ready;
    std::function<void()> act;
};

class Script {
public:
    explicit Script(std::vector<Step> steps) : steps(std::move(steps)) {
        since = std::chrono::steady_clock::now();
        armDeadline();
        timer = NSTimer::timerWithTimeInterval(0.05, true, [this](NSTimer*) { tick(); });
        NSRunLoop* loop = NSRunLoop::currentRunLoop();
        loop->addTimer(timer, NSModalPanelRunLoopMode);
        loop->addTimer(timer, NSRunLoopCommonModes);
    }

private:
    void tick() {
        if (acting || next == steps.size())
            return;
        Step& step = steps[next];
        if (step.ready && !step.ready()) {
            held = 0;
            if (std::chrono::steady_clock::now() - since > std::chrono::seconds(60)) {
                ADD_FAILURE() << "waited in vain: " << step.what << "\n" << describe();
                std::exit(1);
            }
            return;
        }
        if (++held < 4)
            return;
        held = 0;
        next++;
        acting = true;
        step.act();
        acting = false;
        since = std::chrono::steady_clock::now();
        armDeadline();
        if (next == steps.size())
            timer->invalidate();
        // A failed check ends the run: later steps would only wait in vain.
        if (testing::Test::HasFailure())
            std::exit(1);
    }

    // The step waited for next, or the end of the run after the last.
    void armDeadline() {
        const std::string what =
            next < steps.size() ? steps[next].what : "the uploader's end after the last step";
        KestrovanTest::armChildDeadline(what.c_str(), kDeadlineSeconds);
    }

    // A little more than the script's own wait, which tells more.
    static constexpr unsigned kDeadlineSeconds = 75;

    std::vector<Step> steps;
    NSTimer* timer;
    size_t next = 0;
    int held = 0;
    bool acting = false;
    std::chrono::steady_clock::time_point since;
};

// A check of what the uploader's quit leaves (its folder, the settings
// saved), made in the child as it ends.
inline void atTheEnd(std::function<void()> check) {
    run.atEnd.push_back(std::move(check));
}

// Runs the action on the next turn of the loop, outside the step that asks
// for it, and sets `returned` once it has returned: an action that brings up
// a modal alert (a notice) waits there while the script goes on to answer
// it.
inline void runOnTheNextTurn(std::function<void()> action, bool* returned) {
    NSRunLoop::currentRunLoop()->performAfterDelay(
        [action = std::move(action), returned] {
            action();
            *returned = true;
        },
        0, {NSRunLoopCommonModes});
}

// The step after a signal (or a Quit) that should have ended the process.
inline Step endedBy(const char* what) {
    return {what, [] { return false; }, nullptr};
}

// The uploader takes the quit signals as a program started from a
// terminal's foreground does. A shell starts a background job ignoring
// SIGINT, nohup one ignoring SIGHUP, and the uploader keeps a signal it was
// started ignoring ignored: run from such a job, a test would otherwise
// wait for an end that never comes.
inline void takeQuitSignalsByDefault() {
    for (int each : {SIGINT, SIGTERM, SIGHUP}) signal(each, SIG_DFL);
}

// What a test checks on the way through the port menus: before the input
// menu is clicked, on the titles of its rows up to the device's (once that
// row is clicked), and once both ports are chosen.
struct PortChecks {
    std::function<void()> atStart = nullptr;
    std::function<void(const std::vector<std::string>& titles)> inputRows = nullptr;
    std::function<void()> atEnd = nullptr;
};

// The steps that choose the device's ports in the two menus by clicks.
inline std::vector<Step> choosePorts(const PortChecks& checks) {
    auto menuOpen = [] { return !NSMenuTracking::openWindows().empty(); };
    auto shows = [](int32 tag) {
        return [tag] {
            UOptionMenu* menu = portMenu(tag);
            return NSMenuTracking::openWindows().empty() && menu &&
                   text(menu->getValue()).find("Pulsarbrick") != std::string::npos;
        };
    };
    return {
        {"the input menu", [] { return portMenu(PMidiSetupView::kInputTag) != nullptr; },
         [checks] {
             if (checks.atStart)
                 checks.atStart();
             clickView(portMenu(PMidiSetupView::kInputTag));
         }},
        {"the input menu open", menuOpen,
         [checks] {
             std::vector<std::string> titles;
             EXPECT_TRUE(chooseMenuRow("Pulsarbrick", &titles));
             if (checks.inputRows)
                 checks.inputRows(titles);
         }},
        {"the input chosen", shows(PMidiSetupView::kInputTag),
         [] { clickView(portMenu(PMidiSetupView::kOutputTag)); }},
        {"the output menu open", menuOpen, [] { EXPECT_TRUE(chooseMenuRow("Pulsarbrick")); }},
        {"the output chosen", shows(PMidiSetupView::kOutputTag),
         [checks] {
             if (checks.atEnd)
                 checks.atEnd();
         }},
    };
}

// --- The child ------------------------------------------------------------------------

// The application as the program starts it, with the script as its user,
// its home, settings, data and temporary files in a folder of its own that
// `prepare` fills first; never returns (the application ends the process
// when it quits).
inline void runTheUploader(const std::function<void(const TemporaryFolder&)>& prepare,
                           std::vector<Step> steps) {
    run.folder = new TemporaryFolder;
    ASSERT_TRUE(run.folder->isValid());
    const TemporaryFolder& folder = *run.folder;
    ASSERT_EQ(mkdir((folder / "home").c_str(), 0700), 0);
    ASSERT_EQ(mkdir((folder / "config").c_str(), 0700), 0);
    setenv("HOME", (folder / "home").c_str(), 1);
    // The settings of one run reach the next through a folder the parent
    // names.
    const char* kept = std::getenv(kSettingsVariable);
    setenv("XDG_CONFIG_HOME", kept ? kept : (folder / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
    setenv("TMPDIR", folder.path().c_str(), 1);
    prepare(folder);

    auto opened = openX11TestDisplay();
    ASSERT_NE(opened.backend, nullptr) << opened.problem;
    run.backend = opened.backend.release();
    NSSetWindowBackend(run.backend);

    ASSERT_TRUE(MIDITestSelectServer(kMIDITestServerInProcess));
    // Five times faster: the upload's pauses and the reset pass in about two
    // seconds, long enough to be seen running; the time-outs keep more real
    // time than the answers need even on a loaded machine.
    run.scale = new ClockScale(kClockFactor);
    run.device = new SimulatedPulsarbrick;
    ASSERT_TRUE(run.device->publish("Pulsarbrick"));
    // The same identities in every run, as a device keeps them from one
    // session to the next.
    ASSERT_EQ(MIDIObjectSetIntegerProperty(run.device->getVirtualSource(), kMIDIPropertyUniqueID,
                                           0x50420001),
              noErr);
    ASSERT_EQ(MIDIObjectSetIntegerProperty(run.device->getVirtualDestination(),
                                           kMIDIPropertyUniqueID, 0x50420002),
              noErr);
    // After the MIDI services are made, so that it runs before they go.
    std::atexit(reportAtExit);

    run.script = new Script(std::move(steps));
    CocoaEventHandler::instance();
    startApplication();
    ADD_FAILURE() << "the application came back instead of ending the process";
}

// The tests run each child as a death test of its own, started afresh
// (threadsafe), as the application's threads ask; they fail here without a
// display that opens.
class ChildTest : public ::testing::Test {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        std::unique_ptr<NSX11Backend> backend;
        KESTROVAN_OPEN_X11_DISPLAY(backend);
    }
};

}  // namespace UploaderScript
}  // namespace Kestrovan
