// The view builder's makers that the controls register: each slot makes its
// class with the arguments it is given.
#include <gtest/gtest.h>

#include "gui/controls/ubitmapslider.h"
#include "gui/controls/uknob.h"
#include "gui/controls/uupdownbox.h"
#include "gui/core/uelementmakers.h"
#include "gui/graphics/udibitmap.h"
#include "gui/graphics/ufilmstrip.h"
#include "gui/values/unumericvalue.h"
#include "gui/values/valuetesting.h"

using namespace Kestrovan;
using KestrovanTest::Owned;

namespace {

// Calls each maker through its UElementMakers slot and reads back from the made view what went in.
// One value, two bitmaps and a film strip are shared by the views as plain pointers. They are
// declared before the views, so the views are destroyed first.
TEST(ControlMakers, SlidersKnobsAndUpDownBoxesAreMadeWithTheirArguments) {
    Owned<UIntValue> value(new UIntValue(0, 100));
    Owned<UDIBitmap> handle(new UDIBitmap(Point(8, 20), 32));
    Owned<UDIBitmap> background(new UDIBitmap(Point(100, 20), 32));
    Owned<UFilmStrip> strip(new UFilmStrip(background.get(), 2, UFilmStrip::kVertical, 0, 0));
    const URect rect(0, 0, 100, 20);
    // The slots are pointers that stay null until something registers a maker. The assertion ends
    // the test here rather than letting a later line call through a null one.
    ASSERT_TRUE(UElementMakers::bitmapSlider && UElementMakers::ribbonSlider &&
                UElementMakers::knob && UElementMakers::bitmapKnob &&
                UElementMakers::animatedKnob && UElementMakers::upDownBox);

    Owned<UView> bitmapSlider(UElementMakers::bitmapSlider(rect, USlider::kHorizontal, value.get(),
                                                           handle.get(), background.get(),
                                                           Point(2, 3), UColor(uint32(0x102030))));
    // The exact class is asserted before the static_cast below, which checks nothing itself. The
    // other makers' results are treated the same way.
    ASSERT_TRUE(bitmapSlider->isExactClass("UBitmapSlider"));
    auto* made = static_cast<UBitmapSlider*>(bitmapSlider.get());
    // The size along a horizontal slider is the handle bitmap's width: 8 of its 8 by 20.
    EXPECT_EQ(made->getHandleSize(), 8);
    EXPECT_EQ(made->getStripColor().getRGB(), 0x102030u);
    EXPECT_EQ(made->getBackground(), background.get());

    Owned<UView> ribbon(UElementMakers::ribbonSlider(rect, USlider::kHorizontal, value.get(),
                                                     strip.get(), 3, nullptr));
    ASSERT_TRUE(ribbon->isExactClass("URibbonSlider"));
    EXPECT_EQ(static_cast<URibbonSlider*>(ribbon.get())->getRotaryMultiplier(), 3);

    Owned<UView> knob(UElementMakers::knob(URect(0, 0, 40, 40), UKnob::kAlphaDial, value.get()));
    ASSERT_TRUE(knob->isExactClass("UKnob"));
    EXPECT_EQ(static_cast<UKnob*>(knob.get())->getStyle(), UKnob::kAlphaDial);
    Owned<UView> bitmapKnob(UElementMakers::bitmapKnob(URect(0, 0, 40, 40), 0, value.get(),
                                                       handle.get(), nullptr, Point()));
    ASSERT_TRUE(bitmapKnob->isExactClass("UBitmapKnob"));
    // The radius shows that the handle reached the knob: the 40 wide view less the handle's width
    // of 8, halved, is 16.
    EXPECT_EQ(static_cast<UKnob*>(bitmapKnob.get())->getRadius(), (40 - 8) / 2);
    Owned<UView> animated(
        UElementMakers::animatedKnob(URect(0, 0, 40, 40), 0, value.get(), strip.get()));
    ASSERT_TRUE(animated->isExactClass("UAnimatedKnob"));
    // The same pointer is expected back, so the knob refers to the strip it was given and not to a
    // copy.
    EXPECT_EQ(static_cast<UAnimatedKnob*>(animated.get())->getFilmStrip(), strip.get());

    Owned<UView> box(UElementMakers::upDownBox(URect(0, 0, 16, 32), UUpDownBox::kLeftRight,
                                               value.get(), u"Steps"));
    ASSERT_TRUE(box->isExactClass("UUpDownBox"));
    // The value is read through the control base class, so this cast needs nothing of the box's
    // own type.
    EXPECT_EQ(static_cast<UControl*>(box.get())->getValue(), value.get());
    EXPECT_STREQ(String(box->getTitle()).chars8(), "Steps");
}

}  // namespace
