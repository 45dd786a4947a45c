// The path selector's Browse panel in an X window, driven through XTest
// while it runs modally: a path selector for an existing "chf" file opens
// the open panel, the user types a folder into its name field, picks the
// one file listed there and presses the default button; the file reaches
// the selector's value. The panel with the file selected is kept as
// "x11_file_panel.png" in the build folder and checked on a few pixels. The
// arrow of a long folder's bar held down scrolls on until it is released,
// or until the right button pressed and released meanwhile ends its press.
#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "appkit/nsapplication.h"
#include "appkit/nsbutton.h"
#include "appkit/nsrunloop.h"
#include "appkit/nssavepanel.h"
#include "appkit/nsscroller.h"
#include "appkit/nsx11backend.h"
#include "containers/ffiletype.h"
#include "frame/mac/cocoawindow.h"
#include "gui/app/upathselectorview.h"
#include "gui/controls/ucontrol.h"
#include "gui/core/ucontroller.h"
#include "gui/values/ustringvalue.h"
#include "gui/views/uscheme.h"
#include "modalpanelsteps.h"
#include "support/clockscale.h"
#include "support/scopedenvironment.h"
#include "support/temporaryfolder.h"
#include "x11display.h"
#include "x11pixels.h"
#include "x11pump.h"

// After the stand-in's headers: Xlib's macros would break them.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "x11properties.h"

namespace Kestrovan {
namespace {

class FilePanelX11Test : public ::testing::Test, protected ModalPanelX11Steps<NSSavePanel> {
protected:
    void SetUp() override {
        KESTROVAN_OPEN_X11_DISPLAY(backend);
        NSSetWindowBackend(backend.get());
        app->discardEventsMatchingMask(NSAnyEventMask);
        setPlatformWindowMaker(createCocoaPlatformWindow);
        controller = new UController;
        scheme.initColors();
        scheme.initFonts();
        savedScheme = UScheme::mainScheme;
        UScheme::mainScheme = &scheme;
    }
    void TearDown() override {
        UScheme::mainScheme = savedScheme;
        stopSteps();
        if (controller)
            controller->dropReference();
        setPlatformWindowMaker(nullptr);
        if (backend) {
            app->discardEventsMatchingMask(NSAnyEventMask);
            NSSetWindowBackend(nullptr);
        }
    }
    // A path selector for firmware chunk files ("chf"), its path empty.
    UPathSelectorView* chunkFileSelector() {
        auto* value = new UStringValue(u"");
        auto* view = new UPathSelectorView(URect(0, 0, 400, 30), 0x14, nullptr, nullptr,
                                           browseButtonTitle(), value);
        value->dropReference();
        view->addFileType(&chunk);
        return view;
    }
    NSX11Backend* x11() const override { return backend.get(); }

    // What a held arrow of the list's bar did.
    struct HeldArrow {
        double heldFor = 0;  // clock milliseconds until the third repeat
    };
    // In a folder of 30 files, the list bar's increment arrow held through
    // XTest until three repeats have scrolled, then the given buttons: from
    // there on the list stands still. The panel is then kept as the
    // screenshot named, its knob seen moved down from the top.
    HeldArrow holdTheListsArrow(const std::function<void(Display*)>& buttons,
                                const char* shotName) {
        KestrovanTest::TemporaryFolder folder;
        EXPECT_TRUE(folder.isValid());
        for (int i = 0; i < 30; i++) {
            char name[32];
            std::snprintf(name, sizeof name, "v%02d.chf", i);
            EXPECT_TRUE(folder.write(name, "x"));
        }
        KestrovanTest::ScopedEnvironment home("HOME", folder.path().c_str());
        ClockScale faster(4.0);
        UPathSelectorView* view = chunkFileSelector();

        // 31 entries in 12 rows: a row is a 19th of the way.
        const float row = 1.0f / 19;
        float repeated = -1, released = -1, later = -1;
        HeldArrow held;
        cairo_surface_t* shot = nullptr;
        NSRect bar{}, knob{}, above{};
        whilePanelRuns({
            [&](NSSavePanel* panel) {
                // The waits below run the loop themselves: no step comes after.
                stopSteps();
                NSScroller* scroller = panel->listScroller();
                bar = scroller->frame();
                const NSRect arrow = scroller->rectForPart(NSScrollerIncrementLine);
                Display* x = backend->display();
                ::Window child;
                int ox = 0, oy = 0;
                XTranslateCoordinates(x, backend->xwindow(panel), DefaultRootWindow(x), 0, 0, &ox,
                                      &oy, &child);
                XTestFakeMotionEvent(
                    x, -1, ox + int(bar.origin.x + arrow.origin.x + arrow.size.width / 2),
                    oy + int(bar.origin.y + arrow.origin.y + arrow.size.height / 2), CurrentTime);
                ClockStopwatch stopwatch;
                XTestFakeButtonEvent(x, 1, True, CurrentTime);
                XSync(x, False);
                EXPECT_TRUE(pumpX11EventsUntil(app, backend.get(), [&] {
                    return scroller->floatValue() >= 4 * row - 1e-4f;
                })) << "waited in vain for three repeats of the held arrow";
                held.heldFor = stopwatch.milliseconds();
                repeated = scroller->floatValue();
                buttons(x);
                XSync(x, False);
                EXPECT_TRUE(pumpX11EventsPast(app, backend.get(), 4 * NSScroller::kRepeatInterval));
                released = scroller->floatValue();
                EXPECT_TRUE(pumpX11EventsPast(app, backend.get(), 4 * NSScroller::kRepeatInterval));
                later = scroller->floatValue();
                app->updateWindows();
                backend->sync();
                shot = backend->screenshot(panel);
                knob = scroller->rectForPart(NSScrollerKnob);
                above = scroller->rectForPart(NSScrollerDecrementPage);
                clickAt(panel, centreOf(panel->cancelButton()));
            },
        });
        view->getButton()->getValue()->setValue(1, true);
        view->dropReference();

        EXPECT_GE(repeated, 4 * row - 1e-4f);
        EXPECT_LT(released, 1.0f) << "the repeats ran to the end";
        EXPECT_EQ(later, released);

        // On the screen the knob has moved down from the arrow at the top:
        // the slot above it is light, the knob grey.
        EXPECT_NE(shot, nullptr);
        if (!shot)
            return held;
        const std::string file = std::string(SCREENSHOT_FOLDER) + "/" + shotName;
        EXPECT_EQ(cairo_surface_write_to_png(shot, file.c_str()), CAIRO_STATUS_SUCCESS);
        EXPECT_GT(above.size.height, 4) << "the knob stayed at the top";
        const auto centre = [&](const NSRect& part) {
            return pixelAt(shot, int(bar.origin.x + part.origin.x + part.size.width / 2),
                           int(bar.origin.y + part.origin.y + part.size.height / 2));
        };
        EXPECT_TRUE(near(centre(above), 0xEBEBEB, 6)) << std::hex << centre(above);
        EXPECT_TRUE(near(centre(knob), 0x858585, 6)) << std::hex << centre(knob);
        cairo_surface_destroy(shot);
        return held;
    }

