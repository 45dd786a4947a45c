// The skinned controls in an X window: a nine-part frame at two sizes, a
// film-strip display, a level bar, a bitmap scroll bar and a bitmap-font
// text display, kept as "x11_skinned_controls.png" in the build folder and
// checked on a few pixels. A click through XTest on the scroll bar's right
// arrow steps its value; a drag of its thumb through XTest (from a second
// connection, while the bar tracks the pointer) moves it, shown in
// "x11_skinned_scrolled.png".
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "appkit/nsapplication.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "base/updatehandler.h"
#include "frame/mac/cocoaeventhandler.h"
#include "frame/mac/cocoawindow.h"
#include "gui/controls/ubitmapdisplay.h"
#include "gui/controls/ubitmapscrollbar.h"
#include "gui/controls/ubitmaptextdisplay.h"
#include "gui/core/ucontroller.h"
#include "gui/descriptions/fbitmapnodes.h"
#include "gui/descriptions/uidescription.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/graphics/ubitmapcollection.h"
#include "gui/graphics/ubitmapfont.h"
#include "gui/graphics/udibitmap.h"
#include "gui/graphics/udynamicbitmap.h"
#include "gui/values/fcontroller.h"
#include "gui/values/unumericvalue.h"
#include "gui/values/uscrollvalue.h"
#include "gui/values/ustringvalue.h"
#include "gui/views/udrawport.h"
#include "gui/views/uframe.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"
#include "x11display.h"
#include "x11pixels.h"
#include "x11pump.h"

// Xlib after the test framework: its macros (None, Bool) would break it.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace Kestrovan {
namespace {

constexpr uint32_t kSkinRed = 0xd03030, kSkinGreen = 0x30a030, kSkinBlue = 0x3030d0,
                   kSkinYellow = 0xe0e020, kSkinOrange = 0xff8000, kSkinGrey = 0x808080,
                   kSkinMagenta = 0xc020c0, kSkinCyan = 0x20c0c0, kInk = 0x202080;

void paint(UDIBitmap* bitmap, const Rect& r, uint32_t colour) {
    for (int32 y = r.top; y < r.bottom; y++)
        for (int32 x = r.left; x < r.right; x++) {
            uint8* p = bitmap->getRow(y) + x * 4;
            p[0] = 0xff, p[1] = uint8(colour >> 16), p[2] = uint8(colour >> 8),
            p[3] = uint8(colour);
        }
}

UDIBitmap* solid(int32 w, int32 h, uint32_t colour) {
    auto* bitmap = new UDIBitmap(Point(w, h), 32);
    paint(bitmap, Rect(0, 0, w, h), colour);
    return bitmap;
}

// Draws a nine-part bitmap over the whole view.
class NinePartView : public UView {
public:
    NinePartView(const URect& frame, UBitmap* nine) : UView(frame, nullptr), nine(nine) {}
    void drawContent(const URect&) override {
        UDrawPort port(this);
        port.drawBitmapRect(nine, nine->getRect(), getLocalRect(), 4);
    }
    UBitmap* nine;
};

class SkinnedControlsX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        UpdateHandler::instance(true);
        KESTROVAN_OPEN_X11_DISPLAY(backend);
        NSSetWindowBackend(backend.get());
        app->discardEventsMatchingMask(NSAnyEventMask);
        handler = new CocoaEventHandler;
        // The bar's tracking takes the pointer's moves through the
        // controller's event tracking.
        controller = new UController;
        setPlatformWindowMaker(createCocoaPlatformWindow);
        scheme.initColors();
        scheme.initFonts();
        saved = UScheme::mainScheme;
        UScheme::mainScheme = &scheme;
    }
    void TearDown() override {
        if (window)
            window->closeWindow();
        UScheme::mainScheme = saved;
        setPlatformWindowMaker(nullptr);
        if (controller)
            controller->dropReference();
        if (handler)
            handler->dropReference();
        if (backend) {
            app->discardEventsMatchingMask(NSAnyEventMask);
            backend->sync();
            NSSetWindowBackend(nullptr);
        }
    }
    template <class View>
    View* add(View* view) {
        back->addView(view);
        return view;
    }
    void pump(double seconds = 0.3) {
        backend->sync();
        while (NSEvent* event = app->nextEventMatchingMask(
                   NSAnyEventMask, NSDate::dateWithTimeIntervalSinceNow(seconds),
                   NSDefaultRunLoopMode, true))
            app->sendEvent(event);
    }
    cairo_surface_t* shoot(const char* name) {
        UpdateHandler::instance()->deliverDeferredChanges(nullptr);
        window->updateNow();
        pump();
        backend->sync();
        cairo_surface_t* shot =
            backend->screenshot(static_cast<NSWindow*>(window->getNativeWindow()));
        if (!shot)
            return nullptr;
        const std::string file = std::string(SCREENSHOT_FOLDER) + "/" + name;
        EXPECT_EQ(cairo_surface_write_to_png(shot, file.c_str()), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(shot);
        return cairo_image_surface_create_from_png(file.c_str());
    }
    static Rect inWindow(UView* view) {
        Point p;
        view->viewToWindowPoint(p);
        const URect& f = view->getFrame();
        return Rect(p.h, p.v, p.h + f.getWidth(), p.v + f.getHeight());
    }
    // The window's top-left on the root window.
    Point origin() {
        ::Window child;
        int x = 0, y = 0;
        XTranslateCoordinates(backend->display(),
                              backend->xwindow(static_cast<NSWindow*>(window->getNativeWindow())),
                              DefaultRootWindow(backend->display()), 0, 0, &x, &y, &child);
        return Point(x, y);
    }

    NSAutoreleasePool pool;
    std::unique_ptr<NSX11Backend> backend;
    NSApplication* app = NSApplication::sharedApplication();
    CocoaEventHandler* handler = nullptr;
    UController* controller = nullptr;
    UScheme scheme;
    UScheme* saved = nullptr;
    UWindow* window = nullptr;
    UFrame* back = nullptr;
};

