// The "Image Options" dialog in an X window: saving a bitmap in a format
// whose options view is an image preview runs the dialog modally; the
// preview shows a BMP file (red left half, blue right half) scaled down into
// its frame with the aspect kept. The dialog is kept as "x11_image_options.png"
// in the build folder, checked on a few pixels, and confirmed by an XTest
// click on its OK button, after which the format saves.
#include <cairo.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "appkit/nsapplication.h"
#include "appkit/nsrunloop.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "components/fmessage.h"
#include "containers/ffiletype.h"
#include "containers/fmemorystream.h"
#include "frame/mac/cocoawindow.h"
#include "gui/app/uimagepreview.h"
#include "gui/app/umodaldialog.h"
#include "gui/controls/ucheckbox.h"
#include "gui/core/ucontroller.h"
#include "gui/graphics/udibitmap.h"
#include "gui/graphics/ugraphicfilehandler.h"
#include "gui/views/udesktop.h"
#include "gui/views/uimage.h"
#include "gui/views/uscheme.h"
#include "storage/ualert.h"
#include "support/alertboxstandin.h"
#include "support/nativepaths.h"
#include "support/temporaryfolder.h"
#include "x11display.h"
#include "x11pixels.h"
#include "x11pump.h"

// After the stand-in's headers: Xlib's macros would break them.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace Kestrovan {
namespace {

// A format whose options are a preview of the picture file it was given.
class PreviewOptionsHandler : public UGraphicFileHandler {
public:
    bool load(UDIBitmap*, FStream*, int32, int32, FIntAttributeList*) override { return false; }
    using UGraphicFileHandler::load;
    using UGraphicFileHandler::save;
    bool canSave() override { return true; }
    bool save(UBitmap*, FStream* stream, CmObject*) override {
        return stream->writeRaw("XPIC", 4) == 4;
    }
    CmObject* getOptionsView() override {
        preview = new UImagePreview(URect(0, 0, 200, 150));
        FMessage message("FileSelector");
        CmString type("NewSelectedPath");
        message.setObject("Type", &type, FMessage::kBorrow);
        message.setObject("SelectedPath", picture, FMessage::kBorrow);
        preview->handleMessage(message);
        return preview;
    }

    FNPath* picture = nullptr;
    UImagePreview* preview = nullptr;
};

FFileType& previewType() {
    static FFileType type("Previewed Picture", "XPIC", "xpic");
    return type;
}

class ImageOptionsX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        KESTROVAN_OPEN_X11_DISPLAY(backend);
        NSSetWindowBackend(backend.get());
        app->discardEventsMatchingMask(NSAnyEventMask);
        setPlatformWindowMaker(createCocoaPlatformWindow);
        controller = new UController;
        for (UScheme* scheme : {static_cast<UScheme*>(&mainScheme), &dialogScheme}) {
            scheme->initColors();
            scheme->initFonts();
        }
        savedMain = UScheme::mainScheme;
        savedDialog = UScheme::dialogScheme;
        UScheme::mainScheme = &mainScheme;
        UScheme::dialogScheme = &dialogScheme;
        UCheckBoxBase::registerSchemeControls();
        KestrovanTest::restoreAlertBox();
    }
    void TearDown() override {
        UScheme::mainScheme = savedMain;
        UScheme::dialogScheme = savedDialog;
        if (stepTimer)
            stepTimer->invalidate();
        if (rescueTimer)
            rescueTimer->invalidate();
        if (controller)
            controller->dropReference();
        setPlatformWindowMaker(nullptr);
        if (backend) {
            app->discardEventsMatchingMask(NSAnyEventMask);
            NSSetWindowBackend(nullptr);
        }
    }
    // Runs the step with the dialog once it is up and drawn (settled);
    // should the dialog still be up 30 s later, Escape closes it so that a
    // click that missed fails the test instead of hanging it.
    void whileRunning(std::function<void(UWindow*)> step) {
        int ticks = 0;
        stepTimer =
            NSTimer::timerWithTimeInterval(0.05, true, [this, step, ticks](NSTimer* fired) mutable {
                UWindow* dialog = UDesktop::instance()->findWindowByType(UWindow::kModalDialog);
                if (!dialog)
                    return;
                if (!x11WindowSettled(app, backend.get(),
                                      static_cast<NSWindow*>(dialog->getNativeWindow())) &&
                    ++ticks < 600)
                    return;
                fired->invalidate();
                stepTimer = nullptr;
                step(dialog);
            });
        int waited = 0;
        rescueTimer =
            NSTimer::timerWithTimeInterval(0.1, true, [this, waited](NSTimer* fired) mutable {
                if (++waited < 300)
                    return;
                fired->invalidate();
                rescueTimer = nullptr;
                if (UDesktop::instance()->findWindowByType(UWindow::kModalDialog)) {
                    rescued = true;
                    Display* x = backend->display();
                    KeyCode code = XKeysymToKeycode(x, XK_Escape);
                    XTestFakeKeyEvent(x, code, True, CurrentTime);
                    XTestFakeKeyEvent(x, code, False, CurrentTime);
                    XSync(x, False);
                }
            });
        NSRunLoop* loop = NSRunLoop::currentRunLoop();
        for (NSTimer* timer : {stepTimer, rescueTimer}) {
            loop->addTimer(timer, NSModalPanelRunLoopMode);
            loop->addTimer(timer, NSRunLoopCommonModes);
        }
    }
    void clickAt(UWindow* window, int x, int y) {
        Display* display = backend->display();
        ::Window child;
        int left = 0, top = 0;
        ::Window xwindow = backend->xwindow(static_cast<NSWindow*>(window->getNativeWindow()));
        XTranslateCoordinates(display, xwindow, DefaultRootWindow(display), 0, 0, &left, &top,
                              &child);
        XTestFakeMotionEvent(display, -1, left + x, top + y, CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        XSync(display, False);
    }
    static Rect inWindow(UView* view) {
        Point p;
        view->viewToWindowPoint(p);
        return Rect(p.h, p.v, p.h + view->getWidth(), p.v + view->getHeight());
    }

    NSAutoreleasePool pool;
    std::unique_ptr<NSX11Backend> backend;
    NSApplication* app = NSApplication::sharedApplication();
    UController* controller = nullptr;
    NSTimer* stepTimer = nullptr;
    NSTimer* rescueTimer = nullptr;
    bool rescued = false;
    USystemScheme mainScheme;
    UScheme dialogScheme;
    UScheme* savedMain = nullptr;
    UScheme* savedDialog = nullptr;
};

