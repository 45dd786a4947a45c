/*
 * Tests the controller base class and the mixin that forwards to another controller, mainly
 * through their interfaces. Recording subclasses show which calls arrive and with what arguments,
 * and their answers differ from the defaults so that a forwarded result can be told apart. Much of
 * the rest counts references: an interface request adds one that the caller must drop, while
 * getValue adds none. The counts in the expectations therefore depend on the order of the calls
 * before them.
 */
#include "gui/values/fcontroller.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/values/udelegatingcontroller.h"
#include "valuetesting.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

std::string hexOf(const FUID& id) {
    // 32 hex digits and the terminating zero.
    char text[33];
    id.toHexText(text);
    return text;
}

// A controller with one value, "level", whose message handler answers 2.
class LevelController : public FController {
public:
    LevelController() : level(new UIntValue(0, 10)) {}
    ~LevelController() override { level->dropReference(); }
    UValue* getValue(const char* name) override {
        // The null check comes first, because std::string cannot be built from a null name.
        return name && std::string(name) == "level" ? level : nullptr;
    }
    int32 handleMessage(FMessage& message) override {
        handled.push_back(message.getID());
        return 2;
    }
    UValue* level;
    std::vector<std::string> handled;
};

// The object a view builder would hand to the hooks: never looked at by the
// controllers, only passed along, so any address serves.
UView* someView() {
    // Static, so every call gives the same address and the tests can compare for identity. The
    // pointer must not be dereferenced, since no view lies behind it.
    static int marker;
    return reinterpret_cast<UView*>(&marker);
}
FTagNode* someElement() {
    static int marker;
    return reinterpret_cast<FTagNode*>(&marker);
}

}  // namespace

TEST(IController, InterfaceIdentifiersAreTheFixedOnes) {
    EXPECT_EQ("61E8B7A2C0014A7E8274058E930171CD", hexOf(IController::iid));
    EXPECT_EQ("B08C9B01B808459F8916F3C844E358B1", hexOf(IHostController::iid));
}

// --- FController ------------------------------------------------------------------

TEST(FController, EverySuccessfulRequestAddsExactlyOneReference) {
    Owned<FController> controller(new FController);
    struct Case {
        const char* name;
        const FUID& iid;
        void* expected;
    };
    // The casts matter: with several base classes, each base can sit at its own address inside the
    // object, and a void pointer compares the bare address. FUnknown, IDependent and FObject must
    // all lead to the FObject part.
    const Case cases[] = {
        {"IController", IController::iid, static_cast<IController*>(controller.get())},
        {"IHostController", IHostController::iid, static_cast<IHostController*>(controller.get())},
        {"FUnknown", FUnknown::iid, static_cast<FObject*>(controller.get())},
        {"IDependent", IDependent::iid, static_cast<FObject*>(controller.get())},
        {"FObject", FObject::iid, static_cast<FObject*>(controller.get())},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        void* answer = nullptr;
        ASSERT_EQ(kResultOk, controller->getInterface(c.iid, &answer));
        EXPECT_EQ(c.expected, answer);
        // One reference is held by the test and one came with the request. It is dropped below, so
        // each case starts at 1 again.
        EXPECT_EQ(2, controller->getReferenceCount());
        controller->dropReference();
    }

    // Starts out non-null, so that the check below proves a refused request clears the pointer.
    void* answer = &answer;
    EXPECT_EQ(kNoInterface, controller->getInterface(IValue2::iid, &answer));
    EXPECT_EQ(nullptr, answer);
    EXPECT_EQ(1, controller->getReferenceCount());
}

TEST(FController, BothInterfacesLeadToTheSameCountedObject) {
    Owned<FController> controller(new FController);
    // Each successful query adds a reference: 2 after this one and 3 after the next.
    IHostController* host =
        queryInterface<IHostController>(static_cast<CmObject*>(controller.get()));
    ASSERT_NE(nullptr, host);
    IController* face = queryInterface<IController>(host);
    ASSERT_NE(nullptr, face);
    EXPECT_EQ(static_cast<IController*>(controller.get()), face);
    EXPECT_EQ(3, controller->getReferenceCount());

    // Adding and dropping answer the new count, and both interfaces work on the same counter: 4,
    // 3, 2, 1. The last one belongs to the holder above.
    EXPECT_EQ(4, face->addReference());
    EXPECT_EQ(3, host->dropReference());
    EXPECT_EQ(2, face->dropReference());
    EXPECT_EQ(1, host->dropReference());
}

TEST(FController, PlainControllerAnswersTheDefaults) {
    Owned<FController> controller(new FController);
    IController* face = controller.get();
    FMessage message("Anything");
    EXPECT_EQ(0, face->notify(message)) << "CmObject's handler handles nothing";
    // The cast gives all three entries the type const char*; a bare nullptr would keep the list
    // from having one element type.
    for (const char* name : {"level", "", static_cast<const char*>(nullptr)}) {
        EXPECT_EQ(nullptr, face->getValue(name));
        EXPECT_EQ(nullptr, controller->getValueInterface(name));
    }
    EXPECT_FALSE(face->testCondition("hasOwnButtons"));
    EXPECT_EQ(nullptr, face->getController("sub"));
    EXPECT_EQ(nullptr, face->createView(someElement()));
    // By default the view is passed through unchanged, so a controller that does not care about
    // views has no effect on them.
    EXPECT_EQ(someView(), face->viewCreated(someView(), someElement()));
    face->viewBuilt(someView(), someElement());
    EXPECT_EQ(1, controller->getReferenceCount());
}

