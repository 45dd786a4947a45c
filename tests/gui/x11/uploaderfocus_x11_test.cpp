// The keyboard focus in the uploader's window as its user meets it: the
// application runs in a fresh child of this test program, on the X server,
// with the in-process MIDI services and a simulated Pulsarbrick, and a script
// of XTest clicks and keys uses it. With the focus on a port menu one focus
// ring shows: the default button is filled, not ringed. A path that names
// no file brings an alert; once it is answered by Return the window has the
// keyboard again (the X input focus and the key window) and the framework's
// focus is where the field's Return put it, and Tab moves it on; a damaged
// file chosen with Browse brings one too, and once it is answered Browse has
// the focus again. A click on a label while the path field has the focus
// gives it to no button, and Return then presses the window's default
// button, Quit. The window is kept as
// "x11_uploader_focus_{menu,answered,label}.png" in the build folder.
//
// The MIDI services deliver on a thread of their own, so the suite is a
// threaded one.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/ppulsarbrickloadersetup.h"
#include "appkit/nsapplication.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "devices/pmidisetupview.h"
#include "gui/controls/ulabel.h"
#include "gui/controls/utextbutton.h"
#include "gui/controls/utextedit.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"
#include "support/freshprocess.h"
#include "support/viewtree.h"
#include "uploaderscript.h"
#include "x11display.h"
#include "x11pixels.h"

