// The controller's life, idle pass, loops, posting and quitting, driven
// through the scripted platform event handler.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "components/fmessenger.h"
#include "containers/cmstring.h"
#include "corefoundation/cfbundle.h"
#include "corefoundation/cfurl.h"
#include "gui/app/umessagetimer.h"
#include "gui/core/uapplication.h"
#include "gui/menus/umenubar.h"
#include "gui/views/uview.h"
#include "gui/views/uwindow.h"
#include "support/freshprocess.h"
#include "support/hiddenproc.h"
#include "support/messagerecorder.h"
#include "support/privilegedsetup.h"
#include "support/recordedalerts.h"
#include "support/scopeddesktop.h"
#include "support/scopedenvironment.h"
#include "tests/gui/app/controllerfixture.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// What happened during a pass, in order.
std::vector<std::string> gControllerLog;

class IdleView : public UView {
public:
    void onIdle() override { gControllerLog.push_back("desktop"); }
};

class LoggingReceiver : public CmObject {
public:
    explicit LoggingReceiver(std::string name) : name(std::move(name)) {}
    int32 handleMessage(FMessage& message) override {
        if (!message.isMessage("Idle"))
            return 0;
        gControllerLog.push_back(name);
        ticks.push_back(message.getInt("CurrentTicks"));
        if (onIdle)
            onIdle();
        return 1;
    }
    std::string name;
    std::vector<int64> ticks;
    std::function<void()> onIdle;
};

class LoggingHandler : public IIdleHandler {
public:
    int32 getInterface(const FUID&, void** obj) override {
        *obj = nullptr;
        return kNoInterface;
    }
    int32 addReference() override { return 1; }
    int32 dropReference() override { return 1; }
    void onIdle() override { gControllerLog.push_back("handler"); }
};

class LoggedRelease : public CmObject {
public:
    explicit LoggedRelease(std::string name) : name(std::move(name)) {}
    ~LoggedRelease() override { gControllerLog.push_back(name); }
    std::string name;
};

class Watcher : public CmObject {
public:
    void objectUpdated(CmObject*, int32) override { gControllerLog.push_back("deferred"); }
};

class AgreeingApplication : public UApplication {
public:
    AgreeingApplication() : previous(getApplication()) { setApplication(this); }
    ~AgreeingApplication() override { setApplication(previous); }
    bool canQuit() override {
        asked++;
        return agree;
    }
    bool agree = true;
    int asked = 0;

private:
    UApplication* previous;
};

class CountingMenuBar : public UMenuBar {
public:
    void install() override { installs++; }
    void uninstall() override { uninstalls++; }
    int installs = 0;
    int uninstalls = 0;
};

}  // namespace

class UControllerTest : public ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        gControllerLog.clear();
        gAlerts.clear();
    }
};

