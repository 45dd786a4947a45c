// What a test gives the built program it starts in a process of its own:
// its home, settings, data and caches in the test's folder and, under the
// sanitizers, the test programs' exceptions (support/fontconfigleaks.h):
// fontconfig keeps its cache to the end of the process, and the font
// libraries synchronise in ways the race check does not see.
#pragma once

#include <stdlib.h>

#include <fstream>
#include <string>

#include "support/temporaryfolder.h"

namespace Kestrovan {

class UploaderProgramEnvironment {
public:
    // Writes the exceptions into the folder; made before the child is.
    explicit UploaderProgramEnvironment(const KestrovanTest::TemporaryFolder& folder)
        : home(folder.path()), leaks(folder / "leaks.supp"), races(folder / "races.supp") {
        std::ofstream(leaks) << "leak:libfontconfig.so\n";
        std::ofstream(races) << "race:libglib-2.0.so\nrace:libfontconfig.so\n"
                                "race:libpango-1.0.so\nrace:libpangoft2-1.0.so\n";
        const char* raceOptions = getenv("TSAN_OPTIONS");
        childRaceOptions = std::string(raceOptions ? raceOptions : "") + " suppressions=" + races;
    }

    // In the child, before it runs the program.
    void apply() const {
        setenv("LSAN_OPTIONS", ("suppressions=" + leaks).c_str(), 1);
        setenv("TSAN_OPTIONS", childRaceOptions.c_str(), 1);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
    }

private:
    std::string home;
    std::string leaks;
    std::string races;
    std::string childRaceOptions;
};

}  // namespace Kestrovan
