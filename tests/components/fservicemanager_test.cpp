/*
 * Drives the service manager against a registry private to each fixture test. Test services are
 * registered under a category name, the manager starts or stops them, and the checks read what the
 * services left in TestService's static log, contexts, made and live. The registry says which
 * services exist; the manager's categories say which of them it may start and with what context;
 * its plugs are the running ones. TestService's lists of names (failing, silent, refusing) must be
 * filled before the start or stop they are meant to affect.
 */
#include "components/fservicemanager.h"

#include <gtest/gtest.h>

#include "componentfixture.h"
#include "components/fcomponentregistry.h"
#include "components/imodulefactory.h"
#include "containers/cmlinkedlist.h"
#include "support/recordingapplicationhooks.h"
#include "support/testscripting.h"

using namespace Kestrovan;
using KestrovanTest::GroupedDefaultPool;
using KestrovanTest::TestService;
using Log = std::vector<std::string>;

namespace {

constexpr FUID kAlpha{0x5E41, 0, 0, 1};
constexpr FUID kBeta{0x5E41, 0, 0, 2};
constexpr FUID kGamma{0x5E41, 0, 0, 3};
constexpr FUID kDelta{0x5E41, 0, 0, 4};

class ServiceManagerTest : public ::testing::Test {
protected:
    // Both steps come before the test body, so a manager built there finds this registry and
    // TestService's statics hold nothing of an earlier test.
    ServiceManagerTest() : previous(FComponentRegistry::instance()) {
        FComponentRegistry::setInstance(&registry);
        TestService::reset();
    }
    // The managers are locals of the test bodies and gone by now, so a service still live here was
    // leaked. The previous registry goes back first because the member registry dies right after
    // this body, and the process must not keep a pointer to it.
    ~ServiceManagerTest() override {
        FComponentRegistry::setInstance(previous);
        EXPECT_EQ(TestService::live, 0);
        TestService::reset();
    }

    // The name given here is what the log later shows, as in "+Alpha" for a start and "-Alpha" for
    // an end.
    void registerService(const char* category, const char* name, const FUID& classID) {
        registry.registerComponent(category, name, &TestService::make, 1, &classID);
    }
    // The cast is unchecked: the index must be below the count, which is why tests assert the
    // count first.
    FServiceCategory* categoryAt(FServiceManager& manager, int32 index) {
        return static_cast<FServiceCategory*>(manager.getCategories().at(index));
    }

    // Declared before the registry, so it is built first and destroyed last; the registry has its
    // settings pool for its whole life.
    GroupedDefaultPool pool;
    FComponentRegistry registry;
    FComponentRegistry* previous;
};

}  // namespace

TEST_F(ServiceManagerTest, StartsWithTheServiceCategoryAndUpdatesContexts) {
    FServiceManager manager;
    ASSERT_EQ(manager.getCategories().getCount(), 1);
    FServiceCategory* service = categoryAt(manager, 0);
    EXPECT_EQ(service->name, "Service");
    EXPECT_EQ(service->context, FStandardPluginContext::instance());

    FObject other;
    manager.addCategory("Service", nullptr);
    EXPECT_EQ(service->context, FStandardPluginContext::instance());
    // Adding a name that exists makes no second entry but replaces the context: the count is 2
    // after three calls, and the second entry comes from "service" below.
    manager.addCategory("Service", &other);
    EXPECT_EQ(service->context, &other);
    // Names are compared with their case, so "service" is a new category, and a null context gives
    // it the standard one.
    manager.addCategory("service", nullptr);
    ASSERT_EQ(manager.getCategories().getCount(), 2);
    EXPECT_EQ(categoryAt(manager, 1)->context, FStandardPluginContext::instance());
}

