/*
 * Calls the objects a script sees as scheme, skin, application, timer, alert and console through
 * their numbered properties and methods, and checks both the status code and the value handed
 * back. Arguments travel in a ScriptCall built by invokeService, or by the timer fixture's make,
 * and the answer comes back in a VariantValue. Much of what these objects read is shared static
 * state: the main scheme, the allowed commands and the timer hooks. A test or its fixture sets
 * that state before the calls and resets it afterwards, so that nothing carries over into a later
 * test.
 */
#include "gui/descriptions/usserviceobjects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/fmessage.h"
#include "edit/commands/gcommandmanager.h"
#include "edit/commands/iactionmanager.h"
#include "gui/core/utimerface.h"
#include "gui/descriptions/uidescription.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/graphics/ucolor.h"
#include "gui/views/uscheme.h"
#include "nodesupport.h"
#include "support/recordingapplication.h"
#include "support/recordingconsole.h"
#include "support/recordingscriptengine.h"
#include "support/scripteddialogs.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// The ScriptCall lives only until this function returns, so an argument must not be expected to
// outlast the call. The engine stays null for objects that are tested without a running script.
int32 invokeService(IScriptObject* object, int32 method, std::vector<VariantValue> values,
                    VariantValue* result, IScriptRuntime* engine = nullptr) {
    ScriptCall call(std::move(values), engine);
    return object->invokeMethod(method, &call.args, result);
}

// A value of another kind becomes -999, a number no test here expects, so a wrong type fails the
// comparison instead of passing as 0.
int64 intOf(const VariantValue& value) {
    return value.kind() == VariantValue::kInteger ? value.intValue : -999;
}

TEST(ScriptScheme, ReadsMetricsAndColoursOfTheApplicationScheme) {
    UScheme scheme;
    // Channels have 16 bits and the script integer takes the high byte of each, with red lowest:
    // 0x1100, 0x2200, 0x3300 reads back as 0x332211 from property 18.
    scheme.getColor(UScheme::findColor("buttonface")).setChannels(0x1100, 0x2200, 0x3300);
    scheme.getColor(UScheme::findColor("datafieldledback")).setChannels(0xFF00, 0, 0);
    scheme.setSkinColor("accent", UColor(0x0000FFu));
    // The static pointer refers to a local object, so it has to be cleared before the test
    // returns. The checks in between are EXPECT, not ASSERT, so that a failing one cannot skip the
    // reset.
    UScheme::mainScheme = &scheme;
    USScheme object;
    VariantValue value;
    EXPECT_EQ(object.getProperty(0, &value), kResultOk);
    EXPECT_EQ(intOf(value), scheme.getMetric(0));
    EXPECT_EQ(object.getProperty(18, &value), kResultOk);
    EXPECT_EQ(intOf(value), 0x332211);
    EXPECT_EQ(object.getProperty(56, &value), kResultOk);
    EXPECT_EQ(intOf(value), 0x0000FF);
    // Property 56 is the last one that answers here; 57 is refused, and so is writing, even to a
    // property that can be read.
    EXPECT_EQ(object.getProperty(57, &value), kResultFalse);
    EXPECT_EQ(object.setProperty(0, &value), kResultFalse);

    EXPECT_EQ(invokeService(&object, 0, {scriptString("accent")}, &value), kResultOk);
    EXPECT_EQ(intOf(value), 0xFF0000) << "blue in bits 16-23";
    // An unknown name still succeeds and yields the colour of a default UColor, whereas an empty
    // or absent name is refused.
    EXPECT_EQ(invokeService(&object, 0, {scriptString("nothing")}, &value), kResultOk);
    UColor first;
    EXPECT_EQ(intOf(value), USScheme::colorInteger(first.red, first.green, first.blue));
    EXPECT_EQ(invokeService(&object, 0, {scriptString("")}, &value), kResultFalse);
    EXPECT_EQ(invokeService(&object, 0, {}, &value), kResultFalse);
    UScheme::mainScheme = nullptr;
}

