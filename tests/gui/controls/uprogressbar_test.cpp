// Progress bars: what the drawn bar hands the scheme (fraction, percentage
// text, the empty bar, the frame of the border style), the sliding block of
// the indeterminate drawn bar, and the native bar's timer, its indifference
// to value changes while indeterminate and the scheme's control kind 8.
#include "gui/controls/uprogressbar.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "appkit/nsoffscreenbackend.h"
#include "components/fmessage.h"
#include "gui/app/controllerfixture.h"
#include "gui/standinwindow.h"
#include "gui/values/unumericvalue.h"
#include "gui/values/uprogressintvalue.h"
#include "gui/values/valuetesting.h"
#include "gui/views/udrawport.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"
#include "support/manualanimationtimers.h"
#include "support/recordingplatformcontrol.h"
#include "support/recttext.h"

using namespace Kestrovan;
using namespace KestrovanTest;
using KestrovanTest::ManualAnimationTimers;
using KestrovanTest::Owned;

namespace {

// Writes down the progress bars and frames it is asked to draw.
class RecordingScheme : public UScheme {
public:
    // An absent text means that the scheme was handed a null label, which an empty string could
    // not tell apart.
    struct Bar {
        Rect rect;
        std::optional<std::u16string> text;
        double fraction;
    };
    void drawProgressBar(UDrawPort& port, const URect& rect, int32 ignored, const char16* label,
                         double fraction) override {
        // The label is copied, since the pointer need not outlive the call. The base class then
        // draws as usual, so recording changes nothing in the drawing path.
        bars.push_back(
            {rect, label ? std::optional<std::u16string>(label) : std::nullopt, fraction});
        UScheme::drawProgressBar(port, rect, ignored, label, fraction);
    }
    void drawFrame(UDrawPort& port, const URect& rect, int32 state) override {
        frames.push_back(rect);
        // Holds the port's option as it was in the latest drawFrame call; nothing sets the flag
        // back between calls.
        frameOffsetIgnored = (port.getOptions() & UDrawPort::kIgnoringContentOffset) != 0;
        UScheme::drawFrame(port, rect, state);
    }
    std::vector<Bar> bars;
    std::vector<Rect> frames;
    bool frameOffsetIgnored = false;
};

class ProgressBarTest : public ::testing::Test {
protected:
    // The scheme has its colours and fonts before it becomes the main one, and the backend and
    // native window are in place before the window is attached.
    void SetUp() override {
        scheme.initColors();
        scheme.initFonts();
        saved = UScheme::mainScheme;
        UScheme::mainScheme = &scheme;
        NSSetWindowBackend(&backend);
        window.setNativeObject(&native);
        window.attachHeadless();
    }
    // The views go first, while this scheme and the backend are still installed, so that bars
    // ending here do so in the surroundings they were made in.
    void TearDown() override {
        window.removeAllViews();
        NSSetWindowBackend(nullptr);
        UScheme::mainScheme = saved;
    }
    // Hands the bar's reference to the window and returns the pointer with its own type, so that
    // callers reach the bar's methods without a cast.
    template <typename Bar>
    Bar* add(Bar* bar) {
        window.addView(bar);
        return bar;
    }

    RecordingScheme scheme;
    UScheme* saved = nullptr;
    NSOffscreenBackend backend;
    StandInNativeWindow native{CGRectMake(0, 0, 300, 200)};
    // Declared last and so destroyed first, while the native window, the backend and the scheme it
    // used still exist.
    UWindow window{URect(0, 0, 300, 200)};
};

}  // namespace

