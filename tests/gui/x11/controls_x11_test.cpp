// A row of the uploader's kind drawn by the controls in an X window: a
// label, a "transparent" text, a "led" text in its own font colour, a
// default text button and a scroll bar. Kept as "x11_controls_row.png" in
// the build folder and checked on a few pixels of the file. That row's
// window is a bare stand-in without platform window, so its button and bar
// get no native controls; the native controls are drawn and clicked
// through XTest in a window of the platform layer
// ("x11_native_controls.png"); the native scroll bar's arrow held down
// steps on until it is released, or until its press ends otherwise (another
// button, the pointer grabbed elsewhere). The keyboard grid reads the X
// display's keymap.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "appkit/nsapplication.h"
#include "appkit/nsbutton.h"
#include "appkit/nsscroller.h"
#include "appkit/nsx11backend.h"
#include "base/updatehandler.h"
#include "frame/mac/cocoaplatformcontrol.h"
#include "frame/mac/cocoawindow.h"
#include "gui/controls/ulabel.h"
#include "gui/controls/uplatformcheckbox.h"
#include "gui/controls/uscrollbar.h"
#include "gui/controls/utextbutton.h"
#include "gui/controls/utextdisplay.h"
#include "gui/core/ukeycode.h"
#include "gui/standinwindow.h"
#include "gui/values/unumericvalue.h"
#include "gui/values/uscrollvalue.h"
#include "gui/values/ustringvalue.h"
#include "gui/views/uframe.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"
#include "support/clockscale.h"
#include "support/platformcontrolkinds.h"
#include "support/viewtree.h"
#include "x11display.h"
#include "x11pixels.h"
#include "x11pump.h"

// After the other headers: Xlib's macros clash with their names.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace Kestrovan {
namespace {

using KestrovanTest::collect;
using KestrovanTest::inWindow;

int distance(uint32_t a, uint32_t b) {
    int most = 0;
    for (int shift : {0, 8, 16}) {
        int d = std::abs(int(a >> shift & 0xff) - int(b >> shift & 0xff));
        most = d > most ? d : most;
    }
    return most;
}

// The pixels of the rectangle within the tolerance of a colour.
int countNear(cairo_surface_t* image, const Rect& r, uint32_t colour, int tolerance) {
    int count = 0;
    for (int y = r.top; y < r.bottom; y++)
        for (int x = r.left; x < r.right; x++)
            count += distance(pixelAt(image, x, y), colour) <= tolerance;
    return count;
}

class ControlsX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        KESTROVAN_OPEN_X11_DISPLAY(backend);
        NSSetWindowBackend(backend.get());
        scheme.initColors();
        scheme.initFonts();
        saved = UScheme::mainScheme;
        UScheme::mainScheme = &scheme;
    }
    void TearDown() override {
        window.removeAllViews();
        UScheme::mainScheme = saved;
        if (backend)
            NSSetWindowBackend(nullptr);
    }

    NSAutoreleasePool pool;
    std::unique_ptr<NSX11Backend> backend;
    NSApplication* app = NSApplication::sharedApplication();
    USystemScheme scheme;
    UScheme* saved = nullptr;
    UWindow window{URect(0, 0, 520, 44)};
};

