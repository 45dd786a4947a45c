// The platform check box and radio button: Space by window kind, sizing to
// the native control's natural size, and the scheme factories of kinds 2 and 3.
#include "gui/controls/uplatformcheckbox.h"

#include <gtest/gtest.h>

#include "gui/app/controllerfixture.h"
#include "gui/controls/ucheckbox.h"
#include "gui/values/uvalue.h"
#include "gui/values/valuetesting.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"
#include "support/recordingplatformcontrol.h"

using namespace Kestrovan;
using KestrovanTest::Owned;
using KestrovanTest::RecordingTarget;

namespace {

// The platform's natural size for the tests: a fixed size, or none.
struct NaturalSizeScope {
    // The function hung on the hook captures nothing, so the size travels through the static
    // member, which has to be filled before the hook can be called. With 80 by 18 a rectangle
    // starting at (10, 10) comes back as (10, 10, 90, 28); its left and top are kept.
    explicit NaturalSizeScope(int32 width, int32 height) {
        size = Point(width, height);
        UPlatformControlMakers::naturalSize = [](UPlatformControl*, URect& rect) {
            rect.right = rect.left + size.h;
            rect.bottom = rect.top + size.v;
            return true;
        };
    }
    // The hook goes back to null, not to what it was before, so two of these scopes must not
    // overlap.
    ~NaturalSizeScope() { UPlatformControlMakers::naturalSize = nullptr; }
    static inline Point size;
};

// Answers to the name UModalDialog whatever bases says and leaves other names to UWindow. That is
// enough to stand for a dialog where a control judges its window by class name.
class DialogWindow : public UWindow {
public:
    DialogWindow() : UWindow(URect(0, 0, 300, 200)) {}
    bool isOfClass(const char* name, bool bases) const override {
        return std::string(name) == "UModalDialog" || UWindow::isOfClass(name, bases);
    }
};

class PlatformCheckBoxTest : public KestrovanTest::ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        window.attachHeadless();
        dialog.attachHeadless();
    }
    UWindow window{URect(0, 0, 300, 200)};
    DialogWindow dialog;
};

TEST_F(PlatformCheckBoxTest, SpaceTogglesACheckBoxInDialogsAndTurnsARadioButtonOn) {
    const UKeyCode space(u' ', 7), enter(0, 4);
    // The check box takes Space only in the dialog, the radio button in both windows, and neither
    // takes the other key. An edit line ends with the value after the key: a check box goes from 0
    // to 1 and from 1 to 0, a radio button only to 1.
    struct Case {
        bool radio;
        bool inDialog;
        int32 start;
        UKeyCode key;
        bool handled;
        std::vector<std::string> edits;
    } cases[] = {
        {false, true, 0, space, true, {"edit 1 tag 0 value 1"}},
        {false, true, 1, space, true, {"edit 1 tag 0 value 0"}},
        {false, false, 0, space, false, {}},
        {false, true, 0, enter, false, {}},
        {true, false, 0, space, true, {"edit 1 tag 0 value 1"}},
        // Already on: the maximum is performed again.
        {true, true, 1, space, true, {"edit 1 tag 0 value 1"}},
        {true, true, 0, enter, false, {}},
    };
    for (const Case& c : cases) {
        Owned<UValue> value(new UValue);
        value->setValue(c.start);
        RecordingTarget target;
        // The target joins after the start value is in, so setting the start cannot show up in its
        // log.
        value->setTarget(&target, 0, false);
        // The two classes need a common pointer type here; with one arm cast to UPlatformControl
        // the other converts by itself.
        UPlatformControl* control =
            c.radio ? static_cast<UPlatformControl*>(
                          new UPlatformRadioButton(URect(0, 0, 60, 20), value.get(), u"x"))
                    : new UPlatformCheckBox(URect(0, 0, 60, 20), value.get(), u"x");
        UWindow& host = c.inDialog ? static_cast<UWindow&>(dialog) : window;
        host.addView(control);
        EXPECT_EQ(control->onKeyDown(c.key), c.handled) << c.radio << " " << c.inDialog;
        EXPECT_EQ(target.calls, c.edits) << c.radio << " " << c.inDialog;
        // The window took over the reference from new in addView and removeView hands it back, so
        // the next line drops the last one.
        host.removeView(control);
        control->dropReference();
        // target is declared after value and so dies first; the value must let go of it before the
        // pass ends.
        value->setTarget(nullptr, 0, false);
    }
}