TEST_F(ServiceManagerTest, StartsAServiceByIDOnce) {
    registerService("Other", "Alpha", kAlpha);
    FObject context;
    FServiceManager manager;
    EXPECT_FALSE(manager.startServiceByID(kAlpha));  // no category "Other" yet
    manager.addCategory("Other", &context);
    EXPECT_TRUE(manager.startServiceByID(kAlpha));
    // False because Alpha already runs; the next call is false because nothing is registered under
    // Beta's ID. Neither leaves a trace in the log.
    EXPECT_FALSE(manager.startServiceByID(kAlpha));
    EXPECT_FALSE(manager.startServiceByID(kBeta));
    EXPECT_EQ(TestService::log, Log{"+Alpha"});
    EXPECT_EQ(TestService::contexts, std::vector<FUnknown*>{&context});
    ASSERT_EQ(TestService::made.size(), 1u);
    // The instance handed out is compared as the life cycle interface, so the object has to be
    // cast to that base first.
    EXPECT_EQ(manager.getServiceInstance(kAlpha),
              static_cast<IPluginLifecycle*>(TestService::made[0]));
    EXPECT_EQ(manager.getServiceInstance(kBeta), nullptr);
    EXPECT_EQ(manager.getPlugs().getCount(), 1);
}

TEST_F(ServiceManagerTest, AServiceThatCannotStartLeavesNoPlug) {
    registerService("Service", "Failing", kAlpha);
    registerService("Service", "Silent", kBeta);
    TestService::failing = {"Failing"};
    TestService::silent = {"Silent"};
    FServiceManager manager;
    // Scanned before the recorder exists, so the status texts checked below hold nothing of this
    // scan.
    registry.scanOnce();
    KestrovanTest::RecordingApplicationHooks application;
    EXPECT_FALSE(manager.startServiceByID(kAlpha));
    EXPECT_FALSE(manager.startServiceByID(kBeta));
    // Failing was made and initialized, then ended again on its error. Silent gives no life cycle
    // interface, so there was nothing to call and nothing to log.
    EXPECT_EQ(TestService::log, (Log{"+Failing", "-Failing"}));
    // Only a service that answers its life cycle is shown starting.
    EXPECT_EQ(application.statusTexts, std::vector<std::u16string>{u"Failing"});
    EXPECT_EQ(manager.getPlugs().getCount(), 0);
    EXPECT_EQ(TestService::live, 0);
}

TEST_F(ServiceManagerTest, StartsEveryAvailableServiceAndSwitchesOffFailures) {
    // Stored before anything is scanned: "0" under the category's Available group, keyed by the
    // component's name, switches Beta off, so it is not even tried.
    pool.groups["Components\\Category Service\\Available"].setText("Beta", u"0");
    registerService("Service", "Alpha", kAlpha);
    registerService("Service", "Beta", kBeta);
    registerService("Service", "Gamma", kGamma);
    registerService("Elsewhere", "Delta", kDelta);
    TestService::failing = {"Gamma"};
    FServiceManager manager;
    // Of four registered services Alpha alone counts: Beta is switched off, Gamma is tried and
    // fails, and Delta's category was not added to the manager.
    EXPECT_EQ(manager.startAllServices(), 1);
    EXPECT_EQ(TestService::log, (Log{"+Alpha", "+Gamma", "-Gamma"}));
    EXPECT_EQ(registry.isComponentActive(kAlpha), 1);
    EXPECT_EQ(registry.isComponentActive(kBeta), 0);
    EXPECT_EQ(registry.isComponentActive(kGamma), 0);
    EXPECT_NE(manager.getServiceInstance(kAlpha), nullptr);
    EXPECT_EQ(manager.getServiceInstance(kBeta), nullptr);

    // Writes the states back: the failed Gamma is now stored as "0" and will be skipped like Beta.
    // Delta stays without an entry because "Elsewhere" is not one of the manager's categories.
    manager.saveAvailability();
    EXPECT_EQ(pool.text("Components\\Category Service\\Available", "Gamma"), u"0");
    EXPECT_EQ(pool.text("Components\\Category Service\\Available", "Alpha"), u"1");
    EXPECT_EQ(pool.text("Components\\Category Elsewhere\\Available", "Delta"), u"");
}

