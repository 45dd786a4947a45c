/*
 * Follows components through FComponentRegistry: registering them by category, name and class ID,
 * looking them up, keeping their active flag in the defaults store, and creating instances plain
 * or inside a holder. The fixture gives a test its own registry over a GroupedDefaultPool, while
 * the wrapper list, the process registry and the plug-in context belong to the whole process.
 * Tests that touch this shared state therefore clear it or put it back, and the context, which
 * keeps what is added to it, is asked in a child process.
 */
#include "components/fcomponentregistry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/classfactory.h"
#include "base/fobject.h"
#include "componentfixture.h"
#include "containers/cmdelegatingunknown.h"
#include "containers/ffiletype.h"
#include "storage/fdefaults.h"
#include "support/recordingapplicationhooks.h"

using namespace Kestrovan;
using KestrovanTest::GroupedDefaultPool;

namespace {

// Ignores both arguments and hands its single reference to the caller, who has to drop the object.
FUnknown* makeObject(FUnknown*, FComponentDescription*) {
    return new FObject;
}

// Stands for a component whose creation fails, to show that the null reaches the caller.
FUnknown* makeNothing(FUnknown*, FComponentDescription*) {
    return nullptr;
}

// The two IDs differ in their last number alone, so a lookup that compared just a part of an ID
// would confuse them.
constexpr FUID kFirst{1, 2, 3, 4};
constexpr FUID kSecond{1, 2, 3, 5};

class ComponentRegistryTest : public ::testing::Test {
protected:
    // Wrappers are registered for the process, so those of one test would otherwise act in the
    // next.
    void TearDown() override { FPluginWrapper::removeAll(); }
    // Declared before the registry so that it is installed before the registry is built and
    // replaced by the previous pool only after the registry is gone.
    GroupedDefaultPool pool;
    FComponentRegistry registry;
};

// A std::string must not be built from null, so a missing name becomes a text that can be
// compared.
std::string registeredNameAt(FComponentRegistry& registry, const char* category, int32 index) {
    const char* name = registry.getComponentName(category, index);
    return name ? name : "<none>";
}

}  // namespace

TEST_F(ComponentRegistryTest, KeepsEachCategoryInOneRunOrderedByName) {
    registry.registerComponent("B", "x", makeObject, 1, nullptr);
    registry.registerComponent("A", "z", makeObject, 1, nullptr);
    registry.registerComponent("A", "y", makeObject, 1, nullptr);
    // Indices count within a category in name order, not in order of registration: y is 0 although
    // z came first, and x is 0 again in B.
    EXPECT_EQ(registeredNameAt(registry, "A", 0), "y");
    EXPECT_EQ(registeredNameAt(registry, "A", 1), "z");
    EXPECT_EQ(registeredNameAt(registry, "A", 2), "<none>");
    EXPECT_EQ(registeredNameAt(registry, "B", 0), "x");
    EXPECT_EQ(registry.countComponents("A"), 2);
    EXPECT_EQ(registry.countComponents("a"), 0);
    EXPECT_EQ(registry.findComponent("a", 0), nullptr);
    // A negative index is answered like one past the end.
    EXPECT_EQ(registeredNameAt(registry, "A", -1), "<none>");
}

TEST_F(ComponentRegistryTest, FindsNamesWithoutCaseAndCategoriesOnlyWithCase) {
    registry.registerComponent("Engines", "Deflate", makeObject, 1, &kFirst);
    EXPECT_NE(registry.findComponentByName("Engines", "DEFLATE"), nullptr);
    EXPECT_EQ(registry.findComponentByName("engines", "Deflate"), nullptr);
    EXPECT_EQ(std::string(registry.getComponentNameByID(kFirst)), "Deflate");
    EXPECT_EQ(registry.getComponentNameByID(kSecond), nullptr);
}

