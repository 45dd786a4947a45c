// The control base: the value binding and its lifetime, the wheel, the reset
// to the default, default buttons, tooltips from commands, and the platform
// control's native control.
#include <gtest/gtest.h>

#include "components/fmessage.h"
#include "containers/cmstring.h"
#include "edit/commands/gcommandmanager.h"
#include "edit/modifiers/geditmodifiers.h"
#include "gui/app/controllerfixture.h"
#include "gui/controls/uplatformcontrol.h"
#include "gui/values/uvalue.h"
#include "gui/values/valuetesting.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"
#include "support/recordingplatformcontrol.h"
#include "wideranges.h"

using namespace Kestrovan;
using KestrovanTest::deliverChanges;
using KestrovanTest::Owned;

namespace {

// Axis defaults to 1, the axis the control accepts in these tests; axis 2 is refused further down.
// The result is what the control's handler returned: 1 when it took the wheel and 0 when it left
// it alone.
int32 wheel(UControl& control, int64 distance, int64 axis = 1) {
    FMessage message("Wheel");
    message.setInt("Axis", axis);
    message.setInt("Distance", distance);
    return control.handleMessage(message);
}

// The window takes over the reference of a view passed to addView, so tests don't drop the
// controls they add. Only after removeView does a test hold that reference again and have to drop
// it.
class ControlTest : public KestrovanTest::ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        window.attachHeadless();
    }
    void TearDown() override {
        // The desktop is reached through a static instance, while the window and its controls go
        // away with the fixture. Clearing the focus first keeps it from naming a view of a
        // finished test.
        UDesktop::instance()->setFocusView(nullptr);
        ControllerFixture::TearDown();
    }
    UWindow window{URect(0, 0, 300, 200)};
};

TEST_F(ControlTest, AControlWithoutValueGetsAFreshRangeAndNeverLosesItsValue) {
    // With no value given, the control makes one of its own with the range 0 to 100.
    UControl control(URect(0, 0, 10, 10), u"x", nullptr, 0);
    EXPECT_EQ(control.getMin(), 0);
    EXPECT_EQ(control.getMax(), 100);
    EXPECT_TRUE(control.isEnabled());

    // A value that goes away while bound is replaced by a fresh one.
    auto* value = new UIntValue(5, 9);
    // The new value starts with one reference and the control adds its own, making two. After the
    // drop below, the remaining one is the control's.
    control.setValue(value);
    value->dropReference();
    EXPECT_EQ(control.getValue(), value);
    EXPECT_EQ(value->getReferenceCount(), 1);
    // This releases the last reference, so the old value must not be touched afterwards. A maximum
    // of 100 instead of 9 shows that a fresh default value took its place, so getValue() does not
    // turn null.
    control.setValue(nullptr);
    ASSERT_NE(control.getValue(), nullptr);
    EXPECT_EQ(control.getMax(), 100);
}

TEST_F(ControlTest, AValueDestroyedUnderTheControlIsReplaced) {
    auto* value = new UIntValue(0, 7);
    auto* control = new UControl(URect(0, 0, 10, 10), nullptr, value, 0);
    // The control holds the second reference; dropping both from outside
    // the control simulates a value torn down by its owner.
    value->dropReference();
    EXPECT_EQ(value->getReferenceCount(), 1);
    // The notice is sent by hand while the object still exists. The control must let go of the
    // pointer without dropping a reference, because the single one left is dropped by the test
    // below; a drop in both places would be one too many.
    control->objectUpdated(value, UValue::kDestroyed);
    EXPECT_NE(control->getValue(), value);
    EXPECT_EQ(control->getMax(), 100);
    value->dropReference();
    control->dropReference();
}

TEST_F(ControlTest, ControlsFollowTheEnabledStateOfTheirSharedValue) {
    Owned<UIntValue> value(new UIntValue(0, 10));
    auto* first = new UControl(URect(0, 0, 10, 10), nullptr, value.get(), 0);
    auto* second = new UControl(URect(20, 0, 30, 10), nullptr, value.get(), 0);
    window.addView(first);
    window.addView(second);
    // The first control gets the focus so that its loss can be seen once the control is disabled.
    first->setWantsFocus(true);
    window.setFocusView(first);

    // Disabling one control goes through to the shared value. The second control is never
    // addressed directly, so it can only learn of the change from that value, and the flags are
    // checked after the pending changes have been delivered.
    first->setEnabled(false);
    deliverChanges();
    EXPECT_FALSE(value->isEnabled());
    EXPECT_TRUE(first->getFlags() & UView::kDisabled);
    EXPECT_TRUE(second->getFlags() & UView::kDisabled);
    EXPECT_EQ(window.getFocusView(), nullptr);  // disabled: the focus moved away

    // Enabling through the window works on the controls inside it, so the second one comes back as
    // well.
    window.setControlsEnabled(true);
    deliverChanges();
    EXPECT_FALSE(second->getFlags() & UView::kDisabled);
}