TEST(FController, SubclassAnswersReachBothInterfaces) {
    Owned<LevelController> controller(new LevelController);
    IController* face = controller.get();
    IHostController* host = controller.get();

    FMessage message("Ping");
    // notify() reaches the subclass through handleMessage(), whose answer 2 comes back unchanged.
    EXPECT_EQ(2, face->notify(message));
    EXPECT_EQ(std::vector<std::string>{"Ping"}, controller->handled);

    EXPECT_EQ(controller->level, face->getValue("level"));
    EXPECT_EQ(1, controller->level->getReferenceCount()) << "getValue adds no reference";
    // The same value as from getValue, but through the host interface it comes with a reference,
    // which the caller drops below.
    IValue2* value = host->getValueInterface("level");
    ASSERT_EQ(controller->level->asIValue(), value);
    EXPECT_EQ(2, controller->level->getReferenceCount()) << "one reference for the caller";
    value->dropReference();
    EXPECT_EQ(nullptr, host->getValueInterface("other"));
}

TEST(FController, ClassIdentityAndClone) {
    Owned<FController> controller(new FController);
    EXPECT_STREQ("FController", controller->getClassName());
    EXPECT_TRUE(controller->isExactClass("FController"));
    EXPECT_FALSE(controller->isExactClass("CmObject"));
    // With false only the exact class counts; with true the base classes match as well.
    EXPECT_FALSE(controller->isOfClass("CmObject", false));
    EXPECT_TRUE(controller->isOfClass("CmObject", true));
    EXPECT_TRUE(controller->isOfClass("FObject", true));

    // The clone is an object of its own with a count of 1, which the holder takes over.
    Owned<FController> copy(controller->clone());
    ASSERT_NE(controller.get(), copy.get());
    EXPECT_TRUE(copy->isExactClass("FController"));
    EXPECT_EQ(1, copy->getReferenceCount());
}

TEST(FController, ValuesTargetingAControllerForgetItWhenItGoes) {
    Owned<UIntValue> value(new UIntValue(0, 10));
    // A plain pointer, because the test itself drops the last reference while the value is still
    // alive.
    auto* controller = new FController;
    value->setTarget(controller, 3, false);
    controller->dropReference();
    EXPECT_EQ(nullptr, value->getTarget());
    // Performing without a target must do no harm. A stale pointer would be used here.
    value->setValueAndPerform(4);
}

// --- UDelegatingController ----------------------------------------------------------

namespace {

// Records every call that reaches it, with the arguments it was given.
class RecordingController : public FController {
public:
    // Overrides notify() itself, not handleMessage(), so the call is logged at the interface.
    int32 notify(FMessage& message) override {
        calls.push_back(std::string("notify ") + message.getID());
        return 2;
    }
    // The name is appended to a string and so must not be null.
    UValue* getValue(const char* name) override {
        calls.push_back(std::string("getValue ") + name);
        return value;
    }
    bool testCondition(const ConstString& condition) override {
        calls.push_back(std::string("testCondition ") + condition.chars8());
        return true;
    }
    IController* getController(const char* name) override {
        calls.push_back(std::string("getController ") + name);
        return this;
    }
    UView* createView(FTagNode* element) override {
        calls.push_back(std::string("createView") + (element == someElement() ? " element" : ""));
        return someView();
    }
    UView* viewCreated(UView* view, FTagNode* element) override {
        calls.push_back(std::string("viewCreated") + (view == someView() ? " view" : "") +
                        (element == someElement() ? " element" : ""));
        // Null differs from the default of handing the view back, so it shows that the held
        // controller's answer is used.
        return nullptr;
    }
    void viewBuilt(UView* view, FTagNode* element) override {
        calls.push_back(std::string("viewBuilt") + (view == someView() ? " view" : "") +
                        (element == someElement() ? " element" : ""));
    }
    std::vector<std::string> calls;
    // Borrowed: the test that sets it keeps the value alive.
    UValue* value = nullptr;
};

// The delegating controller mixed in beside an object that counts its
// references, as the preset settings object does.
class DelegatingObject : public CmObject, public UDelegatingController {
public:
    explicit DelegatingObject(IController* controller) : UDelegatingController(controller) {}
    // Interface requests go to the delegating side, which can pass them on, while the two
    // overrides below leave the counting to CmObject. Calls through either base end up here.
    int32 getInterface(const FUID& iid, void** obj) override {
        return UDelegatingController::getInterface(iid, obj);
    }
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }
};

}  // namespace

