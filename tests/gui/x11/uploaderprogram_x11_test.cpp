// The built program as a user starts it, in a process of its own: under
// another name (a second link to the same file beside it) its window still
// carries the program's class and picture, and a termination request ends
// it as its Quit does, writing its settings.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        environment.apply();
        execl(renamed.c_str(), name.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    ::Window window = None;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((window = windowNamed(display, name)) == None &&
           std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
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

    // The program ends by the request; one that hangs fails the test and is
    // ended, never waited for without end.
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
    ASSERT_EQ(ended, child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    struct stat info;
    EXPECT_EQ(stat((folder / "config/Pulsarbrick Firmware Uploader/Defaults.xml").c_str(), &info),
              0);
}

}  // namespace
}  // namespace Kestrovan
