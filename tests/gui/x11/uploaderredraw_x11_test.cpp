// The uploader's window draws true however it is used: the application runs
// in a fresh child of this test program, on the X server, with the in-process
// MIDI services and a simulated Pulsarbrick, and a script of XTest clicks and
// keys uses it as a person would: the device's ports chosen, "Verify
// Pulsarbrick", a firmware file chosen with Browse ten times over, an upload,
// the window made wider and narrowed back (and asked to become narrower than
// its content, which it refuses), the keyboard focus moved by clicks between the
// path field and the port menus. After each of these what the screen shows equals the window drawn
// anew as a whole, pixel for pixel; the pictures are kept in the build folder
// as "x11_uploader_redraw_<step>_{shown,full}.png".
//
// The upload runs on its own thread, so the suite is a threaded one.
#include <cairo.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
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
#include "fullredraw.h"
#include "gui/app/ualertcontroller.h"
#include "gui/app/umodaldialog.h"
#include "gui/app/upathselectorview.h"
#include "gui/controls/ucontrol.h"
#include "gui/popups/uoptionmenu.h"
#include "gui/values/uvalue.h"
#include "gui/values/uvaluecontainer.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"
#include "support/clockscale.h"
#include "support/firmwarefiles.h"
#include "support/freshprocess.h"
#include "support/simulatedpulsarbrick.h"
#include "support/temporaryfolder.h"
#include "support/viewtree.h"
#include "x11display.h"

