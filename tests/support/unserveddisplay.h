// A display name that no X server on this machine answers: a number with
// neither a socket nor a lock file (empty when every number has one).
#pragma once

#include <sys/stat.h>

#include <string>

namespace KestrovanTest {

inline std::string unservedDisplay() {
    for (int number = 4000; number < 5000; number++) {
        const std::string n = std::to_string(number);
        struct stat info;
        if (stat(("/tmp/.X11-unix/X" + n).c_str(), &info) != 0 &&
            stat(("/tmp/.X" + n + "-lock").c_str(), &info) != 0)
            return ":" + n;
    }
    return "";
}

}  // namespace KestrovanTest
