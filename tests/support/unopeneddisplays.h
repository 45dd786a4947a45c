// The ways an X display fails to open, for the tests of what a program and
// the window system do without one: DISPLAY unset, empty, and naming a
// display that no X server on this machine answers (a number with neither a
// socket nor a lock file), each with what the window system tells of it.
#pragma once

#include <sys/stat.h>

#include <string>
#include <vector>

namespace KestrovanTest {

struct UnopenedDisplay {
    const char* what;
    // DISPLAY's value; null: unset.
    const char* display;
    std::string told;
};

// The first display number from 4000 on that no server serves (empty when
// every one has a socket or a lock file).
inline const std::string& unservedDisplay() {
    static const std::string name = [] {
        for (int number = 4000; number < 5000; number++) {
            const std::string n = std::to_string(number);
            struct stat info;
            if (stat(("/tmp/.X11-unix/X" + n).c_str(), &info) != 0 &&
                stat(("/tmp/.X" + n + "-lock").c_str(), &info) != 0)
                return ":" + n;
        }
        return std::string();
    }();
    return name;
}

// The three ways; without an unserved display number the last is missing.
inline std::vector<UnopenedDisplay> unopenedDisplays() {
    std::vector<UnopenedDisplay> ways = {
        {"DISPLAY unset", nullptr, "cannot open an X display: DISPLAY is not set"},
        {"DISPLAY empty", "", "cannot open an X display: DISPLAY is not set"},
    };
    if (!unservedDisplay().empty())
        ways.push_back({"no server on the display", unservedDisplay().c_str(),
                        "cannot open the X display \"" + unservedDisplay() + "\""});
    return ways;
}

}  // namespace KestrovanTest
