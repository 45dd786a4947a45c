// A progress dialog in an X window while a long job runs on the main thread:
// the job advances the bar, its progress values keep the window alive, and
// a click on the dialog's Abort button through XTest sets the job's cancel
// word. The dialog at 45 % is kept as "x11_progress_dialog.png" in the build
// folder and checked on a few pixels: the bar filled to 45 % of its width,
// the information line's text and the button's face. A second run with the
// scheme's bar drawn by the framework ("x11_progress_dialog_drawn.png")
// shows the percentage text on the bar. The busy dialog of a disabled
// application ("x11_busy_dialog.png") shows its text and Abort button, and a
// click on Abort ends it at an idle pass.
#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "appkit/nsapplication.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "base/updatehandler.h"
#include "frame/mac/cocoaeventhandler.h"
#include "frame/mac/cocoawindow.h"
#include "gui/app/uprogressdialog.h"
#include "gui/controls/uprogressbar.h"
#include "gui/core/ucontroller.h"
#include "gui/views/uscheme.h"
#include "mach/platformclock.h"
#include "storage/uprogresshook.h"
#include "support/viewtree.h"
#include "x11display.h"
#include "x11pixels.h"

// After the stand-in's headers: Xlib's macros would break them.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace Kestrovan {
namespace {

using KestrovanTest::collect;
using KestrovanTest::inWindow;

UView* makeDrawnBar(const URect& frame, int32 style, UValue* value, const char16*) {
    return value ? new UCustomProgressBar(frame, value, style)
                 : new UCustomProgressBar(frame, style);
}

class ProgressDialogX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        KESTROVAN_OPEN_X11_DISPLAY(backend);
        NSSetWindowBackend(backend.get());
        int event, error, major, minor;
        ASSERT_TRUE(XTestQueryExtension(display(), &event, &error, &major, &minor))
            << "the X server has no XTest";
        app->discardEventsMatchingMask(NSAnyEventMask);
        handler = new CocoaEventHandler;
        setPlatformWindowMaker(createCocoaPlatformWindow);
        UpdateHandler::instance(true);
        controller = new UController;
        for (UScheme* scheme : {static_cast<UScheme*>(&mainScheme), &dialogScheme}) {
            scheme->initColors();
            scheme->initFonts();
        }
        savedMain = UScheme::mainScheme;
        savedDialog = UScheme::dialogScheme;
        UScheme::mainScheme = &mainScheme;
        UScheme::dialogScheme = &dialogScheme;
        ASSERT_TRUE(UPlatformProgressBar::registerSchemeControl());
    }
    void TearDown() override {
        UPlatformProgressBar::registerSchemeControl();
        UScheme::mainScheme = savedMain;
        UScheme::dialogScheme = savedDialog;
        if (controller)
            controller->dropReference();
        setPlatformWindowMaker(nullptr);
        if (!backend)
            return;
        if (handler)
            handler->dropReference();
        app->discardEventsMatchingMask(NSAnyEventMask);
        backend->sync();
        NSSetWindowBackend(nullptr);
    }
    Display* display() { return backend->display(); }

    // The dialog's window drawn as it stands, as a PNG in the build folder,
    // read back from the file.
    cairo_surface_t* shoot(UWindow* dialog, const char* file) {
        auto* native = static_cast<NSWindow*>(dialog->getNativeWindow());
        UpdateHandler::instance()->deliverDeferredChanges(nullptr);
        controller->onIdle();
        app->updateWindows();
        native->displayIfNeeded();
        backend->sync();
        cairo_surface_t* shot = backend->screenshot(native);
        EXPECT_NE(shot, nullptr);
        if (!shot)
            return nullptr;
        const std::string name = std::string(SCREENSHOT_FOLDER) + "/" + file;
        EXPECT_EQ(cairo_surface_write_to_png(shot, name.c_str()), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(shot);
        return cairo_image_surface_create_from_png(name.c_str());
    }
    void clickAt(UWindow* dialog, int x, int y) {
        ::Window child;
        int left = 0, top = 0;
        auto* native = static_cast<NSWindow*>(dialog->getNativeWindow());
        XTranslateCoordinates(display(), backend->xwindow(native), DefaultRootWindow(display()), 0,
                              0, &left, &top, &child);
        XTestFakeMotionEvent(display(), DefaultScreen(display()), left + x, top + y, CurrentTime);
        XTestFakeButtonEvent(display(), 1, True, CurrentTime);
        XTestFakeButtonEvent(display(), 1, False, CurrentTime);
        XSync(display(), False);
    }

    // The job: one percent a step on the main thread; at 45 % the picture
    // is taken and Abort is clicked; the job stops at the first step that
    // finds its word set. Answers the last step reached.
    int32 runJob(UProgressDialog* dialog, int32& cancel, cairo_surface_t*& at45, const char* file) {
        int32 reached = -1;
        for (int32 step = 0; step <= 100; step++) {
            if (UProgressHook::readCancelWord(&cancel))
                return reached;
            dialog->setProgress(step);
            reached = step;
            usleep(10000);
            if (step == 45) {
                at45 = shoot(dialog, file);
                UControl* abort = UModalDialog::findControlByTag(dialog, 206);
                EXPECT_NE(abort, nullptr);
                if (abort) {
                    Rect r = inWindow(abort);
                    clickAt(dialog, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
                }
            }
        }
        // Done before the click arrived: the job waits a bounded while for
        // its word, its dialog still serviced.
        for (int i = 0; i < 3000 && !UProgressHook::readCancelWord(&cancel); i++) {  // 30 s
            dialog->setProgress(100);
            usleep(10000);
        }
        return reached;
    }

    NSAutoreleasePool pool;
    std::unique_ptr<NSX11Backend> backend;
    NSApplication* app = NSApplication::sharedApplication();
    CocoaEventHandler* handler = nullptr;
    UController* controller = nullptr;
    USystemScheme mainScheme;
    UScheme dialogScheme;
    UScheme* savedMain = nullptr;
    UScheme* savedDialog = nullptr;
};

TEST_F(ProgressDialogX11Test, ALongJobAdvancesTheBarAndAbortCancelsIt) {
    int32 cancel = 0;
    auto* dialog = new UProgressDialog(u"Uploading", &cancel, UProgressDialog::kShowRemainingTime);
    dialog->addReference();  // read after the job closes it
    dialog->setProgressMax(100);
    dialog->setInfoText(u"Sending the firmware");
    dialog->open();
    UControl* bar = dialog->getProgressBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_STREQ(bar->getClassName(), "UPlatformProgressBar");

    cairo_surface_t* png = nullptr;
    int32 reached = runJob(dialog, cancel, png, "x11_progress_dialog.png");
    EXPECT_EQ(cancel, 1) << "Abort sets the job's word";
    EXPECT_EQ(dialog->isCanceled(), 1);
    EXPECT_GE(reached, 45);

    ASSERT_NE(png, nullptr);
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    // The native bar's blue fill ends at 45 % of its inner width; the rest
    // of the track is light.
    const uint32_t blue = 0x4582EB;
    Rect b = inWindow(bar);
    const int middle = (b.top + b.bottom) / 2, inner = b.right - b.left - 2;
    int filled = 0;
    for (int x = b.left + 1; x < b.right - 1; x++)
        filled += near(pixelAt(png, x, middle), blue, 30);
    EXPECT_NEAR(filled, inner * 45 / 100, 3);
    EXPECT_TRUE(near(pixelAt(png, b.left + inner / 5, middle), blue, 30));
    EXPECT_FALSE(dark(pixelAt(png, b.left + inner * 7 / 10, middle)));
    EXPECT_FALSE(near(pixelAt(png, b.left + inner * 7 / 10, middle), blue, 30));
    // The information line carries dark text; the Abort button, the
    // dialog's default, its blue face.
    const int m = dialogScheme.getMetric(UScheme::findMetric("margin"));
    int text = 0;
    for (int y = 30; y < 50; y++)
        for (int x = m; x < m + 150; x++) text += dark(pixelAt(png, x, y));
    EXPECT_GT(text, 20) << "the information line";
    Rect a = inWindow(UModalDialog::findControlByTag(dialog, 206));
    int face = 0;
    for (int y = a.top; y < a.bottom; y++)
        for (int x = a.left; x < a.right; x++) face += near(pixelAt(png, x, y), 0x2961D9, 12);
    EXPECT_GT(face, (a.right - a.left) * 4) << "the Abort button, the default one";
    cairo_surface_destroy(png);

    dialog->closeWindow();
    EXPECT_FALSE(dialog->isOpen());
    dialog->dropReference();
}

TEST_F(ProgressDialogX11Test, TheSchemesDrawnBarShowsItsPercentage) {
    ASSERT_TRUE(registerSchemeControl(8, &makeDrawnBar));
    int32 cancel = 0;
    auto* dialog = new UProgressDialog(u"Copying", &cancel, 0);
    dialog->setProgressMax(100);
    dialog->open();
    UControl* bar = dialog->getProgressBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_STREQ(bar->getClassName(), "UCustomProgressBar");

    cairo_surface_t* png = nullptr;
    runJob(dialog, cancel, png, "x11_progress_dialog_drawn.png");
    EXPECT_EQ(cancel, 1);
    ASSERT_NE(png, nullptr);
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    // The content sits inside the 2-pixel frame; left of 45 % it is filled
    // with the scheme's bar colour, right of it with the field's back, and
    // "45 %" is written across the middle.
    Rect b = inWindow(bar);
    Rect content(b.left + 2, b.top + 2, b.right - 2, b.bottom - 2);
    const int width = content.right - content.left;
    uint32_t fill = pixelAt(png, content.left + width / 10, content.top + 2);
    uint32_t rest = pixelAt(png, content.left + width * 9 / 10, content.top + 2);
    EXPECT_FALSE(near(fill, rest, 30)) << "filled and empty parts differ";
    int edge = -1;
    for (int x = content.left; x < content.right; x++)
        if (!near(pixelAt(png, x, content.top + 2), fill, 30)) {
            edge = x - content.left;
            break;
        }
    EXPECT_NEAR(edge, width * 45 / 100, 3);
    int changed = 0;
    for (int y = content.top; y < content.bottom; y++)
        for (int x = content.left + width / 2 - 20; x < content.left + width / 2 + 20; x++) {
            uint32_t p = pixelAt(png, x, y);
            changed += !near(p, fill, 30) && !near(p, rest, 30);
        }
    EXPECT_GT(changed, 15) << "the percentage text";
    cairo_surface_destroy(png);
    dialog->closeWindow();
}

TEST_F(ProgressDialogX11Test, TheBusyDialogShowsWhileDisabledAndAbortEndsItAtAnIdlePass) {
    ASSERT_EQ(controller->disableApplication(u"Copying the firmware"), 0);
    auto* dialog = static_cast<UProgressDialog*>(UController::getBusyWindow());
    ASSERT_NE(dialog, nullptr);
    dialog->addReference();  // read after the idle pass closes it
    auto* native = static_cast<NSWindow*>(dialog->getNativeWindow());
    ASSERT_NE(native, nullptr);
    EXPECT_NE(backend->xwindow(native), 0u);
    EXPECT_EQ(std::u16string(dialog->getTitle()), u"Application Disabled");

    cairo_surface_t* png = shoot(dialog, "x11_busy_dialog.png");
    ASSERT_NE(png, nullptr);
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    const int m = dialogScheme.getMetric(UScheme::findMetric("margin"));
    int text = 0;
    for (int y = 30; y < 50; y++)
        for (int x = m; x < m + 150; x++) text += dark(pixelAt(png, x, y));
    EXPECT_GT(text, 20) << "the information line";
    UControl* abort = UModalDialog::findControlByTag(dialog, 206);
    ASSERT_NE(abort, nullptr);
    Rect a = inWindow(abort);
    int face = 0;
    for (int y = a.top; y < a.bottom; y++)
        for (int x = a.left; x < a.right; x++) face += near(pixelAt(png, x, y), 0x2961D9, 12);
    EXPECT_GT(face, (a.right - a.left) * 4) << "the Abort button, the default one";
    cairo_surface_destroy(png);

    // A click on Abort; the idle passes take the click in and close the
    // dialog at the pass after it.
    clickAt(dialog, (a.left + a.right) / 2, (a.top + a.bottom) / 2);
    for (int i = 0; i < 3000 && UController::getBusyWindow(); i++) {  // 30 s at most
        usleep(10000);
        controller->onIdle();
    }
    EXPECT_EQ(UController::getBusyWindow(), nullptr);
    EXPECT_FALSE(dialog->isOpen());
    EXPECT_EQ(dialog->isCanceled(), 1);
    dialog->dropReference();
    EXPECT_EQ(controller->enableApplication(), 4);
}

}  // namespace
}  // namespace Kestrovan
