/*
 * Checks script engine loading, compiling, running, error reporting and property storage against
 * recording fakes. In the engine tests a private component registry replaces the shared one, the
 * engine list builds an engine from it, the engine yields runtimes, and a context wraps a runtime
 * to produce script handles. Static settings on the fake engine choose how the next one answers,
 * while live counters show whether references were balanced. The property tests at the end need no
 * engine and talk to a script object directly.
 */
#include "components/fscriptbinding.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "componentfixture.h"
#include "components/fcomponentregistry.h"
#include "components/imodulefactory.h"
#include "containers/cmdelegatingunknown.h"
#include "containers/cmvariant.h"
#include "storage/fconsole.h"
#include "support/recordingconsole.h"
#include "support/testscripting.h"

using namespace Kestrovan;
using KestrovanTest::GroupedDefaultPool;
using KestrovanTest::RecordingConsole;
using KestrovanTest::TestScriptEngine;
using KestrovanTest::TestScriptRuntime;

namespace {

// Registration is left to each test, so the case with no engine can run on the same fixture.
class ScriptBindingTest : public ::testing::Test {
protected:
    // The current registry is read before the body replaces it, so the destructor can put it back.
    // The fake engine's statics outlive a test; without the reset, failing answers set by one test
    // would leak into the next.
    ScriptBindingTest() : previous(FComponentRegistry::instance()) {
        FComponentRegistry::setInstance(&registry);
        TestScriptEngine::next = {};
        TestScriptEngine::created = 0;
    }
    // Runs before the members are destroyed, so the shared instance stops pointing at this
    // registry while it still exists.
    ~ScriptBindingTest() override { FComponentRegistry::setInstance(previous); }

    void registerEngine() {
        registry.registerComponent(FScriptEngineList::kCategory, "Test Engine",
                                   &TestScriptEngine::make, 1, &TestScriptEngine::kClassID);
    }
    // A context on a runtime of the registered engine.
    FScriptContext* newContext(FScriptEngineList& engines) {
        // The context takes over the runtime reference returned here, so callers drop only the
        // context.
        IScriptRuntime* runtime = engines.createRuntime();
        return runtime ? new FScriptContext(runtime) : nullptr;
    }
    // The cast is unchecked and holds only for contexts whose runtime came from the test engine.
    static TestScriptRuntime* testRuntime(FScriptContext* context) {
        return static_cast<TestScriptRuntime*>(context->getRuntime());
    }

    GroupedDefaultPool pool;
    FComponentRegistry registry;
    FComponentRegistry* previous;
};

// A context on a runtime of the registered test engine.
class ScriptContextTest : public ScriptBindingTest {
protected:
    // A failed assertion here skips the test body, but TearDown still runs, which is one reason it
    // checks for null.
    void SetUp() override {
        registerEngine();
        context = newContext(engines);
        ASSERT_NE(context, nullptr);
        runtime = testRuntime(context);
    }
    // Tests that give up the context early must set it to null, or it would be dropped twice here.
    void TearDown() override {
        if (context)
            context->dropReference();
    }

    // Destroyed before the base fixture restores the registry, and after TearDown has dropped the
    // context.
    FScriptEngineList engines;
    FScriptContext* context = nullptr;
    // Borrowed from the context, so it is valid only while something still holds the runtime.
    TestScriptRuntime* runtime = nullptr;
};

}  // namespace

TEST_F(ScriptBindingTest, WithoutAnEngineNoRuntimeIsMade) {
    FScriptEngineList engines;
    EXPECT_EQ(engines.createRuntime(), nullptr);
    // Asking again after a failure must give the same answer and leave no entry behind.
    EXPECT_EQ(engines.createRuntime(), nullptr);
    EXPECT_TRUE(engines.isEmpty());
}

TEST_F(ScriptBindingTest, LoadsTheFirstEngineOnceAndReusesIt) {
    registerEngine();
    {
        FScriptEngineList engines;
        EXPECT_EQ(FScriptEngineList::instance(), &engines);
        // A later list does not displace the first one as the shared instance.
        FScriptEngineList second;
        EXPECT_EQ(FScriptEngineList::instance(), &engines);

        IScriptRuntime* first = engines.createRuntime();
        IScriptRuntime* again = engines.createRuntime();
        ASSERT_NE(first, nullptr);
        ASSERT_NE(again, nullptr);
        // Two separate runtimes come from one engine: the second request reuses the loaded entry
        // instead of creating another.
        EXPECT_NE(first, again);
        EXPECT_EQ(TestScriptEngine::created, 1);
        ASSERT_EQ(engines.getCount(), 1);
        auto* engine =
            static_cast<TestScriptEngine*>(static_cast<FLoadedEngine*>(engines.at(0))->getEngine());
        EXPECT_EQ(engine->initialized, 1);
        EXPECT_EQ(engine->context, FStandardPluginContext::instance());
        // Both runtimes are released before the list leaves scope, so the live counters below can
        // reach zero.
        first->dropReference();
        again->dropReference();
    }
    EXPECT_EQ(FScriptEngineList::instance(), nullptr);
    EXPECT_EQ(TestScriptEngine::live, 0);
    EXPECT_EQ(TestScriptRuntime::live, 0);
}