TEST_F(SkinnedControlsX11Test, DrawsEachControlAndTheScrollBarFollowsClickAndDrag) {
    window = new UWindow(URect(120, 120, 600, 400), "skinned", UWindow::kPanelStyle);
    back = new UFrame(URect(0, 0, 480, 280), UFrame::kSolidRect, nullptr);
    window->addView(back);

    // A frame of 10 red pixels around a green centre, at two sizes.
    UDIBitmap* source = solid(30, 30, kSkinRed);
    paint(source, Rect(10, 10, 20, 20), kSkinGreen);
    auto* nine = new UDynamicBitmap(source, 0, URect(10, 10, 20, 20));
    source->dropReference();
    auto* small = add(new NinePartView(URect(20, 20, 80, 60), nine));
    auto* large = add(new NinePartView(URect(100, 20, 240, 100), nine));

    // The film strip's third frame, and a bar half full.
    const uint32_t frames[4] = {kSkinRed, kSkinGreen, kSkinBlue, kSkinYellow};
    UDIBitmap* strip = new UDIBitmap(Point(30, 120), 32);
    for (int32 i = 0; i < 4; i++) paint(strip, Rect(0, i * 30, 30, i * 30 + 30), frames[i]);
    auto* two = new UIntValue(0, 3);
    two->setValue(2);
    auto* display = add(new UBitmapDisplay(URect(260, 20, 290, 50), two, strip, 0));
    UDIBitmap* full = solid(100, 16, kSkinRed);
    UDIBitmap* empty = solid(100, 16, kSkinBlue);
    auto* half = new UIntValue(0, 100);
    half->setValue(50);
    auto* scale = add(new UBitmapScale(URect(310, 20, 410, 36), half, 0, full, empty, UPoint()));

    // The scroll bar's pictures: arrows yellow with an orange pressed half,
    // a grey track, a magenta thumb with cyan caps.
    std::vector<UDIBitmap*> pictures;
    for (int32 i = 0; i < 12; i++) {
        const bool vertical = i < 6;
        const int32 index = i % 6;
        UDIBitmap* picture;
        if (index < 2) {
            picture = vertical ? solid(16, 32, kSkinYellow) : solid(32, 16, kSkinYellow);
            paint(picture, vertical ? Rect(0, 16, 16, 32) : Rect(16, 0, 32, 16), kSkinOrange);
        } else if (index == 2)
            picture = solid(vertical ? 16 : 50, vertical ? 50 : 16, kSkinGrey);
        else if (index == 3)
            picture = solid(vertical ? 16 : 10, vertical ? 10 : 16, kSkinMagenta);
        else
            picture = solid(vertical ? 16 : 4, vertical ? 4 : 16, kSkinCyan);
        pictures.push_back(picture);
    }
    auto* collection = new UBitmapCollection;
    for (UDIBitmap* picture : pictures) collection->add(picture);
    auto* position = new UScrollValue;
    position->setMax(100);
    position->setVisibleSize(20);
    auto* bar = add(new UBitmapScrollBar(URect(20, 150, 220, 190), collection, 0, position));

    // "ABC" in 8 x 8 glyphs of dark ink with a clear column at their right.
    UDIBitmap* glyphs = new UDIBitmap(Point(26 * 8, 8), 32);
    for (int32 g = 0; g < 26; g++) paint(glyphs, Rect(g * 8, 0, g * 8 + 7, 8), kInk);
    UBitmapFont* font = UBitmapStandardFont::createFont(glyphs, u"capitals", 26, 0);
    glyphs->dropReference();
    auto* text = new UStringValue(u"ABC");
    auto* label = add(new UBitmapTextDisplay(URect(20, 210, 220, 226), 0, text, font, nullptr));
    label->setJustification(UBitmapFont::kLeft);

    ASSERT_TRUE(window->open());
    cairo_surface_t* png = shoot("x11_skinned_controls.png");
    ASSERT_NE(png, nullptr);
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    // The nine-part frame keeps 10 red pixels at both sizes around a green
    // middle.
    for (UView* view : {static_cast<UView*>(small), static_cast<UView*>(large)}) {
        const Rect r = inWindow(view);
        const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
        EXPECT_TRUE(near(pixelAt(png, r.left + 2, r.top + 2), kSkinRed, 8));
        EXPECT_TRUE(near(pixelAt(png, r.right - 3, r.bottom - 3), kSkinRed, 8));
        EXPECT_TRUE(near(pixelAt(png, cx, r.top + 8), kSkinRed, 8));
        EXPECT_TRUE(near(pixelAt(png, r.left + 11, cy), kSkinGreen, 8))
            << std::hex << pixelAt(png, r.left + 11, cy);
        EXPECT_TRUE(near(pixelAt(png, cx, cy), kSkinGreen, 8));
    }
    EXPECT_TRUE(
        near(pixelAt(png, inWindow(display).left + 15, inWindow(display).top + 15), kSkinBlue));
    const Rect s = inWindow(scale);
    EXPECT_TRUE(near(pixelAt(png, s.left + 20, s.top + 8), kSkinRed));
    EXPECT_TRUE(near(pixelAt(png, s.left + 80, s.top + 8), kSkinBlue));
    // The bar was narrowed to its 16-pixel pictures: arrows at both ends,
    // the thumb (28 long) right after the left arrow, the track after it.
    const Rect b = inWindow(bar);
    EXPECT_EQ(b.getHeight(), 16);
    EXPECT_TRUE(near(pixelAt(png, b.left + 4, b.top + 8), kSkinYellow));
    EXPECT_TRUE(near(pixelAt(png, b.right - 4, b.top + 8), kSkinYellow));
    EXPECT_TRUE(near(pixelAt(png, b.left + 17, b.top + 8), kSkinCyan));
    EXPECT_TRUE(near(pixelAt(png, b.left + 30, b.top + 8), kSkinMagenta));
    EXPECT_TRUE(near(pixelAt(png, b.left + 100, b.top + 8), kSkinGrey));
    // The label: "A" from its margin of 4, nothing before it.
    const Rect t = inWindow(label);
    const int row = (t.top + t.bottom) / 2;
    EXPECT_TRUE(near(pixelAt(png, t.left + 6, row), kInk, 8))
        << std::hex << pixelAt(png, t.left + 6, row);
    EXPECT_TRUE(near(pixelAt(png, t.left + 22, row), kInk, 8));
    EXPECT_FALSE(near(pixelAt(png, t.left + 1, row), kInk, 40));
    cairo_surface_destroy(png);

    // A click on the right arrow: one line step (100 / 168 rounds up to 1).
    const Point o = origin();
    XTestFakeMotionEvent(backend->display(), -1, o.h + b.right - 6, o.v + b.top + 8, CurrentTime);
    XTestFakeButtonEvent(backend->display(), 1, True, CurrentTime);
    XTestFakeButtonEvent(backend->display(), 1, False, CurrentTime);
    pump();
    EXPECT_EQ(position->getValue(), 1);

    // A drag of the thumb 70 pixels to the right, made from a second
    // connection while this one tracks: 70 of 140 pixels of travel.
    bar->computeThumb();
    const int grabX = o.h + b.left + bar->getThumbRect().left + 10, grabY = o.v + b.top + 8;
    std::atomic<bool> played{false};
    std::thread user([&played, grabX, grabY] {
        Display* other = XOpenDisplay(nullptr);
        if (!other) {
            played = true;
            return;
        }
        auto step = [other](int ms) {
            XFlush(other);
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        };
        XTestFakeMotionEvent(other, -1, grabX, grabY, CurrentTime);
        XTestFakeButtonEvent(other, 1, True, CurrentTime);
        step(300);
        for (int dx = 10; dx <= 70; dx += 10) {
            XTestFakeMotionEvent(other, -1, grabX + dx, grabY, CurrentTime);
            step(40);
        }
        step(200);
        XTestFakeButtonEvent(other, 1, False, CurrentTime);
        step(50);
        XCloseDisplay(other);
        played = true;
    });
    // Handled as they come (the tracking follows them), until the last of
    // them has been handled.
    EXPECT_TRUE(pumpX11EventsUntil(app, backend.get(), [&played] { return played.load(); }));
    user.join();
    EXPECT_GE(position->getValue(), 46);
    EXPECT_LE(position->getValue(), 54);
    png = shoot("x11_skinned_scrolled.png");
    ASSERT_NE(png, nullptr);
    bar->computeThumb();
    const URect thumb = bar->getThumbRect();
    EXPECT_TRUE(
        near(pixelAt(png, b.left + (thumb.left + thumb.right) / 2, b.top + 8), kSkinMagenta));
    EXPECT_TRUE(near(pixelAt(png, b.left + 30, b.top + 8), kSkinGrey));
    cairo_surface_destroy(png);

    window->closeWindow();
    window = nullptr;
    font->dropReference();
    text->dropReference();
    position->dropReference();
    collection->dropReference();
    for (UDIBitmap* picture : pictures) picture->dropReference();
    half->dropReference();
    full->dropReference();
    empty->dropReference();
    two->dropReference();
    strip->dropReference();
    nine->dropReference();
}

