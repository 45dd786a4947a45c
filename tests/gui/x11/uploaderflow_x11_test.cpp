// The uploader as its user meets it: the application runs in a fresh child
// of this test program, on the X server, with the in-process MIDI services
// and a simulated Pulsarbrick on their virtual endpoints, its clock running
// faster. Everything the user does is an XTest click or key, made on the
// main thread by a script of steps that wait for what the user would wait
// for: the two port menus opened and the device's ports chosen, "Verify
// Pulsarbrick", Browse with the open panel choosing a chf file (in a second
// run a bin path typed into the field, then a path that names no file, which
// brings the bin file back), "Upload Firmware" with a close
// refused while the upload runs, the alert at the end, "Quit". The quit
// signals (SIGINT, SIGTERM, SIGHUP) the child sends itself end it as Quit
// does.
//
// The upload runs on its own thread, so the suite is a threaded one. The
// window before, during and after the upload is kept as
// "x11_uploader_flow_{start,before,during,after}.png" in the build folder.
#include <cairo.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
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
#include "devices/pport.h"
#include "devices/pportvalue.h"
#include "devices/ppulsarbrickloader.h"
#include "devices/ppulsarbricksysex.h"
#include "devices/pstudio.h"
#include "frame/mac/cocoaeventhandler.h"
#include "gui/app/ualertcontroller.h"
#include "gui/app/umodaldialog.h"
#include "gui/app/upathselectorview.h"
#include "gui/controls/ucontrol.h"
#include "gui/popups/uoptionmenu.h"
#include "gui/values/uvalue.h"
#include "gui/values/uvaluecontainer.h"
#include "gui/views/udesktop.h"
#include "gui/views/uimage.h"
#include "gui/views/uwindow.h"
#include "mach/platformclock.h"
#include "support/clockscale.h"
#include "support/firmwarefiles.h"
#include "support/freshprocess.h"
#include "support/simulatedpulsarbrick.h"
#include "support/temporaryfolder.h"
#include "support/viewtree.h"
#include "x11display.h"
#include "x11pixels.h"

// After the stand-in's headers: Xlib's macros would break them.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "x11properties.h"

