// The platform's colour panel in an X window while a colour selector that
// asks for it runs, driven through XTest: clicks on the sliders, the arrow
// keys, a level typed into a field, then OK: the selector takes the colour
// picked. The panel before OK is kept as "x11_color_panel.png" in the build
// folder and checked on a few pixels (the edited colour beside the starting
// one). Keys that changed the colour and then Escape leave the selector as
// it was: the panel ends without a window manager.
#include <cairo.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "appkit/nsapplication.h"
#include "appkit/nsbutton.h"
#include "appkit/nscolorpanel.h"
#include "appkit/nsrunloop.h"
#include "appkit/nsslider.h"
#include "appkit/nsx11backend.h"
#include "frame/mac/cocoaeventhandler.h"
#include "gui/core/ucontroller.h"
#include "gui/graphics/ucolorselector.h"
#include "modalpanelsteps.h"
#include "x11display.h"
#include "x11pixels.h"
#include "x11pump.h"

// After the stand-in's headers: Xlib's macros would break them.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace Kestrovan {
namespace {

class ColorPanelX11Test : public ::testing::Test, protected ModalPanelX11Steps<NSColorPanel> {
protected:
    void SetUp() override {
        if (!backend)
            KESTROVAN_OPEN_X11_DISPLAY(backend);
        NSSetWindowBackend(backend.get());
        app->discardEventsMatchingMask(NSAnyEventMask);
        controller = new UController;
        handler = new CocoaEventHandler;
    }
    void TearDown() override {
        stopSteps();
        if (handler)
            handler->dropReference();
        if (controller)
            controller->dropReference();
        if (backend) {
            app->discardEventsMatchingMask(NSAnyEventMask);
            NSSetWindowBackend(nullptr);
        }
    }
    NSX11Backend* x11() const override { return backend.get(); }
    // Dark red, 90 of 255: where both tests start.
    static UColor darkRed() {
        UColor colour;
        colour.setChannels(90 << 8, 0, 0);
        return colour;
    }

    // The panel is the process's, its window made on the window system of
    // its first run: the tests share that one display.
    static inline std::unique_ptr<NSX11Backend> backend;
    NSAutoreleasePool pool;
    UController* controller = nullptr;
    CocoaEventHandler* handler = nullptr;
};

TEST_F(ColorPanelX11Test, ClicksAndKeysPickAColourThatOkGivesTheSelector) {
    UColorSelector selector(darkRed(), 1);
    std::vector<int> shown;
    int middle = -1;
    cairo_surface_t* shot = nullptr;
    NSRect preview{};
    whilePanelRuns({
        [&](NSColorPanel* panel) {
            shown = {panel->level(0), panel->level(1), panel->level(2)};
            // The red slider's right end.
            NSRect red = panel->slider(0)->frame();
            clickAt(panel,
                    NSPoint{red.origin.x + red.size.width - 1, red.origin.y + red.size.height / 2});
        },
        [&](NSColorPanel* panel) { clickAt(panel, centreOf(panel->slider(1))); },
        [&](NSColorPanel* panel) {
            middle = panel->level(1);
            // Two steps up with the keys; then 40 typed into the blue field.
            type({XK_Right, XK_Right});
            clickAt(panel, centreOf(panel->field(2)));
        },
        [&](NSColorPanel*) {
            type({XK_4, XK_0, XK_Tab});
        },
        [&](NSColorPanel* panel) {
            preview = panel->preview()->frame();
            app->updateWindows();
            backend->sync();
            shot = backend->screenshot(panel);
            clickAt(panel, centreOf(panel->okButton()));
        },
    });
    EXPECT_TRUE(selector.run());

    EXPECT_EQ(shown, (std::vector<int>{90, 0, 0})) << "the panel starts from the selector's colour";
    EXPECT_NEAR(middle, 128, 2) << "the middle of the green slider";
    const uint32 picked = 0xFF0000u | uint32(middle + 2) << 8 | 40u;
    EXPECT_EQ(selector.getColor().getRGB(), picked);
    EXPECT_FALSE(NSColorPanel::sharedColorPanel()->isVisible());

    ASSERT_NE(shot, nullptr);
    const std::string file = std::string(SCREENSHOT_FOLDER) + "/x11_color_panel.png";
    EXPECT_EQ(cairo_surface_write_to_png(shot, file.c_str()), CAIRO_STATUS_SUCCESS);
    const int v = int(preview.origin.y + preview.size.height / 2);
    EXPECT_TRUE(near(pixelAt(shot, int(preview.origin.x) + 10, v), picked, 2))
        << "the edited colour";
    EXPECT_TRUE(
        near(pixelAt(shot, int(preview.origin.x + preview.size.width) - 10, v), 0x5A0000, 2))
        << "the starting colour";
    EXPECT_TRUE(near(pixelAt(shot, 3, 3), 0xEDEDED, 2)) << "the panel's ground";
    cairo_surface_destroy(shot);
}

TEST_F(ColorPanelX11Test, EscapeEndsThePanelAndTheSelectorKeepsItsColour) {
    UColorSelector selector(darkRed(), 1);
    int changed = -1;
    whilePanelRuns({
        // The red slider has the keyboard from the start.
        [&](NSColorPanel*) {
            type({XK_Right, XK_Right, XK_Right, XK_Right, XK_Right});
        },
        [&](NSColorPanel* panel) {
            changed = panel->level(0);
            type({XK_Escape});
        },
    });
    EXPECT_TRUE(selector.run());
    EXPECT_EQ(changed, 95) << "the keys moved red before Escape";
    EXPECT_EQ(selector.getColor().getRGB(), 0x5A0000u);
    EXPECT_FALSE(NSColorPanel::sharedColorPanel()->isVisible());
}

}  // namespace
}  // namespace Kestrovan
