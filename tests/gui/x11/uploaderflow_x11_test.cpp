// The uploader as its user meets it: the application runs in a fresh child
// of this test program, on the X server, with the in-process MIDI services
// and a simulated Pulsarbrick on their virtual endpoints, its clock running
// faster. Everything the user does is an XTest click or key, made on the
// main thread by a script of steps that wait for what the user would wait
// for: the two port menus opened and the device's ports chosen, "Verify
// Pulsarbrick", Browse with the open panel choosing a chf file (in a second
// run a bin path typed into the field, then a path that names no file and
// the folder of the bin file, each bringing the bin file back), "Upload
// Firmware" with a close refused while the upload runs, the alert at the
// end, "Quit". The quit
// signals (SIGINT, SIGTERM, SIGHUP) the child sends itself end it as Quit
// does, closing an alert, the file dialog or a menu that nobody answers, and
// the notice of a save that failed at the Quit.
//
// The upload runs on its own thread, so the suite is a threaded one. The
// window before, during and after the upload is kept as
// "x11_uploader_flow_{start,before,during,after}.png" in the build folder.
#include <cairo.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/ppulsarbrickloadersetup.h"
#include "app/pulsarbrickapp.h"
#include "app/quitsignals.h"
#include "appkit/nsapplication.h"
#include "appkit/nsbutton.h"
#include "appkit/nsmenuwindow.h"
#include "appkit/nssavepanel.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "devices/pmidisetupview.h"
#include "devices/pport.h"
#include "devices/pportvalue.h"
#include "devices/ppulsarbrickloader.h"
#include "devices/ppulsarbricksysex.h"
#include "devices/pstudio.h"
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
#include "support/firmwarefiles.h"
#include "support/freshprocess.h"
#include "support/simulatedpulsarbrick.h"
#include "support/temporaryfolder.h"
#include "support/viewtree.h"
#include "uploaderscript.h"
#include "x11display.h"
#include "x11pixels.h"

// After the stand-in's headers: Xlib's macros would break them.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "privatexserver.h"
#include "x11properties.h"

