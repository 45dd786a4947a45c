// The X display the X11 tests run on. CTest runs them under xvfb-run, which
// sets DISPLAY; wherever DISPLAY is set a display that cannot be opened, even
// after a few tries, fails the test. Only a run with no display named at all
// (DISPLAY unset or empty) skips.
#pragma once

#include <memory>
#include <string>

#include "appkit/nsx11backend.h"

namespace Kestrovan {

struct X11TestDisplay {
    std::unique_ptr<NSX11Backend> backend;
    // Set when there is no backend: why, and whether no display is named at
    // all (the one case in which the test may skip).
    std::string problem;
    bool noDisplay = false;
};

// Opens a back end on $DISPLAY, trying again for up to 30 s while the server
// does not answer (a virtual server resets when its last client leaves, and
// on a loaded machine may be slow to take a new client).
X11TestDisplay openX11TestDisplay();

}  // namespace Kestrovan

// Opens the display into the fixture's backend, or ends SetUp: skipped
// without a display, failed with one that cannot be opened.
#define KESTROVAN_OPEN_X11_DISPLAY(backend)              \
    do {                                                 \
        auto opened = ::Kestrovan::openX11TestDisplay(); \
        if (!opened.backend) {                           \
            if (opened.noDisplay) {                      \
                GTEST_SKIP() << opened.problem;          \
            }                                            \
            FAIL() << opened.problem;                    \
        }                                                \
        (backend) = std::move(opened.backend);           \
    } while (false)
