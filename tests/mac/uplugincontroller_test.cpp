// A plug-in's controller as a framework controller: its parameters bound by
// name as values, its conditions, sub-controllers, commands, apply and
// preset state.
#include "frame/mac/plugin/uplugincontroller.h"

#include <gtest/gtest.h>

#include <limits>

#include "components/fmessage.h"
#include "containers/fattributes.h"
#include "edit/commands/gaction.h"
#include "frame/mac/plugin/upluginvalue.h"
#include "gui/descriptions/fviewnode.h"
#include "gui/descriptions/uguidescription.h"
#include "gui/popups/upresetcontroller.h"
#include "gui/views/uview.h"
#include "support/plugcontrollerdoubles.h"
#include "support/plugviewdoubles.h"

using namespace Kestrovan;

namespace {

// Counts only changes of value, so other messages from the watched object do not disturb the
// expected numbers.
class Watcher : public CmObject {
public:
    void objectUpdated(CmObject*, int32 message) override {
        if (message == UValue::kChanged)
            changes++;
    }
    int32 changes = 0;
};

class PluginControllerTest : public testing::Test {
protected:
    // The map keeps interface pointers, so each cast picks which face of the object is stored.
    // Level is a plug-in parameter, while Power is a framework value in the guise of one.
    void SetUp() override {
        plug.parameters["Level"] = static_cast<IParameter*>(&level);
        frameworkValue = new UValue;
        plug.parameters["Power"] = static_cast<IStringRepresentationTarget*>(frameworkValue);
        controller = new UPluginController(&plug);
    }
    // Runs after every test in this fixture, so any reference the controller or its values failed
    // to give back to the plug-in or to Level shows up here.
    void TearDown() override {
        controller->dropReference();
        frameworkValue->dropReference();
        EXPECT_EQ(plug.references, 1);
        EXPECT_EQ(level.references, 1);
    }
    // Sends a command message the way a menu would. The message owns the action, so nothing is
    // dropped here, and the result is the controller's raw answer.
    int32 answer(const char* id, const char* category, const char* name) {
        FMessage message(id);
        auto* action = new GAction(category, name);
        message.setObject("Action", action, FMessage::kOwn);
        return controller->notify(message);
    }

