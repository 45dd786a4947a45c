// The uploader on desktops unlike the tests' usual screen, each an X server
// of the test's own: a server that ends under the running program (the
// program ends, its settings written), a 1024 x 768 screen on which the
// notice about a damaged settings file fits and its OK is clicked, and a
// window manager that decorates its windows (openbox), under which the
// window starts where it was left, five times over, and tells the manager
// the smallest size it takes, and the file dialog is modal over the window:
// a click in the window leaves the keyboard with the dialog.
//
// The program's threads make the suite a threaded one. The small screen
// with the notice is kept as "x11_uploader_small_screen_notice.png" in the
// build folder.
#include <cairo.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "gui/app/umodaldialog.h"
#include "support/freshprocess.h"
#include "uploaderscript.h"

// After the stand-in's headers: Xlib's macros would break them.
#include <X11/Xutil.h>

#include "privatexserver.h"
#include "uploaderprogram.h"
#include "x11pixels.h"
#include "x11properties.h"
#include "x11screen.h"

namespace Kestrovan {
namespace {

using namespace UploaderScript;

// --- The built program in a process of its own ---------------------------------------

// The program's instance name (WM_CLASS) on the X server.
constexpr const char* kProgramInstance = "pulsarbrick-uploader";

// Starts the built program on the display, with its home, settings, data
// and caches in the folder (the settings kept from one start to the next).
pid_t startTheProgram(const std::string& display, const TemporaryFolder& folder) {
    const UploaderProgramEnvironment environment(folder);
    const pid_t child = fork();
    if (child == 0) {
        environment.apply();
        setenv("DISPLAY", display.c_str(), 1);
        execl(UPLOADER_PROGRAM, kProgramInstance, static_cast<char*>(nullptr));
        _exit(127);
    }
    return child;
}

// The program's shown window below the X window (the root, or a window
// manager's frame in it); None while there is none.
::Window shownProgramWindow(Display* display, ::Window below) {
    ::Window root = None, parent = None, *children = nullptr;
    unsigned int count = 0;
    ::Window found = None;
    if (!XQueryTree(display, below, &root, &parent, &children, &count))
        return None;
    for (unsigned int i = 0; i < count && found == None; i++) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, children[i], &attributes) ||
            attributes.map_state != IsViewable)
            continue;
        if (x11WindowClass(display, children[i]).first == kProgramInstance)
            found = children[i];
        else
            found = shownProgramWindow(display, children[i]);
    }
    if (children)
        XFree(children);
    return found;
}

// Waits for the program's window to be shown (and, under a window manager,
// framed: its decorations told); None when it is not within a minute.
::Window waitForTheProgramWindow(Display* display, bool framed) {
    const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < limit) {
        ::Window window = shownProgramWindow(display, DefaultRootWindow(display));
        if (window != None && framed) {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            const bool told =
                XGetWindowProperty(display, window, extents, 0, 4, False, XA_CARDINAL, &type,
                                   &format, &count, &after, &data) == Success &&
                data && count == 4;
            if (data)
                XFree(data);
            if (!told)
                window = None;
        }
        if (window != None)
            return window;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return None;
}

class UploaderDesktopX11Threaded : public ChildTest {};

// The X server ends under the program (the session was dropped): the
// program saves its settings and ends instead of spinning on the dead
// connection.
TEST_F(UploaderDesktopX11Threaded, AnXServerThatEndsUnderTheUploaderEndsItWithItsSettingsSaved) {
    PrivateXServer server(1024, 768);
    ASSERT_TRUE(server.isRunning()) << server.problem();
    TemporaryFolder folder;
    ASSERT_TRUE(folder.isValid());
    const pid_t child = startTheProgram(server.name(), folder);
    ASSERT_GT(child, 0);
    Display* display = XOpenDisplay(server.name().c_str());
    ASSERT_NE(display, nullptr);
    const ::Window window = waitForTheProgramWindow(display, false);
    XCloseDisplay(display);
    if (window == None)
        endChild(child);
    ASSERT_NE(window, None) << "the uploader showed no window";

    server.stop();
    int status = 0;
    ASSERT_TRUE(childEnded(child, std::chrono::seconds(30), status))
        << "the uploader went on without its display";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
    struct stat info;
    EXPECT_EQ(stat((folder / "config/Pulsarbrick Firmware Uploader/Defaults.xml").c_str(), &info),
              0);
}

// --- The notice on a small screen -----------------------------------------------------

