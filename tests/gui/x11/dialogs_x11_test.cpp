// Dialogs in X windows, driven through XTest while they run modally: a
// standard dialog with OK and Cancel answers Return with yes and Escape with
// no; a three-button question with the not-again check box is kept as
// "x11_alert_question.png" in the build folder, checked on a few pixels and
// answered from the keyboard. The push buttons are native controls, which
// draw nothing until the platform layer makes them; the box's own drawing
// (background, icon, message, check box) is what the pixels check.
#include <cairo.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "appkit/nsapplication.h"
#include "appkit/nsrunloop.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "frame/mac/cocoawindow.h"
#include "gui/app/ualertcontroller.h"
#include "gui/app/ustandarddialog.h"
#include "gui/controls/ucheckbox.h"
#include "gui/core/ualert.h"
#include "gui/core/ucontroller.h"
#include "gui/core/udesktop.h"
#include "gui/views/uscheme.h"
#include "support/templatecontrols.h"
#include "x11display.h"
#include "x11pixels.h"

// After the stand-in's headers: Xlib's macros would break them.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace Kestrovan {
namespace {

class DialogsX11Test : public ::testing::Test {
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
        AlertGlobals::presenter = nullptr;
    }
    void TearDown() override {
        UScheme::mainScheme = savedMain;
        UScheme::dialogScheme = savedDialog;
        if (timer)
            timer->invalidate();
        if (controller)
            controller->dropReference();
        setPlatformWindowMaker(nullptr);
        if (backend) {
            app->discardEventsMatchingMask(NSAnyEventMask);
            NSSetWindowBackend(nullptr);
        }
    }
    // While the next dialog runs modally: once its window is up, drawn and
    // focused, the step runs with it (on the main thread, from the modal
    // loop's timer).
    void whileRunning(std::function<void(UWindow*)> step) {
        ticks = 0;
        timer = NSTimer::timerWithTimeInterval(0.05, true, [this, step](NSTimer* fired) {
            UWindow* dialog = UDesktop::instance()->findWindowByType(UWindow::kModalDialog);
            if (!dialog || ++ticks < 6)
                return;
            fired->invalidate();
            timer = nullptr;
            pointAt(dialog);
            step(dialog);
        });
        NSRunLoop* loop = NSRunLoop::currentRunLoop();
        loop->addTimer(timer, NSModalPanelRunLoopMode);
        loop->addTimer(timer, NSRunLoopCommonModes);
    }
    // A click into the window's margin, which makes its content the
    // receiver of the keys.
    void pointAt(UWindow* window) {
        Display* x = backend->display();
        ::Window child;
        int ox = 0, oy = 0;
        ::Window xwindow = backend->xwindow(static_cast<NSWindow*>(window->getNativeWindow()));
        XTranslateCoordinates(x, xwindow, DefaultRootWindow(x), 0, 0, &ox, &oy, &child);
        XTestFakeMotionEvent(x, -1, ox + 3, oy + 3, CurrentTime);
        XTestFakeButtonEvent(x, 1, True, CurrentTime);
        XTestFakeButtonEvent(x, 1, False, CurrentTime);
        XSync(x, False);
    }
    void tap(KeySym sym) {
        Display* x = backend->display();
        KeyCode code = XKeysymToKeycode(x, sym);
        XTestFakeKeyEvent(x, code, True, CurrentTime);
        XTestFakeKeyEvent(x, code, False, CurrentTime);
        XSync(x, False);
    }
    static UView* content(int32 width, int32 height) {
        auto* view = new UView(URect(0, 0, width, height), nullptr);
        view->setTitle(u"Dialog");
        return view;
    }

    NSAutoreleasePool pool;
    std::unique_ptr<NSX11Backend> backend;
    NSApplication* app = NSApplication::sharedApplication();
    UController* controller = nullptr;
    NSTimer* timer = nullptr;
    int ticks = 0;
    USystemScheme mainScheme;
    UScheme dialogScheme;
    UScheme* savedMain = nullptr;
    UScheme* savedDialog = nullptr;
};

TEST_F(DialogsX11Test, AStandardDialogAnswersReturnWithYesAndEscapeWithNo) {
    struct Case {
        KeySym key;
        bool answer;
    } cases[] = {{XK_Return, true}, {XK_Escape, false}};
    for (const Case& c : cases) {
        bool ran = false;
        whileRunning([&](UWindow* dialog) {
            ran = dialog->isOfClass("UStandardDialog", true);
            tap(c.key);
        });
        EXPECT_EQ(UStandardDialog::runWithView(content(240, 80), 0, true, u"Standard", nullptr),
                  c.answer);
        EXPECT_TRUE(ran);
    }
}

TEST_F(DialogsX11Test, AThreeButtonQuestionWithTheCheckBox) {
    KestrovanTest::ScopedTemplateControls controls;
    cairo_surface_t* shot = nullptr;
    Rect box, message, icon;
    whileRunning([&](UWindow* dialog) {
        auto* native = static_cast<NSWindow*>(dialog->getNativeWindow());
        app->updateWindows();
        backend->sync();
        shot = native ? backend->screenshot(native) : nullptr;
        auto where = [&](UView* view) {
            Point p;
            view->viewToWindowPoint(p);
            return Rect(p.h, p.v, p.h + view->getWidth(), p.v + view->getHeight());
        };
        if (UControl* check = UModalDialog::findControlByTag(dialog, 104))
            box = where(check);
        CmDLinkedList found;
        found.setOwnership(CmContainer::kPointsOnly);
        if (dialog->collectChildrenOfClass("UTextView", found, true))
            message = where(static_cast<UView*>(found.at(0)));
        found.removeAll();
        if (dialog->collectChildrenOfClass("UImage", found, true))
            icon = where(static_cast<UView*>(found.at(0)));
        // Return presses the default button, the first.
        tap(XK_Return);
    });
    bool notAgain = false;
    EXPECT_EQ(showAlert(u"The device did not answer. Try again?", 1, u"Retry", u"Skip", u"Cancel",
                        &notAgain),
              1);
    ASSERT_NE(shot, nullptr);
    const std::string file = std::string(SCREENSHOT_FOLDER) + "/x11_alert_question.png";
    EXPECT_EQ(cairo_surface_write_to_png(shot, file.c_str()), CAIRO_STATUS_SUCCESS);

    // The message's text and the check box's frame are dark on the light
    // background; the icon is drawn.
    uint32_t background = pixelAt(shot, 2, 2);
    EXPECT_FALSE(dark(background));
    auto darkPixels = [&](const Rect& r) {
        int count = 0;
        for (int y = r.top; y < r.bottom && y < cairo_image_surface_get_height(shot); y++)
            for (int x = r.left; x < r.right && x < cairo_image_surface_get_width(shot); x++)
                count += dark(pixelAt(shot, x, y));
        return count;
    };
    ASSERT_FALSE(message.isEmpty());
    EXPECT_GT(darkPixels(message), 20) << "the message's text";
    ASSERT_FALSE(box.isEmpty());
    EXPECT_GT(darkPixels(box), 10) << "the check box and its text";
    ASSERT_FALSE(icon.isEmpty());
    int changed = 0;
    for (int y = icon.top; y < icon.bottom; y++)
        for (int x = icon.left; x < icon.right; x++)
            changed += !near(pixelAt(shot, x, y), background, 8);
    EXPECT_GT(changed, 100) << "the icon";
    cairo_surface_destroy(shot);
    EXPECT_FALSE(notAgain);
}

}  // namespace
}  // namespace Kestrovan
