/*
 * Tests how a script context, its global objects and compiled scripts work together, using an
 * engine that records what it is asked to do and executes nothing real. Each fixture test starts
 * with a fresh context that has defined its globals and made itself the default. Running a script
 * binds a view and its port to those globals for the length of the run, which the tests observe
 * from the engine's body callback. Further tests cover which descriptions may compile scripts, and
 * how everything behaves with no engine at all.
 */
#include "gui/descriptions/uiscriptcontext.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "containers/iptr.h"
#include "gui/descriptions/fscriptnodes.h"
#include "gui/descriptions/ugraphicsview.h"
#include "gui/descriptions/uidescription.h"
#include "gui/descriptions/uiscript.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/descriptions/usdrawobjects.h"
#include "gui/views/udrawport.h"
#include "gui/views/uieventcollection.h"
#include "gui/views/uview.h"
#include "nodesupport.h"
#include "storage/fpath.h"
#include "support/recordingscriptengine.h"
#include "support/wizardtestkit.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// A context on the recording engine with its globals defined.
class ScriptContextTest : public ::testing::Test {
protected:
    // The default context is a static that the first context claims, so a context left over from
    // another test would keep this one from becoming the default. The assertion stops the test
    // before that confuses its results.
    void SetUp() override {
        ASSERT_EQ(UIScriptContext::defaultContext, nullptr);
        engine = new RecordingScriptEngine;
        context = new UIScriptContext(engine);
        ASSERT_TRUE(context->defineGlobals());
    }
    void TearDown() override { context->dropReference(); }

    // Calls a method of a global by its number, much as a running script would, and hands back
    // only the answer code. The result is emptied here because no caller looks at it.
    int32 invoke(const char* global, int32 method, std::vector<VariantValue> values) {
        ScriptCall call(std::move(values), engine);
        VariantValue result;
        int32 answer = engine->global(global)->invokeMethod(method, &call.args, &result);
        result.empty();
        return answer;
    }

    RecordingScriptEngine* engine = nullptr;
    UIScriptContext* context = nullptr;
};

TEST_F(ScriptContextTest, DefinesItsGlobalsInOrderAndBecomesTheDefault) {
    EXPECT_EQ(UIScriptContext::defaultContext, context);
    EXPECT_EQ(engine->getContext(), context);
    EXPECT_EQ(engine->order,
              (std::vector<std::string>{"object port", "object scheme", "object skin",
                                        "object alert", "object console", "object view",
                                        "object theApp", "class Bitmap", "class Rect",
                                        "class Timer", "function DebugPrint"}));
    ASSERT_EQ(engine->functions.size(), 1u);
    EXPECT_EQ(engine->functions[0].argumentCount, 1);
    EXPECT_EQ(engine->functions[0].flags, 0);
    ScriptCall anything({scriptString("x")});
    VariantValue result;
    EXPECT_EQ(engine->functions[0].function(&anything.args, &result), kResultOk);
    EXPECT_TRUE(result.isEmpty());
    EXPECT_EQ(engine->global("port"), context->getPortObject());
    EXPECT_EQ(engine->global("view"), context->getViewObject());
}

// Creating a second context must not take the default over, and dropping it must not clear a
// default that belongs to another context.
TEST_F(ScriptContextTest, TheDefaultGoesWithTheContext) {
    auto* second = new UIScriptContext(new RecordingScriptEngine);
    EXPECT_EQ(UIScriptContext::defaultContext, context) << "the first stays the default";
    second->dropReference();
    EXPECT_EQ(UIScriptContext::defaultContext, context);
}

