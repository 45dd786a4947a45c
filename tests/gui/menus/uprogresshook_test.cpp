// Progress hooks: forwarding to the attached values, the nesting depth, the
// cancel word and the abort value, the scale divisor of 64-bit totals, and
// the total progress of multi-step jobs.
#include "storage/uprogresshook.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "base/fstring.h"
#include "gui/menus/utotalprogresscalculator.h"
#include "gui/values/unumericvalue.h"
#include "gui/values/ustringvalue.h"

using namespace Kestrovan;

namespace {

// Counts the calls of the hook's own setValue and getValue.
class CountingHook : public UProgressHook {
public:
    void setValue(int32 value) override {
        sets++;
        UProgressHook::setValue(value);
    }
    int32 getValue() const override {
        gets++;
        return UProgressHook::getValue();
    }
    int sets = 0;
    mutable int gets = 0;
};

// An integer value that tells its dependents at once.
UIntValue* immediateInt(int32 min, int32 max) {
    auto* value = new UIntValue(min, max);
    value->setImmediateNotification(true);
    return value;
}

}  // namespace

TEST(UProgressHook, WithNothingAttachedEveryOperationIsHarmless) {
    UProgressHook hook;
    hook.setMin(5);
    hook.setMax(10);
    hook.setValue(7);
    hook.advance(3);
    hook.setTitle(u"Copying");
    EXPECT_EQ(hook.getValue(), 0);
    EXPECT_EQ(hook.isCanceled(), 0);
    EXPECT_FALSE(hook.isAborted());
    EXPECT_EQ(hook.getScaleDivisor(), 1);
    EXPECT_FALSE(hook.isActive());
    // The abort value is the hook's own from the start.
    ASSERT_NE(hook.getAbortValue(), nullptr);
    hook.setAborted(1);
    EXPECT_TRUE(hook.isAborted());
    EXPECT_EQ(hook.getAbortValue()->getValue(), 1);
}

TEST(UProgressHook, ForwardsRangePositionAndTitleToItsValues) {
    UIntValue* progress = immediateInt(0, 1);
    auto* text = new UStringValue;
    {
        CountingHook hook;
        hook.setProgressValue(progress);
        hook.setTextValue(text);
        hook.setMin(10);
        hook.setMax(110);
        hook.setValue(20);
        hook.setTitle(u"Extracting");
        EXPECT_EQ(progress->getMin(), 10);
        EXPECT_EQ(progress->getMax(), 110);
        EXPECT_EQ(hook.getValue(), 20);
        String shown;
        text->toString(shown);
        EXPECT_STREQ(shown.chars8(), "Extracting");

        // advance works on the value itself, not through the hook's own
        // getValue and setValue.
        int setsBefore = hook.sets, getsBefore = hook.gets;
        hook.advance(15);
        EXPECT_EQ(progress->getValue(), 35);
        EXPECT_EQ(hook.sets, setsBefore);
        EXPECT_EQ(hook.gets, getsBefore);
    }
    progress->dropReference();
    text->dropReference();
}

TEST(UProgressHook, NestingCountsBeginAndEndAndMayGoNegative) {
    UProgressHook hook;
    hook.beginProgress();
    hook.beginProgress();
    EXPECT_TRUE(hook.isActive());
    EXPECT_EQ(hook.getNesting(), 2);
    hook.endProgress();
    hook.endProgress();
    hook.endProgress();
    EXPECT_EQ(hook.getNesting(), -1);
    EXPECT_FALSE(hook.isActive());
}

TEST(UProgressHook, TheCancelWordIsTheCallersFullInt32) {
    UProgressHook hook;
    int32 word = 0;
    hook.setCancelFlag(&word);
    EXPECT_EQ(hook.getCancelFlag(), &word);
    EXPECT_EQ(hook.isCanceled(), 0);
    // A word with only a high bit set still cancels: the whole 32 bits are
    // read, not one byte.
    word = 0x10000;
    EXPECT_EQ(hook.isCanceled(), 0x10000);
    hook.setCancelFlag(nullptr);
    EXPECT_EQ(hook.isCanceled(), 0);
}