TEST_F(ComponentRegistryTest, AnswersDefaultsForMissingComponents) {
    // A missing component has cardinality 1, not 0; the other questions answer 0, null or false.
    EXPECT_EQ(registry.getComponentCardinality("None", 0), 1);
    EXPECT_EQ(registry.isComponentActive(kFirst), 0);
    EXPECT_EQ(registry.createInstanceByID(nullptr, kFirst), nullptr);
    EXPECT_EQ(registry.createInstanceOfClass(kFirst, 1), nullptr);
    EXPECT_EQ(registry.removeComponent(kFirst), 0);
    EXPECT_FALSE(registry.setModuleResident(kFirst, true));
}

// The availability groups are those the pool's typed operations read and
// write (version 0): a flag set either way is kept by the other.
TEST(ComponentRegistryAvailability, TakesAndStoresTheActiveFlagInThePoolsTypedGroups) {
    // A plain FDefaultPool is used because GroupedDefaultPool ignores the second argument of
    // getGroup, so it could not tell whether both sides use the same version of a group.
    FDefaultPool pool;
    FDefaultPool* previous = FDefaultPool::instance();
    FDefaultPool::setInstance(&pool);
    const char* group = "Components\\Category Tools\\Available";
    // Has to be stored before the registration, which takes the flag from the pool.
    pool.setInt(group, "Off", 0);
    {
        // The inner scope ends this registry while the local pool is still installed.
        FComponentRegistry registry;
        registry.registerComponent("Tools", "Off", makeObject, 1, &kFirst);
        registry.registerComponent("Tools", "On", makeObject, 1, &kSecond);
        // Off finds its stored 0; On has no key in the group and starts as active.
        EXPECT_EQ(registry.isComponentActive(kFirst), 0);
        EXPECT_EQ(registry.isComponentActive(kSecond), 1);
        // Changes the registered description in place; the pool learns of it with
        // saveAvailability.
        registry.findComponentByID(kSecond)->active = 0;
        registry.saveAvailability("Tools");
    }
    // Starting at 1 makes sure that the zeros below were read from the pool.
    int32 on = 1, off = 1;
    EXPECT_TRUE(pool.getInt(group, "On", &on));
    EXPECT_TRUE(pool.getInt(group, "Off", &off));
    EXPECT_EQ(on, 0);
    EXPECT_EQ(off, 0);
    // The local pool ends with this test, so the process must not keep pointing to it.
    FDefaultPool::setInstance(previous);
}

TEST_F(ComponentRegistryTest, CreatesPlainComponentsAndSetsThemActive) {
    pool.groups["Components\\Category Tools\\Available"].setText("Maker", u"0");
    registry.registerComponent("Tools", "Maker", makeObject, 3, &kFirst);
    registry.registerComponent("Tools", "Empty", makeNothing, 1, &kSecond);
    // Index 1 is Maker: by name Empty comes first, although it was registered second.
    FUnknown* object = registry.createInstance(nullptr, "Tools", 1);
    ASSERT_NE(object, nullptr);
    object->dropReference();
    // The group held 0 for Maker, yet the flag reads 1 once an instance was created.
    EXPECT_EQ(registry.isComponentActive(kFirst), 1);
    EXPECT_EQ(registry.getComponentCardinality("Tools", 1), 3);
    EXPECT_EQ(registry.createInstanceByName(nullptr, "Tools", "empty"), nullptr);
}

TEST_F(ComponentRegistryTest, TypedCreationRefusesOtherClasses) {
    registry.registerComponent("Tools", "Maker", makeObject, 1, &kFirst);
    FUnknown* object = registry.createTypedInstanceByID("FObject", nullptr, kFirst);
    ASSERT_NE(object, nullptr);
    object->dropReference();
    // The creator makes an FObject, which is no CmObject, so the caller gets null rather than an
    // object of the wrong class.
    EXPECT_EQ(registry.createTypedInstanceByID("CmObject", nullptr, kFirst), nullptr);
}