TEST_F(ControlTest, TheWheelStepsSmallRangesAndMovesLargeOnesByNormalisedSteps) {
    // Small ranges look only at the sign of the distance: from 10, a distance of 5 gives 11 and -9
    // gives 9. Large ones work on the normalised value: 500 of 1000 is 0.5, three notches add 0.03
    // and give 530, while two notches back with Shift take off 0.004 and give 496. 0.995 + 0.03
    // would pass the end and stops at 1.0.
    struct Case {
        int32 min, max, start;
        int64 distance;
        uint32 modifiers;
        int32 expected;
    } cases[] = {
        {0, 127, 10, 5, 0, 11},  // small range: one step whatever the distance
        {0, 127, 10, -9, 0, 9},
        {0, 149, 10, 3, 0, 11},                     // 149 is still small
        {0, 1000, 500, 3, 0, 530},                  // 0.01 per notch
        {0, 1000, 500, -2, UKeyCode::kShift, 496},  // 0.002 with Shift
        {0, 1000, 995, 3, 0, 1000},                 // clamped at 1.0
    };
    for (const Case& c : cases) {
        // The modifiers are static state of the controller, shared by all tests, so they are put
        // back to 0 after the loop.
        UController::setKeyModifiers(c.modifiers);
        auto* value = new UIntValue(c.min, c.max);
        value->setValue(c.start);
        UControl control(URect(0, 0, 10, 10), nullptr, value, 0);
        // From here the control holds the only reference. The value stays readable because the
        // control lives to the end of the loop body.
        value->dropReference();
        EXPECT_EQ(wheel(control, c.distance), 1);
        EXPECT_EQ(value->getValue(), c.expected) << c.max << " " << c.distance;
    }
    UController::setKeyModifiers(0);
}

TEST_F(ControlTest, TheWheelMovesAHundredthOfRangesAsWideAsTheInt32Numbers) {
    for (const KestrovanTest::IntRange& range : KestrovanTest::kWideRanges) {
        auto* value = new UIntValue(range.min, range.max);
        value->setNormalized(0.5f);
        UControl control(URect(0, 0, 10, 10), nullptr, value, 0);
        value->dropReference();
        // The start is read back, not assumed to be the exact middle, because a float 0.5 over a
        // wide range may be rounded. Two notches forward and then one back are each measured from
        // the number read just before. A range such as INT32_MIN to INT32_MAX spans more than an
        // int32 can hold, which is what makes these cases special.
        const int64 start = value->getValue();
        EXPECT_EQ(wheel(control, 2), 1);
        KestrovanTest::expectHundredths(range, start, value->getValue(), 2.0);
        const int64 middle = value->getValue();
        wheel(control, -1);
        KestrovanTest::expectHundredths(range, middle, value->getValue(), -1.0);
    }
}

TEST_F(ControlTest, TheWheelIsRefusedForTheOtherAxisDisabledAndOnOffValues) {
    // The target is declared before the control, so it is destroyed after the control has released
    // the value that points at it.
    KestrovanTest::RecordingTarget target;
    auto* value = new UIntValue(0, 10);
    value->setTarget(&target, 3, false);
    UControl control(URect(0, 0, 10, 10), nullptr, value, 0);
    value->dropReference();
    EXPECT_EQ(wheel(control, 1, 2), 0);
    // A disabled value refuses the wheel altogether: the result is 0, the number stays and the
    // target hears of no edit.
    value->setEnabled(false);
    EXPECT_EQ(wheel(control, 1), 0);
    EXPECT_EQ(value->getValue(), 0);
    EXPECT_EQ(target.edits(), 0);

    auto* plain = new UValue;
    // The control held the last reference to the previous value, so that pointer is dead after
    // this line.
    control.setValue(plain);
    plain->dropReference();
    EXPECT_EQ(wheel(control, 1), 0);
    EXPECT_EQ(plain->getValue(), 0);

    // A reversed value turns the other way; the target hears of the step.
    auto* reversed = new UIntValue(0, 10);
    // The inverted kind changes the sign of the step: a distance of 1 takes 5 to 4, where an
    // ordinary value would go to 6.
    reversed->setKindCode(int32(UValue::kInvertedWheelKind));
    reversed->setValue(5);
    reversed->setTarget(&target, 4, false);
    control.setValue(reversed);
    reversed->dropReference();
    EXPECT_EQ(wheel(control, 1), 1);
    EXPECT_EQ(reversed->getValue(), 4);
    EXPECT_GE(target.edits(), 1);
}

