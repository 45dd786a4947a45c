// An X server of a test's own (Xvfb, the display number its own choice) for
// the tests that need what the shard's shared server cannot give: another
// screen size, a window manager that decorates its windows (openbox), or a
// server that ends under a running program. The server, and the manager on
// it, end with the object. Include after the stand-in's headers: Xlib's
// macros would break them.
#pragma once

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace Kestrovan {

// Waits up to the limit for the child to end; true with its status. A
// child that has not ended by then is killed and reaped, and the answer is
// false.
inline bool childEnded(pid_t child, std::chrono::seconds limit, int& status) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child)
            return true;
        if (ended < 0)
            return false;
        if (std::chrono::steady_clock::now() >= end) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Ends a child: asked to end (SIGTERM, so that a server removes its lock
// and socket), killed when it has not within a few seconds.
inline void endChild(pid_t child) {
    if (child <= 0)
        return;
    kill(child, SIGTERM);
    int status = 0;
    childEnded(child, std::chrono::seconds(5), status);
}

class PrivateXServer {
public:
    // Starts Xvfb with one screen of the size; isRunning tells whether it
    // answered, problem why not.
    PrivateXServer(int width, int height) {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) {
            whyNot = "no pipe for the display number";
            return;
        }
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        server = fork();
        if (server == 0) {
            // A test process that ends without stopping it (a child ended
            // by _exit) takes the server along.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            // The server writes its display number to descriptor 3.
            dup2(ends[1], 3);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 2);
            execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", screen.c_str(), "-noreset",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ends[1]);
        std::string number;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (server > 0 && number.find('\n') == std::string::npos &&
               std::chrono::steady_clock::now() < end) {
            pollfd ready{ends[0], POLLIN, 0};
            if (poll(&ready, 1, 100) <= 0)
                continue;
            char chunk[16];
            const ssize_t got = read(ends[0], chunk, sizeof chunk);
            if (got <= 0)
                break;
            number.append(chunk, size_t(got));
        }
        close(ends[0]);
        if (server < 0 || number.find('\n') == std::string::npos) {
            whyNot = server < 0 ? "Xvfb could not be started" : "Xvfb named no display";
            stop();
            return;
        }
        displayName = ":" + number.substr(0, number.find('\n'));
    }
    ~PrivateXServer() { stop(); }
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    bool isRunning() const { return !displayName.empty(); }
    const std::string& name() const { return displayName; }
    const std::string& problem() const { return whyNot; }

    // Starts openbox on the server, with its settings in home, and waits
    // until it has taken the screen (it names its check window on the
    // root); false, with the problem, when it does not within the limit.
    bool startWindowManager(const std::string& home) {
        manager = fork();
        if (manager == 0) {
            setenv("DISPLAY", displayName.c_str(), 1);
            setenv("HOME", home.c_str(), 1);
            setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
            setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, 1);
            dup2(quiet, 2);
            execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            _exit(127);
        }
        Display* display = XOpenDisplay(displayName.c_str());
        if (!display) {
            whyNot = "the server " + displayName + " took no client";
            return false;
        }
        const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        bool managing = false;
        int status = 0;
        while (!managing && std::chrono::steady_clock::now() < end &&
               waitpid(manager, &status, WNOHANG) == 0) {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            managing =
                XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                   XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
                data && count == 1;
            if (data)
                XFree(data);
            if (!managing)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        XCloseDisplay(display);
        if (!managing)
            whyNot = "openbox did not take the screen of " + displayName;
        return managing;
    }

    // Ends the window manager and the server, and waits for them.
    void stop() {
        endChild(manager);
        manager = -1;
        endChild(server);
        server = -1;
    }

private:
    pid_t server = -1;
    pid_t manager = -1;
    std::string displayName;
    std::string whyNot;
};

}  // namespace Kestrovan
