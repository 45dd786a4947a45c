// A row of the uploader's kind drawn by the controls in an X window: a
// label, a "transparent" text, a "led" text in its own font colour, a
// default text button and a scroll bar. Kept as "x11_controls_row.png" in
// the build folder and checked on a few pixels of the file. The button and
// the bar are native controls: until the platform layer makes them they
// stay unattached and draw nothing, so only the framework's own drawing is
// checked here. The keyboard grid reads the X display's keymap.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "appkit/nsapplication.h"
#include "appkit/nsx11backend.h"
#include "gui/controls/ulabel.h"
#include "gui/controls/uscrollbar.h"
#include "gui/controls/utextbutton.h"
#include "gui/controls/utextdisplay.h"
#include "gui/core/ukeycode.h"
#include "gui/standinwindow.h"
#include "gui/values/ustringvalue.h"
#include "gui/views/uframe.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"
#include "x11display.h"

namespace Kestrovan {
namespace {

uint32_t pixelOf(cairo_surface_t* image, int x, int y) {
    cairo_surface_flush(image);
    const unsigned char* row = cairo_image_surface_get_data(image) +
                               size_t(y) * size_t(cairo_image_surface_get_stride(image));
    return reinterpret_cast<const uint32_t*>(row)[x] & 0xffffffu;
}

int distance(uint32_t a, uint32_t b) {
    int most = 0;
    for (int shift : {0, 8, 16}) {
        int d = std::abs(int(a >> shift & 0xff) - int(b >> shift & 0xff));
        most = d > most ? d : most;
    }
    return most;
}

Rect inWindow(UView* view) {
    Point p;
    view->viewToWindowPoint(p);
    const URect& f = view->getFrame();
    return Rect(p.h, p.v, p.h + f.getWidth(), p.v + f.getHeight());
}

// The pixels of the rectangle within the tolerance of a colour.
int countNear(cairo_surface_t* image, const Rect& r, uint32_t colour, int tolerance) {
    int count = 0;
    for (int y = r.top; y < r.bottom; y++)
        for (int x = r.left; x < r.right; x++)
            count += distance(pixelOf(image, x, y), colour) <= tolerance;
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
    window.openWindow();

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
    EXPECT_LE(distance(pixelOf(png, t.right - 2, t.top + 1), backColour), 2) << "no field painted";
    // The LED text is in its own colour; nothing is painted behind it.
    Rect l = inWindow(led);
    EXPECT_GT(countNear(png, l, 0xD0784A, 24), 10) << "led text in its own colour";
    EXPECT_LE(distance(pixelOf(png, l.right - 2, l.top + 1), backColour), 2);
    EXPECT_EQ(countNear(png, inWindow(label), 0xD0784A, 24), 0);

    // The button sized itself to the scheme and is the default; the bar
    // took the scheme's width. Both wait for their native controls.
    EXPECT_GE(button->getFrame().getWidth(), scheme.getMetric(UScheme::findMetric("buttonwidth")));
    EXPECT_TRUE(button->isDefault());
    EXPECT_EQ(bar->getFrame().getWidth(), scheme.getMetric(UScheme::findMetric("scrollbarwidth")));
    cairo_surface_destroy(png);
}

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