TEST_F(PlatformCheckBoxTest, SizesToTheNaturalSizeByTheAttachSides) {
    NaturalSizeScope natural(80, 18);
    // A check box changes only its width.
    Owned<UPlatformCheckBox> box(new UPlatformCheckBox(URect(10, 10, 70, 30), nullptr, u"Box"));
    // The constructor alone has sized it: 10 + 80 puts the right edge at 90, while the bottom
    // stays at 30 although the natural height is 18.
    EXPECT_EQ(box->getFrame(), URect(10, 10, 90, 30));

    // The radio button starts 60 wide from 100 to 160 and becomes 80 by 18. The attached side
    // stays put: right keeps 160, left keeps 100. With both or neither it grows about its centre
    // 130, giving 90 to 170. The top stays at 10, so the bottom is 28.
    struct Case {
        uint32 attach;
        URect frame;
    } cases[] = {
        {UView::kAttachRight, URect(80, 10, 160, 28)},
        {UView::kAttachLeft, URect(100, 10, 180, 28)},
        {UView::kAttachLeft | UView::kAttachRight, URect(90, 10, 170, 28)},
        {0, URect(90, 10, 170, 28)},
    };
    for (const Case& c : cases) {
        Owned<UPlatformRadioButton> radio(new UPlatformRadioButton);
        radio->setFrame(URect(100, 10, 160, 30), false);
        radio->setTitle(u"Radio");
        radio->setAttachFlags(c.attach);
        // Called last, because the outcome depends on the frame, the title and the attach flags
        // set above.
        radio->sizeToFit();
        EXPECT_EQ(radio->getFrame(), c.frame) << c.attach;
    }

    // No title, or no natural size: the frame stays.
    Owned<UPlatformRadioButton> untitled(
        new UPlatformRadioButton(URect(0, 0, 30, 30), nullptr, nullptr));
    EXPECT_EQ(untitled->getFrame(), URect(0, 0, 30, 30));
    // Clearing the hook early is harmless, as the scope's destructor only sets it to null again.
    UPlatformControlMakers::naturalSize = nullptr;
    Owned<UPlatformCheckBox> unmeasured(
        new UPlatformCheckBox(URect(0, 0, 30, 30), nullptr, u"Box"));
    EXPECT_EQ(unmeasured->getFrame(), URect(0, 0, 30, 30));
}

TEST_F(PlatformCheckBoxTest, MakesAPlainValueAndCopiesWithoutNativeControl) {
    KestrovanTest::RecordingControlMaker maker;
    Owned<UPlatformCheckBox> box(new UPlatformCheckBox(URect(0, 0, 60, 20), nullptr, u"x"));
    UValue* made = box->getValue();
    EXPECT_TRUE(made->isExactClass(UValue::kClassName));
    // A count of 1 means the box is the sole owner of the value it made.
    EXPECT_EQ(made->getReferenceCount(), 1);
    EXPECT_TRUE(box->wantsFocus());

    window.addView(box.get());
    // The window now owns the first reference, so box needs a second one to drop at the end.
    box->addReference();
    EXPECT_NE(box->getNativeControl(), nullptr);
    Owned<UPlatformCheckBox> copy(static_cast<UPlatformCheckBox*>(box->clone()));
    EXPECT_STREQ(copy->getClassName(), "UPlatformCheckBox");
    // The copy belongs to no window and has no native control, yet it shares the very same value
    // object with the original.
    EXPECT_EQ(copy->getNativeControl(), nullptr);
    EXPECT_EQ(copy->getValue(), made);
    EXPECT_EQ(copy->getTitle(), std::u16string(u"x"));
    window.removeView(box.get());
    box->dropReference();

    Owned<UPlatformRadioButton> radio(new UPlatformRadioButton(URect(0, 0, 60, 20), nullptr, u"r"));
    Owned<UPlatformRadioButton> radioCopy(static_cast<UPlatformRadioButton*>(radio->clone()));
    EXPECT_STREQ(radioCopy->getClassName(), "UPlatformRadioButton");
    EXPECT_TRUE(radioCopy->isOfClass("UPlatformControl", true));
}

TEST_F(PlatformCheckBoxTest, TheSchemesMakeTheirCheckBoxesAndRadioButtons) {
    ASSERT_TRUE(UCheckBoxBase::registerSchemeControls());
    ASSERT_TRUE(UPlatformCheckBox::registerSystemSchemeControls());
    UScheme scheme;
    USystemScheme system;
    // Both schemes are asked for the same kinds 2 and 3, so the class that comes back depends on
    // the scheme alone.
    struct Case {
        UScheme* scheme;
        int32 kind;
        const char* className;
    } cases[] = {{&scheme, 2, "UCustomCheckBox"},
                 {&scheme, 3, "UCustomRadioButton"},
                 {&system, 2, "UPlatformCheckBox"},
                 {&system, 3, "UPlatformRadioButton"}};
    for (const Case& c : cases) {
        // The new control belongs to the caller, who drops it below; no window takes it over.
        UView* made = c.scheme->createControl(c.kind, URect(0, 0, 50, 20), 0, nullptr, u"t");
        ASSERT_NE(made, nullptr) << c.className;
        EXPECT_STREQ(made->getClassName(), c.className);
        made->dropReference();
    }
}

}  // namespace
