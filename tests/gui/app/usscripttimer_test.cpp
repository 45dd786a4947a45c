// The description scripts' "Timer" on the controller's run-loop timers.
#include <gtest/gtest.h>

#include "corefoundation/cfrunloop.h"
#include "gui/descriptions/usserviceobjects.h"
#include "platform/corefoundation/cfrunloopwaits.h"
#include "support/recordingscriptengine.h"

using namespace Kestrovan;
using namespace KestrovanTest;

TEST(USScriptTimer, TicksOnTheRunLoopUntilTheFunctionAnswersZero) {
    auto* engine = new RecordingScriptEngine;
    auto* context = new FScriptContext(engine);
    int32 answers = 0;
    // Counted before the comparison: calls one and two answer 1 and keep the timer going, the
    // third answers 0 and stops it.
    engine->onCall = [&answers] { return scriptInt(++answers < 3 ? 1 : 0); };
    // The two fives are unrelated: the first is the interval, the second the function's number,
    // which the engine records at each call.
    ScriptCall arguments({scriptInt(5), scriptFunction(5)}, engine);
    auto* timer = static_cast<USTimer*>(USTimer::create(&arguments.args));
    VariantValue result;
    ScriptCall none({});
    // Method 0 starts the timer; creating it isn't enough.
    ASSERT_EQ(timer->invokeMethod(0, &none.args, &result), kResultOk);
    EXPECT_TRUE(timer->isRunning());
    EXPECT_TRUE(KestrovanTest::cfRunLoopUntil([&] { return !timer->isRunning(); }));
    EXPECT_EQ(engine->calls, (std::vector<int32>{5, 5, 5}));
    timer->dropReference();
    context->dropReference();
}