    // Value, minimum and maximum, in that order.
    TestPlugParameter level{3, 0, 10};
    TestPlugController plug;
    UValue* frameworkValue = nullptr;
    UPluginController* controller = nullptr;
};

TEST_F(PluginControllerTest, ValuesBindByName) {
    UValue* value = controller->getValue("Level");
    ASSERT_NE(value, nullptr);
    EXPECT_TRUE(value->isOfClass("UPluginValue", false));
    // The second request returns the same object, so code that binds to one name shares one value.
    EXPECT_EQ(controller->getValue("Level"), value);
    EXPECT_EQ(controller->getValue("Missing"), nullptr);
    // A parameter that is a framework value is handed out as it is.
    EXPECT_EQ(controller->getValue("Power"), frameworkValue);

    EXPECT_EQ(value->getValue(), 3);
    EXPECT_EQ(value->getMin(), 0);
    EXPECT_EQ(value->getMax(), 10);
    // Setting the value it already has does not reach the plug-in, so the count of sets stays 0.
    value->setValue(3);
    EXPECT_EQ(level.sets, 0);
    // 42 is limited to the maximum of 10 and arrives as a single set.
    value->setValue(42);
    EXPECT_EQ(level.value, 10);
    EXPECT_EQ(level.sets, 1);
    // Without the richer face the range stays the plug-in's.
    value->setMin(5);
    EXPECT_EQ(value->getMin(), 0);
    String text;
    value->toString(text);
    EXPECT_STREQ(text.chars8(), "10 steps");
    // The text is read back into the parameter: 7 in a range of 0 to 10 gives 0.7 normalized.
    value->fromString(u"7");
    EXPECT_EQ(level.value, 7);
    EXPECT_FLOAT_EQ(value->getNormalized(), 0.7f);
}

// A plug-in may give its parameter the whole int32 range: the normalized
// form spans it without overflowing.
TEST(PluginValueRange, TheNormalizedFormSpansRangesAsWideAsTheInt32Numbers) {
    struct Case {
        int32 min, max, value;
        float normalized;
    };
    // From -2000000000 to 2000000000 the width is 4000000000, more than an int32 can hold, and 0
    // lies halfway at 0.5. The last case uses the widest range there is.
    for (const Case& c : {Case{-2000000000, 1, 1, 1.f}, Case{-2000000000, 2000000000, 0, 0.5f},
                          Case{std::numeric_limits<int32>::min(), std::numeric_limits<int32>::max(),
                               std::numeric_limits<int32>::max(), 1.f}}) {
        SCOPED_TRACE(c.min);
        TestPlugParameter wide{c.value, c.min, c.max};
        TestPlugController plugIn;
        plugIn.parameters["Wide"] = static_cast<IParameter*>(&wide);
        auto* controller = new UPluginController(&plugIn);
        UValue* value = controller->getValue("Wide");
        ASSERT_NE(value, nullptr);
        EXPECT_NEAR(value->getNormalized(), c.normalized, 1e-6f);
        // Both ends have to be hit exactly. The largest int32 has no exact float form and rounds
        // up to 2147483648, which no longer fits, so going through float alone would miss it.
        value->setNormalized(0.f);
        EXPECT_EQ(wide.value, c.min);
        value->setNormalized(1.f);
        EXPECT_EQ(wide.value, c.max);
        controller->dropReference();
    }
}

TEST_F(PluginControllerTest, ValueFollowsTheParameter) {
    auto* value = static_cast<UPluginValue*>(controller->getValue("Level"));
    ASSERT_NE(value, nullptr);
    // The value registers itself as the parameter's observer, which is how a change made by the
    // plug-in reaches the framework.
    EXPECT_EQ(level.observer, static_cast<IPlugController*>(value));
    auto* watcher = new Watcher;
    value->attachDependent(watcher);
    // Changes the parameter directly, as the plug-in would, and expects exactly one notice to the
    // value's dependents.
    level.setIntValue(5);
    EXPECT_EQ(watcher->changes, 1);
    value->detachDependent(watcher);
    watcher->dropReference();

    // The value answers for its own parameter only.
    FUnknown* parameter = nullptr;
    // As an observer the value also acts as a small plug-in controller. It returns 0 with the
    // parameter for its own name, and 1 with a null pointer for others.
    EXPECT_EQ(value->getPlugParameter("Level", &parameter), 0);
    EXPECT_EQ(parameter, static_cast<FUnknown*>(static_cast<IParameter*>(&level)));
    EXPECT_EQ(value->getPlugParameter("Other", &parameter), 1);
    EXPECT_EQ(parameter, nullptr);

    // A copy holds the parameter on its own.
    UValue* copy = value->clone();
    // One reference belongs to the test, one to the value and one to the copy.
    EXPECT_EQ(level.references, 3);
    copy->dropReference();
    EXPECT_EQ(level.references, 2);
}

TEST_F(PluginControllerTest, ConditionsAndSubControllers) {
    EXPECT_TRUE(controller->testCondition(String("hasScreen")));
    EXPECT_FALSE(controller->testCondition(String("hasKeys")));

    // The mixer is a local of this test while the fixture's controller lives until TearDown, so
    // the controller is replaced below, before the mixer goes out of scope.
    TestPlugController mixer;
    plug.subs["Mixer"] = &mixer;
    IController* sub = controller->getController("Mixer");
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(controller->getController("Mixer"), sub);
    EXPECT_EQ(controller->getController("Nothing"), nullptr);
    // One reference of its own and one from the controller, although the sub-controller was asked
    // for twice.
    EXPECT_EQ(mixer.references, 2);
    controller->dropReference();
    // The new controller gives TearDown something to drop and has not asked for the mixer.
    controller = new UPluginController(&plug);
    EXPECT_EQ(mixer.references, 1);
}

TEST_F(PluginControllerTest, MessagesReachThePlugIn) {
    // A question reaches the plug-in with a question mark after the command name, so it can tell
    // asking from doing. A refusal comes back as -1.
    EXPECT_EQ(answer("CanInterpret", "Edit", "Locked"), -1);
    EXPECT_EQ(plug.lastCommand, "Edit/Locked?");
    EXPECT_EQ(answer("Interpret", "Edit", "Known"), 1);
    EXPECT_EQ(plug.lastCommand, "Edit/Known");
    // Not handled by the plug-in, and no delegate.
    EXPECT_EQ(answer("Interpret", "Edit", "Other"), 0);

    FMessage apply("Apply");
    EXPECT_EQ(controller->notify(apply), 1);
    // A nonzero answer from the plug-in stops the modal apply, which the controller reports as -1.
    plug.applyAnswer = 4;
    FMessage modal("modal apply");
    EXPECT_EQ(controller->notify(modal), -1);
    FMessage other("Something");
    EXPECT_EQ(controller->notify(other), 0);
}

TEST_F(PluginControllerTest, PresetStateThroughThePlugIn) {
    // The level stands for the plug-in's state: it is saved as 9, overwritten with 0 and must be 9
    // again after restoring.
    plug.level = 9;
    FAttributes* state = controller->createPresetState(nullptr);
    ASSERT_NE(state, nullptr);
    plug.level = 0;
    EXPECT_TRUE(controller->restorePresetState(nullptr, state));
    EXPECT_EQ(plug.level, 9);
    EXPECT_FALSE(controller->restorePresetState(nullptr, nullptr));
    // The saved state belongs to the caller.
    state->dropReference();

    plug.persistent = false;
    EXPECT_EQ(controller->createPresetState(nullptr), nullptr);
}

TEST_F(PluginControllerTest, ThePresetControllerStoresThePlugInsState) {
    // The refusal must not be remembered, since the same request succeeds once the plug-in can
    // store its state.
    plug.persistent = false;
    EXPECT_EQ(controller->getController("Preset"), nullptr);
    plug.persistent = true;
    IController* presets = controller->getController("Preset");
    ASSERT_NE(presets, nullptr);
    EXPECT_EQ(controller->getController("Preset"), presets);
    // The cast goes through FController because that class ties the IController face to the
    // concrete controller.
    auto* preset = static_cast<UPresetController*>(static_cast<FController*>(presets));
    ASSERT_NE(preset->getPresetListValue(), nullptr);
    EXPECT_NE(preset->getPresetListValue()->getPresetList(), nullptr);
}

// A plug-in that builds its element as a framework view, reading the node.
class ViewMakingPlug : public TestPlugController, public IPlugViewCreator2 {
public:
    // Answers for the extra interface itself and leaves the rest to the base. A reference is added
    // for each interface handed out, which the asker gives back.
    int32 getInterface(const FUID& iid, void** obj) override {
        if (iid == IPlugViewCreator2::iid) {
            addReference();
            *obj = static_cast<IPlugViewCreator2*>(this);
            return kResultOk;
        }
        return TestPlugController::getInterface(iid, obj);
    }
    // Both bases declare the reference calls. Sending them to one place keeps a single count,
    // whichever interface is used.
    int32 addReference() override { return TestPlugController::addReference(); }
    int32 dropReference() override { return TestPlugController::dropReference(); }
    int32 createView(const char* name, const PlugRect& rect, IViewNode* node, FUnknown** out) override {
        // The name and title are copied, so the test can compare them after the call has ended.
        seenName = name;
        seenRect = rect;
        seenTitle = node->getTitle();
        // The new view's first reference passes to the caller. The test below expects the count to
        // be 1 afterwards, so the controller must not add another.
        auto* view = new UView;
        *out = static_cast<IDependent*>(view);
        return 0;
    }
    std::string seenName;
    std::u16string seenTitle;
    PlugRect seenRect;
};

TEST(PluginControllerViewTest, PlugInBuildsAFrameworkView) {
    ViewMakingPlug plug;
    // The plug-in object has two interface bases, so the cast names the one to pass on.
    auto* controller = new UPluginController(static_cast<IPlugController*>(&plug));
    FViewNode node;
    node.name.assignText8("Scope");
    node.title.assignText8("Scope view");
    UView* view = controller->createView(&node);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(plug.seenName, "Scope");
    EXPECT_EQ(plug.seenTitle, u"Scope view");
    EXPECT_EQ(view->getReferenceCount(), 1);
    view->dropReference();
    // Not a view element: the builder makes it.
    FTagNode other;
    EXPECT_EQ(controller->createView(&other), nullptr);
    controller->dropReference();
}

// A plug-in whose older creator hands over a plug-in view of its own: a
// current one, an older one, or none.
class PairMakingPlug : public TestPlugController, public IPlugViewCreator {
public:
    int32 getInterface(const FUID& iid, void** obj) override {
        if (iid == IPlugViewCreator::iid) {
            addReference();
            *obj = static_cast<IPlugViewCreator*>(this);
            return kResultOk;
        }
        return TestPlugController::getInterface(iid, obj);
    }
    int32 addReference() override { return TestPlugController::addReference(); }
    int32 dropReference() override { return TestPlugController::dropReference(); }
    // Fills in whichever views the case provides, adding a reference for each. It returns 0 even
    // when it provides none, so the controller has to look at the pointers and not only at the
    // result.
    int32 createView(const char*, const PlugRect&, PlugViewPair* out) override {
        if (current) {
            current->addReference();
            out->view = current;
        }
        if (older) {
            older->addReference();
            out->obsolete = older;
        }
        return 0;
    }
    int32 testCondition(const char*) override { return 1; }
    // Set by the test and not counted. The views belong to the test function.
    IPlugView* current = nullptr;
    IPlugViewObsolete* older = nullptr;
};

TEST(PluginControllerViewTest, PlugInViewsOfTheirOwnAreHostedAtTheElementsPlace) {
    // The views outlive the loop, so a reference lost in one case would show in the counts at its
    // end.
    TestPlugView current;
    TestPlugViewObsolete older;
    struct Case {
        IPlugView* current;
        IPlugViewObsolete* older;
        const char* made;  // null: the builder makes the element
    } cases[] = {{&current, nullptr, "UPlugView"},
                 {nullptr, &older, "UPlugViewObsolete"},
                 {&current, &older, "UPlugViewObsolete"},
                 {nullptr, nullptr, nullptr}};
    // When both kinds are offered, the older view is the one hosted. The current one was counted
    // too, so its reference must be given back as well.
    for (const Case& c : cases) {
        PairMakingPlug plug;
        plug.current = c.current;
        plug.older = c.older;
        auto* controller = new UPluginController(static_cast<IPlugController*>(&plug));
        FViewNode node;
        node.name.assignText8("Editor");
        node.title.assignText8("Editor view");
        // Left, top, width and height. The frame has edges instead, so the right is 10 + 200 = 210
        // and the bottom 20 + 100 = 120.
        node.size = FViewNode::Size{10, 20, 200, 100};
        UView* view = controller->createView(&node);
        if (!c.made) {
            EXPECT_EQ(view, nullptr);
        } else {
            ASSERT_NE(view, nullptr);
            EXPECT_STREQ(view->getClassName(), c.made);
            EXPECT_EQ(view->getFrame(), URect(10, 20, 210, 120));
            EXPECT_EQ(std::u16string(view->getTitle()), u"Editor view");
            view->dropReference();
        }
        controller->dropReference();
        // With the host view and the controller gone, only the test's own reference may be left on
        // each view.
        EXPECT_EQ(current.references, 1);
        EXPECT_EQ(older.references, 1);
    }
}

TEST(PluginControllerWrapTest, TheDescriptionServiceWrapsPlugInControllers) {
    // The description service reaches the wrapper through a static function pointer, so this
    // checks that the plug-in support has registered itself there.
    ASSERT_EQ(UGuiDescription::controllerWrapper, &UPluginController::wrap);
    TestPlugController plug;
    IController* wrapped = UGuiDescription::controllerWrapper(static_cast<IPlugController*>(&plug));
    ASSERT_NE(wrapped, nullptr);
    // The wrapper holds one reference on the plug-in and gives it back when it is dropped.
    EXPECT_EQ(plug.references, 2);
    wrapped->dropReference();
    EXPECT_EQ(plug.references, 1);
    // A plain object has no plug-in controller interface, so there is nothing to wrap. The result
    // is null and the object still belongs to the test.
    CmObject* notAController = new CmObject;
    EXPECT_EQ(UGuiDescription::controllerWrapper(notAController), nullptr);
    notAController->dropReference();
}

}  // namespace