TEST(ScriptSkin, HandsOutOneBitmapObjectPerNameUntilTheSkinChanges) {
    UIWizard wizard;
    UIDescription* description = preparedDescription("<skin/>").release();
    wizard.setDescription(description);
    // The pointer was released from its holder, so the test has a reference of its own to give up
    // once the wizard has the description.
    description->dropReference();
    USSkin skin;
    IScriptObject* bitmap = USBitmap::create(nullptr);
    IScriptObject* rect = USRect::create(nullptr);
    VariantValue result;
    // Method 1 stores a bitmap under a name and method 0 looks it up. A rectangle or a missing
    // object is refused, and the lookup that follows shows that neither attempt left an entry
    // behind.
    EXPECT_EQ(invokeService(&skin, 1, {scriptString("dot"), scriptObject(rect)}, &result),
              kResultFalse);
    EXPECT_EQ(invokeService(&skin, 1, {scriptString("dot")}, &result), kResultFalse);
    EXPECT_EQ(invokeService(&skin, 0, {scriptString("dot")}, &result), kResultFalse);
    EXPECT_EQ(invokeService(&skin, 1, {scriptString("dot"), scriptObject(bitmap)}, &result),
              kResultOk);
    EXPECT_TRUE(result.isEmpty());

    ASSERT_EQ(invokeService(&skin, 0, {scriptString("dot")}, &result), kResultOk);
    ASSERT_EQ(result.type, VariantValue::kObject) << "not owned";
    FUnknown* first = result.object;
    // Compares the bitmaps inside the script objects, because the lookup need not return the very
    // object that was stored.
    EXPECT_EQ(static_cast<USBitmap*>(static_cast<CmObject*>(first))->getBitmap(),
              static_cast<USBitmap*>(bitmap)->getBitmap());
    ASSERT_EQ(invokeService(&skin, 0, {scriptString("dot")}, &result), kResultOk);
    EXPECT_EQ(result.object, first);
    // After the change the name must still resolve, but the object may be a new one, so the
    // earlier pointer is not used again.
    ISkinDependent::notifySkinChanged();
    ASSERT_EQ(invokeService(&skin, 0, {scriptString("dot")}, &result), kResultOk);
    EXPECT_NE(result.object, nullptr);
    bitmap->dropReference();
    rect->dropReference();
}

// The application is declared before the script object, so it is constructed first and destroyed
// last.
class ScriptApplicationTest : public ::testing::Test {
protected:
    // The allowed commands are static and would outlive the test's own object, letting a command
    // allowed in one test be performed in the next.
    void TearDown() override { USApplication::clearAllowedCommands(); }
    RecordingApplication application;
    USApplication object;
};

TEST_F(ScriptApplicationTest, CommandsNeedTwoNamesAndOnlyAllowedOnesArePerformed) {
    VariantValue result;
    EXPECT_EQ(invokeService(&object, 0, {scriptString("File")}, &result), kResultFalse);
    EXPECT_EQ(invokeService(&object, 0, {scriptString("File"), scriptString("")}, &result),
              kResultFalse);
    // Two non-empty names make the call valid, so it returns kResultOk; whether the command can be
    // performed is told by the result value alone.
    EXPECT_EQ(invokeService(&object, 0, {scriptString("File"), scriptString("Quit"), scriptInt(0)},
                            &result),
              kResultOk);
    EXPECT_EQ(intOf(result), 0) << "no command manager: not performable";
    EXPECT_FALSE(USApplication::isAllowed("File", "Quit"));
    USApplication::allowCommand("View", "Zoom");
    EXPECT_TRUE(USApplication::isAllowed("View", "Zoom"));
    // Category and name must match together: allowing Zoom in View does not open the rest of View.
    EXPECT_FALSE(USApplication::isAllowed("View", "Quit"));
}