TEST_F(UControllerTest, startUpLocatesTheFoldersAndInitializesThePlatform) {
    EXPECT_EQ(UController::peekInstance(), controller);
    EXPECT_FALSE(controller->isQuitting());
    EXPECT_EQ(platform.count("initialize"), 1);
    EXPECT_EQ(platform.initializedMode, 0);
    EXPECT_TRUE(UController::isMainThread());

    // The bundle is this test program: its folder holds no "Contents".
    char executable[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", executable, sizeof(executable) - 1), 0);
    std::string program(executable);
    std::string programFolder = program.substr(0, program.rfind('/'));
    EXPECT_EQ(posixOf(UController::getApplicationFolder()).rfind(programFolder, 0), 0u)
        << posixOf(UController::getApplicationFolder());
    std::string name = program.substr(program.rfind('/') + 1);
    EXPECT_EQ(std::u16string(UController::getBundleName().chars16()),
              std::u16string(name.begin(), name.end()));

    EXPECT_EQ(posixOf(UController::getPreferencesFolder()).rfind(folder / "config/", 0), 0u);
    EXPECT_EQ(
        posixOf(UController::getApplicationSupportFolder()).rfind(folder / "data/Kestrovan", 0),
        0u);
    std::string scratch = posixOf(UController::getLocalUtmpFolder());
    EXPECT_EQ(scratch.rfind(folder / "tmp/kestrovan-utmp-", 0), 0u) << scratch;
    struct stat info;
    ASSERT_EQ(stat(scratch.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// As root run with another user's HOME (sudo without -H): the start makes
// neither a data folder nor a settings folder in that user's home, and says
// why on standard error. Nor does it use a data folder another user made
// where XDG_DATA_HOME names a shared sticky folder.
TEST_F(UControllerTest, theStartMakesNoFolderInAnotherUsersHome) {
    if (geteuid() != 0)
        return KestrovanTest::skipPrivilegedSetUp(
            "another user's home is made as root (chown); run as root to test it");
    controller->dropReference();
    controller = nullptr;
    const std::string home = folder / "their-home";
    ASSERT_TRUE(folder.makeFolder("their-home"));
    ASSERT_EQ(chmod(home.c_str(), 0755), 0);
    ASSERT_EQ(chown(home.c_str(), 65534, 65534), 0);
    KestrovanTest::ScopedEnvironment theirs("HOME", home.c_str());
    KestrovanTest::ScopedEnvironment config("XDG_CONFIG_HOME", nullptr);
    KestrovanTest::ScopedEnvironment data("XDG_DATA_HOME", nullptr);
    testing::internal::CaptureStderr();
    controller = new UController;
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(std::filesystem::is_empty(home));
    EXPECT_NE(told.find("The data folder \"" + home +
                        "/.local/share/Kestrovan\" is not used (the folder \"" + home +
                        "\" on its way is one another user may have placed or may change: it "
                        "belongs to another user, or others may write to it, so it is not used)"),
              std::string::npos)
        << told;

    controller->dropReference();
    controller = nullptr;
    const std::string shared = folder / "shared";
    ASSERT_TRUE(folder.makeFolder("shared") && folder.makeFolder("shared/Kestrovan"));
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    ASSERT_EQ(chown((shared + "/Kestrovan").c_str(), 65534, 65534), 0);
    KestrovanTest::ScopedEnvironment sharedData("XDG_DATA_HOME", shared.c_str());
    testing::internal::CaptureStderr();
    controller = new UController;
    const std::string toldAgain = testing::internal::GetCapturedStderr();
    EXPECT_EQ(posixOf(UController::getApplicationSupportFolder()).rfind(shared, 0),
              std::string::npos);
    EXPECT_NE(
        toldAgain.find("The data folder \"" + shared + "/Kestrovan\" is not used (the folder \"" +
                       shared + "/Kestrovan\" on its way is one another user may have placed"),
        std::string::npos)
        << toldAgain;
}

// Where /proc is not mounted (some containers), the program's own file,
// where its folders are found, is still known: the path it was started by,
// resolved against the folder it started in.
TEST(UControllerWithoutProc, theProgramsOwnFileIsFoundWithoutProc) {
    char executable[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", executable, sizeof(executable) - 1), 0);
    if (!KestrovanTest::mayHideProc())
        return KestrovanTest::skipPrivilegedSetUp(
            "the case without /proc needs a mount namespace of its own (as root), which this "
            "system refuses");
    const std::string program(executable);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ASSERT_TRUE(KestrovanTest::hideProc());
            CFBundleRef bundle = CFBundleGetMainBundle();
            ASSERT_NE(bundle, nullptr);
            CFURLRef location = CFBundleCopyBundleURL(bundle);
            char path[4096] = {};
            ASSERT_TRUE(CFURLGetFileSystemRepresentation(
                location, true, reinterpret_cast<UInt8*>(path), sizeof(path)));
            CFRelease(location);
            EXPECT_EQ(program, std::string(path));
            KestrovanTest::exitWithTheFailures();
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(UControllerTest, aRefusedPlatformStartLeavesTheControllerQuitting) {
    controller->dropReference();
    platform.initializeAnswer = false;
    controller = new UController(UController::kHostedApplication);
    EXPECT_TRUE(controller->isQuitting());
    EXPECT_EQ(platform.initializedMode, UController::kHostedApplication);
    controller->dropReference();
    controller = nullptr;
    EXPECT_EQ(platform.count("terminate"), 2);
    EXPECT_TRUE(platform.terminatedWithFailure);
    EXPECT_EQ(UController::peekInstance(), nullptr);
}

TEST_F(UControllerTest, anIdlePassRunsItsStepsInOrder) {
    IdleView* view = new IdleView;
    view->setWantsIdle(true);
    LoggingReceiver receiver("receiver");
    LoggingHandler handler;
    controller->addIdleReceiver(&receiver);
    EXPECT_EQ(controller->addIdleHandler(&handler), 0);
    controller->releaseLater(new LoggedRelease("released"));
    Watcher watcher;
    CmObject changing;
    changing.attachDependent(&watcher);
    changing.deferChange(1);
    // The posted message defers a change and releases an object later: both
    // are done in the same pass, after it.
    MessageRecorder posted;
    posted.handler = [&](FMessage&) {
        gControllerLog.push_back("posted");
        changing.deferChange(2);
        controller->releaseLater(new LoggedRelease("released again"));
    };
    FMessenger::instance()->post(&posted, newMessage("Work"));

    uint32 before = UController::readTicks();
    nextPass();
    uint32 after = UController::readTicks();
    EXPECT_EQ(gControllerLog,
              (std::vector<std::string>{"desktop", "receiver", "handler", "released", "deferred",
                                        "posted", "deferred", "released again"}));
    // "CurrentTicks" is the clock of the pass.
    ASSERT_EQ(receiver.ticks.size(), 1u);
    EXPECT_LE(uint32(receiver.ticks[0]) - before, after - before);

    changing.detachDependent(&watcher);
    controller->removeIdleReceiver(&receiver);
    EXPECT_EQ(controller->removeIdleHandler(&handler), 0);
    view->setWantsIdle(false);
    view->dropReference();
}

TEST_F(UControllerTest, theIdleGateOpensFiveMillisecondsAfterAPass) {
    // A slow clock: 5 ms of it take half a second, so that a loaded machine
    // (sanitizers, many jobs) does not open the gate between two calls.
    SKIP_UNLESS_CLOCK_SCALES();
    ClockScale slow(0.01);
    LoggingReceiver receiver("receiver");
    controller->addIdleReceiver(&receiver);
    nextPass();
    ASSERT_EQ(gControllerLog.size(), 1u);
    // Right after a pass the gate is shut; 5 ms after it, it is open.
    int64 last = receiver.ticks.back();
    controller->onIdle();
    EXPECT_EQ(gControllerLog.size(), 1u);
    while (uint32(UController::readTicks()) - uint32(last) < 5) {
    }
    controller->onIdle();
    EXPECT_EQ(gControllerLog.size(), 2u);
    controller->onIdle();
    EXPECT_EQ(gControllerLog.size(), 2u);
    controller->removeIdleReceiver(&receiver);
}

TEST_F(UControllerTest, aPassFromInsideAPassSkipsTheReceiversButDeliversPostedWork) {
    LoggingReceiver outer("outer");
    LoggingHandler handler;
    controller->addIdleHandler(&handler);
    MessageRecorder posted;
    posted.handler = [](FMessage&) { gControllerLog.push_back("posted"); };
    outer.onIdle = [&] {
        FMessenger::instance()->post(&posted, newMessage("Work"));
        controller->releaseLater(new LoggedRelease("released"));
        controller->onIdle();
    };
    controller->addIdleReceiver(&outer);
    nextPass();
    EXPECT_EQ(gControllerLog, (std::vector<std::string>{"outer", "released", "posted", "handler"}));
    controller->removeIdleReceiver(&outer);
    controller->removeIdleHandler(&handler);
}

TEST_F(UControllerTest, receiversAddedOrRemovedDuringAPassAreHandledInThatPass) {
    LoggingReceiver first("first"), added("added"), second("second");
    first.onIdle = [&] {
        controller->removeIdleReceiver(&first);
        controller->addIdleReceiver(&added);
    };
    controller->addIdleReceiver(&first);
    controller->addIdleReceiver(&second);
    nextPass();
    // The one that removed itself does not make the next one wait a pass.
    EXPECT_EQ(gControllerLog, (std::vector<std::string>{"first", "second", "added"}));
    controller->removeIdleReceiver(&second);
    controller->removeIdleReceiver(&added);
}

TEST_F(UControllerTest, removingAnUnknownIdleHandlerAnswersTwo) {
    LoggingHandler handler, other;
    EXPECT_EQ(controller->removeIdleHandler(&handler), 2);
    controller->addIdleHandler(&handler);
    EXPECT_EQ(controller->removeIdleHandler(&other), 2);
    EXPECT_EQ(controller->removeIdleHandler(&handler), 0);
    EXPECT_EQ(controller->removeIdleHandler(&handler), 2);
}

TEST_F(UControllerTest, aPostedNotificationBecomesAWarningOnTheMainThread) {
    recordAlerts();
    std::thread worker([this] { controller->postNotification(u"Disk full."); });
    worker.join();
    EXPECT_TRUE(gAlerts.empty());
    nextPass();
    EXPECT_EQ(gAlerts, std::vector<std::u16string>{u"Disk full."});
    EXPECT_EQ(gAlertKinds, std::vector<int32>{0});

    FMessage empty("Notification");
    EXPECT_EQ(controller->handleMessage(empty), 1);
    FMessage other("Other");
    EXPECT_EQ(controller->handleMessage(other), 0);
    EXPECT_EQ(gAlerts.size(), 1u);
}

TEST_F(UControllerTest, quitNeedsTheApplicationAndEveryWindow) {
    AgreeingApplication application;
    static bool windowsAgree;
    struct AskedWindow : UWindow {
        bool canClose() override { return windowsAgree; }
    };
    ScopedDesktop desktop;
    desktop->addWindow(new AskedWindow);  // the order's reference: closing drops it
    struct Case {
        bool application;
        bool windows;
        bool quits;
    };
    const Case cases[] = {{false, true, false}, {true, false, false}, {true, true, true}};
    for (const Case& one : cases) {
        SCOPED_TRACE(std::to_string(one.application) + std::to_string(one.windows));
        application.agree = one.application;
        windowsAgree = one.windows;
        EXPECT_EQ(controller->quit(), one.quits);
        EXPECT_EQ(controller->isQuitting(), one.quits);
        EXPECT_EQ(platform.count("quit"), one.quits ? 1 : 0);
        EXPECT_EQ(desktop->getWindows().empty(), one.quits);
    }
    // Once quitting nobody is asked again.
    int asked = application.asked;
    EXPECT_TRUE(controller->quit());
    EXPECT_EQ(application.asked, asked);
    EXPECT_EQ(platform.count("quit"), 1);
}

TEST_F(UControllerTest, aQuitPostedByAWorkerQuitsWhenTheMainThreadHandlesIt) {
    AgreeingApplication application;
    std::thread worker([this] { controller->postQuit(); });
    worker.join();
    EXPECT_FALSE(controller->isQuitting());
    nextPass();
    EXPECT_TRUE(controller->isQuitting());
    EXPECT_EQ(platform.count("quit"), 1);
}

TEST_F(UControllerTest, runStartsTheLoopWithTheMenuBarAndCleansUpAfterIt) {
    AgreeingApplication application;
    CountingMenuBar* bar = new CountingMenuBar;
    EXPECT_EQ(controller->installMenuBar(bar), 1);
    EXPECT_EQ(bar->installs, 0);  // none before: goes on screen in run
    platform.onRun = [&] {
        EXPECT_EQ(bar->installs, 1);
        controller->releaseLater(new LoggedRelease("released"));
    };
    controller->run(&application);
    EXPECT_EQ(platform.order[platform.order.size() - 2], "applicationStarted");
    EXPECT_EQ(platform.order.back(), "run");
    EXPECT_EQ(platform.startedApplication, &application);
    EXPECT_EQ(gControllerLog, std::vector<std::string>{"released"});
    EXPECT_EQ(bar->uninstalls, 1);

    // A second bar replaces the first on screen at once.
    CountingMenuBar* second = new CountingMenuBar;
    bar->addReference();
    controller->installMenuBar(second);
    EXPECT_EQ(bar->uninstalls, 2);
    EXPECT_EQ(second->installs, 1);
    EXPECT_EQ(bar->getReferenceCount(), 2);
    bar->dropReference();
    bar->dropReference();
    second->dropReference();
    EXPECT_EQ(controller->getMenuBar(), second);

    // Null means no bar.
    controller->installMenuBar(nullptr);
    EXPECT_EQ(controller->getMenuBar(), nullptr);

    // A quitting controller runs no loop.
    controller->quit();
    int runs = platform.count("run");
    controller->run(&application);
    EXPECT_EQ(platform.count("run"), runs);
}

TEST_F(UControllerTest, aModalLoopPumpsEventsUntilItsWindowCloses) {
    controller->runModalLoop(nullptr);
    EXPECT_EQ(platform.count("nestIdleTimer(true)"), 0);
    EXPECT_EQ(platform.count("dispatchPendingEvents"), 0);

    UWindow* window = new UWindow(URect(0, 0, 100, 100));
    int dispatched = 0;
    platform.onDispatch = [&] {
        EXPECT_EQ(platform.nested, 1);
        if (++dispatched == 3)
            window->setWindowState(UWindow::kClosed, true);
    };
    controller->runModalLoop(window);
    EXPECT_EQ(dispatched, 3);
    EXPECT_EQ(platform.nested, 0);
    EXPECT_EQ(platform.count("nestIdleTimer(true)"), 1);
    EXPECT_EQ(window->getReferenceCount(), 1);
    window->dropReference();
}

TEST_F(UControllerTest, servicingDuringWorkKeepsItsSpacing) {
    // The clock all but stands still, and the test moves it on: a machine
    // slow between two steps does not stretch the spacing between them.
    // Outside CTest the clock keeps real time, and the test sleeps.
    ClockScale stopped(1e-9);
    auto waitFor = [](uint64_t milliseconds) {
        if (!PlatformClock::advance(milliseconds * 1000000ull))
            PlatformClock::sleep(milliseconds * 1000000ull);
    };
    // The first servicing lets the platform dispatch.
    controller->serviceDuringWork();
    EXPECT_EQ(platform.count("dispatchPendingEvents"), 1);
    // Within 50 ms nothing happens.
    controller->serviceDuringWork();
    EXPECT_EQ(platform.count("dispatchPendingEvents") + platform.count("trackEvents"), 1);
    // After 50 ms: an idle pass and a tracking pass.
    waitFor(60);
    controller->serviceDuringWork();
    EXPECT_EQ(platform.count("trackEvents"), 1);
    EXPECT_EQ(platform.count("dispatchPendingEvents"), 1);
    // After 250 ms, or with a button held, the platform dispatches again.
    waitFor(260);
    controller->serviceDuringWork();
    EXPECT_EQ(platform.count("dispatchPendingEvents"), 2);
    waitFor(60);
    platform.buttons = 1;
    controller->serviceDuringWork();
    EXPECT_EQ(platform.count("dispatchPendingEvents"), 3);
}

TEST_F(UControllerTest, modalStepsServeEventsBeforePostedWork) {
    MessageRecorder posted;
    FMessenger::instance()->post(&posted, newMessage("Work"));
    platform.pendingEvents = 2;
    EXPECT_EQ(controller->serviceOnce(), 1);
    EXPECT_EQ(platform.count("dispatchPendingEvents"), 1);
    EXPECT_TRUE(posted.ids.empty());

    controller->flushPendingWork();
    EXPECT_EQ(platform.pendingEvents, 0);
    EXPECT_EQ(posted.ids, std::vector<std::string>{"Work"});

    FMessenger::instance()->post(&posted, newMessage("More"));
    EXPECT_EQ(controller->serviceOnce(), 1);
    EXPECT_EQ(posted.ids.size(), 2u);

    platform.pendingEvents = 1;
    controller->quit();
    EXPECT_EQ(controller->serviceOnce(), 0);
}

// The loops that track the mouse or wait for the user pass the tracking
// wait; the immediate update handles what is pending without waiting.
TEST_F(UControllerTest, processingPendingEventsReadsTheModifiersAndTracks) {
    platform.modifiers = UController::kShift | UController::kCommand;
    EXPECT_EQ(controller->processPendingEvents(), 1);
    EXPECT_EQ(UController::getKeyModifiers(), 5u);
    EXPECT_EQ(platform.trackWaits, std::vector<double>{IPlatformEventHandler::kTrackingWait});

    platform.modifiers = UController::kOption;
    controller->updateNow();
    EXPECT_EQ(UController::getKeyModifiers(), 2u);
    EXPECT_EQ(platform.trackWaits,
              (std::vector<double>{IPlatformEventHandler::kTrackingWait, 0.0}));
}

TEST_F(UControllerTest, thePlatformPartAnswersForTheController) {
    IPlatform2* services = UController::getPlatform();
    ASSERT_NE(services, nullptr);
    EXPECT_EQ(controller->getReferenceCount(), 2);
    void* asked = nullptr;
    EXPECT_EQ(controller->getInterface(IPlatform::iid, &asked), kResultOk);
    EXPECT_EQ(asked, static_cast<void*>(services));
    services->dropReference();
    services->dropReference();
    EXPECT_EQ(controller->clone(), nullptr);
    EXPECT_STREQ(controller->getClassName(), "UController");
}

// The clock counts milliseconds in 32 bits and wraps every 2^32 ms; neither
// the idle gate nor a delayed message may stall across the wrap.
TEST_F(UControllerTest, theIdleGateAndDelayedMessagesWorkAcrossTheClockWrap) {
    uint64_t nowMs = PlatformClock::now() / 1000000u;
    // 200 ms below the wrap, so that a slow start on a busy machine still
    // makes the controller before it.
    uint64_t target = (uint64_t(1) << 32) - 200;
    uint64_t step = (target - (nowMs & 0xFFFFFFFFu)) & 0xFFFFFFFFu;
    if (!PlatformClock::advance(step * 1000000u))
        GTEST_SKIP() << "the clock moves only under CTest (KESTROVAN_TEST=1)";
    // A controller made now, with the clock just below the wrap.
    controller->dropReference();
    controller = new UController;
    ASSERT_GT(UController::readTicks(), 0xFFFFFF00u);

    LoggingReceiver receiver("receiver");
    controller->addIdleReceiver(&receiver);
    MessageRecorder delivered;
    // The timer falls due 300 ms after it is made (past the wrap): between
    // these two bounds.
    const uint32 earliest = UController::readTicks() + 300;
    new UMessageTimer(&delivered, 300, newMessage("Late"));
    const uint32 latest = UController::readTicks() + 300;
    int passes = 0;
    while (delivered.ids.empty() && passes < 100) {
        // The pass looks at the timers at least 11 ms after this.
        const uint32 before = UController::readTicks();
        nextPass();
        passes++;
        if (delivered.ids.empty()) {
            EXPECT_LT(int32(before + 11 - latest), 0) << "a pass after the due time kept the message";
        }
    }
    EXPECT_EQ(delivered.ids, std::vector<std::string>{"Late"});
    EXPECT_LT(UController::readTicks(), 0x1000u);  // the clock has wrapped
    EXPECT_GE(int32(UController::readTicks() - earliest), 0);
    // Every pass ran, before and after the wrap.
    EXPECT_EQ(int(receiver.ticks.size()), passes);
    nextPass();
    EXPECT_EQ(int(receiver.ticks.size()), passes + 1);
    controller->removeIdleReceiver(&receiver);
}