// The variable by which the test hands its child the small screen's display.
constexpr const char* kSmallScreenVariable = "UPLOADER_SMALL_SCREEN";
constexpr int kSmallWidth = 1024;
constexpr int kSmallHeight = 768;

// The view's rectangle on the X screen.
Rect onScreen(UView* view) {
    const Rect r = inWindow(view);
    Display* display = run.backend->display();
    ::Window child;
    int x = 0, y = 0;
    XTranslateCoordinates(
        display, run.backend->xwindow(static_cast<NSWindow*>(view->getWindow()->getNativeWindow())),
        DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return Rect(r.left + x, r.top + y, r.right + x, r.bottom + y);
}

bool fitsTheSmallScreen(const Rect& r) {
    return r.left >= 0 && r.top >= 0 && r.right <= kSmallWidth && r.bottom <= kSmallHeight;
}

// The child: the uploader starts with a damaged settings file whose path is
// long, one word without spaces wider than the box may be; the notice's box
// and its OK lie on the screen, OK is clicked and the window comes.
void answerTheNoticeOnTheSmallScreen() {
    setenv("DISPLAY", std::getenv(kSmallScreenVariable), 1);
    auto damagedSettings = [](const TemporaryFolder& folder) {
        std::string settings = folder.path();
        for (const char* part : {"settings-of-a-user-kept-in-a-folder-with-a-long-name",
                                 "another-folder-of-those-settings-on-a-shared-disk",
                                 "and-one-more-folder-deep-inside-it", "config"}) {
            settings += std::string("/") + part;
            ASSERT_EQ(mkdir(settings.c_str(), 0700), 0) << settings;
        }
        setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
        const std::string own = settings + "/Pulsarbrick Firmware Uploader";
        ASSERT_EQ(mkdir(own.c_str(), 0700), 0);
        std::ofstream(own + "/Defaults.xml") << "<?xml version=\"1.0\"?><damaged";
    };
    std::vector<Step> steps = {
        {"the damaged-file notice", [] { return alertWindow() != nullptr; },
         [] {
             UWindow* alert = alertWindow();
             EXPECT_NE(text8(alertText(alert)).find("could not be read"), std::string::npos)
                 << text8(alertText(alert));
             const Rect box = onScreen(alert);
             EXPECT_TRUE(fitsTheSmallScreen(box))
                 << box.left << "," << box.top << " to " << box.right << "," << box.bottom;
             UControl* ok = UModalDialog::findControlByTag(alert, UAlertController::kButton1Tag);
             ASSERT_NE(ok, nullptr);
             const Rect button = onScreen(ok);
             EXPECT_TRUE(fitsTheSmallScreen(button)) << button.left << "," << button.top << " to "
                                                     << button.right << "," << button.bottom;
             drawNow();
             cairo_surface_t* shot =
                 grabScreen(run.backend->display(), 0, 0, kSmallWidth, kSmallHeight);
             ASSERT_NE(shot, nullptr);
             const std::string file =
                 std::string(SCREENSHOT_FOLDER) + "/x11_uploader_small_screen_notice.png";
             EXPECT_EQ(cairo_surface_write_to_png(shot, file.c_str()), CAIRO_STATUS_SUCCESS);
             // The box is drawn on the screen: its face at both ends of the
             // button row, and the button's own face between.
             const uint32_t face = pixelAt(shot, box.left + 4, box.bottom - 4);
             EXPECT_EQ(pixelAt(shot, box.right - 2, box.bottom - 4), face) << file;
             EXPECT_NE(pixelAt(shot, (button.left + button.right) / 2, button.top + 3), face)
                 << file;
             cairo_surface_destroy(shot);
             clickView(ok);
         }},
        {"the notice answered",
         [] { return alertWindow() == nullptr && uploaderWindow() != nullptr; },
         [] { clickView(viewOf(own(PPulsarbrickLoaderSetup::kQuitTag))); }},
        {"the uploader ended by Quit", [] { return false; }, nullptr},
    };
    runTheUploader(damagedSettings, std::move(steps));
}

TEST_F(UploaderDesktopX11Threaded, OnA1024By768ScreenTheSettingsNoticeFitsAndItsOkIsClicked) {
    // Made by the test, not again by its child, which runs the test's body
    // up to its own run.
    std::unique_ptr<PrivateXServer> small;
    if (!std::getenv(kSmallScreenVariable)) {
        small = std::make_unique<PrivateXServer>(kSmallWidth, kSmallHeight);
        ASSERT_TRUE(small->isRunning()) << small->problem();
        setenv(kSmallScreenVariable, small->name().c_str(), 1);
    }
    EXPECT_EXIT(
        {
            answerTheNoticeOnTheSmallScreen();
            KestrovanTest::exitWithTheFailures();
        },
        testing::ExitedWithCode(0), "the uploader quit");
    if (small)
        unsetenv(kSmallScreenVariable);
}

// --- Under a decorating window manager --------------------------------------------

// Five starts of the program under openbox, each quit by a termination
// request, which stores where the window was: each start shows the content
// where the one before left it. The window tells the manager its smallest
// size, which is the size its layout needs.
TEST_F(UploaderDesktopX11Threaded, UnderADecoratingManagerFiveStartsLeaveTheWindowWhereItWas) {
    TemporaryFolder folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_EQ(mkdir((folder / "manager").c_str(), 0700), 0);
    PrivateXServer server(1280, 1024);
    ASSERT_TRUE(server.isRunning()) << server.problem();
    ASSERT_TRUE(server.startWindowManager(folder / "manager")) << server.problem();
    Display* display = XOpenDisplay(server.name().c_str());
    ASSERT_NE(display, nullptr);
    std::vector<std::pair<int, int>> places;
    for (int start = 0; start < 5; start++) {
        SCOPED_TRACE("start " + std::to_string(start + 1));
        const pid_t child = startTheProgram(server.name(), folder);
        ASSERT_GT(child, 0);
        const ::Window window = waitForTheProgramWindow(display, true);
        if (window == None) {
            endChild(child);
            FAIL() << "the uploader showed no framed window";
        }
        int x = 0, y = 0;
        ::Window inner;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &inner);
        places.emplace_back(x, y);
        if (start == 0) {
            XWindowAttributes attributes{};
            ASSERT_TRUE(XGetWindowAttributes(display, window, &attributes));
            XSizeHints hints{};
            long supplied = 0;
            ASSERT_TRUE(XGetWMNormalHints(display, window, &hints, &supplied));
            EXPECT_TRUE(hints.flags & PMinSize);
            EXPECT_EQ(hints.min_width, attributes.width);
            EXPECT_EQ(hints.min_height, attributes.height);
        }
        kill(child, SIGTERM);
        int status = 0;
        ASSERT_TRUE(childEnded(child, std::chrono::seconds(60), status))
            << "the uploader did not quit";
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    XCloseDisplay(display);
    for (size_t start = 1; start < places.size(); start++)
        EXPECT_EQ(places[start], places[0]) << "start " << start + 1;
}

// --- A modal dialog under the manager ------------------------------------------------

// The variable by which the test hands its child the managed screen.
constexpr const char* kManagedScreenVariable = "UPLOADER_MANAGED_SCREEN";

// The window that has the X input focus, as the server tells.
::Window inputFocus() {
    ::Window focused = None;
    int revert = 0;
    XGetInputFocus(run.backend->display(), &focused, &revert);
    return focused;
}

// Whether the manager reads the panel as a modal dialog of the uploader's
// window: transient for it (WM_TRANSIENT_FOR) and modal (_NET_WM_STATE).
bool readAsModalOverTheWindow(NSSavePanel* panel) {
    Display* display = run.backend->display();
    const ::Window xpanel = run.backend->xwindow(panel);
    ::Window owner = None;
    if (!XGetTransientForHint(display, xpanel, &owner) ||
        owner != run.backend->xwindow(static_cast<NSWindow*>(uploaderWindow()->getNativeWindow())))
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool modal = false;
    const Atom wanted = XInternAtom(display, "_NET_WM_STATE_MODAL", False);
    if (XGetWindowProperty(display, xpanel, XInternAtom(display, "_NET_WM_STATE", False), 0, 64,
                           False, XA_ATOM, &type, &format, &count, &after, &data) == Success &&
        data && format == 32) {
        const auto* states = reinterpret_cast<const unsigned long*>(data);
        modal = std::find(states, states + count, wanted) != states + count;
    }
    if (data)
        XFree(data);
    return modal;
}

// Whether the file dialog has the keyboard: the X input focus, and the key
// window.
bool keyboardWithTheOpenPanel() {
    NSSavePanel* panel = openPanel();
    return panel && inputFocus() == run.backend->xwindow(panel) &&
           NSApplication::sharedApplication()->keyWindow() == panel;
}

// The child: Browse opens the file dialog, which the manager reads as modal
// over the window; a click in the window (blocked while the dialog runs)
// leaves the keyboard with the dialog, and so does the focus given to the
// window from outside; the dialog's Escape then cancels it.
void keepTheKeyboardInTheOpenPanel() {
    setenv("DISPLAY", std::getenv(kManagedScreenVariable), 1);
    std::vector<Step> steps = {
        {"the window idle", [] { return pathSelector() != nullptr; },
         [] { clickView(pathSelector()->getButton()); }},
        {"the file dialog read as modal, with the keyboard",
         [] {
             NSSavePanel* panel = openPanel();
             return panel && readAsModalOverTheWindow(panel) &&
                    inputFocus() == run.backend->xwindow(panel);
         },
         [] {
             // A click in the window, at a corner the dialog (with its
             // frame) leaves uncovered.
             Display* display = run.backend->display();
             auto* window = static_cast<NSWindow*>(uploaderWindow()->getNativeWindow());
             auto onScreen = [display](::Window xid, int& x, int& y, int& w, int& h) {
                 XWindowAttributes attributes{};
                 XGetWindowAttributes(display, xid, &attributes);
                 ::Window child;
                 XTranslateCoordinates(display, xid, DefaultRootWindow(display), 0, 0, &x, &y,
                                       &child);
                 w = attributes.width, h = attributes.height;
             };
             int wx, wy, ww, wh, px, py, pw, ph;
             onScreen(run.backend->xwindow(window), wx, wy, ww, wh);
             onScreen(run.backend->xwindow(openPanel()), px, py, pw, ph);
             const int frame = 40;
             for (auto [x, y] : {std::pair{4, 4}, std::pair{ww - 5, 4}, std::pair{4, wh - 5},
                                 std::pair{ww - 5, wh - 5}}) {
                 const bool covered = wx + x >= px - frame && wx + x < px + pw + frame &&
                                      wy + y >= py - frame && wy + y < py + ph + frame;
                 if (!covered) {
                     clickIn(window, x, y);
                     return;
                 }
             }
             ADD_FAILURE() << "the file dialog covers the window";
         }},
        {"the keyboard with the file dialog after the click", keyboardWithTheOpenPanel,
         [] {
             // The focus given to the window from outside, as a manager
             // that ignores the hints gives it.
             Display* other = XOpenDisplay(std::getenv("DISPLAY"));
             ASSERT_NE(other, nullptr);
             XSetInputFocus(
                 other,
                 run.backend->xwindow(static_cast<NSWindow*>(uploaderWindow()->getNativeWindow())),
                 RevertToParent, CurrentTime);
             XCloseDisplay(other);
         }},
        {"the keyboard back with the file dialog", keyboardWithTheOpenPanel,
         [] { tap(XK_Escape); }},
        {"the file dialog cancelled by its Escape", [] { return openPanel() == nullptr; },
         [] { clickView(viewOf(own(PPulsarbrickLoaderSetup::kQuitTag))); }},
        {"the uploader ended by Quit", [] { return false; }, nullptr},
    };
    runTheUploader([](const TemporaryFolder&) {}, std::move(steps));
}

// Under openbox the file dialog of Browse is transient for the window and
// modal; a click in the window while it runs, or the focus given to the
// window, hands the keyboard back to the dialog, so that what the user types
// reaches it.
TEST_F(UploaderDesktopX11Threaded, UnderTheManagerAClickInTheWindowLeavesTheKeyboardWithTheDialog) {
    // Made by the test, not again by its child, which runs the test's body
    // up to its own run.
    std::unique_ptr<TemporaryFolder> folder;
    std::unique_ptr<PrivateXServer> managed;
    if (!std::getenv(kManagedScreenVariable)) {
        folder = std::make_unique<TemporaryFolder>();
        ASSERT_TRUE(folder->isValid());
        ASSERT_EQ(mkdir((*folder / "manager").c_str(), 0700), 0);
        managed = std::make_unique<PrivateXServer>(1280, 1024);
        ASSERT_TRUE(managed->isRunning()) << managed->problem();
        ASSERT_TRUE(managed->startWindowManager(*folder / "manager")) << managed->problem();
        setenv(kManagedScreenVariable, managed->name().c_str(), 1);
    }
    EXPECT_EXIT(
        {
            keepTheKeyboardInTheOpenPanel();
            KestrovanTest::exitWithTheFailures();
        },
        testing::ExitedWithCode(0), "the uploader quit");
    if (managed)
        unsetenv(kManagedScreenVariable);
}

}  // namespace
}  // namespace Kestrovan
