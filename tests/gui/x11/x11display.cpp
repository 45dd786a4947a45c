#include "x11display.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace Kestrovan {

X11TestDisplay openX11TestDisplay() {
    X11TestDisplay result;
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) {
        result.noDisplay = true;
        result.problem =
            "No X display (DISPLAY is not set): these tests run under xvfb-run, as ctest runs "
            "them.";
        return result;
    }
    constexpr int kTries = 6;
    auto wait = std::chrono::milliseconds(100);
    for (int attempt = 1; attempt <= kTries; attempt++) {
        result.backend.reset(NSX11Backend::open(nullptr));
        if (result.backend)
            return result;
        if (attempt < kTries) {
            std::this_thread::sleep_for(wait);
            wait *= 2;
        }
    }
    result.problem = "The X display \"" + std::string(name) + "\" could not be opened after " +
                     std::to_string(kTries) + " tries.";
    return result;
}

}  // namespace Kestrovan
