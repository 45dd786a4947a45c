// The online help in an X window: a help button (a native control) beside
// the icons of the icon dictionary (the folder, the open folder and a
// document), kept as "x11_online_help.png" in the build folder and checked
// on a few pixels; a click on the button through XTest opens the button's
// page, F1 the window's page, both through a recording opener.
#include <cairo.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "appkit/nsapplication.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "base/updatehandler.h"
#include "frame/mac/cocoawindow.h"
#include "gui/app/uonlinehelp.h"
#include "gui/controls/uhelpbutton.h"
#include "gui/core/ucontroller.h"
#include "gui/graphics/ubitmap.h"
#include "gui/graphics/uicondict.h"
#include "gui/views/uframe.h"
#include "gui/views/uimage.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"
#include "storage/fnpath.h"
#include "support/recordinglauncher.h"
#include "support/temporaryfolder.h"
#include "x11display.h"
#include "x11pixels.h"

// After the stand-in's headers: Xlib's macros would break them.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace Kestrovan {
namespace {

class OnlineHelpX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        KESTROVAN_OPEN_X11_DISPLAY(backend);
        NSSetWindowBackend(backend.get());
        app->discardEventsMatchingMask(NSAnyEventMask);
        UpdateHandler::instance(true);
        savedFolder = UController::getApplicationFolder();
        setPlatformWindowMaker(createCocoaPlatformWindow);
        // Keys reach the windows through the controller.
        controller = new UController;
        scheme.initColors();
        scheme.initFonts();
        saved = UScheme::mainScheme;
        UScheme::mainScheme = &scheme;
    }
    void TearDown() override {
        UOnlineHelp::terminate();
        UController::getApplicationFolder() = savedFolder;
        UScheme::mainScheme = saved;
        if (controller)
            controller->dropReference();
        setPlatformWindowMaker(nullptr);
        if (backend)
            NSSetWindowBackend(nullptr);
    }

    NSAutoreleasePool pool;
    std::unique_ptr<NSX11Backend> backend;
    NSApplication* app = NSApplication::sharedApplication();
    USystemScheme scheme;
    UScheme* saved = nullptr;
    UController* controller = nullptr;
    FNPath savedFolder;
};

TEST_F(OnlineHelpX11Test, AHelpButtonAndF1OpenTheirPagesBesideTheIcons) {
    KestrovanTest::TemporaryFolder folder;
    ASSERT_TRUE(folder.makeFolder("app") && folder.makeFolder("app/Help") &&
                folder.makeFolder("app/Help/pgs"));
    folder.write("app/Help/help map.txt", "<Uploader>\nwin: window.html\nown: button.html\n");
    folder.write("app/Help/pgs/window.html", "<html/>");
    folder.write("app/Help/pgs/button.html", "<html/>");
    folder.write("notes.txt", "text");
    FNPath application(FPath::kFolder);
    application.setFromPosixPath((folder / "app").c_str());
    UController::getApplicationFolder() = application;
    ASSERT_TRUE(UOnlineHelp::loadHelpMap());
    KestrovanTest::RecordingOpener opener(folder);
    KestrovanTest::ScopedOpener scoped(opener.program);

    UIconDict icons;
    FNPath notes(FPath::kFile);
    notes.setFromPosixPath((folder / "notes.txt").c_str());
    UBitmap* document = UIconDict::getPathIcon(&notes, 0);
    ASSERT_NE(document, nullptr);

    auto* window = new UWindow(URect(140, 180, 560, 380), "help", UWindow::kPanelStyle);
    auto* back = new UFrame(URect(0, 0, 420, 200), UFrame::kSolidRect, nullptr);
    window->addView(back);
    auto* button = new UHelpButton(URect(10, 10, 40, 40), nullptr, "own");
    auto* folderImage = new UImage(URect(60, 10, 188, 138), icons.getFolderIcon());
    auto* openImage = new UImage(URect(200, 10, 328, 138), icons.getOpenFolderIcon());
    auto* documentImage = new UImage(URect(10, 150, 42, 182), document);
    document->dropReference();
    for (UView* view : {static_cast<UView*>(button), static_cast<UView*>(folderImage),
                        static_cast<UView*>(openImage), static_cast<UView*>(documentImage)})
        back->addView(view);
    ASSERT_TRUE(window->open());
    EXPECT_STREQ(window->getHelpId().chars8(), "own") << "the button's help id is the window's";
    window->setHelpId("win");
    auto* nsWindow = static_cast<NSWindow*>(window->getNativeWindow());
    nsWindow->makeKeyAndOrderFront();
    Display* display = backend->display();
    auto pump = [&] {
        backend->sync();
        while (NSEvent* e = app->nextEventMatchingMask(NSAnyEventMask,
                                                       NSDate::dateWithTimeIntervalSinceNow(0.2),
                                                       NSDefaultRunLoopMode, true))
            app->sendEvent(e);
        UpdateHandler::instance()->deliverDeferredChanges(nullptr);
        nsWindow->displayIfNeeded();
        backend->sync();
    };
    pump();

    cairo_surface_t* shot = backend->screenshot(nsWindow);
    ASSERT_NE(shot, nullptr);
    const std::string file = std::string(SCREENSHOT_FOLDER) + "/x11_online_help.png";
    ASSERT_EQ(cairo_surface_write_to_png(shot, file.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(shot);
    cairo_surface_t* png = cairo_image_surface_create_from_png(file.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    const uint32_t background = pixelAt(png, 400, 190);
    auto drawn = [&](const Rect& r) {
        int count = 0;
        for (int y = r.top; y < r.bottom; y++)
            for (int x = r.left; x < r.right; x++)
                count += !near(pixelAt(png, x, y), background, 8);
        return count;
    };
    // The help button: its round light face with the mark.
    EXPECT_TRUE(near(pixelAt(png, 22, 14), 0xF5F5F5, 4)) << std::hex << pixelAt(png, 22, 14);
    EXPECT_GT(drawn(Rect(10, 10, 35, 35)), 100);
    // The folder icons: drawn over a good part of their square, the open
    // folder drawn as the folder.
    EXPECT_GT(drawn(Rect(60, 10, 188, 138)), 128 * 128 / 4);
    for (int y : {40, 74, 110}) EXPECT_EQ(pixelAt(png, 124, y), pixelAt(png, 264, y)) << y;
    EXPECT_GT(drawn(Rect(10, 150, 42, 182)), 32 * 32 / 4) << "the document icon";
    EXPECT_EQ(drawn(Rect(340, 10, 410, 140)), 0) << "nothing beside the icons";
    cairo_surface_destroy(png);

    // A click on the button through the X server opens the button's page.
    ::Window child;
    int left = 0, top = 0;
    XTranslateCoordinates(display, backend->xwindow(nsWindow), DefaultRootWindow(display), 0, 0,
                          &left, &top, &child);
    XTestFakeMotionEvent(display, DefaultScreen(display), left + 22, top + 22, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    pump();
    EXPECT_EQ(opener.take(), folder / "app/Help/pgs/button.html");

    // F1 in the window opens the window's page.
    KeyCode f1 = XKeysymToKeycode(display, XK_F1);
    XTestFakeKeyEvent(display, f1, True, CurrentTime);
    XTestFakeKeyEvent(display, f1, False, CurrentTime);
    pump();
    EXPECT_EQ(opener.take(), folder / "app/Help/pgs/window.html");

    window->closeWindow();
}

}  // namespace
}  // namespace Kestrovan
