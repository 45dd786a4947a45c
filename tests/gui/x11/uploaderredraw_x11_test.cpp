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

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ppulsarbrickloadersetup.h"
#include "app/pulsarbrickapp.h"
#include "appkit/nsapplication.h"
#include "appkit/nsbutton.h"
#include "appkit/nsmenuwindow.h"
#include "appkit/nssavepanel.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "base/updatehandler.h"
#include "devices/pmidisetupview.h"
#include "devices/ppulsarbrickloader.h"
#include "devices/pstudio.h"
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
#include "support/firmwarefiles.h"
#include "support/freshprocess.h"
#include "support/viewtree.h"
#include "uploaderscript.h"
#include "x11display.h"

// After the stand-in's headers: Xlib's macros would break them.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace Kestrovan {
// Named: the uploader's flow test compiles with it in one unit.
namespace UploaderRedrawTest {

using namespace UploaderScript;
using KestrovanTest::FirmwareFile;

// --- What the user sees -------------------------------------------------------------

NSWindow* uploaderNative() {
    UWindow* window = uploaderWindow();
    return window ? static_cast<NSWindow*>(window->getNativeWindow()) : nullptr;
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

// The steps that choose the device's ports in the two menus by clicks, the
// window compared before and after.
std::vector<Step> choosePortsAndCompare() {
    return choosePorts({.atStart = [] { expectAsFullRedraw("start"); },
                        .atEnd = [] { expectAsFullRedraw("ports"); }});
}

// Browse, the file chosen in the open panel, its OK clicked, and the window
// compared once the file is loaded.
std::vector<Step> chooseTheFile(int round) {
    std::string name = "choice" + std::to_string(round);
    return {
        {name + ": Browse", nullptr, [] { clickView(pathSelector()->getButton()); }},
        {name + ": the open panel", [] { return openPanel() != nullptr; },
         [] { chooseInOpenPanel("both.chf"); }},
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
    std::vector<Step> steps = choosePortsAndCompare();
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
    auto menuOpen = [] { return !NSMenuTracking::openWindows().empty(); };
    auto menuClosed = [] { return NSMenuTracking::openWindows().empty(); };
    const int32 menus[] = {PMidiSetupView::kInputTag, PMidiSetupView::kOutputTag};
    for (int32 tag : menus) {
        std::string name = tag == PMidiSetupView::kInputTag ? "input" : "output";
        steps.push_back({"focus to the path field before the " + name + " menu", nullptr,
                         [] { clickView(pathField()); }});
        steps.push_back(
            {"the path field focused, the " + name + " menu clicked", nullptr, [tag, name] {
                 expectAsFullRedraw("focus_field_" + name);
                 clickView(portMenu(tag));
             }});
        steps.push_back({"the " + name + " menu open", menuOpen, [] { tap(XK_Escape); }});
        steps.push_back({"the " + name + " menu closed", menuClosed,
                         [name] { expectAsFullRedraw("focus_menu_" + name); }});
    }
    steps.push_back({"focus back to the path field", nullptr, [] { clickView(pathField()); }});
    steps.push_back(
        {"the path field focused again", nullptr, [] { expectAsFullRedraw("focus_field_again"); }});
    steps.push_back({"quit", nullptr, [size] {
                         delete size;
                         clickView(viewOf(own(PPulsarbrickLoaderSetup::kQuitTag)));
                     }});

    runTheUploader(
        [](const TemporaryFolder& folder) {
            ASSERT_TRUE(
                FirmwareFile::complete(FirmwareFile::pattern(15, 1), FirmwareFile::pattern(4, 2))
                    .write(folder / "home/both.chf"));
        },
        std::move(steps));
}

class UploaderRedrawX11Threaded : public ChildTest {};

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