TEST_F(ComponentRegistryTest, RemovesOneComponentOrAll) {
    registry.registerComponent("Tools", "A", makeObject, 1, &kFirst);
    registry.registerComponent("Tools", "B", makeObject, 1, &kSecond);
    EXPECT_EQ(registry.removeComponent(kFirst), 1);
    EXPECT_EQ(registry.countComponents("Tools"), 1);
    // B moves from index 1 to 0, so indices must not be kept across a removal.
    EXPECT_EQ(registeredNameAt(registry, "Tools", 0), "B");
    registry.removeAllComponents();
    EXPECT_EQ(registry.countComponents("Tools"), 0);
}

TEST_F(ComponentRegistryTest, CompiledInComponentsComeInAHolderOrPlain) {
    // Static because the creation function captures nothing and reaches its data through its
    // argument or static storage.
    static int calls;
    calls = 0;  // kept from a repeated run
    auto function = [](void* argument) -> FUnknown* {
        calls += *static_cast<int*>(argument);
        return new FObject;
    };
    int step = 1;
    // The registry keeps the address of step and passes it on at each creation, so step has to
    // outlive the instances' creation.
    registry.registerCompiledInComponent(1, "Built", "Tools", kFirst, function, &step);
    FUnknown* held = registry.createInstanceByID(nullptr, kFirst);
    ASSERT_NE(held, nullptr);
    // A direct cast is needed: asking a holder for its FObject would be answered by the instance
    // inside it.
    EXPECT_TRUE(static_cast<FObject*>(held)->isOfClass("CmDelegatingUnknown", false));
    held->dropReference();
    // With 0 as the second argument the object comes without a holder.
    FUnknown* plain = registry.createInstanceOfClass(kFirst, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(static_cast<FObject*>(plain)->isExactClass("FObject"));
    plain->dropReference();
    // Two creations add a step of 1 each, so the function ran once per instance.
    EXPECT_EQ(calls, 2);
}

TEST_F(ComponentRegistryTest, ComponentFactoryCreatesByClassIDText) {
    registry.registerCompiledInComponent(1, "Built", "Tools", kFirst,
                                         [](void*) -> FUnknown* { return new FObject; }, nullptr);
    void* answer = nullptr;
    ASSERT_EQ(registry.getInterface(IComponentFactory::iid, &answer), kResultOk);
    auto* factory = static_cast<IComponentFactory*>(answer);
    // 32 digits and the closing 0.
    char text[33];
    kFirst.toHexText(text);
    FUnknown* object = factory->createInstance("UID", text);
    ASSERT_NE(object, nullptr);
    factory->releaseInstance(object);
    EXPECT_EQ(factory->createInstance("UID", "not a class ID"), nullptr);
    EXPECT_EQ(factory->createInstance("UID", nullptr), nullptr);
    // answer still holds the factory here, so the null checked next was written by the refused
    // request.
    EXPECT_NE(registry.getInterface(FUID{9, 9, 9, 9}, &answer), kResultOk);
    EXPECT_EQ(answer, nullptr);
}

TEST_F(ComponentRegistryTest, TellsTheApplicationOfEveryComponentAdded) {
    registry.registerComponent("Tools", "Before", makeObject, 1, &kFirst);
    KestrovanTest::RecordingApplicationHooks application;
    registry.registerComponent("Tools", "B", makeObject, 1, &kSecond);
    registry.registerCompiledInComponent(1, "A", "Other", FUID{5, 5, 5, 5},
                                         [](void*) -> FUnknown* { return nullptr; }, nullptr);
    // Before was registered with no hooks in place and is missing; the others come in order of
    // registration, across categories and both ways of registering.
    EXPECT_EQ(application.added, (std::vector<std::string>{"B", "A"}));
}

TEST(FComponentRegistry, TheClassFactoryHandsOutTheProcessRegistryByItsInterfaceID) {
    FObject* made = ClassFactory::instance()->createByCID(IComponentFactory::iid.bytes());
    ASSERT_NE(made, nullptr);
    void* answer = nullptr;
    ASSERT_EQ(made->getInterface(IComponentFactory::iid, &answer), kResultOk);
    // Both sides are compared as IComponentFactory, since an object's address can differ between
    // its base types.
    EXPECT_EQ(answer, static_cast<IComponentFactory*>(FComponentRegistry::instance()));
    static_cast<IComponentFactory*>(answer)->dropReference();
    made->dropReference();

    FComponentRegistry* process = FComponentRegistry::instance();
    // Without a process registry the class factory has nothing to hand out. The pointer is kept in
    // process and put back, because other tests need it.
    FComponentRegistry::setInstance(nullptr);
    EXPECT_EQ(ClassFactory::instance()->createByCID(IComponentFactory::iid.bytes()), nullptr);
    FComponentRegistry::setInstance(process);
}

TEST_F(ComponentRegistryTest, ReleasingAForeignObjectDropsExactlyOneReference) {
    auto* object = new FObject;
    // The count goes from 1 to 2, releaseInstance brings it back to 1, and the last drop answers
    // 0.
    object->addReference();
    registry.releaseInstance(object);
    EXPECT_EQ(object->dropReference(), 0);
}

TEST_F(ComponentRegistryTest, WrapObjectAppliesTheFirstWrapperOfAnAnsweredInterface) {
    static FUnknown* seen = nullptr;
    // An FObject does not answer this ID, so the wrapper is passed over; had it been used, the
    // result would be null.
    FPluginWrapper::registerForInterface(FUID{7, 7, 7, 7}, [](FUnknown*, FComponentDescription*)
                                                               -> FUnknown* { return nullptr; });
    FPluginWrapper::registerForInterface(FObject::iid, [](FUnknown* held, FComponentDescription*) {
        seen = held;
        // The result carries a reference for the caller on top of the one the wrapping code holds
        // itself.
        held->addReference();
        return held;
    });
    auto* object = new FObject;
    FUnknown* wrapped = FPluginWrapper::wrapObject(object);
    ASSERT_NE(wrapped, nullptr);
    EXPECT_EQ(wrapped, seen);
    // The wrapper was given a holder around the object, not the object. The direct cast reaches
    // that holder, where an interface request would reach the object.
    EXPECT_EQ(static_cast<CmDelegatingUnknown*>(static_cast<FObject*>(wrapped))->getInstance(),
              object);
    wrapped->dropReference();
    object->dropReference();
}

// The context is the process's and keeps every object added for the run: the
// test runs in a freshly started child, which prints what the context
// answered before and after an object was added.
namespace {

[[noreturn]] void askTheFreshPluginContext() {
    FStandardPluginContext* context = FStandardPluginContext::instance();
    // Its own address serves as a start value that is not null, so a cleared pointer can be
    // recognised.
    void* answer = &answer;
    int32 before = context->getInterface(FUnknown::iid, &answer);
    // Results go to stderr because that is the stream a death test compares with its pattern.
    std::fprintf(stderr, "empty %d %s;", int(before), answer ? "answer" : "null");
    std::fprintf(stderr, " references %d;", int(context->addReference()));
    auto* object = new FObject;
    std::fprintf(stderr, " added %d;", int(context->addObject(object)));
    int32 after = context->getInterface(FObject::iid, &answer);
    std::fprintf(stderr, " asked %d %s;\n", int(after), answer == object ? "object" : "other");
    std::exit(0);
}

}  // namespace

TEST(FStandardPluginContext, AnswersOnlyWhatItsObjectsAnswer) {
    // This style starts the test program anew for the child instead of just forking, so objects
    // added to the context by earlier tests are not there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        askTheFreshPluginContext(), ::testing::ExitedWithCode(0),
        "empty -1 null; references 1; added 1; asked " + std::to_string(kResultOk) + " object;");
}

TEST(FComponentRegistry, TheProcessRegistryIsInstalledAndKnowsTheModuleFileType) {
    ASSERT_NE(FComponentRegistry::instance(), nullptr);
    const FFileType* type = FFileType::findByExtension(u"bundle");
    ASSERT_NE(type, nullptr);
    // The type found by extension is compared by matches, so it need not be the very object the
    // registry returns.
    EXPECT_TRUE(type->matches(FComponentRegistry::instance()->getModuleFileType()));
}