TEST_F(ScriptBindingTest, AnEngineThatFailsIsDroppedAndNotListed) {
    registerEngine();
    // The expected count depends on where the failure occurs. An engine that lacks the interface
    // or fails to initialize is not listed, while one that initializes but cannot make a runtime
    // stays listed, giving 1.
    struct Case {
        bool answersEngine;
        int32 initializeAnswer;
        int32 runtimeAnswer;
        int32 listed;
    };
    for (const Case& c :
         {Case{false, kResultOk, kResultOk, 0}, Case{true, kResultFalse, kResultOk, 0},
          Case{true, kResultOk, kResultFalse, 1}}) {
        TestScriptEngine::next = {c.answersEngine, c.initializeAnswer, c.runtimeAnswer};
        FScriptEngineList engines;
        EXPECT_EQ(engines.createRuntime(), nullptr);
        EXPECT_EQ(engines.getCount(), c.listed);
        if (!c.listed) {
            // A listed engine lives until its list goes out of scope, so that case is covered by
            // the check after the loop.
            EXPECT_EQ(TestScriptEngine::live, 0);
        }
    }
    EXPECT_EQ(TestScriptEngine::live, 0);
}

TEST_F(ScriptContextTest, HooksTheRuntimeAndCompiles) {
    EXPECT_EQ(runtime->attached, context);
    EXPECT_EQ(runtime->hook, static_cast<IScriptErrorHook*>(context));
    EXPECT_TRUE(runtime->hookBeforeAttach);

    // Null or empty source gives handle 0 without reaching the runtime, even when a length of 5 is
    // passed.
    EXPECT_EQ(context->run("", -1, "main"), 0);
    EXPECT_EQ(context->run(nullptr, 5, "main"), 0);
    EXPECT_TRUE(runtime->compiled.empty());

    EXPECT_EQ(context->run("a = 1; b = 2", -1, "main"), 1);
    // A length of -1 takes the whole string, while 5 cuts "a = 1; b = 2" down to "a = 1". Handles
    // count up from 1 in compile order.
    EXPECT_EQ(context->run("a = 1; b = 2", 5, "other"), 2);
    EXPECT_EQ(runtime->compiled, (std::vector<std::string>{"a = 1; b = 2", "a = 1"}));
    EXPECT_EQ(runtime->sources, (std::vector<std::string>{"main", "other"}));
    EXPECT_EQ(runtime->compileFlags, 0);

    runtime->compileAnswer = kResultFalse;
    // A failed compile also returns 0, so the result alone does not tell it from empty source.
    EXPECT_EQ(context->run("broken", -1, "main"), 0);
    // The context held the last runtime reference, so dropping it brings the live count to zero.
    context->dropReference();
    context = nullptr;
    EXPECT_EQ(TestScriptRuntime::live, 0);
}

TEST_F(ScriptContextTest, ErrorsGoToTheConsoleOnlyWhenOneIsSet) {
    IScriptErrorHook* hook = runtime->hook;
    ScriptErrorRecord record{0, 0, 0, "token", "main", 3, 0, "unexpected end"};
    hook->reportError(&record);  // no console: nothing happens

    auto* console = new RecordingConsole;
    context->setConsole(console);
    hook->reportError(&record);
    record.code = 7;
    hook->reportError(&record);
    // Code 0 prints no number, but -2 does, so the rule is nonzero rather than positive. Null
    // strings print as empty text, which leaves the space before the line break.
    ScriptErrorRecord empty{0, 0, -2, nullptr, nullptr, 0, 0, nullptr};
    hook->reportError(&empty);
    EXPECT_EQ(console->output,
              "main(3): Error : 'token' unexpected end\n"
              "main(3): Error 7: 'token' unexpected end\n"
              "(0): Error -2: '' \n");
    console->dropReference();  // the context keeps its own reference
    console->output.clear();
    hook->reportError(&record);
    EXPECT_EQ(console->output, "main(3): Error 7: 'token' unexpected end\n");
}

TEST_F(ScriptContextTest, ScriptsExecuteAndReleaseTheirHandle) {
    auto* script = new FScript(context->run("x", -1, "main"), context);
    context->dropReference();  // the script keeps the context
    context = nullptr;

    // Passing no result is allowed: the runtime is told that none is wanted and the call still
    // succeeds.
    EXPECT_TRUE(script->execute(nullptr));
    EXPECT_FALSE(runtime->hadResult);

    runtime->value.setInt(42);
    CmVariant result;
    EXPECT_TRUE(script->execute(&result));
    EXPECT_TRUE(runtime->hadResult);
    EXPECT_EQ(result.kind(), CmVariant::kInteger);
    EXPECT_EQ(result.toInt64(), 42);

    runtime->executeAnswer = kResultFalse;
    runtime->value.setInt(7);
    // A failed run leaves the caller's result alone: it stays 42 although the runtime now holds 7.
    // The attempt is still recorded, making three runs of handle 1.
    EXPECT_FALSE(script->execute(&result));
    EXPECT_EQ(result.toInt64(), 42);
    EXPECT_EQ(runtime->executed, (std::vector<int32>{1, 1, 1}));

    // The extra reference keeps the runtime readable after the script lets go of the context. The
    // final drop returning 0 proves that nobody else still held it.
    runtime->addReference();
    script->dropReference();
    EXPECT_EQ(runtime->released, std::vector<int32>{1});
    EXPECT_EQ(runtime->dropReference(), 0);
}

