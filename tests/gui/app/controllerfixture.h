// The platform-services controller as the tests make it: the user's folders
// point into a fresh temporary folder, the scripted platform event handler
// is the process's, and the standard folders and the desktop's hooks are put
// back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/updatehandler.h"
#include "gui/core/ucontroller.h"
#include "gui/core/udesktop.h"
#include "mach/platformclock.h"
#include "storage/ualert.h"
#include "support/alertboxstandin.h"
#include "support/clockscale.h"
#include "support/scopedenvironment.h"
#include "support/scriptedeventhandler.h"
#include "support/temporaryfolder.h"

namespace KestrovanTest {

// Members go in reverse order of declaration, so the environment variables are given up before the
// temporary folder they point into. The platform handler is built with the fixture and is
// therefore in place before SetUp makes the controller.
class ControllerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        ASSERT_TRUE(folder.makeFolder("home") && folder.makeFolder("config") &&
                    folder.makeFolder("data") && folder.makeFolder("tmp"));
        environment.emplace_back(
            std::make_unique<ScopedEnvironment>("HOME", (folder / "home").c_str()));
        environment.emplace_back(
            std::make_unique<ScopedEnvironment>("XDG_CONFIG_HOME", (folder / "config").c_str()));
        environment.emplace_back(
            std::make_unique<ScopedEnvironment>("XDG_DATA_HOME", (folder / "data").c_str()));
        environment.emplace_back(
            std::make_unique<ScopedEnvironment>("TMPDIR", (folder / "tmp").c_str()));
        // Copied before the controller is made, so that what TearDown puts back are the folders
        // from before the test.
        for (int i = 0; i < 4; i++) saved[i] = *folders()[i];
        Kestrovan::UpdateHandler::instance(true);
        controller = new Kestrovan::UController;
    }
    void TearDown() override {
        // Null when an assertion stopped SetUp early; the test framework runs TearDown even then.
        if (controller)
            controller->dropReference();
        controller = nullptr;
        for (int i = 0; i < 4; i++) *folders()[i] = saved[i];
        KestrovanTest::restoreAlertBox();
        Kestrovan::UController::setKeyModifiers(0);
    }

    // Lets the idle gate open (10 ms of clock time) and runs a pass.
    void nextPass() {
        // Counted in nanoseconds: 11 * 1000000 is 11 ms, one more than the gate needs. Without the
        // wait the pass could be skipped.
        PlatformClock::sleep(11 * 1000000ull);
        controller->onIdle();
    }

    // Holds the addresses of the controller's static folders, so writing through an entry changes
    // the real one. The loops in SetUp and TearDown and the saved array count on exactly four
    // entries.
    static Kestrovan::FNPath** folders() {
        static Kestrovan::FNPath* list[] = {&Kestrovan::UController::getPreferencesFolder(),
                                            &Kestrovan::UController::getLocalUtmpFolder(),
                                            &Kestrovan::UController::getApplicationFolder(),
                                            &Kestrovan::UController::getFolder2()};
        return list;
    }
    // A path that can't be converted gives an empty string, so a test sees a failed comparison and
    // not leftover characters.
    static std::string posixOf(const Kestrovan::FNPath& path) {
        char buffer[4096] = {};
        return path.getPosixPath(buffer) ? std::string(buffer) : std::string();
    }

    TemporaryFolder folder;
    std::vector<std::unique_ptr<ScopedEnvironment>> environment;
    Kestrovan::FNPath saved[4];
    ScriptedEventHandler platform;
    Kestrovan::UController* controller = nullptr;
};

}  // namespace KestrovanTest
