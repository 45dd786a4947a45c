// Scrolling displays: the second copy placed after the text or the display,
// the run wrapping without a jump, the fast single pass, scrubbing, new
// texts restarting the run, clicks, and the run on the scaled clock; the
// full-text display's drawing.
#include "gui/controls/uscrolldisplay.h"

#include <gtest/gtest.h>

#include "components/fmessage.h"
#include "corefoundation/cfrunloop.h"
#include "gui/app/controllerfixture.h"
#include "gui/controls/ubitmaptextdisplay.h"
#include "gui/controls/uscrollview.h"
#include "gui/core/uelementmakers.h"
#include "gui/graphics/ubitmap.h"
#include "gui/graphics/ubitmapfont.h"
#include "gui/values/unumericvalue.h"
#include "gui/values/ustringvalue.h"
#include "gui/values/valuetesting.h"
#include "gui/views/udesktop.h"
#include "support/clockscale.h"
#include "support/mousewindow.h"
#include "support/recordingplatformwindow.h"

using namespace Kestrovan;
using KestrovanTest::Owned;

namespace {

// Texts of a fixed width.
class FixedWidthDef : public UScrollDisplayDef {
public:
    explicit FixedWidthDef(int32 width) : width(width) {}
    int32 measureWidth(UView*) override { return width; }
    int32 width;
};

int32 tick(UScrollDisplay& display) {
    FMessage message("Timer");
    return display.handleMessage(message);
}

class ScrollDisplayTest : public KestrovanTest::ControllerFixture {
protected:
    UScrollDisplay* make(int32 textWidth, UValue* mode = nullptr, UValue* value = nullptr) {
        auto* def = new FixedWidthDef(textWidth);
        auto* display = new UScrollDisplay(URect(0, 0, 200, 20), value, 0, def, mode, nullptr);
        def->dropReference();
        return display;
    }
};

// The desktop's lookup of the value under the mouse skips a scrolling
// display and finds the control below it, with the control's title.
TEST_F(ScrollDisplayTest, TheValueUnderTheMouseSkipsTheDisplay) {
    KestrovanTest::ScopedRecordingWindows windows;
    auto* window = new KestrovanTest::MouseWindow;
    auto* gain = new UIntValue(0, 10);
    window->addView(new UControl(URect(10, 10, 110, 40), u"Gain", gain, 0));
    UScrollDisplay* over = make(80);
    over->setFrame(URect(10, 10, 110, 40), false);
    window->addView(over);
    UScrollDisplay* alone = make(80);
    alone->setFrame(URect(10, 60, 110, 90), false);
    window->addView(alone);
    ASSERT_TRUE(window->open());
    UDesktop* desktop = UDesktop::instance();
    desktop->setMouseWindow(window);
    struct Case {
        Point where;
        bool found;
    } cases[] = {{Point(20, 20), true}, {Point(20, 70), false}};
    for (const Case& c : cases) {
        window->mouse = UPoint(c.where.h, c.where.v);
        UValue* value = nullptr;
        String name;
        EXPECT_EQ(desktop->findValueUnderMouse(&value, name, true), c.found) << c.where.v;
        if (c.found) {
            EXPECT_EQ(value, gain);
            name.narrow(65001);
            EXPECT_STREQ(name.chars8(), "Gain");
        }
    }
    desktop->setMouseWindow(nullptr);
    window->closeWindow();
    gain->dropReference();
}

TEST_F(ScrollDisplayTest, TheSecondCopyStartsAfterTheTextOrTheDisplay) {
    struct Case {
        int32 text, period;
    } cases[] = {{80, 200}, {300, 310}, {0, 200}};
    for (const Case& c : cases) {
        Owned<UScrollDisplay> display(make(c.text));
        EXPECT_EQ(display->getPeriod(), c.period) << c.text;
        EXPECT_EQ(display->getFirstDisplay()->getFrame(), URect(0, 0, c.text, 20));
        EXPECT_EQ(display->getSecondDisplay()->getFrame(),
                  URect(c.period, 0, c.period + c.text, 20));
        EXPECT_EQ(display->getPositionValue()->getMax(), c.period + c.text);
        EXPECT_TRUE(display->isRunning());
        EXPECT_EQ(display->getTimerInterval(), 150);
        EXPECT_FALSE(display->isUserEditable());
    }
}

TEST_F(ScrollDisplayTest, TheRunWrapsAtTheSecondCopy) {
    Owned<UScrollDisplay> display(make(300));
    for (int32 i = 1; i <= 309; i++) ASSERT_EQ(tick(*display.get()), 1);
    EXPECT_EQ(display->getPosition(), 309);
    tick(*display.get());
    EXPECT_EQ(display->getPosition(), 0);
    EXPECT_TRUE(display->isRunning());
    FMessage other("Other");
    EXPECT_EQ(display->handleMessage(other), 0);
    // The inner scroll view follows the position.
    display->getPositionValue()->setValue(40);
    KestrovanTest::deliverChanges();
    EXPECT_EQ(display->getFirstDisplay()->getParent()->getFrame().left, -40);
}

TEST_F(ScrollDisplayTest, ModeOneMakesOneFastPass) {
    auto* mode = new UIntValue(0, 1);
    mode->setValue(1);
    Owned<UScrollDisplay> display(make(300, mode));
    mode->dropReference();
    EXPECT_EQ(display->getTimerInterval(), 15);
    EXPECT_EQ(display->getPosition(), 300 + 10 - 200);
    tick(*display.get());
    EXPECT_EQ(display->getPosition(), 113);  // 3 pixels a tick
    while (display->getPosition() != 0) tick(*display.get());
    EXPECT_FALSE(display->isRunning());
    // Back to the slow run through the mode value.
    display->setRunning(true);
    display->setMode(0);
    KestrovanTest::deliverChanges();
    EXPECT_EQ(display->getTimerInterval(), 150);
}

TEST_F(ScrollDisplayTest, ScrubbingWrapsIntoThePeriod) {
    struct Case {
        int32 start, dx, period, expected;
    } cases[] = {
        {5, 30, 310, 285},  // dragged right: the text moves back
        {5, -30, 310, 35},
        {5, 700, 310, 235},  // more than twice around
        {5, 30, 0, 5},       // nothing to wrap around: the position stays
    };
    for (const Case& c : cases)
        EXPECT_EQ(UScrollDisplay::scrubbedPosition(c.start, c.dx, c.period), c.expected)
            << c.start << " " << c.dx << " " << c.period;
}

TEST_F(ScrollDisplayTest, ANewTextRestartsAndClicksToggle) {
    auto* text = new UStringValue(u"running");
    Owned<UScrollDisplay> display(make(300, nullptr, text));
    text->dropReference();
    display->setRunning(false);
    display->getPositionValue()->setValue(50);
    text->setText(u"another", false);
    KestrovanTest::deliverChanges();
    EXPECT_EQ(display->getPosition(), 0);
    EXPECT_TRUE(display->isRunning());
    // A click without a drag stops, the next one starts.
    controller->setMouseEvent(Point(5, 5), 1);
    EXPECT_TRUE(display->onMouseDown(Point(5, 5)));
    EXPECT_FALSE(display->isRunning());
    controller->setMouseEvent(Point(5, 5), 1);
    EXPECT_TRUE(display->onMouseDown(Point(5, 5)));
    EXPECT_TRUE(display->isRunning());
    // A copy has parts and a timer of its own.
    CmObject* copy = display->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(static_cast<UScrollDisplay*>(copy)->getValue(), display->getValue());
    EXPECT_NE(static_cast<UScrollDisplay*>(copy)->getPositionValue(), display->getPositionValue());
    copy->dropReference();
}

TEST_F(ScrollDisplayTest, TheRunAdvancesWithTheScaledClock) {
    SKIP_UNLESS_CLOCK_SCALES();
    ClockScale fast(20);
    Owned<UScrollDisplay> display(make(300));
    // 150 ms a tick: 20 ticks are 3 s of clock time.
    for (int i = 0; i < 400 && display->getPosition() < 20; i++)
        CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, false);
    EXPECT_GE(display->getPosition(), 20);
    display->setRunning(false);
    int32 stopped = display->getPosition();
    CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.05, false);
    EXPECT_EQ(display->getPosition(), stopped);
}