TEST_F(ImageOptionsX11Test, TheDialogShowsThePreviewAndItsOkButtonSaves) {
    KestrovanTest::TemporaryFolder folder;
    UDIBitmap picture(Point(400, 200), 24);
    picture.fill(UColor(0x0000FFu));
    for (int32 y = 0; y < 200; y++)
        for (int32 x = 0; x < 200; x++) {
            uint8* p = picture.getRow(y) + 4 * x;
            p[1] = 255, p[2] = 0, p[3] = 0;
        }
    KestrovanTest::PathPtr file = KestrovanTest::nativePath(folder / "halves.bmp");
    ASSERT_TRUE(UDIBitmap::saveToFile(&picture, file.get(), false, nullptr));

    auto* handler = new PreviewOptionsHandler;
    handler->addReference();
    handler->picture = file.get();
    ASSERT_TRUE(UGraphicFileHandler::registerHandler(previewType(), handler));

    cairo_surface_t* shot = nullptr;
    Rect preview, ok;
    whileRunning([&](UWindow* dialog) {
        auto* native = static_cast<NSWindow*>(dialog->getNativeWindow());
        app->updateWindows();
        backend->sync();
        shot = native ? backend->screenshot(native) : nullptr;
        if (handler->preview)
            preview = inWindow(handler->preview->getImageView());
        if (UControl* button = UModalDialog::findControlByTag(dialog, 1)) {
            ok = inWindow(button);
            clickAt(dialog, (ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2);
        }
    });
    FMemoryStream stream;
    stream.setFileType(previewType());
    const bool saved = UDIBitmap::saveToStream(&picture, &stream, true, nullptr);
    EXPECT_FALSE(rescued) << "the click on OK did not close the dialog";
    EXPECT_TRUE(saved);
    EXPECT_EQ(stream.getSize(), 4);

    ASSERT_NE(shot, nullptr);
    const std::string name = std::string(SCREENSHOT_FOLDER) + "/x11_image_options.png";
    EXPECT_EQ(cairo_surface_write_to_png(shot, name.c_str()), CAIRO_STATUS_SUCCESS);
    ASSERT_FALSE(preview.isEmpty());
    ASSERT_FALSE(ok.isEmpty());
    // The picture, larger than the preview, is scaled down to its width
    // (2:1 in 4:3) and centred: red on the left, blue on the right, the
    // background above and below.
    const int midY = (preview.top + preview.bottom) / 2;
    const int quarter = (preview.right - preview.left) / 4;
    EXPECT_TRUE(near(pixelAt(shot, preview.left + quarter, midY), 0xFF0000, 12));
    EXPECT_TRUE(near(pixelAt(shot, preview.right - quarter, midY), 0x0000FF, 12));
    const uint32_t above = pixelAt(shot, preview.left + quarter, preview.top + 2);
    EXPECT_FALSE(near(above, 0xFF0000, 60));
    EXPECT_FALSE(near(above, 0x0000FF, 60));
    // The dialog's background is light, not the picture's.
    EXPECT_FALSE(dark(pixelAt(shot, 2, 2)));
    cairo_surface_destroy(shot);
    handler->dropReference();
}

}  // namespace
}  // namespace Kestrovan