namespace Kestrovan {
namespace {

using KestrovanTest::collect;
using KestrovanTest::inWindow;

using KestrovanTest::FirmwareFile;
using KestrovanTest::MidiBytes;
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
};
Run run;

// At the end of the child (the application quits through exit): the
// failures of its checks are written where the parent shows them and the
// child ends with 1; without failures the device and the folder go and the
// line the parent waits for is written.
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

PPulsarbrickLoaderSetup* setup() {
    UWindow* window = uploaderWindow();
    return window ? dynamic_cast<PPulsarbrickLoaderSetup*>(window->getController()) : nullptr;
}

UValue* own(int32 tag) {
    PPulsarbrickLoaderSetup* controller = setup();
    return controller ? controller->getValues()->getValueByTag(tag) : nullptr;
}

// The open alert box, when one is up.
UWindow* alertWindow() {
    UDesktop* desktop = UDesktop::peekInstance();
    UWindow* window = desktop ? desktop->findWindowByControllerId("UAlertController") : nullptr;
    return window && window->isOpen() ? window : nullptr;
}

std::string text8(const std::u16string& text) {
    String copy(text.c_str());
    copy.narrow(65001);
    return copy.chars8() ? copy.chars8() : "";
}

std::u16string alertText(UWindow* alert) {
    CmDLinkedList found;
    found.setOwnership(CmContainer::kPointsOnly);
    if (!alert->collectChildrenOfClass("UTextView", found, true))
        return u"(no text)";
    const char16* title = static_cast<UView*>(found.at(0))->getTitle();
    return title ? title : u"";
}

std::vector<UView*> viewsOf(UWindow* window) {
    std::vector<UView*> all;
    if (window)
        collect(window, all);
    return all;
}

// The first view of the window bound to the value.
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

// --- What the user does -------------------------------------------------------------

void clickScreen(int x, int y) {
    Display* display = run.backend->display();
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
}

// A click at a point of the native window's content (top-left origin).
void clickIn(const NSWindow* window, int x, int y) {
    Display* display = run.backend->display();
    ::Window child;
    int ox = 0, oy = 0;
    XTranslateCoordinates(display, run.backend->xwindow(window), DefaultRootWindow(display), 0, 0,
                          &ox, &oy, &child);
    clickScreen(ox + x, oy + y);
}

void clickView(UView* view) {
    ASSERT_NE(view, nullptr);
    Rect r = inWindow(view);
    clickIn(static_cast<NSWindow*>(view->getWindow()->getNativeWindow()), (r.left + r.right) / 2,
            (r.top + r.bottom) / 2);
}

void tap(KeySym sym, bool shifted = false) {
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

// Each character as its key, with Shift where the key's plain symbol is
// another.
void type(const std::string& characters) {
    Display* display = run.backend->display();
    for (char c : characters) {
        char name[2] = {c, 0};
        KeySym sym = c == '/'   ? XK_slash
                     : c == '.' ? XK_period
                     : c == '_' ? XK_underscore
                     : c == '-' ? XK_minus
                                : XStringToKeysym(name);
        KeyCode code = XKeysymToKeycode(display, sym);
        tap(sym, XkbKeycodeToKeysym(display, code, 0, 0) != sym);
    }
}

// The window manager's close request.
void askToClose(UWindow* window) {
    Display* display = run.backend->display();
    ::Window target = run.backend->xwindow(static_cast<NSWindow*>(window->getNativeWindow()));
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = target;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, target, False, NoEventMask, &event);
    XSync(display, False);
}

// The open menu's row whose title holds the text, clicked; false without.
bool chooseMenuRow(const std::string& part, std::vector<std::string>* titles = nullptr) {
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

// The window as the screen shows it once the values' pending changes have
// reached the controls (as the idle pass delivers them) and the server's
// pending events (the exposures of a panel that went away among them) are
// handled.
cairo_surface_t* shoot(UWindow* window, const char* name) {
    UpdateHandler::instance()->deliverDeferredChanges(nullptr);
    run.backend->sync();
    run.backend->pollEvents();
    NSApplication::sharedApplication()->updateWindows();
    run.backend->sync();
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

int darkIn(cairo_surface_t* shot, const Rect& r) {
    int count = 0;
    for (int y = r.top; y < r.bottom; y++)
        for (int x = r.left; x < r.right; x++) count += dark(pixelAt(shot, x, y));
    return count;
}

// Pixels of the rectangle that differ between two screenshots.
int changedIn(cairo_surface_t* a, cairo_surface_t* b, const Rect& r) {
    int changed = 0;
    for (int y = r.top; y < r.bottom; y++)
        for (int x = r.left; x < r.right; x++)
            changed += !near(pixelAt(a, x, y), pixelAt(b, x, y), 8);
    return changed;
}

// Pixels of the rectangle in the colour (within 60 on each channel).
int colouredIn(cairo_surface_t* shot, const Rect& r, uint32_t colour) {
    int count = 0;
    for (int y = r.top; y < r.bottom; y++)
        for (int x = r.left; x < r.right; x++) count += near(pixelAt(shot, x, y), colour, 60);
    return count;
}

// The alert's icon view.
UView* alertIcon(UWindow* alert) {
    for (UView* view : viewsOf(alert))
        if (dynamic_cast<UImage*>(view))
            return view;
    return nullptr;
}

// The windows and the loader's state, for a step that waits in vain.
std::string describe() {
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

// --- The script -------------------------------------------------------------------------

// A step runs its action once its condition has held for a few turns of
// the loop; a condition that does not come within a minute fails the run.
struct Step {
    const char* what;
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
        if (next == steps.size())
            timer->invalidate();
        // A failed check ends the run: later steps would only wait in vain.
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
    auto* titles = new std::vector<std::string>;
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
             EXPECT_EQ(text(portMenu(PMidiSetupView::kInputTag)->getValue()), "Not Connected");
             EXPECT_EQ(text(portMenu(PMidiSetupView::kOutputTag)->getValue()), "Not Connected");
             clickView(portMenu(PMidiSetupView::kInputTag));
         }},
        {"the input menu open", menuOpen,
         [titles] {
             EXPECT_TRUE(chooseMenuRow("Pulsarbrick", titles));
             std::string first = titles->empty() ? "" : titles->front();
             delete titles;
             EXPECT_EQ(first, "Not Connected");
         }},
        {"the input chosen", shows(PMidiSetupView::kInputTag),
         [] { clickView(portMenu(PMidiSetupView::kOutputTag)); }},
        {"the output menu open", menuOpen, [] { EXPECT_TRUE(chooseMenuRow("Pulsarbrick")); }},
        {"the output chosen", shows(PMidiSetupView::kOutputTag), [] {}},
    };
}

// The application as the program starts it, with the script as its user;
// never returns (the application ends the process when it quits).
void runTheUploader(const std::function<void(const TemporaryFolder&)>& prepare,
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

class UploaderFlowX11Threaded : public ::testing::Test {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // Fails here without a display that opens.
        std::unique_ptr<NSX11Backend> backend;
        KESTROVAN_OPEN_X11_DISPLAY(backend);
    }
};

// _NET_WM_ICON holds the program's picture: 128 pixels square, its dark
// brick and its green pulse.
void expectTheProgramsIcon(const std::vector<uint32_t>& icon) {
    ASSERT_GE(icon.size(), 2u);
    EXPECT_EQ(icon[0], 128u);
    EXPECT_EQ(icon[1], 128u);
    int brick = 0, pulse = 0;
    for (size_t i = 2; i < icon.size(); i++) {
        brick += (icon[i] >> 24) == 0xff && near(icon[i] & 0xffffff, 0x333d4c, 60);
        pulse += (icon[i] >> 24) == 0xff && near(icon[i] & 0xffffff, 0x33d959, 60);
    }
    EXPECT_GT(brick, 1000);
    EXPECT_GT(pulse, 100);
}

// Messages on the wire whose command byte is the code.
std::vector<size_t> withCommand(const std::vector<MidiBytes>& wire, uint8_t code) {
    std::vector<size_t> at;
    for (size_t i = 0; i < wire.size(); i++)
        if (wire[i].size() > 4 && wire[i][3] == code)
            at.push_back(i);
    return at;
}

// The child of the first test.
void uploadByClicks() {
    struct Shots {
        cairo_surface_t *start = nullptr, *before = nullptr, *during = nullptr;
        Rect upload, led, core;
    };
    auto* shots = new Shots;
    std::vector<Step> steps = choosePorts();
    std::vector<Step> rest = {
        {"the window idle", [] { return uploaderWindow() != nullptr; },
         [shots] {
             // The window manager knows the window by the program's name and
             // shows the program's picture for it.
             Display* display = run.backend->display();
             ::Window window =
                 run.backend->xwindow(static_cast<NSWindow*>(uploaderWindow()->getNativeWindow()));
             EXPECT_EQ(x11WindowName(display, window), "Pulsarbrick Firmware Uploader");
             EXPECT_EQ(x11WindowClass(display, window),
                       std::make_pair(std::string("gui_x11_tests"),
                                      std::string("Pulsarbrick Firmware Uploader")));
             expectTheProgramsIcon(x11WindowIcon(display, window));
             EXPECT_FALSE(own(PPulsarbrickLoaderSetup::kUploadTag)->isEnabled());
             shots->upload = inWindow(viewOf(own(PPulsarbrickLoaderSetup::kUploadTag)));
             shots->core =
                 inWindow(viewOf(loader()->getValues()->getValueByTag(Loader::kCoreVersionTag)));
             shots->start = shoot(uploaderWindow(), "x11_uploader_flow_start.png");
             clickView(viewOf(own(PPulsarbrickLoaderSetup::kVerifyTag)));
         }},
        {"the versions read", [] { return !loaderText(Loader::kCoreVersionTag).empty(); },
         [] {
             EXPECT_EQ(loaderText(Loader::kCoreVersionTag), "01.02 - 27/08/03");
             EXPECT_EQ(loaderText(Loader::kHardwareVersionTag), "03");
             EXPECT_EQ(loaderText(Loader::kSoftwareVersionTag), "02.07 - 31/12/04");
             clickView(pathSelector()->getButton());
         }},
        {"the open panel",
         [] {
             return dynamic_cast<NSSavePanel*>(NSApplication::sharedApplication()->modalWindow()) !=
                    nullptr;
         },
         [] {
             auto* panel =
                 dynamic_cast<NSSavePanel*>(NSApplication::sharedApplication()->modalWindow());
             // Browse lists the way up and the chunk files the uploader
             // takes: not one in capitals, nor a file without an extension.
             std::vector<std::string> listed;
             for (const auto& entry : panel->entries()) listed.push_back(entry.name);
             EXPECT_EQ(listed, (std::vector<std::string>{"..", "both.chf"}));
             EXPECT_EQ(panel->getTitle(), "Open");
             NSRect list = panel->fileListView()->frame();
             clickIn(panel, int(list.origin.x + 40),
                     int(list.origin.y + NSSavePanel::kRowHeight * 3 / 2));
         }},
        {"the file picked", nullptr,
         [] {
             auto* panel =
                 dynamic_cast<NSSavePanel*>(NSApplication::sharedApplication()->modalWindow());
             ASSERT_NE(panel, nullptr);
             NSRect ok = panel->okButton()->frame();
             clickIn(panel, int(ok.origin.x + ok.size.width / 2),
                     int(ok.origin.y + ok.size.height / 2));
         }},
        {"the file loaded",
         [] {
             return !dynamic_cast<NSSavePanel*>(
                        NSApplication::sharedApplication()->modalWindow()) &&
                    !loaderText(Loader::kFileDateTag).empty();
         },
         [shots] {
             EXPECT_NE(loaderText(Loader::kFileDateTag).find("both.chf"), std::string::npos)
                 << loaderText(Loader::kFileDateTag);
             EXPECT_TRUE(own(PPulsarbrickLoaderSetup::kUploadTag)->isEnabled());
             EXPECT_EQ(
                 loader()->getLoaderFlags() & (Loader::kUploadHardware | Loader::kUploadSoftware),
                 uint32(Loader::kUploadHardware | Loader::kUploadSoftware));
             shots->before = shoot(uploaderWindow(), "x11_uploader_flow_before.png");
             // The upload runs in real time until the window has been seen
             // busy, however slowly the machine draws (ThreadSanitizer).
             PlatformClock::setScale(1.0);
             clickView(viewOf(own(PPulsarbrickLoaderSetup::kUploadTag)));
         }},
        {"the upload running",
         [] {
             return loader()->isBusy() && !own(PPulsarbrickLoaderSetup::kQuitTag)->isEnabled() &&
                    !loaderText(Loader::kStatusTag).empty();
         },
         [shots] {
             EXPECT_FALSE(pathSelector()->isPathEnabled());
             EXPECT_FALSE(own(PPulsarbrickLoaderSetup::kVerifyTag)->isEnabled());
             EXPECT_FALSE(own(PPulsarbrickLoaderSetup::kUploadTag)->isEnabled());
             // The port menus are disabled, and a click on one opens nothing.
             EXPECT_FALSE(portMenu(PMidiSetupView::kInputTag)->getValue()->isEnabled());
             EXPECT_FALSE(portMenu(PMidiSetupView::kOutputTag)->getValue()->isEnabled());
             clickView(portMenu(PMidiSetupView::kInputTag));
             UView* led = viewOf(loader()->getValues()->getValueByTag(Loader::kStatusTag));
             ASSERT_NE(led, nullptr);
             shots->led = inWindow(led);
             shots->during = shoot(uploaderWindow(), "x11_uploader_flow_during.png");
             // Quit does nothing now; nor do Escape and the window
             // manager's close.
             clickView(viewOf(own(PPulsarbrickLoaderSetup::kQuitTag)));
             tap(XK_Escape);
             askToClose(uploaderWindow());
         }},
        {"the close requests answered", nullptr,
         [] {
             EXPECT_NE(uploaderWindow(), nullptr) << "closed during the upload";
             EXPECT_TRUE(NSMenuTracking::openWindows().empty()) << "a disabled port menu opened";
             EXPECT_TRUE(loader()->isBusy());
             PlatformClock::setScale(kClockFactor);
         }},
        {"the success alert", [] { return alertWindow() != nullptr; },
         [] {
             UWindow* alert = alertWindow();
             EXPECT_EQ(alertText(alert), u"Firmware Upload was successful.");
             // Success shows the program's own icon (its dark brick and
             // green pulse), not the red stop sign of the failures.
             UView* icon = alertIcon(alert);
             ASSERT_NE(icon, nullptr);
             ::Window box = run.backend->xwindow(static_cast<NSWindow*>(alert->getNativeWindow()));
             EXPECT_EQ(x11WindowName(run.backend->display(), box), "Pulsarbrick Firmware Uploader");
             expectTheProgramsIcon(x11WindowIcon(run.backend->display(), box));
             cairo_surface_t* shot = shoot(alert, "x11_uploader_flow_success.png");
             ASSERT_NE(shot, nullptr);
             Rect r = inWindow(icon);
             EXPECT_LT(colouredIn(shot, r, 0xd91a1a), 20) << "the stop sign's red";
             EXPECT_GT(colouredIn(shot, r, 0x33d959), 40) << "the pulse's green";
             EXPECT_GT(colouredIn(shot, r, 0x333d4c), 400) << "the brick's grey";
             cairo_surface_destroy(shot);
             clickView(UModalDialog::findControlByTag(alert, UAlertController::kButton1Tag));
         }},
        {"the window idle again",
         [] {
             return !alertWindow() && !loader()->isBusy() &&
                    own(PPulsarbrickLoaderSetup::kQuitTag)->isEnabled();
         },
         [shots] {
             EXPECT_TRUE(pathSelector()->isPathEnabled());
             EXPECT_TRUE(own(PPulsarbrickLoaderSetup::kUploadTag)->isEnabled());
             EXPECT_EQ(loaderText(Loader::kStatusTag), "");
             EXPECT_EQ(loaderText(Loader::kSoftwareVersionTag), "02.07 - 31/12/04");
             cairo_surface_t* after = shoot(uploaderWindow(), "x11_uploader_flow_after.png");
             ASSERT_TRUE(shots->start && shots->before && shots->during && after);
             // The versions came with the verification.
             EXPECT_GT(changedIn(shots->start, shots->before, shots->core), 20);
             // Upload: enabled before, disabled during, enabled after.
             EXPECT_GT(changedIn(shots->before, shots->during, shots->upload), 10);
             EXPECT_GT(changedIn(shots->during, after, shots->upload), 10);
             EXPECT_LT(changedIn(shots->before, after, shots->upload), 10);
             // The LED status (dark, with its text) shows only during the
             // upload.
             EXPECT_GT(darkIn(shots->during, shots->led), shots->led.getWidth() * 10);
             EXPECT_EQ(darkIn(shots->before, shots->led), 0);
             EXPECT_EQ(darkIn(after, shots->led), 0);
             for (cairo_surface_t* shot : {shots->start, shots->before, shots->during, after})
                 cairo_surface_destroy(shot);
             delete shots;

             // On the wire: the software part first, then the
             // hardware part, then the reset and the verification.
             std::vector<MidiBytes> wire = run.device->received();
             std::vector<size_t> software = withCommand(wire, PPulsarbrickMessage::kSoftwareData);
             std::vector<size_t> hardware = withCommand(wire, PPulsarbrickMessage::kHardwareData);
             std::vector<size_t> reset = withCommand(wire, PPulsarbrickMessage::kReset);
             ASSERT_EQ(software.size(), 3u);  // 14 + 1 bytes, the end
             ASSERT_EQ(hardware.size(), 2u);  // 4 bytes, the end
             ASSERT_EQ(reset.size(), 1u);
             EXPECT_LT(software.back(), hardware.front());
             EXPECT_LT(hardware.back(), reset.front());
             EXPECT_EQ(withCommand(wire, PPulsarbrickMessage::kVersionRequest).size(), 2u);
             clickView(viewOf(own(PPulsarbrickLoaderSetup::kQuitTag)));
         }},
    };
    steps.insert(steps.end(), rest.begin(), rest.end());
    runTheUploader(
        [](const TemporaryFolder& folder) {
            ASSERT_TRUE(
                FirmwareFile::complete(FirmwareFile::pattern(15, 1), FirmwareFile::pattern(4, 2))
                    .write(folder / "home/both.chf"));
            ASSERT_TRUE(folder.write("home/image.bin", std::string(200, 'x')));
            ASSERT_TRUE(folder.write("home/UPPER.CHF", "x") &&
                        folder.write("home/noextension", "x"));
        },
        std::move(steps));
}

// The child of the second test.
void typedPathAndFailedAcknowledgement() {
    std::vector<Step> steps = choosePorts();
    std::vector<Step> rest = {
        {"the path field", [] { return pathSelector() != nullptr; },
         [] {
             CmDLinkedList found;
             found.setOwnership(CmContainer::kPointsOnly);
             ASSERT_TRUE(pathSelector()->collectChildrenOfClass("UTextEdit", found, true));
             clickView(static_cast<UView*>(found.at(0)));
             type(*run.folder / "home/image.bin");
             tap(XK_Return);
         }},
        {"the file loaded", [] { return own(PPulsarbrickLoaderSetup::kUploadTag)->isEnabled(); },
         [] {
             // A path that names no file: refused with one alert.
             CmDLinkedList found;
             found.setOwnership(CmContainer::kPointsOnly);
             ASSERT_TRUE(pathSelector()->collectChildrenOfClass("UTextEdit", found, true));
             clickView(static_cast<UView*>(found.at(0)));
             tap(XK_End);
             type(".gone");
             tap(XK_Return);
         }},
        {"the refusal", [] { return alertWindow() != nullptr; },
         [] {
             EXPECT_EQ(alertText(alertWindow()), u"Invalid firmware file.");
             clickView(
                 UModalDialog::findControlByTag(alertWindow(), UAlertController::kButton1Tag));
         }},
        {"the refusal answered", [] { return alertWindow() == nullptr; },
         [] {
             // The file chosen before is back, and ready to upload.
             EXPECT_EQ(text(own(PPulsarbrickLoaderSetup::kPathTag)),
                       *run.folder / "home/image.bin");
             EXPECT_NE(loader()->getFirmware(), nullptr);
             EXPECT_TRUE(own(PPulsarbrickLoaderSetup::kUploadTag)->isEnabled());
             EXPECT_NE(loaderText(Loader::kFileDateTag).find("image.bin"), std::string::npos)
                 << loaderText(Loader::kFileDateTag);
             // A raw software image: the software part alone.
             EXPECT_EQ(
                 loader()->getLoaderFlags() & (Loader::kUploadHardware | Loader::kUploadSoftware),
                 uint32(Loader::kUploadSoftware));
             // The second data message goes unanswered.
             run.device->faultAt(2, SimulatedPulsarbrick::kSilent);
             clickView(viewOf(own(PPulsarbrickLoaderSetup::kUploadTag)));
         }},
        {"the failure alert", [] { return alertWindow() != nullptr; },
         [] {
             UWindow* alert = alertWindow();
             EXPECT_EQ(alertText(alert), u"Software Upload failed.");
             clickView(UModalDialog::findControlByTag(alert, UAlertController::kButton1Tag));
         }},
        {"the window idle again",
         [] {
             return !alertWindow() && !loader()->isBusy() &&
                    own(PPulsarbrickLoaderSetup::kQuitTag)->isEnabled();
         },
         [] {
             EXPECT_EQ(loaderText(Loader::kStatusTag), "Firmware Upload failed.");
             EXPECT_EQ(loader()->getValues()->getValueByTag(Loader::kStatusVisibleTag)->getValue(),
                       1);
             EXPECT_TRUE(pathSelector()->isPathEnabled());
             EXPECT_TRUE(own(PPulsarbrickLoaderSetup::kVerifyTag)->isEnabled());
             EXPECT_TRUE(own(PPulsarbrickLoaderSetup::kUploadTag)->isEnabled());
             // Two data messages, then nothing: no end, no reset.
             std::vector<MidiBytes> wire = run.device->received();
             EXPECT_EQ(withCommand(wire, PPulsarbrickMessage::kSoftwareData).size(), 2u);
             EXPECT_TRUE(withCommand(wire, PPulsarbrickMessage::kHardwareData).empty());
             EXPECT_TRUE(withCommand(wire, PPulsarbrickMessage::kReset).empty());
             clickView(viewOf(own(PPulsarbrickLoaderSetup::kQuitTag)));
         }},
    };
    steps.insert(steps.end(), rest.begin(), rest.end());
    runTheUploader(
        [](const TemporaryFolder& folder) {
            ASSERT_TRUE(FirmwareFile()
                            .raw(FirmwareFile::softwareImage(200, 2, 8, 0x51, 0x15))
                            .write(folder / "home/image.bin"));
        },
        std::move(steps));
}

// The child of the third test, first run: the ports chosen and applied by
// "Verify Pulsarbrick", then the end (Quit, or a signal).
void choosePortsAndEnd(const std::function<void()>& end) {
    std::vector<Step> steps = choosePorts();
    steps.push_back({"the window idle", [] { return uploaderWindow() != nullptr; },
                     [] { clickView(viewOf(own(PPulsarbrickLoaderSetup::kVerifyTag))); }});
    steps.push_back(
        {"the versions read", [] { return !loaderText(Loader::kCoreVersionTag).empty(); }, end});
    runTheUploader([](const TemporaryFolder&) {}, std::move(steps));
}

void choosePortsAndQuit() {
    choosePortsAndEnd([] { clickView(viewOf(own(PPulsarbrickLoaderSetup::kQuitTag))); });
}

// The step after a signal that should have ended the process.
Step endedBy(const char* what) {
    return {what, [] { return false; }, nullptr};
}

// A quit signal to the process, as a terminal or the session sends it.
void sendSignal(int signalNumber) {
    ASSERT_EQ(kill(getpid(), signalNumber), 0);
}

// The uploader idle, then the signal.
void signalWhenIdle(int signalNumber) {
    std::vector<Step> steps = {
        {"the window idle",
         [] { return uploaderWindow() != nullptr && portMenu(PMidiSetupView::kInputTag); },
         [signalNumber] { sendSignal(signalNumber); }},
        endedBy("the uploader ended by the signal"),
    };
    runTheUploader([](const TemporaryFolder&) {}, std::move(steps));
}

// A termination request during an upload: the window stays, as it does for
// Quit. With a second signal the process ends at once; without, the
// uploader quits once the upload's alert is answered.
void signalDuringTheUpload(bool twice) {
    std::vector<Step> steps = choosePorts();
    std::vector<Step> rest = {
        {"the path field", [] { return pathSelector() != nullptr; },
         [] {
             CmDLinkedList found;
             found.setOwnership(CmContainer::kPointsOnly);
             ASSERT_TRUE(pathSelector()->collectChildrenOfClass("UTextEdit", found, true));
             clickView(static_cast<UView*>(found.at(0)));
             type(*run.folder / "home/image.bin");
             tap(XK_Return);
         }},
        {"the file loaded", [] { return own(PPulsarbrickLoaderSetup::kUploadTag)->isEnabled(); },
         [] {
             // Real time until the signal has been answered.
             PlatformClock::setScale(1.0);
             clickView(viewOf(own(PPulsarbrickLoaderSetup::kUploadTag)));
         }},
        {"the upload running",
         [] { return loader()->isBusy() && !own(PPulsarbrickLoaderSetup::kQuitTag)->isEnabled(); },
         [] { sendSignal(SIGTERM); }},
        {"the request refused", nullptr,
         [twice] {
             EXPECT_NE(uploaderWindow(), nullptr) << "closed during the upload";
             EXPECT_TRUE(loader()->isBusy());
             if (twice)
                 sendSignal(SIGINT);
             else
                 PlatformClock::setScale(kClockFactor);
         }},
    };
    if (twice) {
        rest.push_back(endedBy("the uploader ended by the second signal"));
    } else {
        rest.push_back({"the upload's alert", [] { return alertWindow() != nullptr; },
                        [] {
                            clickView(UModalDialog::findControlByTag(
                                alertWindow(), UAlertController::kButton1Tag));
                        }});
        rest.push_back(endedBy("the uploader ended once the alert was answered"));
    }
    steps.insert(steps.end(), rest.begin(), rest.end());
    runTheUploader(
        [](const TemporaryFolder& folder) {
            ASSERT_TRUE(FirmwareFile()
                            .raw(FirmwareFile::softwareImage(200, 2, 8, 0x51, 0x15))
                            .write(folder / "home/image.bin"));
        },
        std::move(steps));
}

// The files below the folder, one a line.
std::string listing(const std::string& folder) {
    std::string out;
    if (FILE* pipe = popen(("find '" + folder + "'").c_str(), "r")) {
        char line[512];
        while (std::fgets(line, sizeof line, pipe)) out += line;
        pclose(pipe);
    }
    return out;
}

// The port of the loader's connection in the direction, or "(none)".
std::string connectedTo(bool input) {
    PPort* port = input ? loader()->getInputPort(0, nullptr) : loader()->getOutputPort(0, nullptr);
    PPort* other = port ? port->getConnection(0) : nullptr;
    if (!other)
        return "(none)";
    String name(other->getName());
    return name.chars8() ? name.chars8() : "";
}

// Second run: the loader is connected to the ports chosen before and the
// menus show them, before the user does anything. The connections are made
// once the MIDI services list the ports, which may come after the menus.
void findThePortsChosenBefore() {
    std::vector<Step> steps = {
        {"the port menus and the loader's connections",
         [] {
             return portMenu(PMidiSetupView::kOutputTag) != nullptr &&
                    connectedTo(true) != "(none)" && connectedTo(false) != "(none)";
         },
         [] {
             EXPECT_NE(text(portMenu(PMidiSetupView::kInputTag)->getValue()).find("Pulsarbrick"),
                       std::string::npos);
             EXPECT_NE(text(portMenu(PMidiSetupView::kOutputTag)->getValue()).find("Pulsarbrick"),
                       std::string::npos);
             PPortValue* input =
                 static_cast<PPortValue*>(portMenu(PMidiSetupView::kInputTag)->getValue());
             PPortValue* output =
                 static_cast<PPortValue*>(portMenu(PMidiSetupView::kOutputTag)->getValue());
             ASSERT_NE(input->getPort(), nullptr);
             ASSERT_NE(output->getPort(), nullptr);
             String in(input->getPort()->getName()), out(output->getPort()->getName());
             EXPECT_EQ(connectedTo(true), in.chars8());
             EXPECT_EQ(connectedTo(false), out.chars8());
             clickView(viewOf(own(PPulsarbrickLoaderSetup::kQuitTag)));
         }},
    };
    runTheUploader([](const TemporaryFolder&) {}, std::move(steps));
}

TEST_F(UploaderFlowX11Threaded, PortsChosenInOneRunAreConnectedAndShownInTheNext) {
    // The children run this body again: the first run's folder reaches them
    // through the environment, and only the parent removes it.
    std::unique_ptr<TemporaryFolder> settings;
    if (!std::getenv(kSettingsVariable)) {
        settings = std::make_unique<TemporaryFolder>();
        ASSERT_TRUE(settings->isValid());
        setenv(kSettingsVariable, settings->path().c_str(), 1);
    }
    const std::string defaults =
        std::string(std::getenv(kSettingsVariable)) + "/Pulsarbrick Firmware Uploader/Defaults.xml";
    EXPECT_EXIT(
        {
            choosePortsAndQuit();
            KestrovanTest::exitWithTheFailures();
        },
        testing::ExitedWithCode(0), "the uploader quit");
    struct stat info;
    EXPECT_EQ(stat(defaults.c_str(), &info), 0) << "no " << defaults << ":\n"
                                                << listing(std::getenv(kSettingsVariable));
    EXPECT_EXIT(
        {
            findThePortsChosenBefore();
            KestrovanTest::exitWithTheFailures();
        },
        testing::ExitedWithCode(0), "the uploader quit");
    if (settings)
        unsetenv(kSettingsVariable);
}

// Ctrl+C, a termination request and a closed terminal end the uploader as
// its Quit does: the ports it applied are written and found by the next run.
TEST_F(UploaderFlowX11Threaded, QuitSignalsEndTheUploaderAsQuitDoesAndKeepItsPorts) {
    std::unique_ptr<TemporaryFolder> settings;
    if (!std::getenv(kSettingsVariable)) {
        settings = std::make_unique<TemporaryFolder>();
        ASSERT_TRUE(settings->isValid());
        setenv(kSettingsVariable, settings->path().c_str(), 1);
    }
    const std::string defaults =
        std::string(std::getenv(kSettingsVariable)) + "/Pulsarbrick Firmware Uploader/Defaults.xml";
    EXPECT_EXIT(
        {
            choosePortsAndEnd([] { sendSignal(SIGTERM); });
            KestrovanTest::exitWithTheFailures();
        },
        testing::ExitedWithCode(0), "the uploader quit");
    EXPECT_EXIT(
        {
            findThePortsChosenBefore();
            KestrovanTest::exitWithTheFailures();
        },
        testing::ExitedWithCode(0), "the uploader quit");
    for (int signalNumber : {SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signalNumber));
        // Only the parent, which made the folder, looks into it: the
        // children run this body up to their own run.
        if (settings)
            unlink(defaults.c_str());
        EXPECT_EXIT(
            {
                signalWhenIdle(signalNumber);
                KestrovanTest::exitWithTheFailures();
            },
            testing::ExitedWithCode(0), "the uploader quit");
        struct stat info;
        if (settings) {
            EXPECT_EQ(stat(defaults.c_str(), &info), 0) << "no " << defaults;
        }
    }
    if (settings)
        unsetenv(kSettingsVariable);
}

TEST_F(UploaderFlowX11Threaded, ATerminationRequestWaitsForTheUploadAndASecondSignalEndsAtOnce) {
    EXPECT_EXIT(
        {
            signalDuringTheUpload(false);
            KestrovanTest::exitWithTheFailures();
        },
        testing::ExitedWithCode(0), "the uploader quit");
    EXPECT_EXIT(
        {
            signalDuringTheUpload(true);
            KestrovanTest::exitWithTheFailures();
        },
        testing::KilledBySignal(SIGINT), "");
}

TEST_F(UploaderFlowX11Threaded, PortsVerifyBrowseAndUploadByClicksThenQuit) {
    EXPECT_EXIT(
        {
            uploadByClicks();
            KestrovanTest::exitWithTheFailures();
        },
        testing::ExitedWithCode(0), "the uploader quit");
}

TEST_F(UploaderFlowX11Threaded, ATypedBinPathAndAFailedAcknowledgementLeaveTheWindowUsable) {
    EXPECT_EXIT(
        {
            typedPathAndFailedAcknowledgement();
            KestrovanTest::exitWithTheFailures();
        },
        testing::ExitedWithCode(0), "the uploader quit");
}

}  // namespace
}  // namespace Kestrovan