// An outside handler of the category "Script Test" that records what it is
// asked: "do" when asked to perform, "test" when asked whether it can.
class RecordingActionHandler : public IActionHandler {
public:
    RecordingActionHandler() {
        // The manager pointer stays null if the interface is not available, which the test asserts
        // before it goes on.
        GCommandManager::instance()->getInterface(IActionManager2::iid,
                                                  reinterpret_cast<void**>(&manager));
        if (manager)
            manager->addActionHandler(this);
    }
    // Unregisters before giving up the manager reference. The handler lives on the test's stack,
    // so a manager that still listed it would later call a destroyed object.
    ~RecordingActionHandler() {
        if (!manager)
            return;
        manager->removeActionHandler(this);
        manager->dropReference();
    }
    int32 getInterface(const FUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    // Counting is left out because the handler's lifetime is its scope; dropReference must never
    // delete it.
    int32 addReference() override { return 1; }
    int32 dropReference() override { return 1; }
    // Other categories get 1 instead of kDone and leave no record, so commands meant for other
    // handlers cannot disturb the expected list.
    int32 interpret(const char* category, const char* name, bool test) override {
        if (std::string(category) != "Script Test")
            return 1;
        calls.push_back(std::string(test ? "test " : "do ") + name);
        return IActionManager::kDone;
    }

    IActionManager2* manager = nullptr;
    std::vector<std::string> calls;
};

// A script performs only the commands allowed to it; any other it may only
// test.
TEST_F(ScriptApplicationTest, ARefusedCommandIsOnlyTestedAndAnAllowedOneIsPerformed) {
    RecordingActionHandler handler;
    ASSERT_NE(handler.manager, nullptr);
    USApplication::allowCommand("Script Test", "Allowed");
    // The optional third argument chooses between performing and testing. For an allowed command,
    // leaving it out or passing a text performs, and 0 only tests; for a refused command even 1
    // ends in a test.
    struct Case {
        const char* name;
        std::vector<VariantValue> more;  // after category and name
        const char* asked;
    } cases[] = {
        {"Refused", {}, "test Refused"},
        {"Refused", {scriptInt(1)}, "test Refused"},
        {"Allowed", {}, "do Allowed"},
        {"Allowed", {scriptString("any")}, "do Allowed"},
        {"Allowed", {scriptInt(0)}, "test Allowed"},
    };
    for (const Case& c : cases) {
        handler.calls.clear();
        // Room for all at once: a growing vector would copy its holders and
        // leave the old copies owning their texts.
        std::vector<VariantValue> arguments;
        arguments.reserve(2 + c.more.size());
        arguments.push_back(scriptString("Script Test"));
        arguments.push_back(scriptString(c.name));
        arguments.insert(arguments.end(), c.more.begin(), c.more.end());
        VariantValue result;
        ASSERT_EQ(invokeService(&object, 0, std::move(arguments), &result), kResultOk) << c.asked;
        EXPECT_EQ(handler.calls, std::vector<std::string>{c.asked});
        // The result is 1 for a test as well as for a performed command, so only the recorded call
        // tells the two apart.
        EXPECT_EQ(intOf(result), 1) << c.asked;
    }
    // A holder frees what it owns only when emptied.
    for (Case& c : cases)
        for (VariantValue& value : c.more) value.empty();
}

TEST_F(ScriptApplicationTest, NameAndVersionAreBorrowedFromTheApplication) {
    application.setApplicationStrings(u"1.2.3", u"");
    VariantValue value;
    ASSERT_EQ(object.getProperty(1, &value), kResultOk);
    // The value points at text that belongs to the application, so it must be copied, as String
    // does here, if it is to be kept.
    EXPECT_FALSE(value.isOwner());
    EXPECT_EQ(text8(String(value)), "1.2.3");
    EXPECT_EQ(object.getProperty(7, &value), kResultOk);
    EXPECT_EQ(object.setProperty(0, &value), kResultFalse);
}

TEST(ScriptApplicationAlone, RefusesWithoutAnApplication) {
    // An application left over from elsewhere would make the refusals below meaningless, so the
    // test stops here if there is one.
    ASSERT_EQ(getApplication(), nullptr);
    USApplication object;
    VariantValue value;
    EXPECT_EQ(object.getProperty(0, &value), kResultFalse);
    // Both names are given, so the refusal can only come from the missing application.
    EXPECT_EQ(invokeService(&object, 0, {scriptString("a"), scriptString("b")}, &value),
              kResultFalse);
}

// Timers made through the timer face are recorded; a test sends the ticks.
class ScriptTimerTest : public ::testing::Test {
protected:
    // The hooks capture nothing and therefore record through the static lists. The URect merely
    // serves as an object with a reference count: make hands out one reference and destroy drops
    // it.
    void SetUp() override {
        UTimerFace::make = [](CmObject* target, int32, int32 interval) -> CmObject* {
            started().push_back(interval);
            targets().push_back(target);
            return new URect;
        };
        UTimerFace::destroy = [](CmObject* timer) {
            ended()++;
            timer->dropReference();
        };
        // The lists are function-local statics that keep their contents from test to test, so they
        // are emptied before each one.
        started().clear();
        targets().clear();
        ended() = 0;
        context = new FScriptContext(engine);
    }
    // A running timer calls the destroy hook from its destructor, so a test must drop its timer
    // before the hooks are cleared here.
    void TearDown() override {
        context->dropReference();
        UTimerFace::make = nullptr;
        UTimerFace::destroy = nullptr;
    }
    static std::vector<int32>& started() {
        static std::vector<int32> list;
        return list;
    }
    static std::vector<CmObject*>& targets() {
        static std::vector<CmObject*> list;
        return list;
    }
    static int32& ended() {
        static int32 count = 0;
        return count;
    }
    // Values are the period, then the function. The call is gone when this returns, so the timer
    // must already have taken what it needs; the caller has to drop the timer.
    USTimer* make(std::vector<VariantValue> values) {
        ScriptCall call(std::move(values), engine);
        return static_cast<USTimer*>(USTimer::create(&call.args));
    }

