// The built program started as a user starts it, where it cannot show its
// window: with DISPLAY unset, and with DISPLAY naming a display no server
// serves. It writes one line naming the display it tried (or that DISPLAY
// is not set) and ends at once with status 1, leaving the settings folder
// as it was; it never falls back to drawing offscreen, which only tests ask
// for.
#include <dirent.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/temporaryfolder.h"
#include "support/unopeneddisplays.h"

namespace {

using KestrovanTest::TemporaryFolder;

// The names in a folder, sorted.
std::vector<std::string> entries(const std::string& path) {
    std::vector<std::string> names;
    if (DIR* folder = opendir(path.c_str())) {
        while (dirent* entry = readdir(folder))
            if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
                names.push_back(entry->d_name);
        closedir(folder);
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct Ending {
    bool ended = false;
    int status = 0;
    std::string errors;
};

// Runs the program with its home and settings in the folder and DISPLAY as
// given (null: unset), its standard error output read; waits for its end a
// minute at most (a program still running then is killed: it did not end).
Ending runTheProgram(const TemporaryFolder& folder, const char* display) {
    int ends[2];
    Ending result;
    if (pipe(ends) != 0)
        return result;
    const pid_t child = fork();
    if (child == 0) {
        dup2(ends[1], 2);
        close(ends[0]);
        close(ends[1]);
        setenv("HOME", folder.path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
        // As a user starts it: the test programs' own choice is not theirs.
        unsetenv("KESTROVAN_WINDOW_BACKEND");
        unsetenv("KESTROVAN_TEST");
        if (display)
            setenv("DISPLAY", display, 1);
        else
            unsetenv("DISPLAY");
        execl(UPLOADER_PROGRAM, "pulsarbrick-uploader", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ends[1]);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            limit - std::chrono::steady_clock::now());
        pollfd readable{ends[0], POLLIN, 0};
        if (left.count() <= 0 || poll(&readable, 1, int(left.count())) <= 0)
            break;
        char chunk[512];
        const ssize_t got = read(ends[0], chunk, sizeof chunk);
        if (got <= 0)
            break;  // the program's end closed the pipe
        result.errors.append(chunk, size_t(got));
    }
    close(ends[0]);
    while (std::chrono::steady_clock::now() < limit) {
        const pid_t ended = waitpid(child, &result.status, WNOHANG);
        if (ended == child) {
            result.ended = true;
            return result;
        }
        if (ended < 0)
            return result;
        poll(nullptr, 0, 20);
    }
    kill(child, SIGKILL);
    waitpid(child, &result.status, 0);
    return result;
}

TEST(UploaderWithoutDisplay, SaysWhichDisplayItTriedAndEndsAtOnceWritingNoSettings) {
    const auto cases = KestrovanTest::unopenedDisplays();
    ASSERT_EQ(cases.size(), 3u) << "every display number has a server";
    for (const auto& one : cases) {
        SCOPED_TRACE(one.what);
        TemporaryFolder folder;
        ASSERT_TRUE(folder.isValid());
        // Settings of an earlier run, which stay as they are.
        const std::string settings = "config/Pulsarbrick Firmware Uploader";
        ASSERT_TRUE(folder.makeFolder("config") && folder.makeFolder(settings));
        const std::string stored = "<?xml version=\"1.0\"?>\n<Defaults/>\n";
        ASSERT_TRUE(folder.write(settings + "/Defaults.xml", stored));

        const Ending ending = runTheProgram(folder, one.display);
        ASSERT_TRUE(ending.ended) << "still running a minute after its start";
        EXPECT_TRUE(WIFEXITED(ending.status) && WEXITSTATUS(ending.status) == 1)
            << "status " << ending.status;
        // One line, naming the display tried, and how to start it instead.
        EXPECT_EQ(ending.errors.find('\n'), ending.errors.size() - 1) << ending.errors;
        EXPECT_NE(ending.errors.find("cannot open"), std::string::npos) << ending.errors;
        EXPECT_NE(ending.errors.find(one.told), std::string::npos) << ending.errors;
        EXPECT_NE(ending.errors.find("xvfb-run"), std::string::npos) << ending.errors;
        // Nothing written: the stored file as it was, and nothing beside it.
        EXPECT_EQ(folder.read(settings + "/Defaults.xml"), stored);
        EXPECT_EQ(entries(folder / settings), std::vector<std::string>{"Defaults.xml"});
        EXPECT_EQ(entries(folder.path()), (std::vector<std::string>{"config"}));
    }
}

}  // namespace