TEST(UProgressHook, ScaleDivisorBringsA64BitTotalInto31Bits) {
    struct Case {
        int64 total;
        int32 divisor;
    };
    for (Case c : {Case{0, 1}, Case{2147483647LL, 1}, Case{2147483648LL, 10},
                   Case{3000000000LL, 10}, Case{21474836470LL, 10}, Case{21474836480LL, 100},
                   Case{2147483647LL * 1000000000LL, 1000000000}}) {
        SCOPED_TRACE(c.total);
        int32 divisor = UProgressHook::getScaleDivisorFor(c.total);
        EXPECT_EQ(divisor, c.divisor);
        EXPECT_LE(c.total / divisor, 2147483647LL);
    }
    // The divisor stays an int32: beyond 10^9 it cannot grow.
    EXPECT_EQ(UProgressHook::getScaleDivisorFor(INT64_MAX), 1000000000);
}

TEST(UTotalProgressCalculator, CombinesStepAndStepProgress) {
    UIntValue* step = immediateInt(0, 100);
    UIntValue* total = immediateInt(0, 1);
    auto* calculator = new UTotalProgressCalculator(step, total);
    calculator->setStepCount(4);
    EXPECT_EQ(total->getMax(), 40000);
    calculator->setCurrentStep(2);
    step->setValue(50);
    EXPECT_FLOAT_EQ(total->getNormalized(), 0.625f);
    EXPECT_EQ(total->getValue(), 25000);
    // An index beyond the steps is the last step; 0 or less steps is one.
    calculator->setCurrentStep(9);
    EXPECT_EQ(calculator->getCurrentStep(), 3);
    calculator->setStepCount(0);
    EXPECT_EQ(calculator->getStepCount(), 1);
    EXPECT_EQ(total->getMax(), 10000);
    calculator->dropReference();
    // The calculator let go of both values: only the creators' references
    // remain, and the step value no longer reaches it.
    step->setValue(10);
    step->dropReference();
    total->dropReference();
}

TEST(UTotalProgressCalculator, FollowsAStepCounter) {
    struct Case {
        int32 min, max, value;
        int32 steps, current;
    };
    for (Case c :
         {Case{0, 4, 2, 4, 2}, Case{3, 3, 3, 1, 0}, Case{0, 5, 5, 5, 4}, Case{10, 13, 11, 3, 1}}) {
        SCOPED_TRACE(testing::Message() << c.min << ".." << c.max << " at " << c.value);
        UIntValue* step = immediateInt(0, 100);
        UIntValue* total = immediateInt(0, 1);
        UIntValue* counter = immediateInt(c.min, c.max);
        counter->setValue(c.value);
        auto* calculator = new UTotalProgressCalculator(step, total);
        calculator->setStepCounter(counter);
        EXPECT_EQ(calculator->getStepCount(), c.steps);
        EXPECT_EQ(calculator->getCurrentStep(), c.current);
        EXPECT_EQ(total->getMax(), c.steps * 10000);
        calculator->dropReference();
        for (UValue* v : {static_cast<UValue*>(step), static_cast<UValue*>(total),
                          static_cast<UValue*>(counter)})
            v->dropReference();
    }
}

TEST(UTotalProgressCalculator, CounterChangesMoveTheStepAndTheTotalFollowsTheStepProgress) {
    UIntValue* step = immediateInt(0, 100);
    UIntValue* total = immediateInt(0, 1);
    UIntValue* counter = immediateInt(0, 2);
    auto* calculator = new UTotalProgressCalculator(step, total);
    calculator->setStepCounter(counter);
    step->setValue(50);
    EXPECT_FLOAT_EQ(total->getNormalized(), 0.25f);
    counter->setValue(1);
    EXPECT_EQ(calculator->getCurrentStep(), 1);
    // Not recomputed until the step progress changes.
    EXPECT_FLOAT_EQ(total->getNormalized(), 0.25f);
    step->setValue(0);
    EXPECT_FLOAT_EQ(total->getNormalized(), 0.5f);
    calculator->setStepCounter(nullptr);
    counter->setValue(0);
    EXPECT_EQ(calculator->getCurrentStep(), 1);
    calculator->dropReference();
    step->dropReference();
    total->dropReference();
    counter->dropReference();
}

// A job on a worker thread polls the cancel word that the main thread sets.
TEST(UProgressHookThreaded, AWorkerSeesTheCancelWordSetOnTheMainThread) {
    int32 cancel = 0;
    UProgressHook hook;
    hook.setCancelFlag(&cancel);
    std::atomic<bool> started{false};
    int32 polls = 0;
    std::thread job([&] {
        started = true;
        while (!hook.isCanceled()) {
            polls++;
            std::this_thread::yield();
        }
    });
    while (!started) std::this_thread::yield();
    UProgressHook::writeCancelWord(&cancel, 1);
    job.join();
    EXPECT_EQ(UProgressHook::readCancelWord(&cancel), 1);
    EXPECT_GE(polls, 0);
}
