// The built program as a user starts it, in a process of its own: under
// another name (a second link to the same file beside it) its window still
// carries the program's class and picture, and a termination request ends
// it as its Quit does, writing its settings. Installed in a folder of
// another's, it reads its own files without a notice.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/temporaryfolder.h"
#include "uploaderprogram.h"
#include "x11display.h"

// After the stand-in's headers: Xlib's macros would break them.
#include "x11properties.h"

namespace Kestrovan {
namespace {

// The shown top-level window of the server whose instance name is the one
// given; None while there is none. The program's windows carry their class
// from the moment they are made, hidden ones (menus, pop-ups) too, and a
// window gets its title before it is shown: only a shown one is the
// window the user sees.
::Window windowNamed(Display* display, const std::string& instance) {
    ::Window root = DefaultRootWindow(display), parent = None, *children = nullptr;
    unsigned int count = 0;
    ::Window found = None;
    if (XQueryTree(display, root, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count && found == None; i++)
            if (XWindowAttributes attributes{};
                x11WindowClass(display, children[i]).first == instance &&
                XGetWindowAttributes(display, children[i], &attributes) &&
                attributes.map_state == IsViewable)
                found = children[i];
        if (children)
            XFree(children);
    }
    return found;
}

// Starts the program file under the name in a child of its own, in the
// test's folder (environment); its standard error output goes to the file
// named, where given. The child's ID.
pid_t startProgram(const std::string& file, const std::string& name,
                   const UploaderProgramEnvironment& environment,
                   const std::string& errorOutput = std::string()) {
    pid_t child = fork();
    if (child == 0) {
        environment.apply();
        if (!errorOutput.empty() && !std::freopen(errorOutput.c_str(), "w", stderr))
            _exit(126);
        execl(file.c_str(), name.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

// The program's shown window, waited for a minute at most; None when none
// came.
::Window waitForWindow(Display* display, const std::string& name) {
    ::Window window = None;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((window = windowNamed(display, name)) == None &&
           std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return window;
}

// The program ended by a termination request; its status. One that hangs
// fails the test and is ended, never waited for without end.
int endBySigterm(pid_t child) {
    kill(child, SIGTERM);
    int status = 0;
    pid_t ended = 0;
    const auto endLimit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((ended = waitpid(child, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < endLimit)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (ended == 0) {
        ADD_FAILURE() << "the program did not end within a minute of SIGTERM";
        kill(child, SIGKILL);
        ended = waitpid(child, &status, 0);
    }
    EXPECT_EQ(ended, child);
    return status;
}

TEST(UploaderProgramX11Threaded, UnderAnotherNameItsWindowHasItsPictureAndSigtermSavesItsSettings) {
    std::unique_ptr<NSX11Backend> backend;
    KESTROVAN_OPEN_X11_DISPLAY(backend);
    Display* display = backend->display();
    KestrovanTest::TemporaryFolder folder;
    ASSERT_TRUE(folder.isValid());
    const std::string program = UPLOADER_PROGRAM;
    const std::string name = "renamed-uploader-" + std::to_string(getpid());
    const std::string renamed = program.substr(0, program.rfind('/') + 1) + name;
    ASSERT_EQ(link(program.c_str(), renamed.c_str()), 0) << renamed;

    const UploaderProgramEnvironment environment(folder);
    pid_t child = startProgram(renamed, name, environment);
    ASSERT_GE(child, 0);
    ::Window window = waitForWindow(display, name);
    unlink(renamed.c_str());
    EXPECT_NE(window, None) << "no window of " << name;
    if (window != None) {
        EXPECT_EQ(x11WindowClass(display, window).second, "Pulsarbrick Firmware Uploader");
        EXPECT_EQ(x11WindowName(display, window), "Pulsarbrick Firmware Uploader");
        std::vector<uint32_t> icon = x11WindowIcon(display, window);
        EXPECT_GE(icon.size(), 2u);
        if (icon.size() >= 2) {
            EXPECT_EQ(icon[0], 128u);
            EXPECT_EQ(icon[1], 128u);
        }
    }

    const int status = endBySigterm(child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    struct stat info;
    EXPECT_EQ(stat((folder / "config/Pulsarbrick Firmware Uploader/Defaults.xml").c_str(), &info),
              0);
}

// The program installed where the user's settings would be refused (a
// folder others may change, as one of another account is to the user), and
// then with named pipes where it reads its own files (its defaults, its key
// commands, its presets): it reads its own files as itself, regular files
// only and without waiting, and tells nothing of them. Its window comes,
// and its standard error output names none of them.
TEST(UploaderProgramX11Threaded, ItsOwnFilesAreReadWithoutWaitingOrANoticeWhereverItIsInstalled) {
    std::unique_ptr<NSX11Backend> backend;
    KESTROVAN_OPEN_X11_DISPLAY(backend);
    KestrovanTest::TemporaryFolder folder;
    ASSERT_TRUE(folder.isValid());
    const std::string program = UPLOADER_PROGRAM;
    const std::string installed = folder / "installed";
    ASSERT_EQ(mkdir(installed.c_str(), 0777), 0);
    ASSERT_EQ(chmod(installed.c_str(), 0777), 0);
    const std::string contents = installed + "/Contents";
    std::filesystem::copy(program.substr(0, program.rfind('/')) + "/Contents", contents,
                          std::filesystem::copy_options::recursive);
    const std::string copy = installed + "/pulsarbrick-uploader";
    ASSERT_TRUE(std::filesystem::copy_file(program, copy));
    const UploaderProgramEnvironment environment(folder);
    for (bool namedPipes : {false, true}) {
        SCOPED_TRACE(namedPipes ? "named pipes in its own folder" : "its own folder as shipped");
        if (namedPipes) {
            ASSERT_EQ(mkdir((contents + "/Presets").c_str(), 0755), 0);
            for (const char* own : {"Defaults.xml", "Key Commands.bin", "Presets/RAMPresets.xml"})
                ASSERT_EQ(mkfifo((contents + "/" + own).c_str(), 0644), 0) << own;
        }
        const std::string errors = folder / "errors.txt";
        pid_t child = startProgram(copy, "pulsarbrick-uploader", environment, errors);
        ASSERT_GE(child, 0);
        EXPECT_NE(waitForWindow(backend->display(), "pulsarbrick-uploader"), None)
            << "no window: the start waits on a file of its own";
        endBySigterm(child);
        std::ifstream in(errors);
        const std::string told((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        EXPECT_EQ(told.find("could not be read"), std::string::npos) << told;
        EXPECT_EQ(told.find(contents), std::string::npos) << told;
    }
}

}  // namespace
}  // namespace Kestrovan
