#include "gui/core/uapplication.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/onetimeprocedure.h"
#include "components/fmessage.h"
#include "components/fscriptbinding.h"
#include "gui/app/uaboutdialog.h"
#include "gui/app/ustandarddialog.h"
#include "gui/core/ucontroller.h"
#include "gui/descriptions/fskinmanager.h"
#include "gui/descriptions/uiscriptcontext.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/menus/umenu.h"
#include "gui/menus/umenubar.h"
#include "gui/menus/umenuitem.h"
#include "gui/values/fcontroller.h"
#include "gui/views/udesktop.h"
#include "gui/views/ueventhandler.h"
#include "gui/views/uscheme.h"
#include "storage/imessenger.h"
#include "storage/ualert.h"
#include "support/alertboxstandin.h"
#include "support/clockscale.h"
#include "support/freshprocess.h"
#include "support/recordedalerts.h"
#include "support/scriptedeventhandler.h"
#include "support/scriptedmodalruns.h"
#include "support/temporaryfolder.h"

using namespace Kestrovan;
using namespace KestrovanTest;
using KestrovanTest::ScriptedEventHandler;
using KestrovanTest::ScriptedModalRuns;
using KestrovanTest::TemporaryFolder;

namespace {

std::vector<std::string> gLog;

// Notes whether the controller still exists when the event handler goes.
class LoggedEventHandler : public UEventHandler {
public:
    ~LoggedEventHandler() override {
        gLog.push_back(UController::peekInstance() ? "event handler (controller alive)"
                                                   : "event handler (controller gone)");
    }
};

// The fresh process's settings and application folders in a temporary
// folder; the XDG folders point there.
void useTemporaryFolders(const TemporaryFolder& folder) {
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
    setenv("TMPDIR", folder.path().c_str(), 1);
    setenv("HOME", folder.path().c_str(), 1);
}

// The program's own application: onLaunched runs a template dialog and then
// asks to quit; no menu bar of its own.
class DialogApplication : public UApplication {
public:
    DialogApplication() : UApplication(kStandAlone, "KestrovanAppTest") {}
    void onLaunched() override {
        gLog.push_back("launched");
        UIWizard* wizard = UIWizard::getDefault();
        wizard->addDescription(
            "<skin><templates><template name=\"Hello\" title=\"Hello\" size=\"0,0,160,60\"/>"
            "</templates></skin>");
        auto* controller = new FController;
        bool ran =
            UStandardDialog::runTemplate("Hello", controller, 0, nullptr, wizard, nullptr, nullptr);
        controller->dropReference();
        gLog.push_back(ran ? "dialog done" : "dialog not run");
        UController::peekInstance()->quit();
    }
    bool initApplication() override {
        gLog.push_back("init");
        return UApplication::initApplication();
    }
    UMenuBar* createMenuBar() override { return nullptr; }
};

// This test program's start-up procedures include one that fails, as the
// device layer's MIDI start does without a studio: it fails start-up unless
// the procedures are dropped.
OneTimeProcedure failingStartUp(
    true, [](OneTimeProcedure*) { return false; }, "FailingStartUp", 50);

void startAndQuit(bool withProcedures) {
    if (!withProcedures)
        OneTimeProcedure::deleteLists();
    TemporaryFolder folder;
    useTemporaryFolders(folder);
    recordAlerts();
    ScriptedEventHandler platform;
    ScriptedModalRuns modal;
    // The platform tells the application that launching has finished once
    // its loop runs.
    platform.onRun = [] { getApplication()->onLaunched(); };
    modal.script = [](UWindow* window) {
        gLog.push_back(std::string("dialog shown: ") + window->getIdentifier());
        auto* quit = new FMessage("Quit");
        UController::peekInstance()->handleMessage(*quit);
        quit->dropReference();
        EXPECT_NE(window->getWindowState() & UWindow::kClosed, 0u) << "closed by the quit";
    };

    auto* application = new DialogApplication;
    EXPECT_EQ(application, getApplication());
    ASSERT_NE(UController::peekInstance(), nullptr);
    ASSERT_NE(UEventHandler::getGlobal(), nullptr);
    delete UEventHandler::getGlobal();
    UEventHandler::setGlobal(new LoggedEventHandler);
    EXPECT_EQ(application->getSkinStatus(), UApplication::kNoSkinThread);
    EXPECT_EQ(std::u16string(application->getApplicationName().chars16()), u"KestrovanAppTest");

    application->run();
    if (withProcedures) {
        // A failing start-up procedure: no loop, the quit flag, no splash.
        EXPECT_EQ(1, application->getQuitFlag());
        EXPECT_EQ(0, platform.count("run"));
        EXPECT_EQ((std::vector<std::string>{"init"}), gLog);
        application->dropReference();
        EXPECT_EQ(UController::peekInstance(), nullptr);
        return;
    }
    EXPECT_EQ(0, application->getQuitFlag());
    EXPECT_TRUE(UController::peekInstance()->isQuitting());
    EXPECT_NE(UScheme::mainScheme, nullptr);
    EXPECT_EQ(UScheme::mainScheme, UScheme::dialogScheme);
    EXPECT_NE(UScheme::systemScheme, nullptr);
    EXPECT_EQ(0, platform.count("terminate"));
    EXPECT_NE(getMessenger(), nullptr);
    // What the application's end releases besides: the description scripts'
    // binding and engines, the tool-panel scheme and the desktop.
    new FScriptEngineList;
    new UIScriptContext(nullptr);
    UScheme::toolPanelScheme = new UScheme;
    EXPECT_NE(UDesktop::peekInstance(), nullptr);
    application->dropReference();
    gLog.push_back(platform.count("terminate") == 1 ? "platform terminated" : "not terminated");

    EXPECT_EQ(getApplication(), nullptr);
    EXPECT_EQ(UController::peekInstance(), nullptr);
    EXPECT_EQ(UEventHandler::getGlobal(), nullptr);
    EXPECT_EQ(UIWizard::peekDefault(), nullptr);
    EXPECT_EQ(getMessenger(), nullptr) << "the messenger pointer is cleared";
    EXPECT_EQ(UIScriptContext::defaultContext, nullptr);
    EXPECT_EQ(FScriptEngineList::instance(), nullptr);
    EXPECT_EQ(UScheme::toolPanelScheme, nullptr);
    EXPECT_EQ(UDesktop::peekInstance(), nullptr);
    EXPECT_EQ((std::vector<std::string>{"init", "launched", "dialog shown: Hello", "dialog done",
                                        "event handler (controller alive)", "platform terminated"}),
              gLog);
    EXPECT_TRUE(gAlerts.empty());
    KestrovanTest::restoreAlertBox();
}

// An application with a splash window, run with the platform's modifier
// keys as given; exits with 8 when the splash was kept for its minimum of 8 s
// of clock time (run 50 times faster), 0 when a modifier ended it at once.
class SplashApplication : public UApplication {
public:
    SplashApplication() : UApplication(kStandAlone, "KestrovanSplashTest") {}
    int32 showAboutBox(int32 splash) override {
        if (!splash)
            return UApplication::showAboutBox(splash);
        auto* dialog = new UAboutDialog(true, static_cast<UBitmap*>(nullptr), false, u"Splash");
        dialog->show();
        setSplashWindow(dialog);
        shown = UController::readTicks();
        return 0;
    }
    void waitForSkinLoad() override {
        waited = UController::readTicks();
        UApplication::waitForSkinLoad();
    }
    UMenuBar* createMenuBar() override { return nullptr; }
    uint32 shown = 0;
    uint32 waited = 0;
};

[[noreturn]] void runWithSplash(int32 modifiers) {
    OneTimeProcedure::deleteLists();
    TemporaryFolder folder;
    useTemporaryFolders(folder);
    ClockScale faster(10);
    ScriptedEventHandler platform;
    platform.modifiers = modifiers;
    ScriptedModalRuns windows;
    auto* application = new SplashApplication;
    uint32 started = UController::readTicks();
    application->run();
    // Without a modifier the splash stays its 8 s from the start; a held
    // modifier ends the wait at its first step, long before that. (No upper
    // bound on a wait: a loaded machine may stall any step.)
    int32 sinceStart = int32(application->waited - started);
    int32 sinceSplash = int32(application->waited - application->shown);
    int took = modifiers ? (sinceSplash < 4000 ? 0 : 98) : (sinceStart > 8000 ? 8 : 97);
    bool closed = application->getSplashWindow() == nullptr && platform.count("run") == 1;
    application->dropReference();
    std::exit(closed ? took : 99);
}

}  // namespace

TEST(UApplicationLife, TheSplashIsKeptForItsMinimumUnlessAModifierIsHeld) {
    SKIP_UNLESS_CLOCK_SCALES();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(runWithSplash(0), testing::ExitedWithCode(8), "");
    EXPECT_EXIT(runWithSplash(UController::kShift), testing::ExitedWithCode(0), "");
}

TEST(UApplicationLife, StartsRunsADialogQuitsAndReleasesTheGlobalsInOrder) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            startAndQuit(false);
            KestrovanTest::exitWithTheFailures();
        },
        testing::ExitedWithCode(0), "");
}

TEST(UApplicationLife, AFailingStartUpProcedureEndsStartUpWithoutTheLoop) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            startAndQuit(true);
            KestrovanTest::exitWithTheFailures();
        },
        testing::ExitedWithCode(0), "");
}
