// A document opener for tests: a small script that records its arguments,
// each ended by a zero byte, into "<its own path>.args" (written whole, then
// renamed into place) instead of opening anything; ScopedOpener makes it the
// launcher's opener for a scope.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "storage/fnlauncher.h"
#include "support/temporaryfolder.h"

namespace KestrovanTest {

class RecordingOpener {
public:
    explicit RecordingOpener(const TemporaryFolder& folder, const std::string& name = "opener")
        : program(folder / name) {
        folder.write(name,
                     "#!/bin/sh\n"
                     "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$0.part\"\n"
                     "mv \"$0.part\" \"$0.args\"\n");
        chmod(program.c_str(), 0755);
    }

    // The arguments of the last run, waiting up to 5 s for a run to finish
    // (not at all when wait is false); empty when it never ran. The record is
    // removed, so the next run is seen afresh.
    std::string take(bool wait = true) const {
        std::string file = program + ".args";
        for (int i = 0; wait && i < 500 && access(file.c_str(), F_OK) != 0; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        FILE* stream = std::fopen(file.c_str(), "rb");
        if (!stream)
            return std::string();
        std::string text;
        char buffer[256];
        size_t count;
        while ((count = std::fread(buffer, 1, sizeof buffer, stream)) > 0)
            text.append(buffer, count);
        std::fclose(stream);
        std::remove(file.c_str());
        // One argument: without its ending zero.
        if (!text.empty() && text.back() == '\0')
            text.pop_back();
        return text;
    }

    std::string program;
};

class ScopedOpener {
public:
    explicit ScopedOpener(const std::string& program) {
        Kestrovan::FNLauncher::setOpener(program.c_str());
    }
    ~ScopedOpener() { Kestrovan::FNLauncher::setOpener(nullptr); }
};

}  // namespace KestrovanTest