// After the stand-in's headers: Xlib's macros would break them.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace Kestrovan {
// Named, as the uploader's flow test has helpers of the same names.
namespace UploaderRedrawTest {

using KestrovanTest::collect;
using KestrovanTest::FirmwareFile;
using KestrovanTest::inWindow;
using KestrovanTest::SimulatedPulsarbrick;
using KestrovanTest::TemporaryFolder;
typedef PPulsarbrickLoader Loader;

// What the child keeps until the process ends.
struct Run {
    NSX11Backend* backend = nullptr;
    ClockScale* scale = nullptr;
    SimulatedPulsarbrick* device = nullptr;
    TemporaryFolder* folder = nullptr;
};
Run run;

// At the end of the child (the application quits through exit): with
// failures the child ends with 1 after writing them; without, the device and
// the folder go and the line the parent waits for is written.
void reportAtExit() {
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

Loader* loader() {
    PStudio* studio = PStudio::getStudio();
    PDevice* device = studio ? studio->findDevice(Loader::kDeviceName) : nullptr;
    return device && device->isOfClass("PPulsarbrickLoader", true) ? static_cast<Loader*>(device)
                                                                   : nullptr;
}

std::string text(UValue* value) {
    if (!value)
        return "(none)";
    String shown;
    value->toString(shown);
    shown.narrow(65001);
    return shown.chars8() ? shown.chars8() : "";
}

std::string loaderText(int32 tag) {
    Loader* device = loader();
    return device ? text(device->getValues()->getValueByTag(tag)) : "(no loader)";
}

UWindow* uploaderWindow() {
    UDesktop* desktop = UDesktop::peekInstance();
    UWindow* window =
        desktop ? desktop->findWindowByControllerId("PPulsarbrickLoaderSetup") : nullptr;
    return window && window->isOpen() ? window : nullptr;
}

NSWindow* uploaderNative() {
    UWindow* window = uploaderWindow();
    return window ? static_cast<NSWindow*>(window->getNativeWindow()) : nullptr;
}

UValue* own(int32 tag) {
    UWindow* window = uploaderWindow();
    auto* controller =
        window ? dynamic_cast<PPulsarbrickLoaderSetup*>(window->getController()) : nullptr;
    return controller ? controller->getValues()->getValueByTag(tag) : nullptr;
}

UWindow* alertWindow() {
    UDesktop* desktop = UDesktop::peekInstance();
    UWindow* window = desktop ? desktop->findWindowByControllerId("UAlertController") : nullptr;
    return window && window->isOpen() ? window : nullptr;
}

std::vector<UView*> viewsOf(UWindow* window) {
    std::vector<UView*> all;
    if (window)
        collect(window, all);
    return all;
}

UView* viewOf(UValue* value) {
    for (UView* view : viewsOf(uploaderWindow()))
        if (auto* control = dynamic_cast<UControl*>(view); control && control->getValue() == value)
            return view;
    return nullptr;
}

UOptionMenu* portMenu(int32 tag) {
    for (UView* view : viewsOf(uploaderWindow()))
        if (auto* menu = dynamic_cast<UOptionMenu*>(view))
            if (menu->getValue() && menu->getValue()->getTag() == tag)
                return menu;
    return nullptr;
}

UPathSelectorView* pathSelector() {
    for (UView* view : viewsOf(uploaderWindow()))
        if (auto* selector = dynamic_cast<UPathSelectorView*>(view))
            return selector;
    return nullptr;
}

NSSavePanel* openPanel() {
    return dynamic_cast<NSSavePanel*>(NSApplication::sharedApplication()->modalWindow());
}

// The window on screen once the values' pending changes have reached the
// controls, the server's pending events are handled and the display pass has
// run, compared with the window drawn anew.
void expectAsFullRedraw(const std::string& step) {
    NSWindow* native = uploaderNative();
    ASSERT_NE(native, nullptr) << step;
    UpdateHandler::instance()->deliverDeferredChanges(nullptr);
    run.backend->sync();
    run.backend->pollEvents();
    NSApplication::sharedApplication()->updateWindows();
    RedrawComparison c = compareWithFullRedraw(*run.backend, native, "x11_uploader_redraw_" + step);
    EXPECT_EQ(c.differing, 0) << step << ": " << describeDifference(c);
}

// --- What the user does -------------------------------------------------------------

void clickIn(const NSWindow* window, int x, int y) {
    Display* display = run.backend->display();
    ::Window child;
    int ox = 0, oy = 0;
    XTranslateCoordinates(display, run.backend->xwindow(window), DefaultRootWindow(display), 0, 0,
                          &ox, &oy, &child);
    XTestFakeMotionEvent(display, -1, ox + x, oy + y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
}

void clickView(UView* view) {
    ASSERT_NE(view, nullptr);
    Rect r = inWindow(view);
    clickIn(static_cast<NSWindow*>(view->getWindow()->getNativeWindow()), (r.left + r.right) / 2,
            (r.top + r.bottom) / 2);
}

void tap(KeySym sym) {
    Display* display = run.backend->display();
    KeyCode code = XKeysymToKeycode(display, sym);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
}

// The window's size on the server.
NSSize serverSize() {
    XWindowAttributes attributes{};
    XGetWindowAttributes(run.backend->display(), run.backend->xwindow(uploaderNative()),
                         &attributes);
    return {double(attributes.width), double(attributes.height)};
}

// The size asked of the server, as a window manager would on a drag of the
// window's corner.
void resizeFromOutside(double width, double height) {
    XResizeWindow(run.backend->display(), run.backend->xwindow(uploaderNative()), unsigned(width),
                  unsigned(height));
    XSync(run.backend->display(), False);
}

bool chooseMenuRow(const std::string& part) {
    const auto& open = NSMenuTracking::openWindows();
    if (open.empty())
        return false;
    NSMenuWindow* menu = open.front();
    for (size_t row = 0; row < menu->rows().size(); row++)
        if (menu->rows()[row]->title().find(part) != std::string::npos) {
            NSRect r = menu->rowRect(NSInteger(row));
            clickIn(menu, int(r.origin.x + r.size.width / 2), int(r.origin.y + r.size.height / 2));
            return true;
        }
    return false;
}

// --- The script -------------------------------------------------------------------------

// A step runs its action once its condition has held for a few turns of
// the loop; a condition that does not come within a minute fails the run.
struct Step {
    std::string what;
    std::function<bool()> ready;
    std::function<void()> act;
};

class Script {
public:
    explicit Script(std::vector<Step> steps) : steps(std::move(steps)) {
        since = std::chrono::steady_clock::now();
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
                ADD_FAILURE() << "waited in vain: " << step.what;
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
        if (next == steps.size())
            timer->invalidate();
        if (testing::Test::HasFailure())
            std::exit(1);
    }

    std::vector<Step> steps;
    NSTimer* timer;
    size_t next = 0;
    int held = 0;
    bool acting = false;
    std::chrono::steady_clock::time_point since;
};

// The steps that choose the device's ports in the two menus by clicks.
std::vector<Step> choosePorts() {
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
         [] {
             expectAsFullRedraw("start");
             clickView(portMenu(PMidiSetupView::kInputTag));
         }},
        {"the input menu open", menuOpen, [] { EXPECT_TRUE(chooseMenuRow("Pulsarbrick")); }},
        {"the input chosen", shows(PMidiSetupView::kInputTag),
         [] { clickView(portMenu(PMidiSetupView::kOutputTag)); }},
        {"the output menu open", menuOpen, [] { EXPECT_TRUE(chooseMenuRow("Pulsarbrick")); }},
        {"the output chosen", shows(PMidiSetupView::kOutputTag),
         [] { expectAsFullRedraw("ports"); }},
    };
}

// Browse, the file chosen in the open panel, its OK clicked, and the window
// compared once the file is loaded.
std::vector<Step> chooseTheFile(int round) {
    std::string name = "choice" + std::to_string(round);
    return {
        {name + ": Browse", nullptr, [] { clickView(pathSelector()->getButton()); }},
        {name + ": the open panel", [] { return openPanel() != nullptr; },
         [] {
             NSSavePanel* panel = openPanel();
             const auto& entries = panel->entries();
             for (size_t i = 0; i < entries.size(); i++)
                 if (entries[i].name == "both.chf")
                     panel->selectEntryAtIndex(NSInteger(i), false);
             NSRect ok = panel->okButton()->frame();
             clickIn(panel, int(ok.origin.x + ok.size.width / 2),
                     int(ok.origin.y + ok.size.height / 2));
         }},
        {name + ": the file loaded",
         [] {
             return !openPanel() &&
                    loaderText(Loader::kFileDateTag).find("both.chf") != std::string::npos;
         },
         [name] { expectAsFullRedraw(name); }},
    };
}

void useTheWindow() {
    auto* size = new NSSize{0, 0};
    std::vector<Step> steps = choosePorts();
    steps.push_back({"the window idle", [] { return uploaderWindow() != nullptr; },
                     [] { clickView(viewOf(own(PPulsarbrickLoaderSetup::kVerifyTag))); }});
    steps.push_back({"the versions read",
                     [] { return !loaderText(Loader::kCoreVersionTag).empty(); },
                     [] { expectAsFullRedraw("verified"); }});
    for (int round = 1; round <= 10; round++)
        for (Step& step : chooseTheFile(round)) steps.push_back(step);
    std::vector<Step> rest = {
        {"the upload", [] { return own(PPulsarbrickLoaderSetup::kUploadTag)->isEnabled(); },
         [] { clickView(viewOf(own(PPulsarbrickLoaderSetup::kUploadTag))); }},
        {"the success alert", [] { return alertWindow() != nullptr; },
         [] {
             clickView(
                 UModalDialog::findControlByTag(alertWindow(), UAlertController::kButton1Tag));
         }},
        {"the window idle after the upload",
         [] {
             return !alertWindow() && !loader()->isBusy() &&
                    own(PPulsarbrickLoaderSetup::kQuitTag)->isEnabled();
         },
         [size] {
             expectAsFullRedraw("uploaded");
             *size = uploaderNative()->frame().size;
             resizeFromOutside(size->width + 160, size->height + 40);
         }},
        {"the window wider",
         [size] { return uploaderNative()->frame().size.width == size->width + 160; },
         [size] {
             expectAsFullRedraw("wider");
             resizeFromOutside(size->width, size->height);
         }},
        {"the window narrowed back",
         [size] { return uploaderNative()->frame().size.width == size->width; },
         [size] {
             expectAsFullRedraw("narrowed");
             // Narrower and lower than its content.
             resizeFromOutside(size->width - 120, size->height - 60);
         }},
        {"the window at its minimum",
         [size] {
             NSSize now = serverSize();
             return now.width == size->width && now.height == size->height &&
                    uploaderNative()->frame().size.width == size->width;
         },
         [size] {
             EXPECT_EQ(uploaderNative()->frame().size.height, size->height);
             // Every control lies wholly inside the window.
             UWindow* window = uploaderWindow();
             for (UView* view : viewsOf(window))
                 if (dynamic_cast<UControl*>(view)) {
                     Rect r = inWindow(view);
                     EXPECT_LE(r.right, window->getWidth()) << view->getClassName();
                     EXPECT_LE(r.bottom, window->getHeight()) << view->getClassName();
                 }
             expectAsFullRedraw("minimum");
         }},
    };
    steps.insert(steps.end(), rest.begin(), rest.end());
    // The focus moves by clicks between the path field and the two port
    // menus (each menu opened and closed with Escape), the rings drawn and
    // taken away.
    auto pathField = [] {
        CmDLinkedList found;
        found.setOwnership(CmContainer::kPointsOnly);
        UView* field = nullptr;
        if (pathSelector() && pathSelector()->collectChildrenOfClass("UTextEdit", found, true))
            field = static_cast<UView*>(found.at(0));
        return field;
    };
    auto menuOpen = [] { return !NSMenuTracking::openWindows().empty(); };
    auto menuClosed = [] { return NSMenuTracking::openWindows().empty(); };
    const int32 menus[] = {PMidiSetupView::kInputTag, PMidiSetupView::kOutputTag};
    for (int32 tag : menus) {
        std::string name = tag == PMidiSetupView::kInputTag ? "input" : "output";
        steps.push_back({"focus to the path field before the " + name + " menu", nullptr,
                         [pathField] { clickView(pathField()); }});
        steps.push_back(
            {"the path field focused, the " + name + " menu clicked", nullptr, [tag, name] {
                 expectAsFullRedraw("focus_field_" + name);
                 clickView(portMenu(tag));
             }});
        steps.push_back({"the " + name + " menu open", menuOpen, [] { tap(XK_Escape); }});
        steps.push_back({"the " + name + " menu closed", menuClosed,
                         [name] { expectAsFullRedraw("focus_menu_" + name); }});
    }
    steps.push_back(
        {"focus back to the path field", nullptr, [pathField] { clickView(pathField()); }});
    steps.push_back(
        {"the path field focused again", nullptr, [] { expectAsFullRedraw("focus_field_again"); }});
    steps.push_back({"quit", nullptr, [size] {
                         delete size;
                         clickView(viewOf(own(PPulsarbrickLoaderSetup::kQuitTag)));
                     }});

    run.folder = new TemporaryFolder;
    ASSERT_TRUE(run.folder->isValid());
    const TemporaryFolder& folder = *run.folder;
    ASSERT_EQ(mkdir((folder / "home").c_str(), 0700), 0);
    setenv("HOME", (folder / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
    setenv("TMPDIR", folder.path().c_str(), 1);
    ASSERT_TRUE(FirmwareFile::complete(FirmwareFile::pattern(15, 1), FirmwareFile::pattern(4, 2))
                    .write(folder / "home/both.chf"));

    auto opened = openX11TestDisplay();
    ASSERT_NE(opened.backend, nullptr) << opened.problem;
    run.backend = opened.backend.release();
    NSSetWindowBackend(run.backend);
    ASSERT_TRUE(MIDITestSelectServer(kMIDITestServerInProcess));
    run.scale = new ClockScale(5.0);
    run.device = new SimulatedPulsarbrick;
    ASSERT_TRUE(run.device->publish("Pulsarbrick"));
    std::atexit(reportAtExit);

    new Script(std::move(steps));
    CocoaEventHandler::instance();
    startApplication();
    ADD_FAILURE() << "the application came back instead of ending the process";
}

class UploaderRedrawX11Threaded : public ::testing::Test {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        std::unique_ptr<NSX11Backend> backend;
        KESTROVAN_OPEN_X11_DISPLAY(backend);
    }
};

TEST_F(UploaderRedrawX11Threaded, TheWindowDrawsAsAFullRedrawThroughChoicesUploadResizeAndFocus) {
    EXPECT_EXIT(
        {
            useTheWindow();
            KestrovanTest::exitWithTheFailures();
        },
        testing::ExitedWithCode(0), "the uploader quit");
}

}  // namespace UploaderRedrawTest
}  // namespace Kestrovan
