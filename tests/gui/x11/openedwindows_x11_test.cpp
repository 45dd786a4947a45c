// Windows the program opens on the screen: the busy window that a caller
// hands to the controller while the application is disabled, a worker
// thread's dialog that the main thread runs modally, and a device's setup
// window. Each shows its filled content on the X server; Escape through XTest
// ends the worker's dialog and wakes the worker; a click through XTest
// reaches the device window's view. The screenshots are kept as
// "x11_busy_window.png", "x11_worker_dialog.png" and "x11_device_window.png"
// in the build folder.
#include <cairo.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "containers/iptr.h"
#include "devices/pdevice.h"
#include "gui/app/umodaldialog.h"
#include "gui/app/uthreadui.h"
#include "gui/views/udrawport.h"
#include "modaldialogfixture.h"
#include "x11pixels.h"

namespace Kestrovan {
namespace {

constexpr uint32 kBusyColour = 0xd03030;
constexpr uint32 kDialogColour = 0x30a030;
constexpr uint32 kSetupColour = 0x3030d0;

// A view filled with one colour that counts the clicks it gets.
class OpenedSwatch : public UView {
public:
    OpenedSwatch(const URect& frame, uint32 colour) : UView(frame, "swatch"), colour(colour) {}
    bool drawBackground(const URect&) override {
        UDrawPort port(this);
        port.setBrush(UBrush(UColor(colour)));
        port.paintRect(getLocalRect());
        return true;
    }
    bool onMouseDown(const Point&) override {
        clicks++;
        return true;
    }
    uint32 colour;
    int clicks = 0;
};

// A panel filled with the busy colour.
class BusyPanelWindow : public UWindow {
public:
    BusyPanelWindow() : UWindow(URect(200, 200, 440, 320), "Working", kPanelStyle) {
        addView(new OpenedSwatch(URect(0, 0, 240, 120), kBusyColour));
    }
    int32 getWindowType() const override { return kPanel; }
};

// A node whose setup view is a filled 200 x 120 view titled "Synth Setup".
class SwatchSetupNode : public PDeviceNode {
public:
    SwatchSetupNode() : PDeviceNode("Synth", u"Synth", nullptr) {}
    UView* createSetupView(int32 kind) override {
        if (kind != 0)
            return nullptr;
        view = new OpenedSwatch(URect(0, 0, 200, 120), kSetupColour);
        view->setTitle(u"Synth Setup");
        return view;
    }
    OpenedSwatch* view = nullptr;
};

// The window's content as it shows on the server once what is pending is
// drawn, kept under the name; the centre of the content is read from it.
uint32_t shownCentre(NSX11Backend* backend, UWindow* window, const char* file) {
    auto* native = static_cast<NSWindow*>(window->getNativeWindow());
    native->displayIfNeeded();
    backend->sync();
    cairo_surface_t* shot = backend->screenshot(native);
    EXPECT_NE(shot, nullptr);
    if (!shot)
        return 0x1000000u;
    const std::string name = std::string(SCREENSHOT_FOLDER) + "/" + file;
    EXPECT_EQ(cairo_surface_write_to_png(shot, name.c_str()), CAIRO_STATUS_SUCCESS);
    uint32_t centre = pixelAt(shot, window->getWidth() / 2, window->getHeight() / 2);
    cairo_surface_destroy(shot);
    return centre;
}

class OpenedWindowsX11Test : public ModalDialogX11Fixture {
protected:
    // Handles events until the window shows and everything sent has been
    // handled and drawn.
    bool settled(UWindow* window) {
        auto* ns = static_cast<NSWindow*>(window->getNativeWindow());
        return ns && pumpX11EventsUntil(app, backend.get(),
                                        [&] { return x11WindowSettled(app, backend.get(), ns); });
    }
};

TEST_F(OpenedWindowsX11Test, TheBusyWindowShowsInAModalSessionUntilTheApplicationIsEnabled) {
    auto* panel = new BusyPanelWindow;
    ASSERT_EQ(controller->disableApplicationWithWindow(panel), 0);
    ASSERT_NE(panel->getNativeWindow(), nullptr) << "a window of the X server";
    ASSERT_TRUE(settled(panel));
    EXPECT_EQ(UDesktop::instance()->getModalCount(), 1) << "shown with activation";
    EXPECT_TRUE(near(shownCentre(backend.get(), panel, "x11_busy_window.png"), kBusyColour, 6));

    EXPECT_EQ(controller->enableApplication(), 0);
    drainX11Events(app, backend.get());
    EXPECT_EQ(panel->getNativeWindow(), nullptr) << "its window leaves the server";
    EXPECT_EQ(UDesktop::instance()->getModalCount(), 0);
    EXPECT_FALSE(UDesktop::instance()->isWindowInFrontList(panel));
    EXPECT_EQ(panel->getReferenceCount(), 1) << "the caller's own";
    panel->dropReference();
}

TEST_F(OpenedWindowsX11Test, ADevicesSetupViewOpensInADocumentWindowThatTakesClicks) {
    Held<SwatchSetupNode> node(new SwatchSetupNode);
    UWindow* window = PDeviceNode::openWindow(node.get(), true);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->getNativeWindow(), nullptr) << "a window of the X server";
    ASSERT_TRUE(settled(window));
    auto* ns = static_cast<NSWindow*>(window->getNativeWindow());
    EXPECT_EQ(ns->getTitle(), "Synth Setup");
    EXPECT_NE(ns->styleMask() & NSTitledWindowMask, 0u) << "a document window's frame";
    EXPECT_EQ(window->getParentWindow(), UDesktop::instance());
    EXPECT_TRUE(near(shownCentre(backend.get(), window, "x11_device_window.png"), kSetupColour, 6));

    clickAt(window, Point(100, 60));
    EXPECT_TRUE(pumpX11EventsUntil(app, backend.get(), [&] { return node->view->clicks == 1; }));
    window->closeWindow();
}

class WorkerDialogX11Threaded : public ModalDialogX11Fixture {};

TEST_F(WorkerDialogX11Threaded, AWorkersDialogRunsModallyOnTheScreenUntilEscapeEndsIt) {
    auto* dialog = new UModalDialog(URect(0, 0, 240, 120), 0, u"Question");
    dialog->addView(new OpenedSwatch(URect(0, 0, 240, 120), kDialogColour));
    std::atomic<bool> done{false};
    bool waited = false;
    whileRunning([&](UWindow* running) {
        EXPECT_EQ(running, dialog);
        waited = !done;
        EXPECT_EQ(UDesktop::instance()->getModalCount(), 1);
        EXPECT_TRUE(
            near(shownCentre(backend.get(), running, "x11_worker_dialog.png"), kDialogColour, 6));
        tap(XK_Escape);
    });
    std::thread worker([&] {
        UThreadUI::runModal(dialog);
        done = true;
    });
    // The main thread's idle passes take the request; the modal run and
    // the Escape that ends it happen inside one of them.
    for (int i = 0; i < 3000 && !done; i++) {  // 30 s at most
        controller->onIdle();
        usleep(10000);
    }
    if (!done) {
        // Left blocked: the test fails instead of waiting for ever.
        worker.detach();
        FAIL() << "the worker's dialog did not end";
    }
    worker.join();
    EXPECT_TRUE(waited) << "the worker waits while the dialog runs";
    EXPECT_NE(dialog->getWindowState() & UWindow::kClosed, 0u);
    EXPECT_EQ(dialog->getReferenceCount(), 1);
    dialog->dropReference();
}

}  // namespace
}  // namespace Kestrovan