// After the stand-in's headers: Xlib's macros would break them.
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace Kestrovan {
// Named: the other uploader tests compile with it in one unit.
namespace UploaderFocusTest {

using namespace UploaderScript;

UView* focusView() {
    return UDesktop::instance()->getFocusView();
}

// The window whose native window has the X input focus, as the server
// tells.
::Window xFocus() {
    ::Window focused = 0;
    int revert = 0;
    XGetInputFocus(run.backend->display(), &focused, &revert);
    return focused;
}

::Window xwindowOf(UWindow* window) {
    return run.backend->xwindow(static_cast<NSWindow*>(window->getNativeWindow()));
}

UView* label(const std::u16string& title) {
    for (UView* view : viewsOf(uploaderWindow()))
        if (dynamic_cast<ULabel*>(view) && view->getTitle() && title == view->getTitle())
            return view;
    return nullptr;
}

bool isFieldEditing() {
    auto* field = dynamic_cast<UTextEdit*>(pathField());
    return field && field->isEditing();
}

// Blue as a focus ring or a default button draws it.
bool blue(uint32_t rgb) {
    const int r = rgb >> 16 & 0xff, g = rgb >> 8 & 0xff, b = rgb & 0xff;
    return b - r > 60 && b - g > 30;
}

// A view is ringed when the band along its edge, three pixels out and in,
// is blue for at least its length around while the middle of its face is
// not: an outline. A button filled in blue is no ring.
bool ringed(cairo_surface_t* shot, UView* view) {
    const Rect r = inWindow(view);
    const int width = cairo_image_surface_get_width(shot);
    const int height = cairo_image_surface_get_height(shot);
    int inBand = 0;
    for (int y = std::max(0, r.top - 3); y < std::min(height, r.bottom + 3); y++)
        for (int x = std::max(0, r.left - 3); x < std::min(width, r.right + 3); x++) {
            const bool inside =
                x >= r.left + 3 && x < r.right - 3 && y >= r.top + 3 && y < r.bottom - 3;
            inBand += !inside && blue(pixelAt(shot, x, y));
        }
    const bool outlined = inBand >= 2 * (r.right - r.left + r.bottom - r.top);
    return outlined && !blue(pixelAt(shot, r.left + 5, (r.top + r.bottom) / 2));
}

// What the screen shows now (kept under the name): the views that take
// the focus and show a ring, by class, and whether the middle of the given
// button's face is blue, as the default button's is.
struct Shown {
    std::vector<std::string> rings;
    bool filled = false;
};

Shown shown(const char* name, UView* button = nullptr) {
    Shown seen;
    cairo_surface_t* shot = shoot(uploaderWindow(), name);
    if (!shot)
        return seen;
    for (UView* view : viewsOf(uploaderWindow()))
        if (view->canTakeFocus() && ringed(shot, view))
            seen.rings.push_back(view->getClassName());
    if (button) {
        const Rect r = inWindow(button);
        seen.filled = blue(pixelAt(shot, r.left + 5, (r.top + r.bottom) / 2));
    }
    cairo_surface_destroy(shot);
    return seen;
}

bool isButton(UView* view) {
    return dynamic_cast<UTextButton*>(view) != nullptr;
}

void useTheFocus() {
    std::vector<Step> steps = {
        {"the window idle",
         [] { return uploaderWindow() && pathField() && portMenu(PMidiSetupView::kInputTag); },
         [] {
             // The default button has the focus at first; Tab wraps to the
             // first view.
             EXPECT_EQ(focusView(), viewOf(own(PPulsarbrickLoaderSetup::kQuitTag)));
             tap(XK_Tab);
         }},
        {"the input menu focused",
         [] { return focusView() == portMenu(PMidiSetupView::kInputTag); },
         [] {
             // One ring, the menu's; Quit, the default button, is filled.
             Shown menu = shown("x11_uploader_focus_menu.png",
                                viewOf(own(PPulsarbrickLoaderSetup::kQuitTag)));
             EXPECT_EQ(menu.rings, std::vector<std::string>{"UOptionMenu"});
             EXPECT_TRUE(menu.filled);
             clickView(pathField());
         }},
        {"the path field editing", isFieldEditing,
         [] {
             for (KeySym key : {XK_slash, XK_n, XK_o, XK_n, XK_e, XK_period, XK_c, XK_h, XK_f})
                 tap(key);
             tap(XK_Return);
         }},
        {"the refusal", [] { return alertWindow() != nullptr; },
         [] {
             EXPECT_EQ(xFocus(), xwindowOf(alertWindow())) << "the alert has the keyboard";
             tap(XK_Return);
         }},
        {"the refusal answered", [] { return alertWindow() == nullptr; },
         [] {
             UWindow* window = uploaderWindow();
             EXPECT_EQ(xFocus(), xwindowOf(window)) << "the keyboard went back to the window";
             EXPECT_EQ(NSApplication::sharedApplication()->keyWindow(),
                       static_cast<NSWindow*>(window->getNativeWindow()));
             // The field had the focus; its Return moved it on to Browse.
             EXPECT_EQ(focusView(), pathSelector()->getButton());
             EXPECT_EQ(window->getFocusView(), focusView());
             EXPECT_TRUE(shown("x11_uploader_focus_answered.png").rings.empty());
             tap(XK_Tab);
         }},
        {"Tab after the answer", [] { return focusView() != pathSelector()->getButton(); },
         [] {
             // Upload is disabled, so Quit comes next.
             EXPECT_EQ(focusView(), viewOf(own(PPulsarbrickLoaderSetup::kQuitTag)));
             clickView(pathSelector()->getButton());
         }},
        {"the open panel", [] { return openPanel() != nullptr; },
         [] { chooseInOpenPanel("damaged.chf"); }},
        {"the damaged file refused", [] { return !openPanel() && alertWindow() != nullptr; },
         [] { tap(XK_Return); }},
        {"the second refusal answered", [] { return alertWindow() == nullptr; },
         [] {
             // Browse had the focus; it has it again, with the keyboard.
             EXPECT_EQ(xFocus(), xwindowOf(uploaderWindow()));
             EXPECT_EQ(focusView(), pathSelector()->getButton());
             clickView(pathField());
         }},
        {"the path field editing again", isFieldEditing,
         [] { clickView(label(u"Core Version:")); }},
        {"the label clicked", [] { return !isFieldEditing(); },
         [] {
             // The field lost the focus to nobody: no button took it.
             EXPECT_FALSE(isButton(focusView()));
             EXPECT_EQ(focusView(), nullptr);
             EXPECT_TRUE(shown("x11_uploader_focus_label.png").rings.empty());
             // Return presses the window's default button.
             tap(XK_Return);
         }},
        {"the uploader ended by Quit", [] { return false; }, nullptr},
    };
    runTheUploader(
        [](const TemporaryFolder& folder) {
            ASSERT_TRUE(folder.write("home/damaged.chf", "not a chunk file"));
        },
        std::move(steps));
}

class UploaderFocusX11Threaded : public ChildTest {};

TEST_F(UploaderFocusX11Threaded, OneRingAndTheKeyboardBackAfterAnAlertAndNoButtonTakesAStrayClick) {
    EXPECT_EXIT(
        {
            useTheFocus();
            KestrovanTest::exitWithTheFailures();
        },
        testing::ExitedWithCode(0), "the uploader quit");
}

}  // namespace UploaderFocusTest
}  // namespace Kestrovan
