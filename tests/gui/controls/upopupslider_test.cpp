// The popup slider: opened from a "popup" slider, placed on the desktop,
// the pointer hidden and put on its handle, the drag running in it, and
// everything put back after the release.
#include "gui/controls/upopupslider.h"

#include <gtest/gtest.h>

#include <vector>

#include "appkit/nscursor.h"
#include "gui/controls/uslider.h"
#include "gui/values/unumericvalue.h"
#include "gui/values/valuetesting.h"
#include "gui/views/udesktop.h"
#include "pressscript.h"
#include "support/recordingplatformwindow.h"

using namespace Kestrovan;
using KestrovanTest::Owned;

namespace {

class PopupSliderTest : public KestrovanTest::PressFixture {
protected:
    void SetUp() override {
        PressFixture::SetUp();
        UDesktop::instance()->setDesktopFrame(0, 0, 1000, 800);
    }
    // A horizontal "popup" slider 100 x 16 with its left edge at x.
    USlider* popupSlider(int32 x, UValue* value, int32 style = USlider::kHorizontal) {
        return place(new USlider(URect(x, 10, x + 100, 26), style | USlider::kPopup, value));
    }
    KestrovanTest::ScopedRecordingWindows windows;
};

TEST_F(PopupSliderTest, APressOpensItUnderTheSliderWithThePointerOnTheHandleAndPutsAllBack) {
    Owned<UIntValue> value(new UIntValue(0, 100));
    value->setValue(100);
    USlider* slider = popupSlider(200, value.get());
    window.setFocusView(slider);
    // The pointer as it is when tracking starts: on the popup's handle.
    const URect& f = slider->getFrame();
    const Point pressed(f.left + 50, f.top + 8);
    int hiddenThen = -1;
    UWindow* popup = nullptr;
    URect frameThen;
    press(*slider, pressed, {Point(0, 0), Point(0, 0)}, [&](size_t step) {
        if (step == 0) {
            hiddenThen = NSCursor::hiddenCount();
            popup = UDesktop::instance()->findWindowByModel(UPopupSlider::kClassName, nullptr);
            if (popup)
                frameThen = popup->getFrame();
        }
    });
    ASSERT_NE(popup, nullptr);
    // Centred on the press point's x, 5 below the slider: 150 x 20.
    EXPECT_EQ(frameThen, URect(250 - 75, 31, 250 + 75, 51));
    EXPECT_EQ(hiddenThen, 1);
    // Afterwards: the pointer where it was pressed, shown, the popup gone,
    // the slider without the focus.
    EXPECT_EQ(platform.mouse, pressed);
    EXPECT_EQ(NSCursor::hiddenCount(), 0);
    EXPECT_EQ(UDesktop::instance()->findWindowByModel(UPopupSlider::kClassName, nullptr), nullptr);
    EXPECT_EQ(window.getFocusView(), nullptr);
}

TEST_F(PopupSliderTest, ThePointerLandsOnTheHandleAndTheDragMovesTheValue) {
    Owned<UIntValue> value(new UIntValue(0, 100));
    value->setValue(100);
    USlider* slider = popupSlider(200, value.get());
    // The popup at (175, 31); its slider (3, 3, 147, 17): handle 16, travel
    // 128; at the maximum the handle's centre is 3 - 1 + 128 + 8 from the
    // popup's left, in the popup's middle row.
    const Point onHandle(175 + 138, 31 + 13);
    Point seen;
    int32 passes = 0;
    platform.mouse = Point(250, 18);
    platform.buttons = 1;
    platform.onTrack = [&] {
        if (passes++ == 0) {
            seen = platform.mouse;
            platform.mouse = Point(onHandle.h - 64, onHandle.v);
        } else
            platform.buttons = 0;
    };
    controller->setMouseEvent(platform.mouse, 1);
    EXPECT_TRUE(slider->onMouseDown(Point(50, 8)));
    platform.onTrack = nullptr;
    EXPECT_EQ(seen, onHandle);
    // Grabbed where the pointer landed, the handle follows: half way.
    EXPECT_EQ(value->getValue(), 50);
    EXPECT_EQ(platform.mouse, Point(250, 18));
}

TEST_F(PopupSliderTest, ThePopupStaysOnTheDesktopAndOnlyTheVerticalOneIsReversed) {
    struct Case {
        int32 x;
        int32 left;
    } cases[] = {
        {-20, 0},           // would start left of the desktop
        {950, 1000 - 150},  // would leave it on the right
    };
    for (const Case& c : cases) {
        Owned<UIntValue> value(new UIntValue(0, 100));
        USlider* slider = popupSlider(c.x, value.get());
        URect frame;
        press(*slider, Point(c.x + 50, 18), {Point(0, 0)}, [&](size_t step) {
            if (step == 0)
                if (UWindow* popup =
                        UDesktop::instance()->findWindowByModel(UPopupSlider::kClassName, nullptr))
                    frame = popup->getFrame();
        });
        EXPECT_EQ(frame.left, c.left) << c.x;
        window.removeAllViews();
    }

    // The built-in slider of a horizontal popup ignores an inverted value's
    // reversal; a vertical one honours it.
    Owned<UIntValue> inverted(new UIntValue(0, 100));
    inverted->setKindCode(UValue::kInvertedWheelKind);
    Owned<UPopupSlider> horizontal(new UPopupSlider(inverted.get(), UPopupSlider::kHorizontal));
    Owned<UPopupSlider> vertical(new UPopupSlider(inverted.get(), UPopupSlider::kVertical));
    ASSERT_TRUE(horizontal->getSlider() && vertical->getSlider());
    EXPECT_FALSE(static_cast<USlider*>(horizontal->getSlider())->isReversed());
    EXPECT_TRUE(static_cast<USlider*>(vertical->getSlider())->isReversed());
    EXPECT_EQ(horizontal->getFrame(), URect(0, 0, 150, 20));
    EXPECT_EQ(vertical->getFrame(), URect(0, 0, 20, 150));
    EXPECT_EQ(vertical->getSlider()->getFrame(), URect(3, 3, 17, 147));
    // Its controller part hands out the value by the slider's name only.
    EXPECT_EQ(horizontal->getValue("popupSlider"), inverted.get());
    EXPECT_EQ(horizontal->getValue("other"), nullptr);
}

}  // namespace
