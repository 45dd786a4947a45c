// The scheme's standard elements in an X window: every element code, a
// titled group box, progress bars at -1, 0.3 and 1, check-box cells and a
// column header, drawn through drawing ports after the window's display
// pass, kept as "x11_scheme_elements.png" in the build folder and checked on
// a few pixels of the file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "appkit/nsapplication.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "frame/mac/cocoawindow.h"
#include "gui/standinwindow.h"
#include "gui/views/udrawport.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"
#include "x11display.h"
#include "x11pixels.h"

namespace Kestrovan {
namespace {

// Within one step a channel: 16-bit channels land on 8 bits either way.
::testing::AssertionResult nearColour(uint32_t actual, uint32_t wanted) {
    for (int shift : {0, 8, 16}) {
        int a = int(actual >> shift & 0xff), w = int(wanted >> shift & 0xff);
        if (std::abs(a - w) > 1)
            return ::testing::AssertionFailure()
                   << std::hex << "0x" << actual << " is not 0x" << wanted;
    }
    return ::testing::AssertionSuccess();
}

class SchemeX11Test : public ::testing::Test {
protected:
    void SetUp() override {
        KESTROVAN_OPEN_X11_DISPLAY(backend);
        NSSetWindowBackend(backend.get());
        scheme.initColors();
        scheme.initFonts();
    }
    void TearDown() override {
        if (backend)
            NSSetWindowBackend(nullptr);
    }
    // A view of the window with the frame, for elements drawn in its own
    // rectangle (a group box's plate and a progress bar's share start at 0).
    UView* child(const URect& frame) {
        auto* view = new UView(frame, "element");
        window.addView(view);
        return view;
    }
    uint32_t rgb(int32 schemeColour) { return scheme.getColor(schemeColour).getRGB(); }

