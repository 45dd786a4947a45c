/*
 * Tries the display named in DISPLAY until it opens or the time is up, and returns either the back
 * end or a sentence saying why there is none.
 */
#include "x11display.h"

#include <algorithm>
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
    // Tried again, at growing intervals of at most a second, until the
    // server takes the client or 30 s have passed.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    auto wait = std::chrono::milliseconds(50);
    int tries = 0;
    for (;;) {
        tries++;
        result.backend.reset(NSX11Backend::open(nullptr));
        if (result.backend)
            return result;
        // Checked only after a failed try, so at least one is made, and the last wait may overrun
        // the deadline by up to a second.
        if (std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(wait);
        // The waits run 50, 100, 200, 400, 800 and then 1000 ms.
        wait = std::min(wait * 2, std::chrono::milliseconds(1000));
    }
    result.problem = "The X display \"" + std::string(name) + "\" could not be opened in " +
                     std::to_string(tries) + " tries over 30 s.";
    return result;
}

}  // namespace Kestrovan