namespace Kestrovan {
namespace {

using namespace UploaderScript;
using KestrovanTest::FirmwareFile;
using KestrovanTest::MidiBytes;

// --- What the user does -------------------------------------------------------------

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

// A click into the path field, the characters typed there (after what it
// holds, with `atEnd`), then Return.
void typeIntoThePathField(const std::string& characters, bool atEnd = false) {
    UView* field = pathField();
    ASSERT_NE(field, nullptr) << "no path field";
    clickView(field);
    if (atEnd)
        tap(XK_End);
    type(characters);
    tap(XK_Return);
}

// A click into the path field, the last `count` characters of what it holds
// deleted, then Return.
void cutThePathField(int count) {
    UView* field = pathField();
    ASSERT_NE(field, nullptr) << "no path field";
    clickView(field);
    tap(XK_End);
    for (int i = 0; i < count; i++) tap(XK_BackSpace);
    tap(XK_Return);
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

// The steps that choose the device's ports, each menu starting at "Not
// Connected", the first of its rows.
std::vector<Step> choosePortsFromNotConnected() {
    return choosePorts({
        .atStart =
            [] {
                EXPECT_EQ(text(portMenu(PMidiSetupView::kInputTag)->getValue()), "Not Connected");
                EXPECT_EQ(text(portMenu(PMidiSetupView::kOutputTag)->getValue()), "Not Connected");
            },
        .inputRows =
            [](const std::vector<std::string>& titles) {
                EXPECT_EQ(titles.empty() ? "" : titles.front(), "Not Connected");
            },
    });
}

class UploaderFlowX11Threaded : public ChildTest {
protected:
    // One settings folder for the runs of the test, and the path of the
    // Defaults file in it. The children run the test's body again: the
    // folder the parent makes reaches them through the environment, and only
    // the parent removes it.
    void shareSettings() {
        if (!std::getenv(kSettingsVariable)) {
            settings = std::make_unique<TemporaryFolder>();
            ASSERT_TRUE(settings->isValid());
            setenv(kSettingsVariable, settings->path().c_str(), 1);
        }
        defaults = std::string(std::getenv(kSettingsVariable)) +
                   "/Pulsarbrick Firmware Uploader/Defaults.xml";
    }
    void TearDown() override {
        if (settings)
            unsetenv(kSettingsVariable);
    }

    std::unique_ptr<TemporaryFolder> settings;  // the parent's
    std::string defaults;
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

// A raw software image in the home folder, as "image.bin".
void writeTheBinFile(const TemporaryFolder& folder) {
    ASSERT_TRUE(FirmwareFile()
                    .raw(FirmwareFile::softwareImage(200, 2, 8, 0x51, 0x15))
                    .write(folder / "home/image.bin"));
}

// The step that types the path of "image.bin" into the path field.
Step typeTheBinPath() {
    return {"the path field", [] { return pathSelector() != nullptr; },
            [] { typeIntoThePathField(*run.folder / "home/image.bin"); }};
}

// The child of the first test.
void uploadByClicks() {
    struct Shots {
        cairo_surface_t *start = nullptr, *before = nullptr, *during = nullptr;
        Rect upload, led, core;
    };
    auto* shots = new Shots;
    std::vector<Step> steps = choosePortsFromNotConnected();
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
        {"the open panel", [] { return openPanel() != nullptr; },
         [] {
             auto* panel = openPanel();
             // Browse lists the way up and the chunk files, their extension
             // in any case, and the files of plain data (no extension).
             std::vector<std::string> listed;
             for (const auto& entry : panel->entries()) listed.push_back(entry.name);
             EXPECT_EQ(listed,
                       (std::vector<std::string>{"..", "UPPER.CHF", "both.chf", "noextension"}));
             EXPECT_EQ(panel->getTitle(), "Open");
             // The third row: "both.chf".
             NSRect list = panel->fileListView()->frame();
             clickIn(panel, int(list.origin.x + 40),
                     int(list.origin.y + NSSavePanel::kRowHeight * 5 / 2));
         }},
        {"the file picked", nullptr,
         [] {
             auto* panel = openPanel();
             ASSERT_NE(panel, nullptr);
             NSRect ok = panel->okButton()->frame();
             clickIn(panel, int(ok.origin.x + ok.size.width / 2),
                     int(ok.origin.y + ok.size.height / 2));
         }},
        {"the file loaded",
         [] { return !openPanel() && !loaderText(Loader::kFileDateTag).empty(); },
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

// After a refused path: the file chosen before is back, and ready to
// upload.
void expectTheBinFileBack() {
    EXPECT_EQ(text(own(PPulsarbrickLoaderSetup::kPathTag)), *run.folder / "home/image.bin");
    EXPECT_NE(loader()->getFirmware(), nullptr);
    EXPECT_TRUE(own(PPulsarbrickLoaderSetup::kUploadTag)->isEnabled());
    EXPECT_NE(loaderText(Loader::kFileDateTag).find("image.bin"), std::string::npos)
        << loaderText(Loader::kFileDateTag);
    // A raw software image: the software part alone.
    EXPECT_EQ(loader()->getLoaderFlags() & (Loader::kUploadHardware | Loader::kUploadSoftware),
              uint32(Loader::kUploadSoftware));
}

// The child of the second test.
void typedPathAndFailedAcknowledgement() {
    std::vector<Step> steps = choosePortsFromNotConnected();
    std::vector<Step> rest = {
        typeTheBinPath(),
        {"the file loaded", [] { return own(PPulsarbrickLoaderSetup::kUploadTag)->isEnabled(); },
         [] {
             // A path that names no file: refused with one alert.
             typeIntoThePathField(".gone", true);
         }},
        {"the refusal", [] { return alertWindow() != nullptr; },
         [] {
             EXPECT_EQ(alertText(alertWindow()), u"Invalid firmware file.");
             clickView(
                 UModalDialog::findControlByTag(alertWindow(), UAlertController::kButton1Tag));
         }},
        {"the refusal answered", [] { return alertWindow() == nullptr; },
         [] {
             expectTheBinFileBack();
             // The folder that holds the file: refused as well.
             cutThePathField(int(std::strlen("/image.bin")));
         }},
        {"the folder's refusal", [] { return alertWindow() != nullptr; },
         [] {
             EXPECT_EQ(alertText(alertWindow()), u"Invalid firmware file.");
             clickView(
                 UModalDialog::findControlByTag(alertWindow(), UAlertController::kButton1Tag));
         }},
        {"the folder's refusal answered", [] { return alertWindow() == nullptr; },
         [] {
             expectTheBinFileBack();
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
    runTheUploader(writeTheBinFile, std::move(steps));
}

// The child of the third test, first run: the ports chosen and applied by
// "Verify Pulsarbrick", then the end (Quit, or a signal).
void choosePortsAndEnd(const std::function<void()>& end) {
    std::vector<Step> steps = choosePortsFromNotConnected();
    steps.push_back({"the window idle", [] { return uploaderWindow() != nullptr; },
                     [] { clickView(viewOf(own(PPulsarbrickLoaderSetup::kVerifyTag))); }});
    steps.push_back(
        {"the versions read", [] { return !loaderText(Loader::kCoreVersionTag).empty(); }, end});
    runTheUploader([](const TemporaryFolder&) {}, std::move(steps));
}

void choosePortsAndQuit() {
    choosePortsAndEnd([] { clickView(viewOf(own(PPulsarbrickLoaderSetup::kQuitTag))); });
}

// A quit signal to the process, as a terminal or the session sends it.
void sendSignal(int signalNumber) {
    ASSERT_EQ(kill(getpid(), signalNumber), 0);
}

// The uploader idle, then the signals, back to back.
void signalWhenIdle(std::vector<int> signalNumbers) {
    std::vector<Step> steps = {
        {"the window idle",
         [] { return uploaderWindow() != nullptr && portMenu(PMidiSetupView::kInputTag); },
         [signalNumbers] {
             for (int each : signalNumbers) sendSignal(each);
         }},
        endedBy("the uploader ended by the signals"),
    };
    runTheUploader([](const TemporaryFolder&) {}, std::move(steps));
}

// What follows a termination request during an upload.
enum class SecondSignal {
    kOtherKindAtOnce,  // SIGHUP right after: the same request
    kSameKind,         // SIGTERM again: ends at once
    kOtherKindLater,   // SIGHUP once the request has waited: ends at once
};

// A termination request during an upload: the window stays, as it does for
// Quit, and the uploader quits once the upload's alert is answered, unless a
// second signal insists.
void signalDuringTheUpload(SecondSignal second) {
    std::vector<Step> steps = choosePortsFromNotConnected();
    std::vector<Step> rest = {
        typeTheBinPath(),
        {"the file loaded", [] { return own(PPulsarbrickLoaderSetup::kUploadTag)->isEnabled(); },
         [] {
             // Real time until the signals have been answered.
             PlatformClock::setScale(1.0);
             clickView(viewOf(own(PPulsarbrickLoaderSetup::kUploadTag)));
         }},
        {"the upload running",
         [] { return loader()->isBusy() && !own(PPulsarbrickLoaderSetup::kQuitTag)->isEnabled(); },
         [second] {
             sendSignal(SIGTERM);
             if (second == SecondSignal::kOtherKindAtOnce)
                 sendSignal(SIGHUP);
         }},
        {"the request refused", nullptr,
         [second] {
             EXPECT_NE(uploaderWindow(), nullptr) << "closed during the upload";
             EXPECT_TRUE(loader()->isBusy());
             EXPECT_FALSE(QuitSignals::anySignalEndsAtOnce());
             if (second == SecondSignal::kSameKind)
                 sendSignal(SIGTERM);
             else
                 PlatformClock::setScale(kClockFactor);
         }},
    };
    if (second == SecondSignal::kSameKind) {
        rest.push_back(endedBy("the uploader ended by the second signal"));
    } else if (second == SecondSignal::kOtherKindLater) {
        rest.push_back({"the request waited", [] { return QuitSignals::anySignalEndsAtOnce(); },
                        [] { sendSignal(SIGHUP); }});
        rest.push_back(endedBy("the uploader ended by the later signal"));
    } else {
        // The request has waited its seconds by the upload's end: the
        // upload's alert is closed unanswered, and the uploader ends.
        rest.push_back(endedBy("the uploader ended once the upload had ended"));
    }
    steps.insert(steps.end(), rest.begin(), rest.end());
    runTheUploader(writeTheBinFile, std::move(steps));
}

// What stands open over the window when the termination request comes.
enum class OpenOverTheWindow { kAlert, kOpenPanel, kPortMenu };

// A termination request (a logout's) while an alert, the file dialog or a
// port menu is open and nobody answers it: once the request has waited its
// seconds, the alert or dialog is closed as cancelled, the menu as
// dismissed, and the uploader ends as its Quit ends it, writing its
// settings.
void signalWithAWindowOpen(OpenOverTheWindow open) {
    std::vector<Step> steps = {
        {"the window idle",
         [] { return pathSelector() != nullptr && portMenu(PMidiSetupView::kInputTag); },
         [open] {
             if (open == OpenOverTheWindow::kAlert)
                 typeIntoThePathField(*run.folder / "home/missing.chf");
             else if (open == OpenOverTheWindow::kOpenPanel)
                 clickView(pathSelector()->getButton());
             else
                 clickView(portMenu(PMidiSetupView::kInputTag));
         }},
        {"the alert, the file dialog or the menu",
         [open] {
             switch (open) {
                 case OpenOverTheWindow::kAlert:
                     return alertWindow() != nullptr;
                 case OpenOverTheWindow::kOpenPanel:
                     return openPanel() != nullptr;
                 default:
                     return !NSMenuTracking::openWindows().empty();
             }
         },
         [open] {
             if (open == OpenOverTheWindow::kAlert) {
                 EXPECT_EQ(alertText(alertWindow()), u"Invalid firmware file.");
             }
             sendSignal(SIGTERM);
         }},
        endedBy("the uploader ended with the alert, dialog or menu closed"),
    };
    runTheUploader([](const TemporaryFolder&) {}, std::move(steps));
}

// Quit pressed where the settings cannot be saved, and a termination
// request (a logout's) once the notice of the failed save is up: the notice
// is closed as answered once the request has waited its seconds, and the
// uploader ends as its Quit ends it.
void signalWhileTheNoticeOfAFailedSaveWaits() {
    std::vector<Step> steps = {
        {"the window idle",
         [] { return uploaderWindow() != nullptr && portMenu(PMidiSetupView::kInputTag); },
         [] { clickView(viewOf(own(PPulsarbrickLoaderSetup::kQuitTag))); }},
        {"the notice of the failed save", [] { return alertWindow() != nullptr; },
         [] {
             EXPECT_NE(text8(alertText(alertWindow())).find("could not be saved"),
                       std::string::npos);
             sendSignal(SIGTERM);
         }},
        endedBy("the uploader ended with the notice closed"),
    };
    runTheUploader([](const TemporaryFolder&) {}, std::move(steps));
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
    ASSERT_NO_FATAL_FAILURE(shareSettings());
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
}

// Ctrl+C, a termination request and a closed terminal end the uploader as
// its Quit does: the ports it applied are written and found by the next run.
TEST_F(UploaderFlowX11Threaded, QuitSignalsEndTheUploaderAsQuitDoesAndKeepItsPorts) {
    takeQuitSignalsByDefault();
    ASSERT_NO_FATAL_FAILURE(shareSettings());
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
    // A second signal of another kind right after the first (a session
    // manager's SIGTERM and SIGHUP at logout) is the same request.
    const std::vector<std::vector<int>> signalRuns = {{SIGINT}, {SIGHUP}, {SIGTERM, SIGHUP}};
    for (const std::vector<int>& signalNumbers : signalRuns) {
        std::string names;
        for (int each : signalNumbers) names += std::string(strsignal(each)) + " ";
        SCOPED_TRACE(names);
        // Only the parent, which made the folder, looks into it: the
        // children run this body up to their own run.
        if (settings)
            unlink(defaults.c_str());
        EXPECT_EXIT(
            {
                signalWhenIdle(signalNumbers);
                KestrovanTest::exitWithTheFailures();
            },
            testing::ExitedWithCode(0), "the uploader quit");
        struct stat info;
        if (settings) {
            EXPECT_EQ(stat(defaults.c_str(), &info), 0) << "no " << defaults;
        }
    }
}

// A termination request waits for the upload. A second signal of the same
// kind ends the program at once, and so does any once the request has waited
// a few seconds; one of another kind right after it is the same request.
// The X server of the child's own that ends during the upload.
PrivateXServer* serverThatEnds = nullptr;

// The display goes (its X server ends, as at a dropped session) while the
// file is being uploaded: the upload goes on to its end.
void loseTheDisplayDuringTheUpload(const std::string& file) {
    static PrivateXServer server(1024, 768);
    serverThatEnds = &server;
    ASSERT_TRUE(serverThatEnds->isRunning()) << serverThatEnds->problem();
    setenv("DISPLAY", serverThatEnds->name().c_str(), 1);
    std::vector<Step> steps = choosePortsFromNotConnected();
    std::vector<Step> rest = {
        {"the path field", [] { return pathSelector() != nullptr; },
         [file] { typeIntoThePathField(*run.folder / ("home/" + file)); }},
        {"the file loaded", [] { return own(PPulsarbrickLoaderSetup::kUploadTag)->isEnabled(); },
         [] {
             // Real time until the upload has been seen running.
             PlatformClock::setScale(1.0);
             clickView(viewOf(own(PPulsarbrickLoaderSetup::kUploadTag)));
         }},
        {"the upload running",
         [] { return loader()->isBusy() && !loaderText(Loader::kStatusTag).empty(); },
         [] {
             PlatformClock::setScale(kClockFactor);
             serverThatEnds->stop();
         }},
        endedBy("the uploader ended once the upload had ended"),
    };
    steps.insert(steps.end(), rest.begin(), rest.end());
    runTheUploader(
        [](const TemporaryFolder& folder) {
            writeTheBinFile(folder);
            ASSERT_TRUE(
                FirmwareFile::complete(FirmwareFile::pattern(15, 1), FirmwareFile::pattern(4, 2))
                    .write(folder / "home/both.chf"));
        },
        std::move(steps));
}

// The display lost during an upload: the upload runs to its end and its
// result (an alert of the upload thread, or the success the window would
// show) is told on the standard error output; the ports chosen are written
// and the uploader ends with status 1, as for a display lost when idle.
TEST_F(UploaderFlowX11Threaded, ADisplayLostDuringAnUploadLetsItEndAndTellsItsResult) {
    ASSERT_NO_FATAL_FAILURE(shareSettings());
    const struct {
        const char* file;
        const char* result;
    } cases[] = {
        // The device reports other versions than the raw image's.
        {"image.bin", "The firmware was sent, but the Pulsarbrick did not confirm it.\n"},
        {"both.chf", "Firmware Upload was successful.\n"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.file);
        if (settings)
            unlink(defaults.c_str());
        EXPECT_EXIT(
            {
                loseTheDisplayDuringTheUpload(each.file);
                KestrovanTest::exitWithTheFailures();
            },
            testing::ExitedWithCode(1),
            testing::AllOf(testing::HasSubstr("The display went during the firmware upload"),
                           testing::HasSubstr(each.result)));
        if (settings) {
            std::ifstream written(defaults);
            const std::string content((std::istreambuf_iterator<char>(written)),
                                      std::istreambuf_iterator<char>());
            EXPECT_NE(content.find("Pulsarbrick"), std::string::npos) << "no ports in " << defaults;
        }
    }
}

TEST_F(UploaderFlowX11Threaded, ATerminationRequestWaitsForTheUploadAndASecondSignalEndsAtOnce) {
    takeQuitSignalsByDefault();
    // The upload's result (the device reports other versions than the raw
    // image's), in an alert the request closes unanswered, is told on the
    // standard error output.
    EXPECT_EXIT(
        {
            signalDuringTheUpload(SecondSignal::kOtherKindAtOnce);
            KestrovanTest::exitWithTheFailures();
        },
        testing::ExitedWithCode(0),
        testing::AllOf(testing::HasSubstr(
                           "The firmware was sent, but the Pulsarbrick did not confirm it.\n"),
                       testing::HasSubstr("the uploader quit")));
    EXPECT_EXIT(
        {
            signalDuringTheUpload(SecondSignal::kSameKind);
            KestrovanTest::exitWithTheFailures();
        },
        testing::KilledBySignal(SIGTERM), "");
    EXPECT_EXIT(
        {
            signalDuringTheUpload(SecondSignal::kOtherKindLater);
            KestrovanTest::exitWithTheFailures();
        },
        testing::KilledBySignal(SIGHUP), "");
}

TEST_F(UploaderFlowX11Threaded, ATerminationRequestClosesAnUnansweredMenuAlertOrDialogAndSaves) {
    takeQuitSignalsByDefault();
    ASSERT_NO_FATAL_FAILURE(shareSettings());
    for (OpenOverTheWindow open : {OpenOverTheWindow::kAlert, OpenOverTheWindow::kOpenPanel,
                                   OpenOverTheWindow::kPortMenu}) {
        SCOPED_TRACE(open == OpenOverTheWindow::kAlert        ? "an alert"
                     : open == OpenOverTheWindow::kOpenPanel ? "the file dialog"
                                                              : "a port menu held open");
        if (settings)
            unlink(defaults.c_str());
        EXPECT_EXIT(
            {
                signalWithAWindowOpen(open);
                KestrovanTest::exitWithTheFailures();
            },
            testing::ExitedWithCode(0), "the uploader quit");
        struct stat info;
        if (settings) {
            EXPECT_EQ(stat(defaults.c_str(), &info), 0) << "no " << defaults;
        }
    }
}

// The settings cannot be saved (the settings folder cannot be made: a file
// stands where its parent would be): the failure is told on the standard
// error output, once, and the uploader ends as its Quit ends it (status 0).
void expectAFailedSaveAndTheEnd(const std::function<void()>& child) {
    const std::string failure = "Defaults.xml\" could not be saved (Not a directory)";
    auto toldOnce = [failure](const std::string& output) {
        const size_t first = output.find(failure);
        return first != std::string::npos &&
               output.find(failure, first + failure.size()) == std::string::npos;
    };
    std::unique_ptr<TemporaryFolder> made;
    if (!std::getenv(kSettingsVariable)) {
        made = std::make_unique<TemporaryFolder>();
        ASSERT_TRUE(made->write("config", "a file"));
        setenv(kSettingsVariable, (*made / "config").c_str(), 1);
    }
    EXPECT_EXIT(
        {
            child();
            KestrovanTest::exitWithTheFailures();
        },
        testing::ExitedWithCode(0),
        testing::AllOf(testing::Truly(toldOnce), testing::HasSubstr("the uploader quit")));
    if (made)
        unsetenv(kSettingsVariable);
}

// A termination request (a logout's) where the settings cannot be saved:
// the uploader ends without waiting for anyone to answer a notice.
TEST_F(UploaderFlowX11Threaded, ATerminationRequestTellsAFailedSaveOnStandardErrorWithoutWaiting) {
    takeQuitSignalsByDefault();
    expectAFailedSaveAndTheEnd([] { signalWhenIdle({SIGTERM}); });
}

// Quit with a save that fails, and the logout's request only once the
// notice waits for its OK: the notice does not hold the uploader.
TEST_F(UploaderFlowX11Threaded, ATerminationRequestClosesTheNoticeOfASaveFailedAtQuit) {
    takeQuitSignalsByDefault();
    expectAFailedSaveAndTheEnd(signalWhileTheNoticeOfAFailedSaveWaits);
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