TEST_F(ServiceManagerTest, StopsAServiceUnlessItRefuses) {
    registerService("Service", "Alpha", kAlpha);
    registerService("Service", "Beta", kBeta);
    TestService::refusing = {"Beta"};
    FServiceManager manager;
    EXPECT_EQ(manager.startAllServices(), 2);
    // The refusal comes from terminate itself, so "-Beta" is logged although the service stays in
    // place and can still be looked up.
    EXPECT_FALSE(manager.stopService(kBeta));
    EXPECT_NE(manager.getServiceInstance(kBeta), nullptr);
    EXPECT_TRUE(manager.stopService(kAlpha));
    EXPECT_FALSE(manager.stopService(kAlpha));
    EXPECT_EQ(TestService::log, (Log{"+Alpha", "+Beta", "-Beta", "-Alpha"}));
    EXPECT_EQ(TestService::live, 1);

    // Services are made in start order, so index 1 is Beta. With its answer changed the same call
    // now removes it.
    TestService::made[1]->terminateAnswer = kResultOk;
    EXPECT_TRUE(manager.stopService(kBeta));
    EXPECT_EQ(manager.getPlugs().getCount(), 0);
}

TEST_F(ServiceManagerTest, StoppingTheManagerStopsEveryRunningServiceOnce) {
    registerService("Service", "Alpha", kAlpha);
    registerService("Service", "Beta", kBeta);
    registerService("Service", "Gamma", kGamma);
    TestService::refusing = {"Gamma"};  // terminate's answer does not matter here
    {
        // The inner scope destroys the manager before the log is compared, so the log also shows
        // what its destructor does.
        FServiceManager manager;
        EXPECT_EQ(manager.startAllServices(), 3);
        EXPECT_TRUE(manager.stopService(kBeta));
        EXPECT_TRUE(manager.stopAllServices());
        EXPECT_EQ(manager.getPlugs().getCount(), 0);
        EXPECT_EQ(TestService::live, 0);
        // The manager can still start services after stopping them all. Alpha is left running on
        // purpose: the last "-Alpha" in the log comes from the destructor, while Beta, stopped by
        // hand, has just one "-Beta".
        EXPECT_TRUE(manager.startServiceByID(kAlpha));
    }
    EXPECT_EQ(TestService::log,
              (Log{"+Alpha", "+Beta", "+Gamma", "-Beta", "-Alpha", "-Gamma", "+Alpha", "-Alpha"}));
}

TEST_F(ServiceManagerTest, CollectsServicesCategoryByCategory) {
    // Beta is registered before Alpha but collected after it, so the order within a category is
    // not that of registration. Categories follow in the order they were added, here "Service" and
    // then "Extra"; Delta is left out.
    registerService("Service", "Beta", kBeta);
    registerService("Service", "Alpha", kAlpha);
    registerService("Extra", "Gamma", kGamma);
    registerService("Elsewhere", "Delta", kDelta);
    FServiceManager manager;
    manager.addCategory("Extra", nullptr);
    CmLinkedList collected;
    manager.collectServices(collected);
    ASSERT_EQ(collected.getCount(), 3);
    EXPECT_EQ(collected.at(0), registry.findComponentByID(kAlpha));
    EXPECT_EQ(collected.at(1), registry.findComponentByID(kBeta));
    EXPECT_EQ(collected.at(2), registry.findComponentByID(kGamma));
}

TEST_F(ServiceManagerTest, ACopyHasTheCategoriesButNoRunningService) {
    registerService("Service", "Alpha", kAlpha);
    // Declared before the manager, which keeps a pointer to it and so must be destroyed first.
    FObject context;
    FServiceManager manager;
    manager.addCategory("Extra", &context);
    EXPECT_TRUE(manager.startServiceByID(kAlpha));
    auto* copy = static_cast<FServiceManager*>(manager.clone());
    ASSERT_EQ(copy->getCategories().getCount(), 2);
    EXPECT_EQ(categoryAt(*copy, 1)->name, "Extra");
    EXPECT_EQ(categoryAt(*copy, 1)->context, &context);
    EXPECT_EQ(copy->getPlugs().getCount(), 0);
    // Dropping the copy must not end the original's service: the log still has no "-Alpha"
    // afterwards.
    copy->dropReference();
    EXPECT_EQ(TestService::log, Log{"+Alpha"});
}

// Uses no fixture, so this is the process's own manager rather than a local one.
TEST(FServiceManager, TheProcessHasOneManager) {
    FServiceManager* manager = FServiceManager::instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(FServiceManager::instance(), manager);
    EXPECT_TRUE(manager->isOfClass("FObject", true));
    EXPECT_STREQ(manager->getClassName(), "FServiceManager");
}
