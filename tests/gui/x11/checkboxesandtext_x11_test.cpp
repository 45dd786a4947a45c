// The drawn controls in an X window: both check-box families (scheme boxes,
// a cross box, radio buttons, a bitmap box and the platform's check box and
// radio button, which draw nothing without a native control), an edit field,
// a password field and a wrapped text view; kept as "x11_checkboxes_text.png" in the
// build folder and checked on a few pixels of the file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "appkit/nsapplication.h"
#include "appkit/nsx11backend.h"
#include "gui/controls/ucheckbox.h"
#include "gui/controls/uplatformcheckbox.h"
#include "gui/controls/utextedit.h"
#include "gui/controls/utextview.h"
#include "gui/graphics/udibitmap.h"
#include "gui/graphics/uformatstring.h"
#include "gui/standinwindow.h"
#include "gui/values/unumericvalue.h"
#include "gui/values/ustringvalue.h"
#include "gui/views/uframe.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"
#include "drawnviewsfixture.h"
#include "x11display.h"
#include "x11pixels.h"

namespace Kestrovan {
namespace {

// Six frames of 10 rows, each a colour of its own: off, off pressed, off
// disabled, on, on pressed, on disabled.
const uint32_t kFrameColours[6] = {0xff0000, 0x00ff00, 0x0000ff, 0xffff00, 0x00ffff, 0xff00ff};

UDIBitmap* makeStrip() {
    auto* strip = new UDIBitmap(Point(12, 60), 32);
    for (int32 y = 0; y < 60; y++) {
        uint8* row = strip->getRow(y);
        const uint32_t colour = kFrameColours[y / 10];
        for (int32 x = 0; x < 12; x++) {
            row[x * 4 + 0] = 0xff;
            row[x * 4 + 1] = uint8(colour >> 16);
            row[x * 4 + 2] = uint8(colour >> 8);
            row[x * 4 + 3] = uint8(colour);
        }
    }
    return strip;
}

class CheckBoxesAndTextX11Test : public DrawnViewsX11Test {
protected:
    CheckBoxesAndTextX11Test() : DrawnViewsX11Test(URect(0, 0, 460, 300)) {}
};

TEST_F(CheckBoxesAndTextX11Test, DrawsCheckBoxesFieldsAndAWrappedTextViewAsTheScreenshotShows) {
    StandInNativeWindow native(CGRectMake(140, 200, 460, 300));
    window.setNativeObject(&native);
    window.attachHeadless();
    // The controls stand on the scheme's window background, as in a dialog.
    back = new UFrame(URect(0, 0, 460, 300), UFrame::kSolidRect, nullptr);
    window.addView(back);

    auto* on = new UIntValue(0, 1);
    on->setValue(1);
    auto* off = new UIntValue(0, 1);
    auto* checked = add(new UCustomCheckBox(URect(20, 20, 200, 40), on, u"Checked"));
    auto* crossed = add(new UCrossBox(URect(20, 50, 200, 70), off, u"Cross box"));
    auto* radioOn = add(new UCustomRadioButton(URect(20, 80, 200, 100), on, u"Radio on"));
    auto* radioOff = add(new UCustomRadioButton(URect(20, 110, 200, 130), off, u"Radio off"));
    UDIBitmap* strip = makeStrip();
    auto* bitmapBox = add(new UBitmapCheckBox(URect(20, 140, 200, 160), on, u"Bitmap", strip));
    strip->dropReference();
    add(new UPlatformCheckBox(URect(20, 170, 200, 190), on, u"Platform box"));
    add(new UPlatformRadioButton(URect(20, 200, 200, 220), off, u"Platform radio"));

    auto* number = new UStringValue(u"42");
    auto* secret = new UStringValue(u"secret");
    auto* edit =
        add(new UTextEdit(URect(240, 20, 420, 42), UTextDisplay::kBorder, number, nullptr, 0));
    auto* password = add(
        new UPasswordDisplay(URect(240, 52, 420, 74), UTextDisplay::kBorder, secret, nullptr, 0));
    const char16* words =
        u"A text view wraps its words onto as many lines as they need to fit the width.";
    auto* textView =
        add(new UTextView(URect(240, 90, 300, 110), words, UTextView::kAutoSize | 1, nullptr, 150));
    on->dropReference();
    off->dropReference();
    number->dropReference();
    secret->dropReference();

    app->updateWindows();
    window.drawRect(window.getLocalRect());
    backend->sync();

    cairo_surface_t* shot = backend->screenshot(native.window);
    ASSERT_NE(shot, nullptr);
    const std::string name = std::string(SCREENSHOT_FOLDER) + "/x11_checkboxes_text.png";
    ASSERT_EQ(cairo_surface_write_to_png(shot, name.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(shot);
    cairo_surface_t* png = cairo_image_surface_create_from_png(name.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);

    // The check mark fills the inside of the checked box; the cross box is off.
    auto markRect = [](UView* view) {
        Rect r = inWindow(view);
        const int top = r.top + (r.bottom - r.top - 13) / 2;
        return Rect(r.left + 3, top + 3, r.left + 10, top + 10);
    };
    const uint32_t fore = scheme.getColor(13).getRGB();
    int marked = 0;
    const Rect mark = markRect(checked);
    for (int y = mark.top; y < mark.bottom; y++)
        for (int x = mark.left; x < mark.right; x++) marked += near(pixelAt(png, x, y), fore);
    EXPECT_GT(marked, 4) << "the check mark";
    EXPECT_EQ(inkIn(png, markRect(crossed)), 0) << "an empty cross box";

    // The radio buttons: the dot in "datafieldfore", the empty circle in
    // "datafieldback".
    auto centre = [](UView* view) {
        Rect r = inWindow(view);
        return Point(r.left + 6, r.top + (r.bottom - r.top - 13) / 2 + 6);
    };
    Point dot = centre(radioOn), empty = centre(radioOff);
    EXPECT_TRUE(near(pixelAt(png, dot.h, dot.v), fore));
    EXPECT_TRUE(near(pixelAt(png, empty.h, empty.v), scheme.getColor(12).getRGB()));

    // The bitmap box shows the "on" frame.
    Rect b = inWindow(bitmapBox);
    EXPECT_TRUE(near(pixelAt(png, b.left + 6, b.top + 10), kFrameColours[3]));

    // Every title is drawn right of its box.
    for (UView* box : {static_cast<UView*>(checked), static_cast<UView*>(crossed),
                       static_cast<UView*>(radioOn), static_cast<UView*>(bitmapBox)}) {
        Rect r = inWindow(box);
        EXPECT_GT(inkIn(png, Rect(r.left + 16, r.top, r.right, r.bottom)), 10)
            << box->getClassName();
    }

    // The fields show their text; the password only its stars, which ink less
    // than the word would.
    Rect e = inWindow(edit), p = inWindow(password);
    EXPECT_GT(inkIn(png, Rect(e.left + 3, e.top + 3, e.right - 3, e.bottom - 3)), 10);
    const int stars = inkIn(png, Rect(p.left + 3, p.top + 3, p.right - 3, p.bottom - 3));
    EXPECT_GT(stars, 5);

    // The text view grew to several lines within the wrap width, each inked.
    Rect t = inWindow(textView);
    const int32 lineHeight = UFormatString::getLineHeight(textView->getFont());
    EXPECT_LE(t.right - t.left, 151);
    EXPECT_GE(t.bottom - t.top, 3 * lineHeight);
    int inkedLines = 0;
    for (int32 y = t.top; y + lineHeight <= t.bottom; y += lineHeight)
        inkedLines += inkIn(png, Rect(t.left, y, t.right, y + lineHeight)) > 0;
    EXPECT_GE(inkedLines, 3);
    cairo_surface_destroy(png);
}

}  // namespace
}  // namespace Kestrovan