TEST_F(ScriptContextTest, ARunForAViewBindsViewAndPortOnlyWhileItRuns) {
    UView view(URect(0, 0, 40, 30), "Meter");
    int32 widthDuringRun = -1;
    UDrawPort* portDuringRun = nullptr;
    // The engine calls this body while it executes a script, so it is the one place where the
    // temporary binding can be seen. Property 1 of the view object is the width, here 40 - 0 = 40.
    engine->body = [&] {
        VariantValue width;
        if (context->getViewObject()->getProperty(1, &width) == kResultOk)
            widthDuringRun = int32(width.intValue);
        portDuringRun = context->getPortObject()->getPort();
    };
    int32 handle = context->run("draw()", -1, "@draw");
    ASSERT_NE(handle, 0);
    auto* script = new UIScript(handle);
    script->run(&view);
    EXPECT_EQ(widthDuringRun, 40);
    EXPECT_NE(portDuringRun, nullptr);

    VariantValue width;
    // With the run over nothing is bound any more, so the property read and the port method both
    // answer kResultFalse instead of reaching the old view.
    EXPECT_EQ(context->getViewObject()->getProperty(1, &width), kResultFalse);
    EXPECT_EQ(invoke("port", 0, {scriptInt(1), scriptInt(2)}), kResultFalse);
    EXPECT_EQ(context->getPortObject()->getPort(), nullptr);

    engine->body = nullptr;
    // The script's run reports the engine's answer: false for kResultFalse, true for kResultOk. A
    // null view is accepted in both cases.
    engine->executeAnswer = kResultFalse;
    EXPECT_FALSE(script->run(nullptr));
    engine->executeAnswer = kResultOk;
    EXPECT_TRUE(script->run(nullptr));
    script->dropReference();
    // Dropping the last reference gives the compiled handle back to the engine exactly once.
    EXPECT_EQ(engine->released, std::vector<int32>{handle});
}

TEST_F(ScriptContextTest, AScriptHandlerRunsItsScriptWithItsView) {
    UView view(URect(0, 0, 40, 30), "Meter");
    int32 widthDuringRun = -1;
    engine->body = [&] {
        VariantValue width;
        if (context->getViewObject()->getProperty(1, &width) == kResultOk)
            widthDuringRun = int32(width.intValue);
    };
    auto* script = new UIScript(context->run("draw()", -1, "@draw"));
    // The handler keeps the script together with the view, so execute() needs no arguments and
    // still binds and unbinds the view around the run.
    auto* handler = new UIScriptExecutor(script, &view);
    handler->execute();
    EXPECT_EQ(widthDuringRun, 40);
    EXPECT_EQ(context->getViewObject()->getView(), nullptr);
    engine->body = nullptr;
    handler->dropReference();
    script->dropReference();
}

TEST_F(ScriptContextTest, SetViewIgnoresWhatIsNoView) {
    UView view(URect(0, 0, 10, 10), nullptr);
    context->setView(&view);
    // A URect is an object of another class. It leaves the earlier binding in place, while a null
    // pointer clears the view and the port together.
    URect notAView;
    context->setView(&notAView);
    EXPECT_EQ(context->getViewObject()->getView(), &view);
    EXPECT_NE(context->getPortObject()->getPort(), nullptr);
    context->setView(nullptr);
    EXPECT_EQ(context->getViewObject()->getView(), nullptr);
    EXPECT_EQ(context->getPortObject()->getPort(), nullptr);
}

// Scripts of a skin read from a file never compile, so a downloaded skin
// runs no code; descriptions built into the program do.
TEST_F(ScriptContextTest, OnlyBuiltInDescriptionsCompileTheirScripts) {
    const char* xml =
        "<skin><scripts><script name=\"onLoad\">go()</script>"
        "<script name=\"paint\">paint()</script></scripts></skin>";
    auto builtIn = preparedDescription(xml);
    ASSERT_NE(builtIn, nullptr);
    builtIn->runOnLoadScript();
    // Only the onLoad script has been compiled so far. The paint script waits until getScript()
    // asks for it, and a second request returns the same object.
    EXPECT_EQ(engine->sources, std::vector<std::string>{"@onLoad"});
    EXPECT_EQ(engine->executed.size(), 1u);
    UIScript* paint = builtIn->getScript("paint");
    ASSERT_NE(paint, nullptr);
    EXPECT_TRUE(paint->isCompiled());
    EXPECT_EQ(builtIn->getScript("paint"), paint) << "compiled once";

    auto fromFile = preparedDescription(xml);
    FPath file(ConstString(u"/skins/Blue/skin.xml"), FPath::kFile);
    // Giving the description a file as its location is the only difference from the built-in one
    // above, which was made from the same text.
    fromFile->setResourceLocation(nullptr, &file);
    fromFile->runOnLoadScript();
    EXPECT_EQ(fromFile->getScript("paint"), nullptr);
    // The two compilations are onLoad and paint of the built-in description; one attempt for the
    // file's scripts would raise the count to 3.
    EXPECT_EQ(engine->compiled.size(), 2u) << "nothing of the file was compiled";
}