TEST_F(ProgressBarTest, DrawnBarShowsTheFractionWithItsPercentageOrAnEmptyBar) {
    // The fraction is (value - min) / (max - min): 456 of 0..1000 gives 0.456, and the text cuts
    // 45.6 down to 45 instead of rounding to 46. The range 5..5 has no width to divide by; it and
    // a disabled value hand over -1 without text, which stands for the empty bar.
    struct Case {
        const char* name;
        int32 min, max, value;
        bool enabled;
        int32 style;
        double fraction;
        std::optional<std::u16string> label;
    } cases[] = {
        {"45.6 % shows 45", 0, 1000, 456, true, 0, 0.456, u"45 %"},
        {"no text with 0x2", 0, 1000, 456, true, 0x2, 0.456, std::nullopt},
        {"full", 10, 20, 20, true, 0, 1.0, u"100 %"},
        {"minimum equals maximum: empty", 5, 5, 5, true, 0, -1, std::nullopt},
        {"disabled value: empty", 0, 100, 50, false, 0, -1, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Owned<UIntValue> value(new UIntValue(c.min, c.max));
        value->setValue(c.value);
        value->setEnabled(c.enabled);
        auto* bar = add(new UCustomProgressBar(URect(10, 10, 210, 30), value.get(), c.style));
        // Cleared after the bar has joined the window, so that only the drawContent call below is
        // counted.
        scheme.bars.clear();
        bar->drawContent(bar->getLocalRect());
        ASSERT_EQ(scheme.bars.size(), 1u);
        // The rectangle is in the bar's own coordinates: 10..210 by 10..30 becomes 200 by 20 from
        // the origin.
        EXPECT_EQ(rectFigures(scheme.bars[0].rect), "0,0,200,20");
        EXPECT_NEAR(scheme.bars[0].fraction, c.fraction, 1e-6);
        EXPECT_EQ(scheme.bars[0].text, c.label);
        window.removeView(bar);
        bar->dropReference();
    }
}

TEST_F(ProgressBarTest, BorderStyleInsetsTheContentAndFramesIt) {
    auto* framed = add(new UCustomProgressBar(URect(10, 10, 110, 30), UCustomProgressBar::kBorder));
    // The border takes 2 pixels on each side of the 100 by 20 bar, leaving 2..98 by 2..18 for the
    // content.
    EXPECT_EQ(rectFigures(framed->getBounds()), "2,2,98,18");
    scheme.frames.clear();
    EXPECT_TRUE(framed->drawBackground(framed->getLocalRect()));
    ASSERT_EQ(scheme.frames.size(), 1u);
    EXPECT_EQ(rectFigures(scheme.frames[0]), "0,0,100,20");
    // The frame goes round the whole bar while the content starts 2 pixels in, so it has to be
    // drawn with the content offset ignored.
    EXPECT_TRUE(scheme.frameOffsetIgnored);

    // Switching the border off gives the whole frame back to the content.
    framed->setStyle(0);
    framed->updateBounds();
    EXPECT_EQ(rectFigures(framed->getBounds()), "0,0,100,20");
    scheme.frames.clear();
    // Still true with the border off: the result does not tell whether a frame was drawn.
    EXPECT_TRUE(framed->drawBackground(framed->getLocalRect()));
    EXPECT_TRUE(scheme.frames.empty());

    // A bar made without a value has a progress value of its own, 0..1.
    UValue* own = framed->getValue();
    EXPECT_TRUE(own->isOfClass("UProgressIntValue", true));
    EXPECT_EQ(own->getMin(), 0);
    EXPECT_EQ(own->getMax(), 1);
}

TEST_F(ProgressBarTest, IndeterminateDrawnBarSlidesABlockToAndFro) {
    // Must exist before the bar, whose animation asks for its timer as soon as the style is
    // indeterminate. From then on the animation moves only when tick is called.
    ManualAnimationTimers timers;
    auto* bar =
        add(new UCustomProgressBar(URect(0, 0, 150, 20), UCustomProgressBar::kIndeterminate));
    UProgressAnimation* animation = bar->getAnimation();
    ASSERT_NE(animation, nullptr);
    EXPECT_TRUE(animation->isRunning());
    EXPECT_EQ(timers.intervals, std::vector<int32>{40});

    // Moving right, the block ends at the position; 10 pixels a tick.
    for (int i = 0; i < 3; i++) EXPECT_EQ(timers.tick(animation), 1);
    scheme.bars.clear();
    bar->drawContent(bar->getLocalRect());
    ASSERT_EQ(scheme.bars.size(), 1u);
    // Three ticks of 10 put the position at 30. The block is 100 wide and ends there, so it starts
    // at 30 - 100 = -70, partly outside the bar.
    EXPECT_EQ(rectFigures(scheme.bars[0].rect), "-70,0,30,20");
    EXPECT_EQ(scheme.bars[0].fraction, 1.0);
    EXPECT_FALSE(scheme.bars[0].text);

    // Out on the right by 100 pixels (150 + 100): the block turns, steps
    // back by 100 and then runs left, starting at the position.
    while (animation->getPosition() < 250) timers.tick(animation);
    scheme.bars.clear();
    bar->drawContent(bar->getLocalRect());
    EXPECT_EQ(animation->getDirection(), 0);
    // The loop stops at 250, and after the turn the position is 250 - 100 = 150. The block now
    // starts there and covers 150..250, just beyond the right edge of the 150 wide bar.
    EXPECT_EQ(rectFigures(scheme.bars[0].rect), "150,0,250,20");
    // One step to the left, 150 - 10 = 140, brings the first 10 pixels of the block back into
    // view.
    timers.tick(animation);
    EXPECT_EQ(animation->getPosition(), 140);

    // Only a draw port is drawn into.
    EXPECT_FALSE(animation->draw(nullptr, bar->getLocalRect()));
    // The bar ends its animation while the manual timers are still in place.
    window.removeAllViews();
    EXPECT_EQ(timers.made, timers.destroyed);
}

TEST_F(ProgressBarTest, StyleSwitchesKeepAtMostOneTimerOrAnimation) {
    ManualAnimationTimers timers;
    auto* drawn = add(new UCustomProgressBar(URect(0, 0, 100, 20), 0));
    // This local hides the fixture's member of the same name. The bar is in no window, yet it gets
    // its timer from the style alone.
    Owned<UPlatformProgressBar> native(new UPlatformProgressBar(URect(0, 30, 100, 50), 0));
    for (int round = 0; round < 3; round++) {
        drawn->setStyle(UCustomProgressBar::kIndeterminate);
        // A second indeterminate style that differs in another bit must keep the running animation
        // instead of adding one; the same goes for the native bar below.
        drawn->setStyle(UCustomProgressBar::kIndeterminate | UCustomProgressBar::kNoText);
        native->setStyle(UPlatformProgressBar::kIndeterminate);
        native->setStyle(UPlatformProgressBar::kIndeterminate | UPlatformProgressBar::kBorder);
        EXPECT_NE(drawn->getAnimation(), nullptr);
        EXPECT_NE(native->getTimer(), nullptr);
        // Two are alive, one for each bar, although each style was set twice.
        EXPECT_EQ(timers.made - timers.destroyed, 2);
        drawn->setStyle(0);
        native->setStyle(0);
        EXPECT_EQ(drawn->getAnimation(), nullptr);
        EXPECT_EQ(native->getTimer(), nullptr);
        EXPECT_EQ(timers.made, timers.destroyed);
    }
    // Three rounds with one timer for each of the two bars.
    EXPECT_EQ(timers.made, 6);
    // The native bar's timer runs every 50 ms.
    EXPECT_EQ(timers.intervals[1], 50);
    // Destroying an indeterminate bar ends its timer.
    native->setStyle(UPlatformProgressBar::kIndeterminate);
    // Dropped by hand, so that the count can be compared while the manual timers still exist. The
    // pointer is cleared next, or Owned would drop the bar a second time.
    native.object->dropReference();
    native.object = nullptr;
    EXPECT_EQ(timers.made, timers.destroyed);
}

class PlatformProgressBarTest : public KestrovanTest::ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        window.attachHeadless();
    }
    // Keeps the log lines that begin with "value" and leaves out the rest, such as what a style
    // change may write. rfind with position 0 compares the start of the line only.
    std::vector<std::string> valueLog() {
        std::vector<std::string> values;
        for (const std::string& line : maker.log)
            if (line.rfind("value", 0) == 0)
                values.push_back(line);
        return values;
    }
    // Declared before the window, so it outlives the window and the native controls made in it.
    KestrovanTest::RecordingControlMaker maker;
    UWindow window{URect(0, 0, 300, 200)};
};

