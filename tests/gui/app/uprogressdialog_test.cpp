// Progress dialogs: the built-in layouts, the Abort button and the keys that
// cancel through the job's int32 cancel word, the refused close, the
// estimate of the remaining time against an injected clock, the multi-step
// fraction, the layout from the GUI templates, and what is left when the
// dialog closes while its controller is still held.
#include "gui/app/uprogressdialog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "gui/app/dialogfixture.h"
#include "gui/controls/uprogressbar.h"
#include "gui/controls/utextview.h"
#include "gui/descriptions/nodesupport.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/values/uprogressintvalue.h"
#include "gui/values/valuetesting.h"
#include "storage/uprogresshook.h"

using namespace Kestrovan;

namespace {

// Progress bars in the dialogs need the platform control registered first, so set-up does that
// before any dialog is built. The static helpers turn frames and values into plain strings, which
// lets the tests compare whole layouts and shows readable differences on failure.
class ProgressDialogTest : public KestrovanTest::DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        ASSERT_TRUE(UPlatformProgressBar::registerSchemeControl());
    }
    // The children of the dialog's content, in order.
    static std::vector<UView*> children(UView* view) {
        std::vector<UView*> all;
        for (int32 i = 0; i < view->getChildCount(); i++)
            all.push_back(static_cast<UView*>(view->getChildList().at(i)));
        return all;
    }
    // Gives the edges as "left,top,right,bottom", so 0,30,390,50 means a strip 20 high.
    static std::string rect(const URect& r) {
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," +
               std::to_string(r.right) + "," + std::to_string(r.bottom);
    }
    // The text is narrowed to 8 bits for comparing; a value with no text may leave a null buffer,
    // which becomes "" because std::string can't be built from null.
    static std::string text(UValue* value) {
        String shown;
        value->toString(shown);
        shown.narrow(0);
        return shown.chars8() ? shown.chars8() : "";
    }
    // Looks the value up in the dialog's controller by name. The pointer is borrowed: callers here
    // never drop it.
    static UValue* value(UProgressDialog* dialog, const char* name) {
        return dialog->getController()->getValue(name);
    }
};

// Runs one step of the estimate. start and last are read and written by the call, so a caller must
// pass the same two variables through a sequence of steps; "" stands for a step that shows nothing
// new.
std::string estimate(float p, uint32 now, uint32& start, uint32& last) {
    String text;
    if (!UProgressDialog::estimateRemainingTime(p, now, start, last, text))
        return "";
    text.narrow(0);
    return text.chars8();
}

}  // namespace

