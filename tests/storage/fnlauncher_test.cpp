/*
 * Checks that documents reach an outside program as plain arguments and that failed starts are
 * reported by the call itself. Each test builds a temporary folder, and most of them write a shell
 * script into it that takes the place of the opener or of an application. A scope guard points
 * FNLauncher at the chosen program and clears that setting again. The script runs as a process of
 * its own, so what it received is known only from the record it leaves beside itself, which
 * arguments() waits for.
 */
#include "storage/fnlauncher.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "storage/fnfilesystem.h"
#include "support/nativepaths.h"
#include "support/temporaryfolder.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// A launcher that records its arguments, each ended by a zero byte, into
// "<its own path>.args" (written whole, then renamed into place), instead of
// opening anything.
class RecordingLauncher {
public:
    explicit RecordingLauncher(const TemporaryFolder& folder) : program(folder / "launcher") {
        folder.write("launcher",
                     "#!/bin/sh\n"
                     "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$0.part\"\n"
                     "mv \"$0.part\" \"$0.args\"\n");
        // The script is started by its path, so it needs the execute permission.
        chmod(program.c_str(), 0755);
    }

    // The recorded arguments, waiting for the launcher to finish; empty when
    // it never ran.
    std::string arguments() const {
        std::string file = program + ".args";
        // Up to 3000 waits of 10 ms, about 30 seconds in all. The rename puts only a finished
        // record under this name, so once the file exists it can be read at once.
        for (int i = 0; i < 3000 && access(file.c_str(), F_OK) != 0; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        FILE* stream = std::fopen(file.c_str(), "rb");
        if (!stream)
            return std::string();
        std::string text;
        char buffer[256];
        size_t count;
        // Appends by count, because the record holds zero bytes that would end a C string early.
        while ((count = std::fread(buffer, 1, sizeof buffer, stream)) > 0)
            text.append(buffer, count);
        std::fclose(stream);
        return text;
    }

    std::string program;
};

// The opener is a process-wide setting. Without the reset, later tests would still be sent to a
// script whose temporary folder is gone.
class ScopedOpener {
public:
    explicit ScopedOpener(const std::string& program) { FNLauncher::setOpener(program.c_str()); }
    ~ScopedOpener() { FNLauncher::setOpener(nullptr); }
};

}  // namespace

TEST(FNLauncherThreaded, PassesADocumentNameAsOneArgumentWithoutAShell) {
    TemporaryFolder folder;
    RecordingLauncher launcher(folder);
    ScopedOpener opener(launcher.program);
    // A shell would split this name at the semicolon and the pipe and expand $HOME and the
    // backquotes, so it arrives unchanged only if no shell reads it.
    const std::string name = "it's a \"test\"; rm -rf $HOME `x` | y.txt";
    ASSERT_TRUE(folder.write(name, "text"));
    PathPtr document = nativePath(folder / name);
    ASSERT_TRUE(openDocumentWithApplication(nullptr, document.get()));
    // The single zero at the end shows that there was exactly one argument. It is built with a
    // count because the literal "\0" would convert to an empty string.
    EXPECT_EQ(folder / name + std::string(1, '\0'), launcher.arguments());
}

TEST(FNLauncherThreaded, OpensWithAGivenApplication) {
    TemporaryFolder folder;
    RecordingLauncher application(folder);
    // Names a program that does not exist, so the call below can only succeed through the
    // application it is given.
    ScopedOpener opener(folder / "not-used");
    ASSERT_TRUE(folder.write("song.mid", "MThd"));
    PathPtr document = nativePath(folder / "song.mid");
    ASSERT_TRUE(openDocumentWithApplication(application.program.c_str(), document.get()));
    EXPECT_EQ(folder / "song.mid" + std::string(1, '\0'), application.arguments());

    EXPECT_FALSE(openDocumentWithApplication((folder / "no-app").c_str(), document.get()));
    EXPECT_FALSE(openDocumentWithApplication((folder / "song.mid").c_str(), document.get()))
        << "a file that is no program";
}

TEST(FNLauncherThreaded, AMissingLauncherOrDocumentFailsAtOnce) {
    TemporaryFolder folder;
    ASSERT_TRUE(folder.write("a.txt", "a"));
    PathPtr document = nativePath(folder / "a.txt");
    {
        ScopedOpener opener(folder / "no-such-launcher");
        EXPECT_FALSE(openDocumentWithApplication(nullptr, document.get()));
    }
    {
        ScopedOpener opener("kestrovan-no-such-launcher-on-path");
        EXPECT_FALSE(openDocumentWithApplication(nullptr, document.get()));
    }
    int32 error = 0;
    EXPECT_FALSE(FNLauncher::start(folder / "no-such-launcher", {}, &error));
    EXPECT_EQ(ENOENT, error);

    RecordingLauncher launcher(folder);
    ScopedOpener opener(launcher.program);
    PathPtr missing = nativePath(folder / "missing.txt");
    EXPECT_FALSE(openDocumentWithApplication(nullptr, missing.get()));
    EXPECT_FALSE(openDocumentWithApplication(nullptr, nullptr));
    // Looks for the record directly, since arguments() would wait its full time for a file that
    // must not appear.
    EXPECT_EQ(0, access((launcher.program + ".args").c_str(), F_OK) == 0 ? 1 : 0);
}

TEST(FNLauncherThreaded, RevealShowsTheItemsFolder) {
    TemporaryFolder folder;
    RecordingLauncher launcher(folder);
    ScopedOpener opener(launcher.program);
    ASSERT_TRUE(folder.makeFolder("sub"));
    ASSERT_TRUE(folder.write("sub/item.txt", "x"));
    PathPtr item = nativePath(folder / "sub/item.txt");
    ASSERT_TRUE(FNFileSystem::instance()->revealInFinder(item.get()));
    // The launcher gets the folder that holds the item, without a trailing separator, and not the
    // item itself.
    EXPECT_EQ(folder / "sub" + std::string(1, '\0'), launcher.arguments());

    PathPtr missing = nativePath(folder / "sub/gone.txt");
    EXPECT_FALSE(FNFileSystem::instance()->revealInFinder(missing.get()));
    EXPECT_FALSE(FNFileSystem::instance()->revealInFinder(nullptr));
}