TEST_F(PlatformProgressBarTest, IgnoresValueChangesWhileIndeterminateAndStepsOnItsTimer) {
    ManualAnimationTimers timers;
    Owned<UIntValue> value(new UIntValue(0, 100));
    // Changes reach the bar within setValue itself, so the log can be read right after it without
    // delivering anything.
    value->setImmediateNotification(true);
    auto* bar = new UPlatformProgressBar(URect(10, 10, 210, 30), value.get(), 0);
    window.addView(bar);
    ASSERT_NE(bar->getNativeControl(), nullptr);

    maker.log.clear();
    value->setValue(30);
    EXPECT_EQ(valueLog(), std::vector<std::string>{"value 30"});

    // Indeterminate: the native control hears of the style, then only of
    // the timer's firings.
    maker.log.clear();
    bar->setStyle(UPlatformProgressBar::kIndeterminate);
    value->setValue(60);
    ASSERT_NE(bar->getTimer(), nullptr);
    // The timer's message is built and handed over by hand, carrying the bar's own timer as its
    // object; the message only borrows it.
    FMessage tick("Timer");
    tick.setObject("Timer", bar->getTimer(), FMessage::kBorrow);
    EXPECT_EQ(bar->handleMessage(tick), 1);
    // The style switch sends the current 30 again. Setting 60 adds nothing by itself; the tick
    // then sends it. If the change had been passed on as well, there would be a third line.
    EXPECT_EQ(valueLog(), (std::vector<std::string>{"value 30", "value 60"}));

    // A determinate bar shows the value again.
    maker.log.clear();
    bar->setStyle(0);
    value->setValue(70);
    // Leaving the indeterminate style sends the 60 at once, and 70 then follows as an ordinary
    // change.
    EXPECT_EQ(valueLog(), (std::vector<std::string>{"value 60", "value 70"}));
    window.removeView(bar);
    bar->dropReference();
}

