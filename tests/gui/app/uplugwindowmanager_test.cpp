// The window manager for plug-ins: registering and unregistering plug-in
// window factories through IWindowManager, and the wrapper's forwarding.
#include "gui/app/uplugwindowmanager.h"

#include <gtest/gtest.h>

#include "base/classfactory.h"
#include "containers/cmstring.h"
#include "containers/fattributes.h"
#include "containers/iptr.h"
#include "gui/app/windowlayoutfixture.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// Each test gets its own manager, reached through its interface. The pointer starts null and owns
// one reference from set-up to tear-down.
class PlugWindowManagerTest : public WindowLayoutFixture {
protected:
    void SetUp() override {
        WindowLayoutFixture::SetUp();
        FObject* made = ClassFactory::instance()->createByCID(&IWindowManager::iid);
        ASSERT_NE(made, nullptr);
        plugs = queryInterface<IWindowManager>(made);
        // Dropped after the query, so that the reference queryInterface added keeps the object
        // alive; from here on plugs is the one hold on it.
        made->dropReference();
        ASSERT_NE(plugs, nullptr);
    }
    void TearDown() override {
        // GoogleTest calls TearDown even when an ASSERT in SetUp has failed, so plugs may still be
        // null here.
        if (plugs)
            plugs->dropReference();
        // The manager interface is let go before the base fixture takes down what it set up.
        WindowLayoutFixture::TearDown();
    }
    int32 countFactories() { return manager->getFactories().getCount(); }

    IWindowManager* plugs = nullptr;
};

}  // namespace

TEST_F(PlugWindowManagerTest, APlugInFactoryIsWrappedAndRemovedByIdentityThenByID) {
    Held<PlugWindowFactory> mixer(new PlugWindowFactory("Mixer"));
    // A second object with the same ID, so that removal by identity can be told from removal by
    // ID.
    Held<PlugWindowFactory> again(new PlugWindowFactory("Mixer"));
    FObject* object = FObject::unknownToObject(plugs);  // one reference added
    EXPECT_EQ(object->getClassName(), std::string("UPlugWindowManager"));
    object->dropReference();

    EXPECT_EQ(plugs->registerFactory(mixer.get()), 0);
    EXPECT_EQ(plugs->registerFactory(mixer.get()), 0);  // twice: two wrappers
    EXPECT_EQ(plugs->registerFactory(again.get()), 0);
    EXPECT_EQ(countFactories(), 3);
    // One reference is the test's own hold and one belongs to each of the two wrappers.
    EXPECT_EQ(mixer->getReferenceCount(), 3);
    UWindowFactory* first = manager->findFactory("Mixer");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isOfClass("UWindowFactory", true));
    // The lookup gives the earliest registration of the ID, which is a wrapper around mixer and
    // not around again.
    EXPECT_EQ(static_cast<UPlugWindowFactory*>(first)->getPlugFactory(), mixer.get());

    // A framework factory of the same ID is never taken for a plug-in's.
    TestWindowFactory* framework = factory("Mixer");
    Held<PlugWindowFactory> stranger(new PlugWindowFactory("Unknown"));
    // Neither the object nor its ID is registered, so the answer is 1 and nothing goes: three
    // wrappers and the framework factory still make 4.
    EXPECT_EQ(plugs->unregisterFactory(stranger.get()), 1);
    EXPECT_EQ(countFactories(), 4);

    // The second plug-in's own wrapper goes first, then the first's two.
    EXPECT_EQ(plugs->unregisterFactory(again.get()), 0);
    // Back to the test's own hold. Mixer's wrappers carry the same ID and were registered earlier,
    // so a search by ID alone would have taken one of those instead.
    EXPECT_EQ(again->getReferenceCount(), 1);
    EXPECT_EQ(plugs->unregisterFactory(mixer.get()), 0);
    EXPECT_EQ(plugs->unregisterFactory(mixer.get()), 0);
    EXPECT_EQ(mixer->getReferenceCount(), 1);
    // The ID "Mixer" is still registered, but by the framework factory, which must stay; the call
    // therefore fails with 1.
    EXPECT_EQ(plugs->unregisterFactory(mixer.get()), 1);
    EXPECT_EQ(manager->findFactory("Mixer"), framework);
    EXPECT_EQ(plugs->unregisterFactory(nullptr), 1);
}

TEST_F(PlugWindowManagerTest, TheWrapperForwardsToThePlugInAndTakesOnlyFrameworkWindows) {
    Held<PlugWindowFactory> plug(new PlugWindowFactory("PlugPanel"));
    Held<UPlugWindowFactory> wrapper(new UPlugWindowFactory(plug.get()));
    EXPECT_STREQ(wrapper->getFactoryID(), "PlugPanel");

    LayoutWindow* own = open("PlugPanel", UWindow::kPanel, URect(0, 0, 100, 100));
    LayoutWindow* other = open("plugpanel", UWindow::kPanel, URect(0, 0, 100, 100));
    EXPECT_TRUE(wrapper->isFactoryOf(own));
    EXPECT_FALSE(wrapper->isFactoryOf(other));  // case counts

    EXPECT_TRUE(wrapper->mayCloseWindow(own, nullptr));
    ASSERT_EQ(plug->asked.size(), 1u);
    // The plug-in is asked about the window's IWindow interface, not the framework object the
    // wrapper was given.
    EXPECT_EQ(plug->asked[0], own->asIWindow());
    Held<FAttributes> tree(new FAttributes);
    EXPECT_TRUE(wrapper->saveState(own, tree.get(), nullptr));
    EXPECT_TRUE(tree->contains("Position"));
    plug->accepts = false;
    Held<FAttributes> refused(new FAttributes);
    // A plug-in that refuses makes the whole save fail, and the tree must not be left with a
    // half-written position.
    EXPECT_FALSE(wrapper->saveState(own, refused.get(), nullptr));
    EXPECT_FALSE(refused->contains("Position"));

    // A framework window is taken; anything else is let go at once.
    auto* made = new LayoutWindow("PlugPanel", UWindow::kPanel, URect(0, 0, 50, 50));
    plug->next = made->asIWindow();
    UWindow* window = wrapper->createWindow(nullptr);
    EXPECT_EQ(window, made);
    // The wrapper passes the plug-in's reference on to the caller without adding one, so the
    // caller has to drop it.
    EXPECT_EQ(made->getReferenceCount(), 1);
    made->dropReference();
    auto* text = new CmString(u"not a window");
    Held<CmString> watch(text);
    // This extra reference is the one the plug-in hands over. The wrapper must drop it on refusing
    // the object, which leaves 1, the hold of watch.
    text->addReference();
    plug->next = static_cast<FUnknown*>(static_cast<FObject*>(text));
    EXPECT_EQ(wrapper->createWindow(nullptr), nullptr);
    EXPECT_EQ(text->getReferenceCount(), 1);
    // Nothing new was put in next, so this covers a plug-in that has no window to give.
    EXPECT_EQ(wrapper->createWindow(nullptr), nullptr);

    // A copy shares the plug-in factory with a reference of its own.
    const int32 before = plug->getReferenceCount();
    Held<CmObject> copy(wrapper->clone());
    // Without a reference of its own, the copy would drop one that belongs to the wrapper when
    // both are destroyed.
    EXPECT_EQ(plug->getReferenceCount(), before + 1);
    EXPECT_TRUE(copy->isOfClass("UPlugWindowFactory", false));
}