TEST_F(ControlTest, ALeftClickWithTheResetModifiersResetsToTheDefault) {
    auto* value = new UIntDefValue(0, 10, 3);
    value->setValue(8);
    UControl control(URect(0, 0, 10, 10), nullptr, value, 0);
    value->dropReference();

    // Both the buttons and the modifiers have to match. Shift with the left button fails, Command
    // with an additional button (1 | 4) fails, and Command with the left button alone resets 8 to
    // the default 3.
    controller->setMouseEvent(Point(1, 1), 1);
    UController::setKeyModifiers(UKeyCode::kShift);
    EXPECT_FALSE(control.checkResetToDefault());
    UController::setKeyModifiers(UKeyCode::kCommand);
    controller->setMouseEvent(Point(1, 1), 1 | 4);
    EXPECT_FALSE(control.checkResetToDefault());
    controller->setMouseEvent(Point(1, 1), 1);
    EXPECT_TRUE(control.checkResetToDefault());
    EXPECT_EQ(value->getValue(), 3);

    // The assignment changed in the preferences: Option now resets.
    GEditModifiers* set = GEditModifierPool::global().findModifiers(UControl::kModifierSet);
    ASSERT_NE(set, nullptr);
    // The set lives in a global pool, so the change reaches every later lookup; the last line of
    // the test puts Command back. The check that follows still has Command held down and therefore
    // must fail now.
    set->setModifiers(UControl::kResetAction, UKeyCode::kOption);
    value->setValue(8);
    EXPECT_FALSE(control.checkResetToDefault());
    UController::setKeyModifiers(UKeyCode::kOption);
    EXPECT_TRUE(control.checkResetToDefault());
    EXPECT_EQ(value->getValue(), 3);
    set->setModifiers(UControl::kResetAction, UKeyCode::kCommand);
}

TEST_F(ControlTest, OnlyCandidatesBecomeDefaultControls) {
    UControl control(URect(0, 0, 10, 10), nullptr, nullptr, 0);
    // The request is dropped silently, because the base class does not offer itself as a
    // candidate. A subclass has to override isDefaultControlCandidate() before the flag can stick.
    control.setDefaultControl(true);
    EXPECT_FALSE(control.isDefaultControl());
    class Candidate : public UControl {
    public:
        Candidate() : UControl(URect(0, 0, 10, 10), nullptr, nullptr, 0) {}
        bool isDefaultControlCandidate() override { return true; }
    } candidate;
    candidate.setDefaultControl(true);
    EXPECT_TRUE(candidate.isDefaultControl());
    candidate.setDefaultControl(false);
    EXPECT_FALSE(candidate.isDefaultControl());
}

TEST_F(ControlTest, TooltipsShowTheCommandsKeysOrTheTargetsAnswer) {
    GCommandManager* manager = GCommandManager::instance();
    ASSERT_NE(manager, nullptr);
    manager->setClosed(false);
    manager->registerCommand("Test", "Save Things", u"Save");
    manager->registerCommand("Test", "Unbound", u"Unbound");
    ASSERT_TRUE(
        manager->addKeyCommand("Test", "Save Things", UKeyCode(u's', 0, UKeyCode::kCommand)));

    // The control's title and the command's title are both "Save", so the expected text does not
    // show which of them is used.
    auto* control = new UControl(URect(0, 0, 10, 10), u"Save", nullptr, 0);
    window.addView(control);
    control->setString8("commandCategory", "Test");
    control->setString8("commandName", "Save Things");
    String text;
    control->getTooltip(Point(), text);
    EXPECT_STREQ(text.chars8(), "Save (Command+S)");
    EXPECT_TRUE(control->hasTooltip());

    control->setString8("commandName", "Unbound");
    // The control's own tooltip replaces the title, and a command without keys still gets a suffix
    // in brackets.
    control->setTooltip(u"Own text");
    control->getTooltip(Point(), text);
    EXPECT_STREQ(text.chars8(), "Own text (-kc)");

    // A target that answers "GetToolTip" has the last word; it is told the
    // point asked about.
    class Answering : public CmObject {
    public:
        int32 handleMessage(FMessage& message) override {
            if (!message.isMessage("GetToolTip"))
                return 0;
            auto* where = static_cast<UPoint*>(message.getObject("where"));
            String answer;
            answer.format8("from target at %d,%d", where->h, where->v);
            static_cast<CmString*>(message.getObject("result"))->assignText8(answer.chars8());
            return 1;
        }
    } target;
    control->setValueTarget(&target, 1);
    control->getTooltip(Point(3, 4), text);
    EXPECT_STREQ(text.chars8(), "from target at 3,4");

    UValue* named = nullptr;
    control->setTitle(u"");
    // The value text comes from the same target, this time with the point 1,2, and the control's
    // own value is handed back through the third argument.
    EXPECT_TRUE(control->getValueText(Point(1, 2), true, named, text));
    EXPECT_EQ(named, control->getValue());
    EXPECT_STREQ(text.chars8(), "from target at 1,2");
    // The target is a local of this test, while the control lives on in the fixture's window. It
    // has to be detached here, or the control would keep a pointer to a dead object.
    control->setValueTarget(nullptr, 0);
    // The manager is shared by the whole program, so the key and the category are taken out again
    // for later tests.
    manager->removeKeys("Test", "Save Things");
    manager->removeCategory("Test");
}

