// StandardFolders: a test fixture whose application stands in while each
// test runs, with the preferences folder at prefs/ and the application's
// folder at app/ of a fresh temporary folder (neither made yet). The
// folders and the application pointer are put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include "gui/core/uapplication.h"
#include "gui/core/ucontroller.h"
#include "support/temporaryfolder.h"

namespace KestrovanTest {

class StandardFolders : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temporary.isValid());
        savedPreferences = Kestrovan::UController::getPreferencesFolder();
        savedApplication = Kestrovan::UController::getApplicationFolder();
        Kestrovan::UController::getPreferencesFolder().setFromPosixPath(
            (temporary / "prefs").c_str());
        Kestrovan::UController::getApplicationFolder().setFromPosixPath(
            (temporary / "app").c_str());
        Kestrovan::setApplication(&applicationStandIn);
    }
    void TearDown() override {
        Kestrovan::setApplication(nullptr);
        Kestrovan::UController::getPreferencesFolder() = savedPreferences;
        Kestrovan::UController::getApplicationFolder() = savedApplication;
    }

    TemporaryFolder temporary;
    Kestrovan::FNPath savedPreferences;
    Kestrovan::FNPath savedApplication;
    struct ApplicationStandIn : Kestrovan::UApplication {
    } applicationStandIn;
};

}  // namespace KestrovanTest
