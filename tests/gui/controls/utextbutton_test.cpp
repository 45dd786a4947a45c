// Text buttons: pressed by Return and Enter only, deaf to the wheel, sized
// to the scheme's metrics by their attach sides, default buttons and
// shortcuts, copies and the scheme's control kind 0.
#include "gui/controls/utextbutton.h"

#include <gtest/gtest.h>

#include "components/fmessage.h"
#include "gui/app/controllerfixture.h"
#include "gui/values/uvalue.h"
#include "gui/values/valuetesting.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"
#include "support/recordingplatformcontrol.h"

using namespace Kestrovan;
using KestrovanTest::Owned;

namespace {

// Drives text buttons directly through keys, messages, sizing and copying, and checks what reaches
// the bound value, its target and the native control. SetUp makes the fixture's own scheme the
// global one once the base fixture is up, so buttons built in a test are measured by the same
// metrics that metric() reads back. TearDown restores the earlier scheme before the base fixture
// goes down, because the scheme is a member and ends with the test. Values are reference counted:
// a test drops its own reference once a button holds the value.
class TextButtonTest : public KestrovanTest::ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        scheme.initColors();
        scheme.initFonts();
        saved = UScheme::mainScheme;
        UScheme::mainScheme = &scheme;
    }
    void TearDown() override {
        UScheme::mainScheme = saved;
        ControllerFixture::TearDown();
    }
    int32 metric(const char* name) { return scheme.getMetric(UScheme::findMetric(name)); }
    USystemScheme scheme;
    UScheme* saved = nullptr;
};

TEST_F(TextButtonTest, ReturnAndEnterPressTheButtonOtherKeysAndTheWheelDoNot) {
    KestrovanTest::RecordingTarget target;
    auto* value = new UIntValue(0, 1);
    value->setTarget(&target, 9, false);
    Owned<UTextButton> button(new UTextButton(URect(0, 0, 80, 24), value, u"Verify", 0));
    value->dropReference();
    EXPECT_TRUE(button->wantsFocus());

    struct Case {
        UKeyCode key;
        bool handled;
    } others[] = {{UKeyCode(u' ', 7), false}, {UKeyCode(0, 2), false}, {UKeyCode(0, 12), false}};
    for (const Case& c : others) EXPECT_EQ(button->onKeyDown(c.key), c.handled);
    // One wheel step would fit the value's range of 0 to 1, so an unchanged 0 and no edits show
    // that the button ignored it.
    FMessage wheel("Wheel");
    wheel.setInt("Axis", 1);
    wheel.setInt("Distance", 1);
    EXPECT_EQ(button->handleMessage(wheel), 0);
    EXPECT_EQ(value->getValue(), 0);
    EXPECT_EQ(target.edits(), 0);

    EXPECT_TRUE(button->onKeyDown(UKeyCode(0, 4)));
    EXPECT_EQ(value->getValue(), 1);
    EXPECT_EQ(target.edits(), 1);
    // Back to 0 so that the second press has something to change. The reset is not heard as an
    // edit: the count goes from 1 to 2 by the press alone.
    value->setValue(0);
    EXPECT_TRUE(button->onKeyDown(UKeyCode(0, 19)));
    EXPECT_EQ(target.edits(), 2);
    value->setTarget(nullptr, 0, false);
}

TEST_F(TextButtonTest, AnEmptyFrameTakesTheSchemeSizeGrowingByTheAttachSides) {
    int32 w = metric("buttonwidth"), h = metric("buttonheight");
    Owned<UTextButton> made(new UTextButton(URect(10, 10, 10, 10), nullptr, u"OK", 0));
    // The constructor sizes an empty frame, centred on its x with the top kept. The right edge is
    // left plus w, not 10 + w / 2, so an odd width keeps its last pixel: 81 gives -30 to 51.
    EXPECT_EQ(made->getFrame(), URect(10 - w / 2, 10, 10 - w / 2 + w, 10 + h));

    struct Case {
        uint32 attach;
        URect expected;
    } cases[] = {
        {UView::kAttachLeft, URect(100, 10, 100 + w, 10 + h)},
        {UView::kAttachRight, URect(120 - w, 10, 120, 10 + h)},
        {UView::kAttachLeft | UView::kAttachRight, URect(110 - w / 2, 10, 110 - w / 2 + w, 10 + h)},
        {0, URect(110 - w / 2, 10, 110 - w / 2 + w, 10 + h)},
    };
    // With a width of 80, the frame from 100 to 120 becomes 100 to 180 attached left, 40 to 120
    // attached right, and 70 to 150 around the centre 110 with both sides or none.
    for (const Case& c : cases) {
        Owned<UTextButton> button(new UTextButton(URect(100, 10, 120, 20), nullptr, u"OK", 0));
        button->setAttachFlags(c.attach);
        button->sizeToFit(0, 0);
        EXPECT_EQ(button->getFrame(), c.expected) << c.attach;
    }
    // Without a title the frame stays.
    Owned<UTextButton> untitled(new UTextButton(URect(0, 0, 20, 10), nullptr, u"", 0));
    untitled->sizeToFit(0, 0);
    EXPECT_EQ(untitled->getFrame(), URect(0, 0, 20, 10));
}