TEST_F(ScrollDisplayTest, TheBitmapDefinitionRunsTheTextInTheBitmapFont) {
    // Glyphs of 10 x 4: "ABCDEFGH" is 80 wide.
    Owned<UBitmap> glyphs(new UBitmap(Point(190, 20)));
    Owned<UBitmapFont> font(UBitmapStandardFont::createFont(glyphs.get(), u"standard", 19, 0));
    Owned<UStringValue> text(new UStringValue(u"ABCDEFGH"));
    auto* def = new UBitmapScrollDisplayDef(font.get());
    EXPECT_EQ(2, font->getReferenceCount());
    {
        Owned<UScrollDisplay> display(
            new UScrollDisplay(URect(0, 0, 200, 20), text.get(), 0, def, nullptr, nullptr));
        UView* first = display->getFirstDisplay();
        ASSERT_TRUE(first->isOfClass("UBitmapTextDisplay", false));
        EXPECT_EQ(font.get(), static_cast<UBitmapTextDisplay*>(first)->getBitmapFont());
        EXPECT_EQ(80, def->measureWidth(first));
        EXPECT_EQ(0, def->measureWidth(display.get()));
        EXPECT_EQ(URect(0, 0, 80, 20), first->getFrame());
        EXPECT_EQ(200, display->getPeriod());
        // A longer text: the second copy follows it after the gap.
        text->fromString(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        KestrovanTest::deliverChanges();
        EXPECT_EQ(270, display->getPeriod());
    }
    auto* copy = static_cast<UBitmapScrollDisplayDef*>(def->clone());
    EXPECT_EQ(font.get(), copy->getFont());
    copy->dropReference();
    def->dropReference();
    EXPECT_EQ(1, font->getReferenceCount());

    // The builder's maker uses it for a bitmap font, and paints the scheme's
    // brush behind glyphs without transparency.
    ASSERT_TRUE(UElementMakers::scrollDisplay);
    Owned<UView> built(UElementMakers::scrollDisplay(URect(0, 0, 200, 20), text.get(), font.get(),
                                                     nullptr, nullptr, nullptr, 2, 10, 100));
    ASSERT_TRUE(built->isOfClass("UScrollDisplay", false));
    EXPECT_TRUE(static_cast<UScrollDisplay*>(built.get())
                    ->getFirstDisplay()
                    ->isOfClass("UBitmapTextDisplay", false));
    EXPECT_EQ(2, static_cast<UScrollDisplay*>(built.get())->getStep());
}

}  // namespace