// Values by name for the builder: "level" and "peak".
class Levels : public FController {
public:
    Levels() {
        level->setValue(50);
        peak->setValue(80);
    }
    ~Levels() override {
        level->dropReference();
        peak->dropReference();
    }
    UValue* getValue(const char* name) override {
        if (std::string(name) == "level")
            return level;
        return std::string(name) == "peak" ? peak : nullptr;
    }
    UIntValue* level = new UIntValue(0, 100);
    UIntValue* peak = new UIntValue(0, 100);
};

TEST_F(SkinnedControlsX11Test, TheBuilderMakesTheBitmapControlsOfItsRows) {
    Levels controller;
    UIWizard wizard;
    wizard.addDescription(
        "<skin><resources><bitmap name=\"bar\" path=\"bar.png\"/>"
        "<bitmap name=\"back\" path=\"back.png\"/></resources></skin>");
    for (const char* name : {"bar", "back"}) {
        UDIBitmap* bitmap = solid(100, 16, kSkinRed);
        static_cast<FBitmapNode*>(wizard.getDescription()->findBitmapNode(name))
            ->setBitmapObject(bitmap);
        bitmap->dropReference();
    }
    wizard.addDescription(
        "<template name=\"Meters\" size=\"0,0,200,100\">"
        "<bitmapscale name=\"level\" size=\"0,0,100,16\" bitmap=\"bar\" background=\"back\" "
        "maximum=\"peak\" segmentsize=\"0\" offset=\"3,4\" style=\"vertical manipulate\"/>"
        "<bitmapdisplay name=\"level\" size=\"0,20,100,36\" bitmap=\"bar\" "
        "style=\"inactive-dimmed\"/>"
        "<bitmapdisplay name=\"level\" size=\"0,40,100,56\" bitmap=\"missing\"/>"
        "</template>");
    UView* root = wizard.createView("Meters", &controller, nullptr);
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->getChildCount(), 2);  // no view for the missing bitmap
    auto* scale = dynamic_cast<UBitmapScale*>(root->getFirstChild());
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(scale->getValue(), controller.level);
    EXPECT_EQ(scale->getMaximum(), controller.peak);
    EXPECT_EQ(scale->getSegmentSize(), 1);
    EXPECT_EQ(scale->getOffset(), UPoint(3, 4));
    EXPECT_EQ(scale->getStyle(), UBitmapScale::kVertical | UBitmapScale::kManipulate);
    auto* display = dynamic_cast<UBitmapDisplay*>(root->getLastChild());
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->getStyle(), UBitmapDisplay::kInactiveDimmed);
    root->dropReference();
}

}  // namespace
}  // namespace Kestrovan
