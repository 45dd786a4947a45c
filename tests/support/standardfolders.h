// StandardFolders: a test fixture with the preferences folder at prefs/ and
// the application's folder at app/ of a fresh temporary folder (neither made
// yet) and an application pointer set while each test runs; the folders and
// the pointer are put back afterwards.
//
// The libraries below the user interface only ask whether there is an
// application object; they cannot call it. For their tests the pointer is
// applicationMark(), an address never used as an object. The tests of the
// libraries above use ApplicationFolders (support/applicationfolders.h),
// whose application is an object.
#pragma once

#include <gtest/gtest.h>

#include "storage/fapplicationglobals.h"
#include "storage/fnpath.h"
#include "support/temporaryfolder.h"

namespace KestrovanTest {

// The application's standard folders by name, as the storage library keeps
// them for the application core.
inline Kestrovan::FNPath& preferencesFolder() {
    return Kestrovan::FNPath::standardFolder(0);
}
inline Kestrovan::FNPath& localScratchFolder() {
    return Kestrovan::FNPath::standardFolder(1);
}
inline Kestrovan::FNPath& applicationFolder() {
    return Kestrovan::FNPath::standardFolder(2);
}
inline Kestrovan::FNPath& secondFolder() {
    return Kestrovan::FNPath::standardFolder(3);
}

// "There is an application" for the libraries below the user interface.
inline Kestrovan::UApplication* applicationMark() {
    static char mark;
    return reinterpret_cast<Kestrovan::UApplication*>(&mark);
}

class StandardFolders : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temporary.isValid());
        savedPreferences = preferencesFolder();
        savedApplication = applicationFolder();
        preferencesFolder().setFromPosixPath((temporary / "prefs").c_str());
        applicationFolder().setFromPosixPath((temporary / "app").c_str());
        Kestrovan::setApplication(application());
    }
    void TearDown() override {
        Kestrovan::setApplication(nullptr);
        preferencesFolder() = savedPreferences;
        applicationFolder() = savedApplication;
    }
    // The application pointer of the tests.
    virtual Kestrovan::UApplication* application() { return applicationMark(); }

    TemporaryFolder temporary;
    Kestrovan::FNPath savedPreferences;
    Kestrovan::FNPath savedApplication;
};

}  // namespace KestrovanTest
