// Labels: fitting the frame to the text by alignment, titles that change
// or not, and blinking on the idle pass.
#include "gui/controls/ulabel.h"

#include <gtest/gtest.h>

#include "components/fmessage.h"
#include "gui/app/controllerfixture.h"
#include "gui/graphics/uphysicaldrawdevice.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"

using namespace Kestrovan;

namespace {

class LabelTest : public KestrovanTest::ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        scheme.initColors();
        scheme.initFonts();
        saved = UScheme::mainScheme;
        UScheme::mainScheme = &scheme;
    }
    void TearDown() override {
        // The scheme is restored before the base class tears down, while the fixture's own scheme
        // still exists.
        UScheme::mainScheme = saved;
        ControllerFixture::TearDown();
    }
    // Measures with the scheme's label font, so the expected frames follow the font in use instead
    // of fixed pixel widths.
    URect measured(const char16* text) {
        URect r;
        measureStringRect(scheme.getFont(UScheme::findFont("label")), text, r);
        return r;
    }
    USystemScheme scheme;
    UScheme* saved = nullptr;
};

TEST_F(LabelTest, AFittedLabelKeepsTheEdgeItsAlignmentNames) {
    URect text = measured(u"Firmware");
    // A fitted width has 2 pixels beyond the measured text; a fitted height has none.
    int32 w = text.getWidth() + 2, h = text.getHeight();
    // Each label starts 200 wide, from 100 to 300. With w at 60, left alignment gives 100 to 160,
    // right gives 240 to 300, and no alignment centres it: (200 - 60) / 2 = 70, so 170 to 230. An
    // odd remainder is halved downwards, which puts the spare pixel on the right. Without a fit
    // flag the frame stays as given.
    struct Case {
        int32 alignment, fit;
        URect expected;
    } cases[] = {
        {ULabel::kLeft, ULabel::kFitWidth, URect(100, 50, 100 + w, 80)},
        {ULabel::kRight, ULabel::kFitWidth, URect(300 - w, 50, 300, 80)},
        {0, ULabel::kFitWidth, URect(100 + (200 - w) / 2, 50, 100 + (200 - w) / 2 + w, 80)},
        {ULabel::kTop, ULabel::kFitHeight, URect(100, 50, 300, 50 + h)},
        {ULabel::kBottom, ULabel::kFitHeight, URect(100, 80 - h, 300, 80)},
        {0, 0, URect(100, 50, 300, 80)},
    };
    for (const Case& c : cases) {
        ULabel label(URect(100, 50, 300, 80), u"Firmware", c.alignment, c.fit);
        EXPECT_EQ(label.getFrame(), c.expected) << c.alignment << " " << c.fit;
    }
    // The colour is the scheme's label colour.
    ULabel label(URect(0, 0, 10, 10), u"x", 0, 0);
    EXPECT_EQ(label.getFont().getColor().getRGB(),
              scheme.getColor(UScheme::findColor("labelcolor")).getRGB());
}

TEST_F(LabelTest, ALongerTitleGrowsToTheLeftOfARightAlignedLabel) {
    UWindow window(URect(0, 0, 400, 100));
    window.attachHeadless();
    auto* label = new ULabel(URect(100, 10, 300, 30), u"Port", ULabel::kRight, ULabel::kFitWidth);
    window.addView(label);
    // Taken after the constructor has already fitted the frame to the short title, so only the
    // effect of setTitle is compared.
    int32 right = label->getFrame().right;
    label->setTitle(u"A much longer port name");
    EXPECT_EQ(label->getFrame().right, right);
    EXPECT_EQ(label->getFrame().getWidth(), measured(u"A much longer port name").getWidth() + 2);

    // The same text again changes nothing.
    label->setFrame(URect(0, 10, 50, 30), false);
    // The 50 pixel frame set just before does not fit this text, so a second fitting would show as
    // a changed frame.
    label->setTitle(u"A much longer port name");
    EXPECT_EQ(label->getFrame(), URect(0, 10, 50, 30));
}

TEST_F(LabelTest, ABlinkLabelShowsInTheSecondHalfOfItsPeriod) {
    auto* label = new UBlinkLabel(URect(0, 0, 50, 20), u"Busy", 0, 0);
    label->setBlinking(true);
    // The period is 500 ticks and the label shows when the remainder is above 250. At 250 it is
    // still hidden, at 500 the remainder is back to 0, and 1260 leaves 260, which shows it.
    struct Case {
        int64 ticks;
        bool shown;
    } cases[] = {{0, false}, {250, false}, {251, true}, {499, true}, {500, false}, {1260, true}};
    for (const Case& c : cases) {
        FMessage idle("Idle");
        idle.setInt("CurrentTicks", c.ticks);
        EXPECT_EQ(label->handleMessage(idle), 1);
        // Visibility is read from the kOpen flag, so the label needs no window or drawing.
        EXPECT_EQ((label->getFlags() & UView::kOpen) != 0, c.shown) << c.ticks;
    }
    // The controller's idle pass reaches it; switching off shows it again.
    FMessage idle("Idle");
    // 100 lies in the hidden half, so the label is surely hidden before blinking is switched off
    // and its return can be seen.
    idle.setInt("CurrentTicks", 100);
    label->handleMessage(idle);
    EXPECT_FALSE(label->getFlags() & UView::kOpen);
    label->setBlinking(false);
    EXPECT_TRUE(label->getFlags() & UView::kOpen);
    // Blinking is on again so that the last reference is dropped while the label is registered for
    // idle passes. A registration left behind would lead the following pass to a deleted object.
    label->setBlinking(true);
    label->dropReference();  // unregisters itself while blinking
    nextPass();

    // A copy is a plain label.
    UBlinkLabel blinking(URect(0, 0, 50, 20), u"Busy", 0, 0);
    // The clone answers an idle message with 0 where a blink label answers 1, and it names its
    // class as ULabel, so blinking is not carried over.
    CmObject* copy = blinking.clone();
    FMessage other("Idle");
    EXPECT_EQ(copy->handleMessage(other), 0);
    EXPECT_STREQ(copy->getClassName(), "ULabel");
    copy->dropReference();
}

}  // namespace