TEST_F(TextButtonTest, DefaultFlagAndShortcut) {
    KestrovanTest::RecordingControlMaker maker;
    UWindow window(URect(0, 0, 300, 100));
    window.attachHeadless();
    auto* first = new UTextButton(URect(0, 0, 80, 24), nullptr, u"Upload", 0);
    auto* second = new UTextButton(URect(90, 0, 170, 24), nullptr, u"Quit", 0);
    window.addView(first);
    window.addView(second);
    first->setDefaultControl(true);
    EXPECT_TRUE(first->isDefaultControl());
    first->setDefault(true);
    // A dialog moving its default: the first is told false, the second true.
    first->setDefault(false);
    second->setDefault(true);
    EXPECT_FALSE(first->isDefault());
    EXPECT_TRUE(second->isDefault());
    int32 told = 0;
    for (const std::string& line : maker.log) told += line == "default" ? 1 : 0;
    // One line for each of the three setDefault calls, switching off included; setDefaultControl
    // adds none.
    EXPECT_EQ(told, 3);

    // Filled with an unrelated key first, so the test can tell that a failed getShortcut leaves
    // its argument untouched.
    UKeyCode key(u'x', 3, 8);
    EXPECT_FALSE(first->getShortcut(key));
    EXPECT_EQ(key.toInt(), UKeyCode(u'x', 3, 8).toInt());
    EXPECT_TRUE(first->setShortcut(UKeyCode(u'u', 0, UKeyCode::kCommand)));
    EXPECT_TRUE(first->getShortcut(key));
    EXPECT_TRUE(key.isEqual(UKeyCode(u'U', 0, UKeyCode::kCommand)));
}

TEST_F(TextButtonTest, ACopyHasItsOwnValueReferenceAndNoNativeControl) {
    KestrovanTest::RecordingControlMaker maker;
    UWindow window(URect(0, 0, 300, 100));
    window.attachHeadless();
    auto* value = new UIntValue(0, 1);
    auto* original = new UTextButton(URect(0, 0, 80, 24), value, u"Quit", 0);
    // From here the buttons alone keep the value alive.
    value->dropReference();
    window.addView(original);
    original->setDefault(true);
    original->setShortcut(UKeyCode(u'q', 0, 4));
    ASSERT_NE(original->getNativeControl(), nullptr);
    auto* copy = static_cast<UTextButton*>(original->clone());
    EXPECT_EQ(copy->getNativeControl(), nullptr);
    EXPECT_TRUE(copy->isDefault());
    UKeyCode key;
    EXPECT_TRUE(copy->getShortcut(key));
    // removeView hands the reference back, so the next line ends the original. The value then
    // lives only through the copy's own reference, which the key press below relies on.
    window.removeView(original);
    original->dropReference();
    EXPECT_EQ(copy->getValue(), value);
    EXPECT_TRUE(copy->onKeyDown(UKeyCode(0, 4)));
    EXPECT_EQ(value->getValue(), 1);
    copy->dropReference();
}

TEST_F(TextButtonTest, TheSchemeMakesTextButtonsAndScrollBars) {
    Owned<UIntValue> value(new UIntValue(0, 1));
    UView* button = scheme.createControl(0, URect(0, 0, 80, 24), 0, value.get(), u"Go");
    ASSERT_NE(button, nullptr);
    EXPECT_STREQ(button->getClassName(), "UTextButton");
    EXPECT_STREQ(button->getTitle() ? String(button->getTitle()).chars8() : "", "Go");
    button->dropReference();
    UView* bar = scheme.createControl(4, URect(0, 0, 100, 100), 1, nullptr, nullptr);
    ASSERT_NE(bar, nullptr);
    EXPECT_STREQ(bar->getClassName(), "UScrollBar");
    // The requested width of 100 gives way to the scheme's metric.
    EXPECT_EQ(bar->getFrame().getWidth(), metric("scrollbarwidth"));
    bar->dropReference();
}

}  // namespace