TEST_F(PlatformProgressBarTest, TheSchemeMakesItForKind8) {
    // The start-up procedure "UPlatformProgressBar" registers it.
    ASSERT_TRUE(UPlatformProgressBar::registerSchemeControl());
    UScheme scheme;
    Owned<UProgressIntValue> value(new UProgressIntValue(0, 10));
    // The scheme passes the style bits 0x5 and the value on to the bar unchanged, as the checks
    // below show.
    UView* made = scheme.createControl(8, URect(0, 0, 100, 20), 0x5, value.get(), nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->getClassName(), "UPlatformProgressBar");
    auto* bar = static_cast<UPlatformProgressBar*>(made);
    EXPECT_EQ(bar->getValue(), value.get());
    EXPECT_EQ(bar->getStyle(), 0x5);
    made->dropReference();

    // Without a value the bar makes its own progress value.
    made = scheme.createControl(8, URect(0, 0, 100, 20), 0, nullptr, nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(static_cast<UControl*>(made)->getValue()->isOfClass("UProgressIntValue", true));
    made->dropReference();
}

TEST_F(PlatformProgressBarTest, BothBarsOnlyShowTheirValue) {
    Owned<UIntValue> value(new UIntValue(0, 100));
    UControl* bars[] = {new UPlatformProgressBar(URect(0, 0, 100, 20), value.get(), 0),
                        new UCustomProgressBar(URect(0, 0, 100, 20), value.get(), 0)};
    for (UControl* bar : bars) {
        SCOPED_TRACE(bar->getClassName());
        // False for both although the value is enabled: the refusal comes from the bar, not from
        // the state of its value.
        EXPECT_FALSE(bar->isUserEditable());
        bar->dropReference();
    }
}