// The two cases differ in both settings: style 0x10 brings the time line from 85 to 105, and the
// cancel word brings the Abort button.
TEST_F(ProgressDialogTest, BuiltInLayoutFollowsTheStyleAndTheCancelFlag) {
    const int32 m = metric("margin"), b = metric("buttonheight");
    struct Case {
        int32 style;
        bool cancellable;
        std::vector<std::string> views;
    } cases[] = {
        {0, false, {"UTextView m,30,390-m,50", "UPlatformProgressBar m,50,390-m,75"}},
        {0x10,
         true,
         {"UTextView m,30,390-m,50", "UPlatformProgressBar m,50,390-m,75",
          "UTextView m,85,390-m,105", "UTextButton abort"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        // A nonzero start makes the clearing visible, and shows that a dialog without the word
        // leaves it alone.
        int32 word = 7;
        auto* dialog = new UProgressDialog(nullptr, c.cancellable ? &word : nullptr, c.style);
        // The style handed to the constructor is meant for the progress bar; the window keeps its
        // default style in both cases.
        EXPECT_EQ(dialog->getStyle(), UProgressDialog::kDefaultWindowStyle);
        EXPECT_EQ(std::u16string(dialog->getTitle()), u"Progress");
        EXPECT_EQ(text(value(dialog, "title")), "Progress");
        // The job's word is cleared by a dialog that takes it.
        EXPECT_EQ(word, c.cancellable ? 0 : 7);
        EXPECT_EQ(dialog->getController()->testCondition(ConstString("canCancel")), c.cancellable);

        const int32 w = dialog->getWidth(), h = dialog->getHeight();
        std::vector<std::string> seen;
        for (UView* child : children(dialog)) {
            std::string r = rect(child->getFrame());
            std::string expected;
            if (child->isOfClass("UTextButton", true)) {
                // Measured from the lower right corner: 100 wide, one button height high, one
                // margin away from both edges.
                EXPECT_EQ(r, rect(URect(w - m - 100, h - m - b, w - m, h - m)));
                EXPECT_EQ(static_cast<UControl*>(child), dialog->getDefaultButton());
                // Button and controller share one value object, so setting "abort" by name is the
                // same as pressing the button. Other tests rely on this.
                EXPECT_EQ(static_cast<UControl*>(child)->getValue(), value(dialog, "abort"));
                EXPECT_EQ(std::u16string(child->getTitle()), u"Abort");
                // Its frame has been checked above, so a fixed word is enough to record its place
                // among the children.
                seen.push_back("UTextButton abort");
                continue;
            }
            // Written with the margin and the width of the window.
            const Rect& f = child->getFrame();
            // Only class, top and bottom are measured here; the horizontal part is fixed text, and
            // the real left and right edges are checked right after.
            seen.push_back(std::string(child->getClassName()) + " m," + std::to_string(f.top) +
                           ",390-m," + std::to_string(f.bottom));
            EXPECT_EQ(f.left, m);
            EXPECT_EQ(f.right, w - m);
        }
        // Comparing the whole list also checks the order of the children and that no extra view
        // was added.
        EXPECT_EQ(seen, c.views);
        UControl* bar = dialog->getProgressBar();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->getValue(), value(dialog, "progress"));
        // The built-in layout sets bit 0x1 on top of the style given: 0x10 becomes 0x11, and 0
        // becomes 1.
        EXPECT_EQ(bar->getStyle(), c.style | 0x1);
        EXPECT_EQ(value(dialog, "progress")->getMax(), 100);
        dialog->closeWindow();
    }
}

TEST_F(ProgressDialogTest, AbortAndTheCancelKeysSetTheJobsWord) {
    // Escape is given by its virtual key with no character, the period and the letter by character
    // with no virtual key. The modifiers come last.
    const UKeyCode esc(0, 6), escShift(0, 6, UKeyCode::kShift), period(u'.', 0, UKeyCode::kCommand),
        shiftPeriod(u'.', 0, UKeyCode::kCommand | UKeyCode::kShift), plainPeriod(u'.', 0),
        letter(u'a', 0);
    // Shift makes no difference to Escape, but the period cancels with Command alone: adding Shift
    // or leaving Command out lets the job go on.
    struct Case {
        const char* name;
        bool cancellable;
        const UKeyCode* key;  // null: the Abort button
        int32 word;
    } cases[] = {
        {"Abort", true, nullptr, 1},
        {"Esc", true, &esc, 1},
        {"Esc with Shift", true, &escShift, 1},
        {"Command-.", true, &period, 1},
        {"Command-Shift-.", true, &shiftPeriod, 0},
        {". alone", true, &plainPeriod, 0},
        {"a letter", true, &letter, 0},
        {"Esc without a flag", false, &esc, 0},
        {"Abort without a flag", false, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each case, since the dialog writes 1 into it and a leftover would hide a key
        // that does nothing.
        int32 word = 0;
        auto* dialog = new UProgressDialog(u"Copying", c.cancellable ? &word : nullptr, 0);
        if (c.key)
            EXPECT_TRUE(dialog->onKeyDown(*c.key));  // every key is handled
        else
            value(dialog, "abort")->setValueAndPerform(1);
        EXPECT_EQ(word, c.word);
        // The dialog's own answer must agree with the word; without a flag there is no word to set
        // and both stay 0.
        EXPECT_EQ(dialog->isCanceled(), c.word);
        dialog->closeWindow();
    }
}

TEST_F(ProgressDialogTest, TheUsersCloseIsRefusedAndTheJobsCloseEndsTheDialog) {
    int32 word = 0;
    auto* dialog = new UProgressDialog(u"Copying", &word, 0x10);
    // Needed because isOpen is still asked after closeWindow, when the dialog may have given up
    // its own references.
    dialog->addReference();  // the test's own hold
    EXPECT_TRUE(dialog->open());
    EXPECT_TRUE(dialog->isOpen());
    // requestClose is the user's way out and is refused while the job runs; closeWindow, called by
    // the job, isn't subject to that refusal.
    EXPECT_FALSE(dialog->requestClose());
    EXPECT_TRUE(dialog->isOpen());
    // The controller outlives the dialog here: it no longer reaches it.
    UProcessDialogController* controller = dialog->getController();
    // Keeps the controller alive past the dialog, the state the rest of the test is about.
    controller->addReference();
    dialog->closeWindow();
    EXPECT_FALSE(dialog->isOpen());
    dialog->dropReference();
    // The test's last hold on the dialog is gone, so a pointer kept by the controller would dangle
    // here.
    EXPECT_EQ(controller->getDialog(), nullptr);
    EXPECT_FALSE(controller->testCondition(ConstString("canCancel")));
    FMessage message("anything");
    EXPECT_EQ(controller->notify(message), 0);
    // The "abort" value outlives the dialog and can still be set. The press must not reach the
    // job's word, which may be gone together with the job.
    controller->getValue("abort")->setValueAndPerform(1);
    EXPECT_EQ(word, 0);
    controller->dropReference();
}

TEST_F(ProgressDialogTest, ACancelFlagGivenLaterBringsOneAbortButton) {
    auto* dialog = new UProgressDialog(u"Copying", nullptr, 0);
    // Counts anew from the child list at each call, so it sees buttons added after construction.
    auto abortButtons = [&] {
        int n = 0;
        for (UView* child : children(dialog)) n += child->isOfClass("UTextButton", true) ? 1 : 0;
        return n;
    };
    EXPECT_EQ(abortButtons(), 0);
    int32 word = 0;
    dialog->setCancelFlag(&word);
    EXPECT_EQ(abortButtons(), 1);
    EXPECT_NE(dialog->getDefaultButton(), nullptr);
    dialog->setCancelFlag(nullptr);
    // Taking the flag away and giving it back must find the button made before; building another
    // would give a count of 2.
    dialog->setCancelFlag(&word);
    EXPECT_EQ(abortButtons(), 1);
    // The word given late is the one Escape writes to, not merely a reason to show the button.
    EXPECT_TRUE(dialog->onKeyDown(UKeyCode(0, 6)));
    EXPECT_EQ(word, 1);
    dialog->closeWindow();
}

// The estimate is elapsed / p - elapsed, in seconds. For p = 0.005 after 10 s that is 2000 - 10 =
// 1990 s, or 33 minutes 10 sec. Time comes in as an argument, so no dialog, fixture or real clock
// is needed.
TEST(UProgressDialogEstimate, RemainingTimeFromAnInjectedClock) {
    // One call: the fraction done, the clock reading and the text expected, where "" means the
    // call reports nothing to show.
    struct Step {
        float p;
        uint32 at;  // milliseconds
        const char* shown;
    };
    // Steps in a case build on each other. In the rising case 104 s is hidden twice after 100 s,
    // then 106 s is shown. This works because a hidden estimate doesn't replace the remembered
    // one: measured against 104, a rise of 2 would have been hidden too.
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"0.5 % after 10 s: 1990 s",
         {{0, 1000, ""}, {0.005f, 11000, "Estimated Time Remaining: 33minutes 10sec"}}},
        {"under half a second: nothing", {{0, 1000, ""}, {0.5f, 1400, ""}}},
        {"seconds only", {{0, 0, ""}, {0.5f, 20000, "Estimated Time Remaining: 20sec"}}},
        {"hours", {{0, 0, ""}, {0.25f, 3600000, "Estimated Time Remaining: 3hour 00minutes"}}},
        {"under 3 %: a multiple of 5 s",
         {{0, 0, ""}, {0.02f, 4000, "Estimated Time Remaining: 3minutes 15sec"}}},
        {"above 1 counts as 1", {{0, 0, ""}, {1.5f, 4000, "Estimated Time Remaining: 0sec"}}},
        // 100 s at 50 %; then 104 s (not shown), 106 s (shown), 90 s (shown).
        {"rising by up to 5 s is not shown",
         {{0, 0, ""},
          {0.5f, 100000, "Estimated Time Remaining: 1minutes 40sec"},
          {0.5f, 104000, ""},
          {0.5f, 104000, ""},
          {100.0f / 206.0f, 100000, "Estimated Time Remaining: 1minutes 46sec"},
          {0.6f, 135000, "Estimated Time Remaining: 1minutes 30sec"}}},
        // p = 0 restarts the clock.
        {"a restart",
         {{0, 0, ""}, {0, 50000, ""}, {0.5f, 60000, "Estimated Time Remaining: 10sec"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no estimate remembered, so its first one can't be suppressed as a
        // small rise.
        uint32 start = 0, last = UProgressDialog::kNoEstimate;
        for (const Step& s : c.steps) EXPECT_EQ(estimate(s.p, s.at, start, last), s.shown) << s.at;
    }
    // Just under 10 s a step below 1 %: 1995 s becomes 1990 s.
    uint32 start = 0, last = UProgressDialog::kNoEstimate;
    estimate(0.005f, 10000 - 15, start, last);
    // Checks the remembered number rather than the text: what is kept in last is already rounded
    // to a multiple of 10.
    EXPECT_EQ(last % 10, 0u);
}

TEST_F(ProgressDialogTest, TimeLineShowsTheEstimateOnlyWithItsStyle) {
    for (int32 style : {0, 0x10}) {
        SCOPED_TRACE(style);
        auto* dialog = new UProgressDialog(u"Copying", nullptr, style);
        dialog->setProgressMax(100);
        dialog->setProgress(0);
        // The clock has to move between the two progress calls, because too short an elapsed time
        // gives no estimate at all.
        PlatformClock::advance(2000000000ull);
        dialog->setProgress(50);
        // The estimate is computed either way; only the style shows its line.
        EXPECT_NE(dialog->getLastEstimate(), UProgressDialog::kNoEstimate);
        // The "time" value is filled in both styles, so a template or a later view could show it.
        EXPECT_NE(text(value(dialog, "time")).find("Estimated Time Remaining:"), std::string::npos);
        bool timeLine = false;
        for (UView* child : children(dialog))
            if (child->isOfClass("UTextView", true) &&
                static_cast<UTextView*>(child)->getValue() == value(dialog, "time"))
                timeLine = true;
        // A view counts as the time line when it shares the "time" value object, whatever its
        // position.
        EXPECT_EQ(timeLine, style == 0x10);
        dialog->closeWindow();
    }
}

namespace {
// Reaches the start time, so that the elapsed time is exact enough.
class MultiStepProbe : public UMultiStepProgressDialog {
public:
    MultiStepProbe() : UMultiStepProgressDialog(nullptr, nullptr, 0) {}
    // Moves the start back instead of waiting. The remembered estimate is forgotten as well, so
    // that the next one isn't held back as a small rise over an earlier number.
    void startedAgo(uint32 milliseconds) {
        startTime = UController::readTicks() - milliseconds;
        lastEstimate = kNoEstimate;
    }
};
}  // namespace

TEST_F(ProgressDialogTest, MultiStepFractionCountsFinishedStepsAndTheCurrentOne) {
    auto* dialog = new MultiStepProbe;
    EXPECT_EQ(std::u16string(dialog->getTitle()), u"Progress");
    ASSERT_NE(dialog->getStepProgressBar(), nullptr);
    EXPECT_EQ(dialog->getStepProgressBar()->getValue(), value(dialog, "stepprogress"));
    EXPECT_EQ(dialog->getHeight(), 210);
    dialog->setStepMax(4);
    dialog->setProgressMax(100);
    // Steps count from 0, so step 1 means one step is finished and the second is running.
    dialog->setStep(1);
    // Half of the current step: (1 + 0.5) / 4 gives the overall fraction 0.375.
    value(dialog, "progress")->setValue(50);
    // 1.5 of 4 steps after 30 s: 30 / 0.375 + 0.5 - 30 = 50.5, so 50 s.
    dialog->startedAgo(30000);
    // Must follow startedAgo directly, since the elapsed time is measured against the real clock;
    // a few milliseconds more don't change the whole seconds.
    dialog->updateProgress();
    EXPECT_EQ(dialog->getLastEstimate(), 50u);
    EXPECT_EQ(dialog->getStep(), 1);
    dialog->closeWindow();
}

TEST_F(ProgressDialogTest, TheTemplatesLayTheDialogOutByValueName) {
    // Uses the XML from the source tree itself, so the test notices when a renamed value or view
    // no longer fits the dialog's code.
    std::string xml =
        KestrovanTest::checkoutFile("frame/source/gui/app/resources/progressdialog.xml");
    ASSERT_FALSE(xml.empty());
    // The default wizard is shared by all dialogs, so from here until its release they are laid
    // out from the template.
    UIWizard::getDefault()->addDescription(xml.c_str());
    // The template's window style ("dialogstyle") replaces the built-in one.
    EXPECT_EQ(UProgressDialog::getDialogWindowStyle(), 0x400f0u);
    for (bool cancellable : {false, true}) {
        SCOPED_TRACE(cancellable);
        int32 word = 0;
        auto* single = new UProgressDialog(u"Copying", cancellable ? &word : nullptr, 0x2);
        ASSERT_NE(single->getProgressBar(), nullptr);
        EXPECT_EQ(single->getProgressBar()->getValue(), value(single, "progress"));
        // The template's bar takes the style as given; bit 0x1 isn't added as it is in the
        // built-in layout.
        EXPECT_EQ(single->getProgressBar()->getStyle(), 0x2);
        // The template's Abort button is hidden until a flag comes.
        UControl* abort = single->getAbortButton();
        ASSERT_NE(abort, nullptr);
        // The button's state can be asked only once the dialog is open, since a child isn't open
        // before its window.
        single->open();
        EXPECT_EQ(abort->isOpen(), cancellable);
        if (!cancellable) {
            // A flag that comes while the dialog is open must bring the hidden button up at once,
            // not at the next opening.
            single->setCancelFlag(&word);
            EXPECT_TRUE(abort->isOpen());
        }
        single->closeWindow();

        auto* multi = new UMultiStepProgressDialog(u"Steps", cancellable ? &word : nullptr, 0);
        auto* steps = static_cast<UMultiStepProgressDialog*>(multi)->getStepProgressBar();
        ASSERT_NE(steps, nullptr);
        EXPECT_EQ(steps->getValue(), value(multi, "stepprogress"));
        multi->closeWindow();
    }
    // Without this, dialogs in later tests of the same process would still be built from the
    // template.
    UIWizard::releaseDefault();
}

// A job on a worker thread reports through a hook bound to the dialog's
// progress value while the main thread services the dialog and presses
// Abort; the job stops at the word the dialog sets.
class UProgressDialogThreaded : public KestrovanTest::DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        ASSERT_TRUE(UPlatformProgressBar::registerSchemeControl());
    }
};

// The job writes the progress value through the hook while the main thread reads it. The cancel
// word goes the other way: the dialog sets it, and the job polls it between steps.
TEST_F(UProgressDialogThreaded, AWorkerJobReportsAndStopsAtAbort) {
    // Starts out nonzero, which would stop the job at its first check; the dialog's constructor
    // clears it before the job begins.
    int32 cancel = 3;
    auto* dialog = new UProgressDialog(u"Copying", &cancel, 0x10);
    // Looked up on the main thread before the job exists, so the worker never touches the
    // controller.
    UValue* progress = dialog->getController()->getValue("progress");
    UProgressHook hook;
    hook.setProgressValue(progress);
    hook.setCancelFlag(&cancel);
    std::atomic<bool> ready{false};
    std::atomic<int32> steps{0};
    std::thread job([&] {
        hook.setMin(0);
        hook.setMax(1000);
        hook.setValue(0);
        hook.beginProgress();
        // Raised after the range is set and progress has begun, so the main thread doesn't service
        // a half-prepared value.
        ready = true;
        // The upper bound ends the job even if the abort never reaches it; the test then fails on
        // the step count instead of hanging in join.
        for (int32 i = 0; i < 50000000 && !hook.isCanceled(); i++) {
            // Starting over at 1000 keeps the value changing for as long as the job runs.
            if (hook.getValue() >= 1000)
                hook.setValue(0);
            hook.advance(1);
            // Relaxed order is enough, since the count is only a measure of how far the job is and
            // guards no other data.
            steps.fetch_add(1, std::memory_order_relaxed);
        }
        hook.endProgress();
    });
    while (!ready) std::this_thread::yield();
    // The main thread keeps the dialog serviced: its bar hears the changes
    // and reads the position while the job writes it.
    while (steps.load(std::memory_order_relaxed) < 2000) {
        // This is the fixture's window controller, not the dialog's.
        controller->serviceDuringWork();
        // Delivers on this thread the changes put off so far, which is how the bar hears of what
        // the worker wrote.
        UpdateHandler::instance()->deliverDeferredChanges(nullptr);
        (void)dialog->getProgressBar()->getValue()->getNormalized();
    }
    dialog->getController()->getValue("abort")->setValueAndPerform(1);
    // The hook and the locals the job uses live on this stack, so the thread has to end before
    // they are checked or destroyed.
    job.join();
    EXPECT_EQ(UProgressHook::readCancelWord(&cancel), 1);
    EXPECT_EQ(dialog->isCanceled(), 1);
    EXPECT_LT(steps.load(), 50000000);
    // Zero shows that endProgress matched beginProgress although the job was cut short.
    EXPECT_EQ(hook.getNesting(), 0);
    // Delivers what the job left behind while the dialog and its bar still exist to receive it.
    UpdateHandler::instance()->deliverDeferredChanges(nullptr);
    dialog->closeWindow();
}