    NSAutoreleasePool pool;
    std::unique_ptr<NSX11Backend> backend;
    UController* controller = nullptr;
    USystemScheme scheme;
    UScheme* savedScheme = nullptr;
    FFileType chunk{"Firmware chunk file", nullptr, "chf"};
};

TEST_F(FilePanelX11Test, TheBrowsePanelTakesATypedFolderAndAPickedFile) {
    KestrovanTest::TemporaryFolder folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_EQ(mkdir((folder / "fw").c_str(), 0700), 0);
    ASSERT_TRUE(folder.write("fw/update.chf", "x") && folder.write("fw/notes.txt", "x") &&
                folder.write("fw/image.bin", "x"));
    // The panel starts in the home folder when the path is empty.
    KestrovanTest::ScopedEnvironment home("HOME", folder.path().c_str());

    UPathSelectorView* view = chunkFileSelector();

    std::string startFolder, typedFolder;
    std::vector<std::string> listed;
    cairo_surface_t* shot = nullptr;
    NSRect list{}, field{};
    whilePanelRuns({
        [&](NSSavePanel* panel) {
            startFolder = panel->directory();
            field = panel->nameField()->frame();
            clickAt(panel, centreOf(panel->nameField()));
            type({XK_f, XK_w, XK_Return});
        },
        [&](NSSavePanel* panel) {
            typedFolder = panel->directory();
            for (const auto& entry : panel->entries()) listed.push_back(entry.name);
            list = panel->fileListView()->frame();
            // The row below the way up.
            clickAt(panel,
                    NSPoint{list.origin.x + 40, list.origin.y + NSSavePanel::kRowHeight * 3 / 2});
        },
        [&](NSSavePanel* panel) {
            app->updateWindows();
            backend->sync();
            shot = backend->screenshot(panel);
            clickAt(panel, centreOf(panel->okButton()));
        },
    });
    view->getButton()->getValue()->setValue(1, true);

    String text;
    view->getValue()->toString(text);
    text.narrow(65001);
    EXPECT_STREQ(text.chars8(), (folder / "fw/update.chf").c_str());
    EXPECT_EQ(startFolder, folder.path());
    EXPECT_EQ(typedFolder, folder / "fw");
    // The way up, and only the allowed type.
    EXPECT_EQ(listed, (std::vector<std::string>{"..", "update.chf"}));
    view->dropReference();

    ASSERT_NE(shot, nullptr);
    const std::string file = std::string(SCREENSHOT_FOLDER) + "/x11_file_panel.png";
    EXPECT_EQ(cairo_surface_write_to_png(shot, file.c_str()), CAIRO_STATUS_SUCCESS);
    // The light panel; the folder's path in dark text at the top; the
    // picked row in blue; the empty rows white.
    EXPECT_FALSE(dark(pixelAt(shot, 3, 3)));
    int darkPixels = 0;
    for (int y = 8; y < 28; y++)
        for (int x = 10; x < 300; x++) darkPixels += dark(pixelAt(shot, x, y));
    EXPECT_GT(darkPixels, 20) << "the folder's path";
    uint32_t selected = pixelAt(shot, int(list.origin.x + list.size.width - 20),
                                int(list.origin.y + NSSavePanel::kRowHeight * 3 / 2));
    EXPECT_GT(selected & 0xFF, ((selected >> 16) & 0xFF) + 60) << std::hex << selected;
    EXPECT_TRUE(near(
        pixelAt(shot, int(list.origin.x + 20), int(list.origin.y + 5 * NSSavePanel::kRowHeight)),
        0xFFFFFF, 4));
    EXPECT_GT(field.size.width, 0);
    cairo_surface_destroy(shot);
}

// A folder longer than the list: the bar beside it scrolls it by clicks,
// the way up comes first and leads to the folder above, and the panel's
// window is named for the window manager.
TEST_F(FilePanelX11Test, ALongFolderScrollsByItsBarAndTheWayUpLeadsAbove) {
    KestrovanTest::TemporaryFolder folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_EQ(mkdir((folder / "fw").c_str(), 0700), 0);
    for (int i = 0; i < 30; i++) {
        char name[32];
        std::snprintf(name, sizeof name, "fw/v%02d.chf", i);
        ASSERT_TRUE(folder.write(name, "x"));
    }
    ASSERT_TRUE(folder.write("fw/OLD.CHF", "x") && folder.write("fw/readme", "x"));
    KestrovanTest::ScopedEnvironment home("HOME", (folder / "fw").c_str());

    UPathSelectorView* view = chunkFileSelector();

    std::vector<std::string> listed;
    std::string windowName, above;
    bool barEnabled = false;
    float start = -1, afterLine = -1, afterPage = -1;
    NSRect bar{};
    auto at = [&](NSScrollerPart part) {
        NSRect r = static_cast<NSSavePanel*>(app->modalWindow())->listScroller()->rectForPart(part);
        // The bar's own coordinates are flipped as the panel's content.
        return NSPoint{bar.origin.x + r.origin.x + r.size.width / 2,
                       bar.origin.y + r.origin.y + r.size.height / 2};
    };
    whilePanelRuns({
        [&](NSSavePanel* panel) {
            for (const auto& entry : panel->entries()) listed.push_back(entry.name);
            windowName = x11WindowName(backend->display(), backend->xwindow(panel));
            NSScroller* scroller = panel->listScroller();
            barEnabled = scroller->isEnabled();
            start = scroller->floatValue();
            bar = scroller->frame();
            clickAt(panel, at(NSScrollerIncrementLine));
        },
        [&](NSSavePanel* panel) {
            afterLine = panel->listScroller()->floatValue();
            clickAt(panel, at(NSScrollerIncrementPage));
        },
        [&](NSSavePanel* panel) {
            afterPage = panel->listScroller()->floatValue();
            panel->openEntryAtIndex(0);
            above = panel->directory();
            clickAt(panel, centreOf(panel->cancelButton()));
        },
    });
    view->getButton()->getValue()->setValue(1, true);
    view->dropReference();

    // The way up, then "OLD.CHF" (a chunk file but for its case), "readme"
    // (plain data, which a chunk file is a kind of) and the 30 chunk files.
    ASSERT_EQ(listed.size(), 33u);
    EXPECT_EQ(listed.front(), "..");
    EXPECT_EQ(listed[1], "OLD.CHF");
    EXPECT_EQ(listed[2], "readme");
    EXPECT_EQ(listed[3], "v00.chf");
    EXPECT_EQ(listed.back(), "v29.chf");
    EXPECT_EQ(windowName, "Open");
    EXPECT_TRUE(barEnabled);
    EXPECT_EQ(start, 0.0f);
    // 33 entries in 12 rows: one row is a 21st of the way, a page 12 rows.
    EXPECT_NEAR(afterLine, 1.0 / 21, 1e-4);
    EXPECT_NEAR(afterPage, 13.0 / 21, 1e-4);
    EXPECT_EQ(above, folder.path());
}

// The long folder's bar held down on its arrow: a row at the press, again
// after 300 ms and then every 50 ms, and no more once the button is
// released.
TEST_F(FilePanelX11Test, ALongFoldersArrowHeldDownScrollsUntilReleased) {
    const HeldArrow held =
        holdTheListsArrow([](Display* x) { XTestFakeButtonEvent(x, 1, False, CurrentTime); },
                          "x11_file_panel_held_arrow.png");
    EXPECT_GE(held.heldFor, 300 + 2 * 50);
}

// The same arrow held, and the right button pressed and released over it
// before the left one is released: the list stands still from there on, the
// left button's release included.
TEST_F(FilePanelX11Test, ALongFoldersHeldArrowStopsWhenAnotherButtonEndsItsPress) {
    holdTheListsArrow(
        [](Display* x) {
            XTestFakeButtonEvent(x, 3, True, CurrentTime);
            XTestFakeButtonEvent(x, 3, False, CurrentTime);
            XTestFakeButtonEvent(x, 1, False, CurrentTime);
        },
        "x11_file_panel_held_arrow_other_button.png");
}

}  // namespace
}  // namespace Kestrovan