TEST_F(ControlTest, AClonedControlHoldsTheValueOfItsOwn) {
    auto* value = new UIntValue(0, 10);
    auto* original = new UControl(URect(1, 2, 11, 12), u"t", value, 0x40);
    // The copy shares the value instead of duplicating it and holds a reference of its own. That
    // is why a change made through the old pointer is seen by the copy after the original is gone.
    auto* copy = static_cast<UControl*>(original->clone());
    original->dropReference();
    EXPECT_EQ(copy->getValue(), value);
    EXPECT_EQ(copy->getStyle(), 0x40);
    EXPECT_EQ(copy->getFrame(), URect(1, 2, 11, 12));
    value->setValue(4);
    value->dropReference();
    EXPECT_EQ(copy->getIntValue(), 4);
    copy->dropReference();
}

TEST_F(ControlTest, APlatformControlKeepsItsNativeControlInStep) {
    KestrovanTest::RecordingControlMaker maker;
    auto* value = new UIntValue(0, 10);
    auto* panel = new UView(URect(10, 20, 110, 120), nullptr);
    auto* control = new UPlatformControl(URect(5, 6, 45, 26), u"B", value, 0);
    value->dropReference();
    panel->addView(control);
    window.addView(panel);
    ASSERT_NE(control->getNativeControl(), nullptr);
    // The native control is placed with the parent's origin added: 5,6,45,26 inside a panel at
    // 10,20 becomes 15,26,55,46.
    EXPECT_EQ(maker.log[0], "make UPlatformControl 15,26,55,46");
    EXPECT_TRUE(panel->getFlags() & UView::kRelayoutOnParentResize);

    maker.log.clear();
    value->setValue(3);
    deliverChanges();
    control->setTitle(u"C");
    control->setFrame(URect(5, 6, 50, 26), false);
    control->setEnabled(false);
    deliverChanges();
    control->onFocus();  // the value is disabled: no focus
    control->onLooseFocus();
    // The new right edge 50 becomes 60 with the panel's offset of 10. Disabling also sends the
    // value once more, onFocus() leaves no entry, and onLooseFocus() is passed on even while
    // disabled.
    EXPECT_EQ(maker.log, (std::vector<std::string>{"value 3", "title C", "frame 15,26,60,46",
                                                   "disable", "value 3", "unfocus"}));
    maker.log.clear();
    // Leaving the window releases the native control at once, while the UPlatformControl itself
    // survives and is the test's to drop.
    panel->removeView(control);
    EXPECT_EQ(control->getNativeControl(), nullptr);
    EXPECT_EQ(maker.log, std::vector<std::string>{"released"});
    control->dropReference();
}

TEST_F(ControlTest, APlatformControlDestroyedWhileAttachedReleasesItsNativeControl) {
    KestrovanTest::RecordingControlMaker maker;
    {
        // The recorder is declared outside this block so that it outlives the window, whose
        // destruction has to release the native control without an explicit removeView().
        UWindow transient(URect(0, 0, 100, 50));
        transient.attachHeadless();
        transient.addView(new UPlatformControl(URect(0, 0, 40, 20), u"B", nullptr, 0));
        ASSERT_EQ(maker.log.size(), 3u);  // make, made, value
    }
    EXPECT_EQ(maker.log.back(), "released");
}

TEST_F(ControlTest, WithoutANativeMakerAPlatformControlStaysUnattached) {
    // The platform layer, when loaded, registers its maker: none here.
    auto saved = UPlatformControlMakers::maker;
    // The maker is a static slot, so it is saved here and put back at the end; otherwise later
    // tests would run without one.
    UPlatformControlMakers::maker = nullptr;
    auto* control = new UPlatformControl(URect(0, 0, 40, 20), u"B", nullptr, 0);
    window.addView(control);
    EXPECT_EQ(control->getNativeControl(), nullptr);
    control->setIntValue(4);  // still works on its value
    EXPECT_EQ(control->getIntValue(), 4);
    UPlatformControlMakers::maker = saved;
}

}  // namespace
