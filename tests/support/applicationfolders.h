// ApplicationFolders: StandardFolders (support/standardfolders.h) whose
// application is an application object that stands in, for the tests of
// the libraries that call the application.
#pragma once

#include "gui/core/uapplication.h"
#include "support/standardfolders.h"

namespace KestrovanTest {

class ApplicationFolders : public StandardFolders {
protected:
    Kestrovan::UApplication* application() override { return &applicationStandIn; }

    struct ApplicationStandIn : Kestrovan::UApplication {
    } applicationStandIn;
};

}  // namespace KestrovanTest