    RecordingScriptEngine* engine = new RecordingScriptEngine;
    FScriptContext* context = nullptr;
};

TEST_F(ScriptTimerTest, StartWithoutAFunctionRaisesAScriptError) {
    USTimer* timer = make({});
    EXPECT_EQ(timer->getPeriod(), 100u);
    VariantValue result;
    // The call itself succeeds; the failure shows as result 0 and an error reported to the engine,
    // and no timer is requested.
    EXPECT_EQ(invokeService(timer, 0, {}, &result), kResultOk);
    EXPECT_EQ(intOf(result), 0);
    EXPECT_EQ(engine->errors, std::vector<std::string>{"Timer::onTimer not assigned!"});
    EXPECT_TRUE(started().empty());
    timer->dropReference();
}

TEST_F(ScriptTimerTest, PeriodsConvertUnsignedAndZeroKeepsTheDefault) {
    USTimer* timer = make({scriptInt(0), scriptFunction(7)});
    EXPECT_EQ(timer->getPeriod(), 100u);
    EXPECT_EQ(timer->getFunction(), 7);
    // The period is unsigned, so -1 wraps to 0xFFFFFFFF. A text that is no number then leaves that
    // period alone, while the same text assigned as the function clears it to 0.
    VariantValue minusOne = scriptInt(-1);
    EXPECT_EQ(timer->setProperty(0, &minusOne), kResultOk);
    EXPECT_EQ(timer->getPeriod(), 0xFFFFFFFFu);
    VariantValue text = scriptString("fast");
    timer->setProperty(0, &text);
    EXPECT_EQ(timer->getPeriod(), 0xFFFFFFFFu);
    VariantValue handle;
    ASSERT_EQ(timer->getProperty(1, &handle), kResultOk);
    EXPECT_EQ(handle.type, kScriptFunction);
    EXPECT_EQ(handle.intValue, 7);
    timer->setProperty(1, &text);
    EXPECT_EQ(timer->getFunction(), 0);
    timer->dropReference();
}

TEST_F(ScriptTimerTest, TicksGoOnWhileTheFunctionAnswersNonzero) {
    USTimer* timer = make({scriptInt(40), scriptFunction(3)});
    VariantValue result;
    EXPECT_EQ(invokeService(timer, 0, {}, &result), kResultOk);
    EXPECT_EQ(intOf(result), 1);
    EXPECT_EQ(started(), std::vector<int32>{40});
    // The timer names itself as the target, so ticks arrive at its own handleMessage.
    EXPECT_EQ(targets(), std::vector<CmObject*>{timer});
    invokeService(timer, 0, {}, &result);
    EXPECT_EQ(started().size(), 1u) << "a running timer keeps running";

    FMessage tick("Timer");
    engine->onCall = [] { return scriptInt(1); };
    EXPECT_NE(timer->handleMessage(tick), 0);
    EXPECT_TRUE(timer->isRunning());
    // With no answer from the function the tick still counts as handled, hence nonzero, but the
    // timer is ended. A message other than the tick returns 0.
    engine->onCall = nullptr;
    EXPECT_NE(timer->handleMessage(tick), 0);
    EXPECT_FALSE(timer->isRunning()) << "a function that answers nothing stops it";
    EXPECT_EQ(engine->calls, (std::vector<int32>{3, 3}));
    EXPECT_EQ(engine->callArgumentCounts, (std::vector<int32>{0, 0}));
    EXPECT_EQ(ended(), 1);
    FMessage other("Other");
    EXPECT_EQ(timer->handleMessage(other), 0);

    // A stopped timer can be started again. Counting the ends: 1 from the unanswered tick, 2 from
    // method 1, and 3 from dropping the timer while it runs.
    invokeService(timer, 0, {}, &result);
    EXPECT_EQ(invokeService(timer, 1, {}, &result), kResultOk);
    EXPECT_EQ(intOf(result), 1);
    EXPECT_EQ(ended(), 2);
    invokeService(timer, 0, {}, &result);
    timer->dropReference();
    EXPECT_EQ(ended(), 3) << "the destructor stops a running timer";
}

TEST(ScriptAlertAndConsole, WarnShowsTextAndPrintNeedsAConsole) {
    ScriptedDialogs dialogs;
    dialogs.alertAnswers = {1, 1};
    USAlert alert;
    VariantValue result;
    // A number is shown as its text, "12". Empty text and a missing argument also return kResultOk
    // but open no dialog, so one alert is recorded for three calls.
    EXPECT_EQ(invokeService(&alert, 0, {scriptInt(12)}, &result), kResultOk);
    EXPECT_EQ(invokeService(&alert, 0, {scriptString("")}, &result), kResultOk);
    EXPECT_EQ(invokeService(&alert, 0, {}, &result), kResultOk);
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0].text, u"12");

    auto* context = new FScriptContext(nullptr);
    USConsole console(context);
    // Without a console the text is dropped and the call still succeeds. The same object prints
    // once the context is given a console, so it must look the console up when printing, not when
    // it is made.
    EXPECT_EQ(invokeService(&console, 0, {scriptString("quiet")}, &result), kResultOk);
    auto* output = new RecordingConsole;
    context->setConsole(output);
    EXPECT_EQ(invokeService(&console, 0, {scriptString("hello")}, &result), kResultOk);
    EXPECT_EQ(output->output, "hello");
    output->dropReference();
    context->dropReference();
}

}  // namespace