// A switch's "script:" and "inline:" handlers are made only for a
// description built into the program; read from a file it gets none.
TEST_F(ScriptContextTest, SwitchScriptHandlersComeOnlyWithBuiltInDescriptions) {
    const char* xml =
        "<skin><scripts><script name=\"down\">down()</script></scripts><templates>"
        "<template name=\"T\"><switch size=\"0,0,20,20\" onMousedown=\"script:down\" "
        "onMouseup=\"inline:up()\" onMouseover=\"script:missing\"/></template>"
        "</templates></skin>";
    ScriptedController controller;
    UIEventCollection& events = UIEventCollection::instance();
    for (bool fromFile : {false, true}) {
        UIWizard wizard;
        wizard.addDescription(xml);
        FPath file(ConstString(u"/skins/Blue/skin.xml"), FPath::kFile);
        if (fromFile)
            wizard.getDescription()->setResourceLocation(nullptr, &file);
        Held<UView> parent(new UView(URect(0, 0, 50, 50), nullptr));
        FTagNode* element = wizard.getDescription()->findTemplate("T")->getChild(0);
        UView* view = wizard.buildView(parent.get(), element, &controller);
        ASSERT_NE(view, nullptr);
        // Event 0 is the mouse-over handler, which names a script that does not exist, so it stays
        // empty in both passes. Events 2 and 3 belong to the button handlers and are set only in
        // the built-in pass.
        EXPECT_EQ(events.getHandler(view, 0), nullptr) << "no such script";
        EXPECT_EQ(events.getHandler(view, 2) != nullptr, !fromFile) << fromFile;
        EXPECT_EQ(events.getHandler(view, 3) != nullptr, !fromFile) << fromFile;
    }
}

TEST_F(ScriptContextTest, AGraphicsViewRunsItsScriptBeforeItsChildren) {
    std::vector<std::string> log;
    engine->body = [&] {
        log.push_back(context->getViewObject()->getView() ? "script with view" : "unbound");
    };
    auto* script = new UIScript(context->run("paint()", -1, "@paint"));
    auto* view = new UGraphicsView(URect(0, 0, 20, 20), u"Graph", script);
    // The view took its own reference, so the test can give up its own and still draw with the
    // script.
    script->dropReference();
    view->drawContent(URect(0, 0, 20, 20));
    EXPECT_EQ(log, std::vector<std::string>{"script with view"});
    EXPECT_EQ(context->getViewObject()->getView(), nullptr);

    engine->executeAnswer = kResultFalse;
    view->drawContent(URect(0, 0, 20, 20));  // a failing script still lets it draw
    // The body logs its line before the engine answers kResultFalse, so the failed run counts as
    // well.
    EXPECT_EQ(log.size(), 2u);
    auto* copy = static_cast<UGraphicsView*>(view->clone());
    view->dropReference();
    EXPECT_EQ(copy->getScript(), script) << "the copy holds its own reference";
    copy->dropReference();
    // View and copy shared one script, so its handle is released once, when the copy, its last
    // holder, goes.
    EXPECT_EQ(engine->released.size(), 1u);
}

TEST(UIScriptContextWithoutEngine, DescriptionsWithScriptsBuildUnchanged) {
    ASSERT_EQ(UIScriptContext::defaultContext, nullptr);
    // A failed initialization must leave the default null, since the steps below rely on there
    // being no context.
    EXPECT_FALSE(UIScriptContext::initialize()) << "no engine ships";
    EXPECT_EQ(UIScriptContext::defaultContext, nullptr);
    auto description = preparedDescription(
        "<skin><scripts><script name=\"onLoad\">go()</script></scripts></skin>");
    ASSERT_NE(description, nullptr);
    description->runOnLoadScript();
    EXPECT_EQ(description->getScript("onLoad"), nullptr);
    // A script can also be made straight from its node. Without a context it stays uncompiled, and
    // run() answers false.
    auto* shown = new UIScript(description->findScript("onLoad"));
    EXPECT_FALSE(shown->isCompiled());
    EXPECT_FALSE(shown->run(nullptr));
    shown->dropReference();
}

}  // namespace
