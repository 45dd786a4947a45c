// The controller with nothing above the core: no desktop, no windows, no
// menu bars and no busy dialog answer. Keys go straight to the application's
// shortcuts, nothing is modal, the quit protocol has no windows to ask, and
// a busy window cannot be had.
#include <gtest/gtest.h>

#include <vector>

#include "containers/cmarray.h"
#include "gui/app/controllerfixture.h"
#include "gui/core/uapplication.h"
#include "gui/core/ukeycode.h"
#include "storage/fnfilesystem.h"
#include "storage/fnpath.h"
#include "support/recordingapplication.h"

using namespace Kestrovan;

namespace {

// Drives the controller through key dispatch, busy windows, quitting and a file search while no
// desktop exists. A key goes to the application's shortcut handler, whose answer becomes the
// result of the dispatch. Quitting depends on the application's consent alone, and the platform's
// call counts show what the controller passed on.
class ShortcutApplication : public KestrovanTest::RecordingApplication {
public:
    // Each key is recorded whether or not it is taken, so a test can also see the refused ones.
    bool onKeyShortcut(uint32 key) override {
        keys.push_back(key);
        return key == taken;
    }
    std::vector<uint32> keys;
    uint32 taken = 0;
};

using ControllerWithoutDesktop = KestrovanTest::ControllerFixture;

TEST_F(ControllerWithoutDesktop, KeysGoToTheApplicationsShortcutsAndNothingIsModal) {
    // No ShortcutApplication exists yet, so this key is refused and is missing from the list
    // compared below.
    EXPECT_FALSE(controller->dispatchKeyDown(UKeyCode('a').toInt()));
    ShortcutApplication application;
    application.taken = UKeyCode('s', 0, UKeyCode::kCommand).toInt();
    // A modifier key alone and a Tab find no view either.
    for (uint32 key : {UKeyCode(0, 0x37).toInt(), UKeyCode('\t', 0x30).toInt()})
        EXPECT_FALSE(controller->dispatchKeyDown(key));
    EXPECT_TRUE(controller->dispatchKeyDown(application.taken));
    EXPECT_EQ(application.keys,
              (std::vector<uint32>{UKeyCode(0, 0x37).toInt(), UKeyCode('\t', 0x30).toInt(),
                                   application.taken}));
    EXPECT_FALSE(controller->dispatchKeyUp(application.taken));
    EXPECT_FALSE(controller->isModalActive());
    controller->setWaitCursor(true);
    EXPECT_FALSE(controller->isWaitCursor());
    // With no window given the loop has to return at once, otherwise the test would hang here.
    controller->runModalLoop(nullptr);
}

TEST_F(ControllerWithoutDesktop, NoBusyWindowCanBeHadAndTheObjectOfferedIsGivenBack) {
    EXPECT_EQ(controller->disableApplication(u"Busy"), kInvalidArgument);
    auto* object = new CmObject;
    // The count is compared across the refused call: a reference kept by the controller would leak
    // the object, and one dropped too many would make the dropReference below release it twice.
    int32 references = object->getReferenceCount();
    EXPECT_EQ(controller->disableApplicationWithWindow(object), kInvalidArgument);
    EXPECT_EQ(object->getReferenceCount(), references);
    object->dropReference();
    EXPECT_EQ(UController::getBusyWindow(), nullptr);
    EXPECT_EQ(controller->enableApplication(), 4);
}

TEST_F(ControllerWithoutDesktop, QuittingAsksOnlyTheApplication) {
    class Refusing : public KestrovanTest::RecordingApplication {
    public:
        bool canQuit() override { return allowed; }
        bool allowed = false;
    } application;
    EXPECT_FALSE(controller->quit());
    // A refusal must leave no trace: the quitting flag stays off and the platform hears nothing,
    // so the second attempt starts afresh.
    EXPECT_FALSE(controller->isQuitting());
    EXPECT_EQ(platform.count("quit"), 0);
    application.allowed = true;
    EXPECT_TRUE(controller->quit());
    EXPECT_TRUE(controller->isQuitting());
    EXPECT_EQ(platform.count("quit"), 1);
}

}  // namespace

TEST_F(ControllerWithoutDesktop, AFileSearchGivesThePendingEventsAPassAfterEachFolder) {
    // Parents come before their children, and && stops at the first folder that fails.
    ASSERT_TRUE(folder.makeFolder("find") && folder.makeFolder("find/a") &&
                folder.makeFolder("find/b") && folder.makeFolder("find/a/c"));
    ASSERT_TRUE(folder.write("find/a/c/wanted", "x") && folder.write("find/wanted", "y"));
    FNPath top(ConstString((folder / "find").c_str()), FPath::kFolder);
    CmArray found;
    found.setOwnership(CmContainer::kOwns);
    // Earlier passes may already be counted, so only the difference made by the search is checked.
    const int before = platform.count("trackEvents");
    FNFileSystem::instance()->findFiles("wanted", &top, &found);
    // One match lies directly in the top folder and one two levels down, so the search must
    // descend through a, which holds no match itself.
    EXPECT_EQ(found.getCount(), 2);
    // find, a, b and a/c.
    EXPECT_EQ(platform.count("trackEvents") - before, 4);
}
