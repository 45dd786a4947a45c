// The Carbon single-line text field under X: a field over a framework text
// control in a Carbon window with a root view takes a key typed through
// XTest, reports the change, and draws its box, frame and text (kept as a
// screenshot).
#include <cairo.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "appkit/nsapplication.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "frame/mac/carbon/carbontextedit.h"
#include "frame/mac/carbon/carbonwindow.h"
#include "frame/mac/cocoawindow.h"
#include "gui/core/iplatform.h"
#include "gui/views/uwindow.h"
#include "support/recordingtexteditowner.h"
#include "x11display.h"
#include "x11pixels.h"
#include "x11pump.h"

// After the stand-in's headers: Xlib's macros would break them.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace Kestrovan;
using KestrovanTest::RecordingTextEditOwner;

namespace {

// The raw pointers start null and are filled as the test proceeds, so TearDown can run after a
// test that stopped at a failed ASSERT and release just what was made.
class CarbonTextEditX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        KESTROVAN_OPEN_X11_DISPLAY(backend);
        NSSetWindowBackend(backend.get());
        // The application object is shared by the whole process, so events still queued from
        // earlier work would otherwise reach this test's window.
        app->discardEventsMatchingMask(NSAnyEventMask);
        setPlatformWindowMaker(createCocoaPlatformWindow);
    }
    void TearDown() override {
        // The test owns the reference that createNativeTextEdit returned. It is given back while
        // the window is still open, because the field lies over a control in that window.
        if (edit)
            edit->dropReference();
        if (window && window->isWindowOpen())
            window->closeWindow();
        if (backend) {
            app->discardEventsMatchingMask(NSAnyEventMask);
            NSSetWindowBackend(nullptr);
        }
    }
    NSWindow* ns() { return GetStandInWindow(static_cast<WindowRef>(window->getNativeWindow())); }
    void clickAt(int h, int v) {
        Display* x = backend->display();
        ::Window child;
        int ox, oy;
        // XTest moves the pointer in root coordinates, so the window's origin is translated first.
        // With the origin at 80,100 on the root, clickAt(250, 100) presses at 330,200.
        XTranslateCoordinates(x, backend->xwindow(ns()), DefaultRootWindow(x), 0, 0, &ox, &oy,
                              &child);
        XTestFakeMotionEvent(x, -1, ox + h, oy + v, CurrentTime);
        XTestFakeButtonEvent(x, 1, True, CurrentTime);
        XTestFakeButtonEvent(x, 1, False, CurrentTime);
        // Xlib buffers requests. The sync makes the server carry out the motion and both button
        // events before the caller pumps.
        XSync(x, False);
    }
    // Sends events on until none has come for the given seconds. The wait starts anew with each
    // event, so the argument is a length of quiet and not a total time.
    void pump(double seconds = 0.3) {
        backend->sync();
        while (NSEvent* event = app->nextEventMatchingMask(
                   NSAnyEventMask, NSDate::dateWithTimeIntervalSinceNow(seconds),
                   NSDefaultRunLoopMode, true))
            app->sendEvent(event);
    }

    // Declared first, so the pool exists before the application is fetched and is destroyed after
    // the backend.
    NSAutoreleasePool pool;
    std::unique_ptr<NSX11Backend> backend;
    NSApplication* app = NSApplication::sharedApplication();
    UWindow* window = nullptr;
    IPlatformTextEdit* edit = nullptr;
};

}  // namespace

TEST_F(CarbonTextEditX11Test, AFieldOfACarbonWindowTakesTypedKeysAndDraws) {
    window = new UWindow(URect(80, 80, 360, 220), "field",
                         uint32(CarbonWindow::kCarbonCompositing) | UWindow::kFrame);
    window->setBackgroundColor(UBrush(UColor(uint32(0xd0d8e0))));
    ASSERT_TRUE(window->open());
    auto* owner = new RecordingTextEditOwner(URect(20, 30, 220, 52), u"Pulsar");
    window->addView(owner);
    CarbonWindow::ofWindow(window)->setVisible(true);
    pump();
    // The point lies right of and below the owner's rectangle, which ends at 220,52, so the click
    // does not land on the field's place.
    clickAt(250, 100);  // the click makes the window the key window
    pump();
    edit = createNativeTextEdit(owner, Rect(20, 30, 220, 52));
    ASSERT_NE(edit, nullptr);
    owner->editor = edit;
    FObject* object = FObject::unknownToObject(edit);  // adds a reference
    ASSERT_NE(object, nullptr);
    // Gives back the reference just added. The pointer stays usable because edit still holds its
    // own.
    object->dropReference();
    ASSERT_NE(static_cast<CarbonTextEdit*>(object)->getControl(), nullptr);

    Display* x = backend->display();
    XTestFakeKeyEvent(x, XKeysymToKeycode(x, XK_x), True, CurrentTime);
    XTestFakeKeyEvent(x, XKeysymToKeycode(x, XK_x), False, CurrentTime);
    XSync(x, False);
    EXPECT_TRUE(pumpX11EventsUntil(app, backend.get(), [&] { return !owner->changes.empty(); }));
    // Exactly one change is expected for one key, with the letter appended to the owner's starting
    // text.
    EXPECT_EQ(owner->changes, std::vector<std::u16string>{u"Pulsarx"});

    // Draws the window again after the key, so that the picture shows the typed state.
    window->invalidate();
    window->updateNow();
    pump(0.1);
    cairo_surface_t* shot = backend->screenshot(ns());
    ASSERT_NE(nullptr, shot);
    const std::string file = std::string(SCREENSHOT_FOLDER) + "/carbon_textfield_x11.png";
    EXPECT_EQ(CAIRO_STATUS_SUCCESS, cairo_surface_write_to_png(shot, file.c_str()));
    cairo_surface_flush(shot);
    EXPECT_TRUE(near(pixelAt(shot, 10, 10), 0xd0d8e0)) << std::hex << pixelAt(shot, 10, 10);
    // Inside the field but far right of the short text, so only the white box shows here. The next
    // check reads column 20, the field's left edge, where the frame runs.
    EXPECT_TRUE(near(pixelAt(shot, 200, 41), 0xffffff)) << std::hex << pixelAt(shot, 200, 41);
    EXPECT_TRUE(near(pixelAt(shot, 20, 41), 0x8c8c8c)) << std::hex << pixelAt(shot, 20, 41);
    // Dark text pixels at the left of the field.
    int dark = 0;
    // The ranges stay inside the frame. A pixel counts when its low byte is below 0x60, which
    // leaves out the white box (0xff) and the frame grey (0x8c).
    for (int v = 32; v < 51; ++v)
        for (int h = 22; h < 90; ++h) dark += (pixelAt(shot, h, v) & 0xff) < 0x60;
    EXPECT_GT(dark, 10);
    cairo_surface_destroy(shot);
}