    NSAutoreleasePool pool;
    std::unique_ptr<NSX11Backend> backend;
    NSApplication* app = NSApplication::sharedApplication();
    UScheme scheme;
    UWindow window{URect(0, 0, 480, 260)};
};

TEST_F(SchemeX11Test, DrawsEveryStandardElementAsTheScreenshotShows) {
    StandInNativeWindow native(CGRectMake(100, 200, 480, 260));
    window.setNativeObject(&native);
    window.attachHeadless();
    UView* whole = child(URect(0, 0, 480, 260));
    UView* group = child(URect(10, 100, 230, 200));
    UView* bars[3] = {child(URect(250, 100, 450, 116)), child(URect(250, 124, 450, 140)),
                      child(URect(250, 148, 450, 164))};
    UView* header = child(URect(10, 220, 230, 236));
    app->updateWindows();
    {
        UDrawPort port(whole);
        port.setPen(UPen(UColor(uint32(0x000000))));
        port.setBrush(UBrush(UColor(uint32(0x000000))));
        // The codes -3 to 17 in two rows of cells 40 x 30.
        for (int32 code = -3; code <= 17; code++) {
            int32 cell = code + 3, column = cell % 11, row = cell / 11;
            URect r(10 + 42 * column, 10 + 40 * row, 50 + 42 * column, 40 + 40 * row);
            EXPECT_EQ(scheme.drawElement(port, r, code, u"Code"), 1);
        }
        // Check-box cells in their three states.
        for (int32 state = 0; state < 3; state++)
            scheme.drawCheckBoxCell(port, URect(250 + 24 * state, 180, 270 + 24 * state, 200),
                                    state, UColor(uint32(0x000000)), UColor(uint32(0xffffff)),
                                    UColor(uint32(0x202080)), 14);
    }
    {
        UDrawPort port(group);
        scheme.drawGroupBox(port, URect(0, 0, 220, 100), u"Group");
    }
    const double fractions[3] = {-1, 0.3, 1};
    for (int i = 0; i < 3; i++) {
        UDrawPort port(bars[i]);
        scheme.drawProgressBar(port, URect(0, 0, 200, 16), 0, i == 1 ? u"30%" : nullptr,
                               fractions[i]);
    }
    {
        UDrawPort port(header);
        scheme.drawColumnHeaderFrame(port, URect(0, 0, 220, 16));
        scheme.drawColumnHeaderTitle(port, URect(0, 0, 200, 16), u"Name");
        scheme.drawSortMarker(port, URect(200, 0, 220, 16), false);
    }
    backend->sync();

    cairo_surface_t* shot = backend->screenshot(native.window);
    ASSERT_NE(shot, nullptr);
    const std::string file = std::string(SCREENSHOT_FOLDER) + "/x11_scheme_elements.png";
    ASSERT_EQ(cairo_surface_write_to_png(shot, file.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(shot);
    cairo_surface_t* png = cairo_image_surface_create_from_png(file.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);

    // Code -1 paints the cell with the port's brush; code 0 leaves the
    // frame's inset of 2 alone and draws its edge inside it.
    EXPECT_EQ(pixelAt(png, 10 + 42 * 2 + 20, 25), 0x000000u);
    EXPECT_EQ(pixelAt(png, 10 + 42 * 3 + 1, 11), 0xffffffu);
    EXPECT_NE(pixelAt(png, 10 + 42 * 3 + 2, 12), 0xffffffu);
    // The progress bars: the window's back for -1, the blue share and the
    // data field at 0.3, blue to the end at 1.
    EXPECT_TRUE(nearColour(pixelAt(png, 350, 108), rgb(17)));
    EXPECT_TRUE(nearColour(pixelAt(png, 255, 126), UColor(int32(18)).getRGB()));
    EXPECT_TRUE(nearColour(pixelAt(png, 445, 138), rgb(12)));
    EXPECT_TRUE(nearColour(pixelAt(png, 449, 163), UColor(int32(18)).getRGB()));
    // The group box's well starts half the plate below the top.
    EXPECT_EQ(pixelAt(png, 200, 105), 0xffffffu);
    EXPECT_NE(pixelAt(png, 200, 120), 0xffffffu);
    // A check-box cell: the framed box empty in state 0, crossed in 1.
    EXPECT_EQ(pixelAt(png, 260, 190), 0xffffffu);
    EXPECT_NE(pixelAt(png, 284, 190), 0xffffffu);
    // The column header's lower edge in "framebottom".
    EXPECT_TRUE(nearColour(pixelAt(png, 100, 235), rgb(8)));
    cairo_surface_destroy(png);
}

// A view that draws a titled group box over its whole rectangle in the
// window's display pass.
class GroupBoxView : public UView {
public:
    GroupBoxView(const URect& frame, UScheme& scheme) : UView(frame, "box"), scheme(scheme) {}
    void drawContent(const URect&) override {
        UDrawPort port(this);
        scheme.drawGroupBox(port, getLocalRect(), u"Group");
    }
    UScheme& scheme;
};

// A titled group box in a dialog window lays its title on the theme's
// dialog background; the same box in a plain window on the window's
// background brightened. Kept as "x11_scheme_group_boxes.png" (the dialog)
// and "x11_scheme_group_box_plain.png".
TEST_F(SchemeX11Test, AGroupBoxTitleInADialogLiesOnTheDialogBackground) {
    setPlatformWindowMaker(createCocoaPlatformWindow);
    UWindow* windows[] = {new UWindow(URect(100, 200, 340, 320), "", UWindow::kDialogStyle),
                          new UWindow(URect(400, 200, 640, 320), "", UWindow::kPanelStyle)};
    const char* files[] = {"/x11_scheme_group_boxes.png", "/x11_scheme_group_box_plain.png"};
    uint32_t plates[2] = {};
    const int32 at = 10 + scheme.getMetric(0) + 2;  // the plate's first columns carry no text
    for (int i = 0; i < 2; i++) {
        windows[i]->setBackgroundColor(UBrush(UColor(uint32(0xffffff))));
        windows[i]->addView(new GroupBoxView(URect(10, 10, 230, 110), scheme));
        ASSERT_TRUE(windows[i]->open());
        windows[i]->updateNow();
        app->updateWindows();
        backend->sync();
        cairo_surface_t* shot =
            backend->screenshot(static_cast<NSWindow*>(windows[i]->getNativeWindow()));
        ASSERT_NE(shot, nullptr);
        const std::string file = std::string(SCREENSHOT_FOLDER) + files[i];
        ASSERT_EQ(cairo_surface_write_to_png(shot, file.c_str()), CAIRO_STATUS_SUCCESS);
        plates[i] = pixelAt(shot, at, 13);
        if (i == 1) {  // the box's well on the white window
            EXPECT_NE(pixelAt(shot, 120, 60), 0xffffffu);
        }
        cairo_surface_destroy(shot);
    }
    // The theme's 0xE8E8E8 at 0.9 is about 23 steps darker than white
    // brightened (still white), whatever the shadow below adds to both.
    for (int shift : {0, 8, 16}) {
        int d = int(plates[0] >> shift & 0xff), p = int(plates[1] >> shift & 0xff);
        EXPECT_GE(p - d, 15) << std::hex << plates[0] << " " << plates[1];
        EXPECT_LE(p - d, 30) << std::hex << plates[0] << " " << plates[1];
    }
    for (UWindow* window : windows) window->closeWindow();
    setPlatformWindowMaker(nullptr);
}

}  // namespace
}  // namespace Kestrovan
