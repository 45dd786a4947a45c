// The switches in an X window, each kind in its states: strip switches off,
// on, pressed and hidden while disabled, text switches on the scheme's face,
// a state-text switch, an icon switch, a custom-drawn switch and a flat
// button; kept as "x11_switches.png" in the build folder and checked on a
// few pixels of the file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "appkit/nsapplication.h"
#include "appkit/nsx11backend.h"
#include "gui/controls/uiconswitch.h"
#include "gui/controls/uswitch.h"
#include "gui/controls/utextswitch.h"
#include "gui/controls/utransparentbutton.h"
#include "gui/graphics/ubrush.h"
#include "gui/graphics/udibitmap.h"
#include "gui/standinwindow.h"
#include "gui/values/unumericvalue.h"
#include "gui/views/udrawport.h"
#include "gui/views/uframe.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"
#include "drawnviewsfixture.h"
#include "x11display.h"
#include "x11pixels.h"

namespace Kestrovan {
namespace {

// An on/off strip of four 16-row frames: off, off pressed, on, on pressed.
const uint32_t kSwitchFrameColours[4] = {0xff0000, 0x00ff00, 0xffff00, 0x00ffff};

// Builds one 32-bit bitmap with the frames stacked from the top down. The row number divided by
// the frame height picks the colour, so with 16-row frames rows 16 to 31 take colours[1]; the
// array needs at least as many entries as there are frames. The caller owns the returned reference
// and has to drop it.
UDIBitmap* makeFrameStrip(int32 width, int32 frameHeight, const uint32_t* colours, int32 frames) {
    auto* strip = new UDIBitmap(Point(width, frameHeight * frames), 32);
    for (int32 y = 0; y < frameHeight * frames; y++) {
        uint8* row = strip->getRow(y);
        const uint32_t colour = colours[y / frameHeight];
        for (int32 x = 0; x < width; x++) {
            // Each pixel is stored as alpha, red, green, blue, so 0xffff00 becomes the bytes ff ff
            // ff 00.
            row[x * 4 + 0] = 0xff;
            row[x * 4 + 1] = uint8(colour >> 16);
            row[x * 4 + 2] = uint8(colour >> 8);
            row[x * 4 + 3] = uint8(colour);
        }
    }
    return strip;
}

// Fills the whole rectangle and ignores both the flag and the value, so the picture is the same in
// every state and the centre pixel is blue.
void drawBlueDisc(UDrawPort& port, const URect& rect, bool, UValue*) {
    port.setBrush(UBrush(UColor(uint32(0x0000ff))));
    port.paintRect(rect);
}

class SwitchesX11Test : public DrawnViewsX11Test {
protected:
    SwitchesX11Test() : DrawnViewsX11Test(URect(0, 0, 420, 220)) {}
};

TEST_F(SwitchesX11Test, DrawsEachSwitchKindInItsStatesAsTheScreenshotShows) {
    StandInNativeWindow native(CGRectMake(160, 180, 420, 220));
    window.setNativeObject(&native);
    window.attachHeadless();
    back = new UFrame(URect(0, 0, 420, 220), UFrame::kSolidRect, nullptr);
    window.addView(back);

    // The strip is 24 wide and 64 high, and the strip switches and the icon switch all share it.
    // Their rectangles have 0 for right and bottom, so the checks below ask each view for its real
    // place instead of relying on these numbers.
    UDIBitmap* strip = makeFrameStrip(24, 16, kSwitchFrameColours, 4);
    auto* offValue = new UIntValue(0, 1);
    auto* onValue = new UIntValue(0, 1);
    onValue->setValue(1);
    auto* disabled = new UIntValue(0, 1);
    disabled->setEnabled(false);
    auto* off = add(new USwitch(URect(20, 20, 0, 0), offValue, strip, USwitchBase::kOnOff));
    auto* on = add(new USwitch(URect(60, 20, 0, 0), onValue, strip, USwitchBase::kOnOff));
    // Shares offValue with the plain off switch. Only this control is pressed, so the two must
    // show different frames although their value is the same.
    auto* pressed = add(new USwitch(URect(100, 20, 0, 0), offValue, strip, USwitchBase::kOnOff));
    pressed->setPressed(true);
    auto* hidden = add(new USwitch(URect(140, 20, 0, 0), disabled, strip,
                                   USwitchBase::kOnOff | USwitchBase::kHideInactive));

    auto* push = add(new UTextSwitch(URect(20, 60, 120, 84), nullptr, u"Push", USwitchBase::kPush));
    auto* lit =
        add(new UTextSwitch(URect(140, 60, 240, 84), nullptr, u"On", USwitchBase::kOnOff, onValue));
    auto* states = add(new UStateTextSwitch(URect(260, 60, 360, 84), nullptr, u"Stopped",
                                            u"Running", onValue, USwitchBase::kOnOff));

    // Black does not occur among the strip's colours, so a dark pixel can only come from the icon.
    const uint32_t iconColour[1] = {0x000000};
    UDIBitmap* icon = makeFrameStrip(8, 8, iconColour, 1);
    auto* iconic =
        add(new UIconSwitch(URect(20, 110, 0, 0), strip, icon, USwitchBase::kOnOff, offValue));
    icon->dropReference();
    auto* custom = add(
        new UCustomSwitch(URect(80, 110, 120, 130), &drawBlueDisc, USwitchBase::kPush, nullptr));
    auto* flat =
        add(new UTransparentButton(URect(140, 110, 260, 134), u"Flat button", USwitchBase::kPush));
    // The test gives up its references before anything is drawn, so the controls have to hold
    // their own. The strip goes only now because the icon switch was its last user.
    strip->dropReference();
    offValue->dropReference();
    onValue->dropReference();
    disabled->dropReference();

    // Drawing is called directly for the full window area, without running an event loop. The sync
    // stands between drawing and capture so that the screenshot comes after the drawing requests.
    app->updateWindows();
    window.drawRect(window.getLocalRect());
    backend->sync();

    cairo_surface_t* shot = backend->screenshot(native.window);
    ASSERT_NE(shot, nullptr);
    const std::string name = std::string(SCREENSHOT_FOLDER) + "/x11_switches.png";
    ASSERT_EQ(cairo_surface_write_to_png(shot, name.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(shot);
    // The checks read the saved file, not the captured surface, so they test exactly the picture
    // that is kept. Cairo reports a failed load through the surface's status, not through a null
    // pointer.
    cairo_surface_t* png = cairo_image_surface_create_from_png(name.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);

    // Takes the view's centre in window coordinates and uses it directly as a pixel position in
    // the picture. It reads png, so it must not be called after that surface is destroyed.
    auto middle = [&](UView* view) {
        Rect r = inWindow(view);
        return pixelAt(png, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    // The frame index follows the strip's order: 0 is off, 1 is off pressed and 2 is on.
    EXPECT_TRUE(near(middle(off), kSwitchFrameColours[0])) << std::hex << middle(off);
    EXPECT_TRUE(near(middle(on), kSwitchFrameColours[2])) << std::hex << middle(on);
    EXPECT_TRUE(near(middle(pressed), kSwitchFrameColours[1])) << std::hex << middle(pressed);
    // Hidden while disabled: the window's background shows.
    const Rect h = inWindow(hidden);
    // The reference pixel lies 8 to the right of the switch, where no other control stands in that
    // row.
    EXPECT_TRUE(near(middle(hidden), pixelAt(png, h.right + 8, h.top + 4)));
    // The icon (black) centred over the strip's off frame.
    const Rect i = inWindow(iconic);
    // On a 24 by 16 frame the centred 8 by 8 icon covers columns 8 to 15 and rows 4 to 11, so the
    // middle hits the icon and the pixel at (1, 1) still shows the strip.
    EXPECT_TRUE(dark(middle(iconic)));
    EXPECT_TRUE(near(pixelAt(png, i.left + 1, i.top + 1), kSwitchFrameColours[0]));
    EXPECT_TRUE(near(middle(custom), 0x0000ff));
    // The titles are drawn.
    for (UView* view : {static_cast<UView*>(push), static_cast<UView*>(lit),
                        static_cast<UView*>(states), static_cast<UView*>(flat)}) {
        // The 4-pixel inset keeps the control's edges out of the count, leaving 92 by 16 pixels of
        // a 100 by 24 button.
        Rect r = inWindow(view);
        EXPECT_GT(inkIn(png, Rect(r.left + 4, r.top + 4, r.right - 4, r.bottom - 4)), 10)
            << view->getClassName();
    }
    cairo_surface_destroy(png);
}

}  // namespace
}  // namespace Kestrovan