TEST_F(ControlsX11Test, DrawsARowOfTheUploadersKindAsTheScreenshotShows) {
    StandInNativeWindow native(CGRectMake(140, 220, 520, 44));
    window.setNativeObject(&native);
    window.attachHeadless();

    auto* back = new UFrame(URect(0, 0, 520, 44), UFrame::kSolidRect, nullptr);
    window.addView(back);
    auto* label = new ULabel(URect(8, 10, 90, 32), u"Firmware", ULabel::kLeft, 0);
    back->addView(label);
    auto* version = new UStringValue(u"Version 2.1");
    auto* transparent =
        new UTextDisplay(URect(96, 10, 200, 32), UTextDisplay::kTransparent, version, nullptr, 0);
    version->dropReference();
    back->addView(transparent);
    auto* status = new UStringValue(u"Ready 1.04");
    auto* led =
        new UTextDisplay(URect(206, 10, 310, 32), UTextDisplay::kTransparent | UTextDisplay::kLed,
                         status, nullptr, 0);
    status->dropReference();
    UFont ledFont(scheme.getFont(UScheme::findFont("data")));
    ledFont.setSize(13);
    ledFont.setColor(UColor(uint32(0xD0784A)));
    led->setFont(ledFont);
    back->addView(led);
    auto* button = new UTextButton(URect(316, 9, 316, 9), nullptr, u"Upload", 0);
    back->addView(button);
    button->setDefaultControl(true);
    button->setDefault(true);
    auto* bar = new UScrollBar(URect(500, 2, 515, 42), UScrollBar::kVertical, nullptr);
    back->addView(bar);

    app->updateWindows();
    window.drawRect(window.getLocalRect());
    backend->sync();

    cairo_surface_t* shot = backend->screenshot(native.window);
    ASSERT_NE(shot, nullptr);
    const std::string name = std::string(SCREENSHOT_FOLDER) + "/x11_controls_row.png";
    ASSERT_EQ(cairo_surface_write_to_png(shot, name.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(shot);
    cairo_surface_t* png = cairo_image_surface_create_from_png(name.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);

    const uint32_t backColour = scheme.getColor(17).getRGB();
    const uint32_t labelColour = scheme.getColor(UScheme::findColor("labelcolor")).getRGB();
    // The label and the transparent text draw in the label colour on the
    // window's background, which shows through around them.
    EXPECT_GT(countNear(png, inWindow(label), labelColour, 40), 15) << "label text";
    Rect t = inWindow(transparent);
    EXPECT_GT(countNear(png, t, labelColour, 40), 15) << "transparent text";
    EXPECT_LE(distance(pixelAt(png, t.right - 2, t.top + 1), backColour), 2) << "no field painted";
    // The LED text is in its own colour; nothing is painted behind it.
    Rect l = inWindow(led);
    EXPECT_GT(countNear(png, l, 0xD0784A, 24), 10) << "led text in its own colour";
    EXPECT_LE(distance(pixelAt(png, l.right - 2, l.top + 1), backColour), 2);
    EXPECT_EQ(countNear(png, inWindow(label), 0xD0784A, 24), 0);

    // The button sized itself to the scheme and is the default; the bar
    // took the scheme's width. Both wait for their native controls.
    EXPECT_GE(button->getFrame().getWidth(), scheme.getMetric(UScheme::findMetric("buttonwidth")));
    EXPECT_TRUE(button->isDefault());
    EXPECT_EQ(bar->getFrame().getWidth(), scheme.getMetric(UScheme::findMetric("scrollbarwidth")));
    cairo_surface_destroy(png);
}

// Counts the value's "performed" calls.
class PerformedTarget : public CmObject {
public:
    void objectUpdated(CmObject*, int32 message) override { performed += message == 1; }
    CmObject* clone() const override { return nullptr; }
    int performed = 0;
};

TEST_F(ControlsX11Test, NativeButtonsCheckBoxAndScrollBarShowAndAnswerClicks) {
    UpdateHandler::instance(true);
    setPlatformWindowMaker(createCocoaPlatformWindow);
    Display* display = backend->display();
    int event, error, major, minor;
    ASSERT_TRUE(XTestQueryExtension(display, &event, &error, &major, &minor));
    PerformedTarget target;
    std::vector<UValue*> values;
    auto value = [&](int32 max) {
        auto* made = new UIntValue(0, max);
        made->setTarget(&target, 0, false);
        values.push_back(made);
        return made;
    };
    auto* scrollValue = new UScrollValue;
    scrollValue->setMax(100);
    scrollValue->setLineStep(2);
    scrollValue->setPageStep(10);
    scrollValue->setVisibleSize(25);
    scrollValue->setTarget(&target, 0, false);
    values.push_back(scrollValue);

    auto* window = new UWindow(URect(120, 160, 480, 300), "native", UWindow::kPanelStyle);
    auto* back = new UFrame(URect(0, 0, 360, 140), UFrame::kSolidRect, nullptr);
    window->addView(back);
    auto* upload = new UTextButton(URect(10, 10, 110, 34), value(1), u"Upload", 0);
    auto* quit = new UTextButton(URect(120, 10, 200, 34), value(1), u"Quit", 0);
    UTextButton* help = KestrovanTest::makeHelpButton(URect(210, 10, 240, 40), value(1));
    auto* check = new UPlatformCheckBox(URect(10, 50, 150, 70), value(1), u"Verify");
    auto* radio = new UPlatformRadioButton(URect(160, 50, 260, 70), value(1), u"Fast");
    auto* bar = new UScrollBar(URect(10, 90, 310, 105), UScrollBar::kHorizontal, scrollValue);
    for (UView* view : std::initializer_list<UView*>{upload, quit, help, check, radio, bar})
        back->addView(view);
    ASSERT_TRUE(window->open());
    upload->setDefaultControl(true);
    upload->setDefault(true);
    auto* nsWindow = static_cast<NSWindow*>(window->getNativeWindow());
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
    ::Window child;
    int left = 0, top = 0;
    XTranslateCoordinates(display, backend->xwindow(nsWindow), DefaultRootWindow(display), 0, 0,
                          &left, &top, &child);
    auto clickAt = [&](int x, int y) {
        XTestFakeMotionEvent(display, DefaultScreen(display), left + x, top + y, CurrentTime);
        XTestFakeButtonEvent(display, 1, True, CurrentTime);
        XTestFakeButtonEvent(display, 1, False, CurrentTime);
        pump();
    };
    auto shoot = [&](const char* file) {
        cairo_surface_t* shot = backend->screenshot(nsWindow);
        EXPECT_NE(shot, nullptr);
        const std::string name = std::string(SCREENSHOT_FOLDER) + "/" + file;
        EXPECT_EQ(cairo_surface_write_to_png(shot, name.c_str()), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(shot);
        return cairo_image_surface_create_from_png(name.c_str());
    };

    cairo_surface_t* png = shoot("x11_native_controls.png");
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    const uint32_t face = 0xF5F5F5, blue = 0x4582EB, rim = 0x2961D9;
    // Push buttons: a light face with dark title, lit only while pressed;
    // the default one filled in blue with a white title (no ring, which
    // would read as the keyboard focus).
    Rect u = inWindow(upload), q = inWindow(quit);
    EXPECT_GT(countNear(png, u, rim, 12), (u.right - u.left) * 10) << "default face";
    EXPECT_GT(countNear(png, u, 0xFFFFFF, 60), 8) << "default title";
    EXPECT_EQ(countNear(png, q, rim, 40), 0);
    EXPECT_GT(countNear(png, q, face, 4), (q.right - q.left) * 5) << "button face";
    EXPECT_GT(countNear(png, q, 0x000000, 60), 8) << "title";
    EXPECT_EQ(countNear(png, q, blue, 30), 0) << "not lit";
    // The help button: a round face 25 pixels across with its mark.
    Rect h = inWindow(help);
    EXPECT_LE(distance(pixelAt(png, h.left + 12, h.top + 4), face), 4);
    EXPECT_GT(countNear(png, Rect(h.left, h.top, h.left + 25, h.top + 25), 0x333333, 60), 5);
    EXPECT_LE(
        distance(pixelAt(png, h.left + 27, h.top + 12), pixelAt(png, h.left + 27, h.top + 40)), 4)
        << "nothing drawn right of 25 pixels";
    // Check box and radio button off: white boxes.
    Rect c = inWindow(check), r = inWindow(radio);
    const int boxMiddle = c.top + (c.bottom - c.top) / 2;
    EXPECT_LE(distance(pixelAt(png, c.left + 6, boxMiddle), 0xFFFFFF), 2);
    EXPECT_LE(distance(pixelAt(png, r.left + 6, r.top + (r.bottom - r.top) / 2), 0xFFFFFF), 2);
    // The scroll bar: its track and a grey knob at the start.
    Rect b = inWindow(bar);
    EXPECT_GT(countNear(png, b, 0xEBEBEB, 4), 300) << "track";
    EXPECT_GT(countNear(png, b, 0x858585, 6), 20) << "knob";
    cairo_surface_destroy(png);

    // Clicks through the X server.
    clickAt((q.left + q.right) / 2, (q.top + q.bottom) / 2);
    EXPECT_EQ(quit->getValue()->getValue(), 1);
    EXPECT_EQ(target.performed, 1);
    clickAt(c.left + 6, boxMiddle);
    EXPECT_EQ(check->getValue()->getValue(), 1);
    clickAt(b.right - 5, (b.top + b.bottom) / 2);  // the increment arrow
    EXPECT_EQ(bar->getValue()->getValue(), 2);
    clickAt(b.right - 40, (b.top + b.bottom) / 2);  // the slot after the knob
    EXPECT_EQ(bar->getValue()->getValue(), 12);
    EXPECT_EQ(target.performed, 4);

    png = shoot("x11_native_controls_clicked.png");
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    EXPECT_LE(distance(pixelAt(png, c.left + 3, boxMiddle - 3), blue), 30) << "checked";
    cairo_surface_destroy(png);

    window->closeWindow();
    for (UValue* made : values) made->dropReference();
    setPlatformWindowMaker(nullptr);
}

// A horizontal native scroll bar of 100 steps (a line 2, a page 10, 25
// visible) in a window of its own on the X server, the clock four times
// faster, and a button pressed or released over its increment arrow.
struct HeldScrollBar {
    HeldScrollBar(NSApplication* app, NSX11Backend* backend) : app(app), backend(backend) {
        UpdateHandler::instance(true);
        setPlatformWindowMaker(createCocoaPlatformWindow);
        position->setMax(100);
        position->setLineStep(2);
        position->setPageStep(10);
        position->setVisibleSize(25);
        window->addView(bar);
    }
    ~HeldScrollBar() {
        window->closeWindow();
        position->dropReference();
        setPlatformWindowMaker(nullptr);
    }
    // Opens the window and waits until it shows; false where it does not.
    bool open() {
        if (!window->open())
            return false;
        nsWindow = static_cast<NSWindow*>(window->getNativeWindow());
        if (!pumpX11EventsUntil(app, backend, [&] { return nsWindow->isVisible(); }))
            return false;
        ::Window child;
        XTranslateCoordinates(display(), backend->xwindow(nsWindow), DefaultRootWindow(display()),
                              0, 0, &left, &top, &child);
        return true;
    }
    Display* display() const { return backend->display(); }
    void button(unsigned int which, bool down) {
        const Rect b = inWindow(bar);
        XTestFakeMotionEvent(display(), DefaultScreen(display()), left + b.right - 5,
                             top + (b.top + b.bottom) / 2, CurrentTime);
        XTestFakeButtonEvent(display(), which, down, CurrentTime);
        XSync(display(), False);
    }

    NSApplication* app;
    NSX11Backend* backend;
    ClockScale faster{4.0};
    UScrollValue* position = new UScrollValue;
    UWindow* window = new UWindow(URect(120, 160, 440, 200), "held", UWindow::kPanelStyle);
    UScrollBar* bar = new UScrollBar(URect(10, 10, 310, 25), UScrollBar::kHorizontal, position);
    NSWindow* nsWindow = nullptr;
    int left = 0;
    int top = 0;
};

// The native scroll bar's arrow held down through the X server: a line at
// the press, again after 300 ms and then every 50 ms, and no more once the
// button is released.
TEST_F(ControlsX11Test, ANativeScrollBarsArrowHeldDownRepeatsUntilReleased) {
    HeldScrollBar scrollBar(app, backend.get());
    ASSERT_TRUE(scrollBar.open());
    UScrollValue* position = scrollBar.position;
    auto button = [&](bool down) { scrollBar.button(1, down); };

    ClockStopwatch held;
    button(true);  // on the increment arrow
    ASSERT_TRUE(pumpX11EventsUntil(app, backend.get(), [&] { return position->getValue() >= 8; }))
        << "waited in vain for three repeats of the held arrow; at " << position->getValue();
    EXPECT_GE(held.milliseconds(), 300 + 2 * 50);
    button(false);
    ASSERT_TRUE(pumpX11EventsPast(app, backend.get(), 4 * NSScroller::kRepeatInterval));
    const int32 released = position->getValue();
    ASSERT_TRUE(pumpX11EventsPast(app, backend.get(), 4 * NSScroller::kRepeatInterval));
    EXPECT_EQ(position->getValue(), released);
    EXPECT_LT(released, 100 - 25) << "the repeats ran to the end";
}

// The scroller standing in a native view tree, or null.
NSScroller* findScroller(NSView* view) {
    if (auto* scroller = dynamic_cast<NSScroller*>(view))
        return scroller;
    for (NSView* child : view->subviews())
        if (NSScroller* found = findScroller(child))
            return found;
    return nullptr;
}

// The native scroll bar's arrow held down through the X server, and its
// press ended before the left button's release reaches the window: by the
// right button pressed and released over it, or by a grab of the pointer
// elsewhere (the release goes there). The repeats stop there and then, and
// the left button's release (where it still comes) does not start them
// again. The bar after the right button's turn is kept as
// "x11_native_scroll_bar_press_ended.png": the knob stands where the
// repeats left it.
TEST_F(ControlsX11Test, ANativeScrollBarsHeldArrowStopsWhenItsPressEndsOtherwise) {
    HeldScrollBar scrollBar(app, backend.get());
    ASSERT_TRUE(scrollBar.open());
    UScrollValue* position = scrollBar.position;
    NSWindow* nsWindow = scrollBar.nsWindow;
    NSScroller* scroller = findScroller(nsWindow->contentView());
    ASSERT_NE(scroller, nullptr);
    Display* display = scrollBar.display();
    auto button = [&](unsigned int which, bool down) { scrollBar.button(which, down); };
    // A window of the test's own, away from the bar, that takes the pointer.
    ::Window elsewhere =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 600, 500, 40, 40, 0, 0, 0);
    XSelectInput(display, elsewhere, ButtonPressMask | ButtonReleaseMask);
    XMapWindow(display, elsewhere);
    XSync(display, False);

    struct Route {
        const char* what;
        std::function<void()> end;
        const char* shot;
    } routes[] = {
        {"the right button pressed and released over the arrow",
         [&] {
             button(3, true);
             button(3, false);
             button(1, false);
         },
         "x11_native_scroll_bar_press_ended.png"},
        {"the pointer grabbed elsewhere, the left button released there",
         [&] {
             ASSERT_EQ(XGrabPointer(display, elsewhere, False,
                                    ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
                                    GrabModeAsync, GrabModeAsync, None, None, CurrentTime),
                       GrabSuccess);
             button(1, false);
             XUngrabPointer(display, CurrentTime);
             XSync(display, False);
         },
         nullptr},
    };
    for (const Route& route : routes) {
        SCOPED_TRACE(route.what);
        position->setValue(0);
        button(1, true);  // on the increment arrow
        ASSERT_TRUE(
            pumpX11EventsUntil(app, backend.get(), [&] { return position->getValue() >= 6; }))
            << "waited in vain for two repeats of the held arrow; at " << position->getValue();
        route.end();
        ASSERT_TRUE(pumpX11EventsPast(app, backend.get(), 4 * NSScroller::kRepeatInterval));
        const int32 ended = position->getValue();
        ASSERT_TRUE(pumpX11EventsPast(app, backend.get(), 4 * NSScroller::kRepeatInterval));
        EXPECT_EQ(position->getValue(), ended);
        EXPECT_LT(ended, 100 - 25) << "the repeats ran to the end";
        if (!route.shot)
            continue;
        // The knob where the value puts it, the slot before it light.
        settleX11Window(app, backend.get(), nsWindow);
        cairo_surface_t* shot = backend->screenshot(nsWindow);
        ASSERT_NE(shot, nullptr);
        const std::string file = std::string(SCREENSHOT_FOLDER) + "/" + route.shot;
        EXPECT_EQ(cairo_surface_write_to_png(shot, file.c_str()), CAIRO_STATUS_SUCCESS);
        EXPECT_NEAR(scroller->floatValue(), ended / 100.0, 1e-3);
        const CGFloat height = nsWindow->frame().size.height;
        auto centre = [&](NSScrollerPart part) {
            const NSRect r = scroller->convertRectToBase(scroller->rectForPart(part));
            return pixelAt(shot, int(r.origin.x + r.size.width / 2),
                           int(height - r.origin.y - r.size.height / 2));
        };
        EXPECT_GT(scroller->rectForPart(NSScrollerDecrementPage).size.width, 4)
            << "the knob stayed at the start";
        EXPECT_LE(distance(centre(NSScrollerDecrementPage), 0xEBEBEB), 6)
            << std::hex << centre(NSScrollerDecrementPage);
        EXPECT_LE(distance(centre(NSScrollerKnob), 0x858585), 6)
            << std::hex << centre(NSScrollerKnob);
        cairo_surface_destroy(shot);
    }

    XDestroyWindow(display, elsewhere);
    XSync(display, False);}

TEST_F(ControlsX11Test, TheKeyboardGridReadsTheDisplaysKeymap) {
    // Xvfb's keymap is the US one: the rows of the grid read as on the
    // keyboard, letters lower-cased, labels upper-cased.
    EXPECT_EQ(UKeyCode::getGridKeyChar(2, 1), u'q');
    EXPECT_EQ(UKeyCode::getGridKeyChar(3, 2), u's');
    EXPECT_EQ(UKeyCode::getGridKeyChar(1, 1), u'1');
    EXPECT_EQ(String(UKeyCode::getGridKeyLabel(4, 1)).charAt16(0), u'Z');
    EXPECT_EQ(UKeyCode::getGridKeyChar(0, 0), 0);
    EXPECT_EQ(UKeyCode::getGridKeyChar(9, 40), 0);
}

}  // namespace
}  // namespace Kestrovan