namespace {

class TestScriptObject : public FScriptObject {
public:
    explicit TestScriptObject(bool withStore) {
        if (withStore)
            properties = new FIntAttributeList;
    }
    const char* getName() override { return "Test"; }
};

}  // namespace

TEST(FScriptObject, StoresPropertiesByKind) {
    auto* object = new TestScriptObject(true);
    IScriptObject* scripted = nullptr;
    // A successful query adds a reference, which is why the object is dropped twice at the end.
    ASSERT_EQ(object->getInterface(IScriptObject::iid, reinterpret_cast<void**>(&scripted)),
              kResultOk);
    EXPECT_EQ(scripted, static_cast<IScriptObject*>(object));
    EXPECT_STREQ(scripted->getName(), "Test");

    VariantValue in;
    in.setInt(-5);
    EXPECT_EQ(scripted->setProperty(1, &in), kResultOk);
    in.setFloat(2.5);
    EXPECT_EQ(scripted->setProperty(2, &in), kResultOk);
    // Null strings of either width are stored as empty strings and keep their kind, unlike a null
    // object.
    in.setString8(nullptr);
    EXPECT_EQ(scripted->setProperty(3, &in), kResultOk);
    in.setString16(nullptr);
    EXPECT_EQ(scripted->setProperty(4, &in), kResultOk);
    in.setString8("abc");
    in.type |= VariantValue::kOwner;  // the owned bit is ignored: the store copies
    EXPECT_EQ(scripted->setProperty(5, &in), kResultOk);
    // Clears the owner bit before the value is reused, so the string literal is not taken for
    // memory to free.
    in.type = VariantValue::kEmpty;
    auto* target = new FObject;
    in.setObject(target);
    EXPECT_EQ(scripted->setProperty(6, &in), kResultOk);
    in.setObject(nullptr);
    EXPECT_EQ(scripted->setProperty(7, &in), kResultOk);

    VariantValue out;
    EXPECT_EQ(scripted->getProperty(1, &out), kResultOk);
    EXPECT_EQ(out.type, VariantValue::kInteger);
    EXPECT_EQ(out.intValue, -5);
    EXPECT_EQ(scripted->getProperty(2, &out), kResultOk);
    EXPECT_EQ(out.type, VariantValue::kFloat);
    EXPECT_EQ(out.floatValue, 2.5);
    EXPECT_EQ(scripted->getProperty(3, &out), kResultOk);
    EXPECT_EQ(out.type, VariantValue::kString8);
    EXPECT_STREQ(out.string8, "");
    EXPECT_EQ(scripted->getProperty(4, &out), kResultOk);
    EXPECT_EQ(out.type, VariantValue::kString16);
    EXPECT_EQ(std::u16string(out.string16), u"");
    EXPECT_EQ(scripted->getProperty(5, &out), kResultOk);
    EXPECT_EQ(out.type, VariantValue::kString8);
    EXPECT_STREQ(out.string8, "abc");
    EXPECT_EQ(scripted->getProperty(6, &out), kResultOk);
    EXPECT_EQ(out.type, VariantValue::kObject);
    // The stored object comes back inside a delegating wrapper, so identity has to be checked
    // through the wrapper's instance and not on the returned pointer.
    auto* holder = dynamic_cast<CmDelegatingUnknown*>(static_cast<FObject*>(out.object));
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->getInstance(), static_cast<FUnknown*>(target));
    EXPECT_EQ(scripted->getProperty(7, &out), kResultFalse);  // a null object stores nothing
    EXPECT_EQ(scripted->getProperty(99, &out), kResultFalse);
    EXPECT_EQ(out.type, VariantValue::kObject);  // left as it was

    EXPECT_EQ(scripted->invokeMethod(0, nullptr, nullptr), kResultFalse);
    scripted->dropReference();
    object->dropReference();
    target->dropReference();
}

// With no store both calls are refused, and the failed read leaves the caller's value at 1.
TEST(FScriptObject, WithoutAStoreHandlesNoProperty) {
    TestScriptObject object(false);
    VariantValue value;
    value.setInt(1);
    EXPECT_EQ(object.setProperty(1, &value), kResultFalse);
    EXPECT_EQ(object.getProperty(1, &value), kResultFalse);
    EXPECT_EQ(value.intValue, 1);
}
