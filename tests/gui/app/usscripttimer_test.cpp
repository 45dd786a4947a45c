// The description scripts' "Timer" on the controller's run-loop timers.
#include <gtest/gtest.h>

#include "corefoundation/cfrunloop.h"
#include "gui/descriptions/usserviceobjects.h"
#include "support/recordingscriptengine.h"

using namespace Kestrovan;
using namespace KestrovanTest;

TEST(USScriptTimer, TicksOnTheRunLoopUntilTheFunctionAnswersZero) {
    auto* engine = new RecordingScriptEngine;
    auto* context = new FScriptContext(engine);
    int32 answers = 0;
    engine->onCall = [&answers] { return scriptInt(++answers < 3 ? 1 : 0); };
    ScriptCall arguments({scriptInt(5), scriptFunction(5)}, engine);
    auto* timer = static_cast<USTimer*>(USTimer::create(&arguments.args));
    VariantValue result;
    ScriptCall none({});
    ASSERT_EQ(timer->invokeMethod(0, &none.args, &result), kResultOk);
    EXPECT_TRUE(timer->isRunning());
    for (int i = 0; i < 400 && timer->isRunning(); i++)
        CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, false);
    EXPECT_FALSE(timer->isRunning());
    EXPECT_EQ(engine->calls, (std::vector<int32>{5, 5, 5}));
    timer->dropReference();
    context->dropReference();
}