TEST(UDelegatingController, WithoutControllerAnswersTheDefaults) {
    Owned<DelegatingObject> delegating(new DelegatingObject(nullptr));
    IController* face = delegating.get();
    FMessage message("Anything");
    EXPECT_EQ(0, face->notify(message));
    EXPECT_EQ(nullptr, face->getValue("level"));
    EXPECT_FALSE(face->testCondition("hasOwnButtons"));
    EXPECT_EQ(nullptr, face->getController("sub"));
    EXPECT_EQ(nullptr, face->createView(someElement()));
    EXPECT_EQ(someView(), face->viewCreated(someView(), someElement()));
    EXPECT_EQ(someView(), face->viewCreated(someView(), nullptr));
    face->viewBuilt(someView(), someElement());

    // Preset to a non-null address again, so that clearing it on refusal is visible.
    void* answer = &answer;
    EXPECT_EQ(kNoInterface, face->getInterface(IHostController::iid, &answer));
    EXPECT_EQ(nullptr, answer);
    EXPECT_EQ(1, delegating->getReferenceCount());
}

TEST(UDelegatingController, ForwardsEverySlotWithItsArgumentsAndResult) {
    Owned<RecordingController> held(new RecordingController);
    Owned<UIntValue> value(new UIntValue(0, 1));
    held->value = value.get();
    Owned<DelegatingObject> delegating(new DelegatingObject(held.get()));
    IController* face = delegating.get();

    FMessage message("Ping");
    EXPECT_EQ(2, face->notify(message));
    EXPECT_EQ(value.get(), face->getValue("level"));
    EXPECT_TRUE(face->testCondition("hasOwnButtons"));
    // The recording controller answers itself, so the result is the held object and not the one
    // that forwards.
    EXPECT_EQ(static_cast<IController*>(held.get()), face->getController("sub"));
    EXPECT_EQ(someView(), face->createView(someElement()));
    EXPECT_EQ(nullptr, face->viewCreated(someView(), someElement()));
    face->viewBuilt(someView(), someElement());
    // Comparing the whole log shows that each call arrived once, in order and with its own
    // arguments.
    EXPECT_EQ(
        (std::vector<std::string>{"notify Ping", "getValue level", "testCondition hasOwnButtons",
                                  "getController sub", "createView element",
                                  "viewCreated view element", "viewBuilt view element"}),
        held->calls);
}

TEST(UDelegatingController, AnswersItselfForItsInterfacesAndAsksTheHeldForOthers) {
    Owned<FController> held(new FController);
    Owned<DelegatingObject> delegating(new DelegatingObject(held.get()));
    EXPECT_EQ(2, held->getReferenceCount()) << "the held controller gets one reference";

    for (const FUID* iid : {&FUnknown::iid, &IController::iid}) {
        void* answer = nullptr;
        ASSERT_EQ(kResultOk, delegating->getInterface(*iid, &answer));
        // For these two identifiers the object answers for itself, so the new reference is counted
        // on it and not on the held controller.
        EXPECT_EQ(static_cast<IController*>(delegating.get()), answer);
        EXPECT_EQ(2, delegating->getReferenceCount());
        delegating->dropReference();
    }

    void* answer = nullptr;
    ASSERT_EQ(kResultOk, delegating->getInterface(IHostController::iid, &answer));
    EXPECT_EQ(static_cast<IHostController*>(held.get()), answer);
    // The host interface comes from the held controller, so its count rises to 3: the test, the
    // delegating object and this request. The delegating object stays at 1.
    EXPECT_EQ(3, held->getReferenceCount());
    EXPECT_EQ(1, delegating->getReferenceCount());
    held->dropReference();
}

TEST(UDelegatingController, ReplacingTheControllerMovesExactlyOneReference) {
    Owned<FController> first(new FController);
    Owned<FController> second(new FController);
    // A plain pointer, so that the test can destroy the object before its end and see what the
    // destructor releases.
    auto* delegating = new DelegatingObject(first.get());
    EXPECT_EQ(2, first->getReferenceCount());

    delegating->setController(second.get());
    EXPECT_EQ(1, first->getReferenceCount());
    EXPECT_EQ(2, second->getReferenceCount());
    EXPECT_EQ(static_cast<IController*>(second.get()), delegating->getHeldController());

    delegating->setController(second.get());
    EXPECT_EQ(2, second->getReferenceCount()) << "the same controller again keeps one reference";

    delegating->dropReference();
    EXPECT_EQ(1, second->getReferenceCount()) << "the destructor drops the held controller";
}

TEST(UDelegatingController, SettingTheControllerItsOnlyHolderKeepsItAlive) {
    auto* controller = new FController;
    Owned<DelegatingObject> delegating(new DelegatingObject(controller));
    // From here the delegating object has the only reference.
    controller->dropReference();
    // The new reference has to be added before the old one is dropped. The other way round, the
    // count would reach 0 and the controller would be destroyed while being set.
    delegating->setController(controller);
    EXPECT_EQ(1, controller->getReferenceCount());
    // Drops the last reference, so the plain controller pointer must not be used after this.
    delegating->setController(nullptr);
    EXPECT_EQ(nullptr, delegating->getHeldController());
}
