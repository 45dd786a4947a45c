// Dialogs in X windows, driven through XTest while they run modally: a
// standard dialog with OK and Cancel answers Return with yes and Escape with
// no; a three-button question with the not-again check box is kept as
// "x11_alert_question.png" in the build folder, checked on a few pixels and
// answered from the keyboard. The push buttons are native controls, which
// draw nothing until the platform layer makes them; the box's own drawing
// (background, icon, message, check box) is what the pixels check.
#include <cairo.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "appkit/nsapplication.h"
#include "appkit/nsrunloop.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "frame/mac/cocoawindow.h"
#include "gui/app/ualertcontroller.h"
#include "gui/app/ustandarddialog.h"
#include "gui/controls/ucheckbox.h"
#include "gui/core/ucontroller.h"
#include "gui/core/udesktop.h"
#include "gui/views/uscheme.h"
#include "modaldialogfixture.h"
#include "storage/ualert.h"
#include "support/alertboxstandin.h"
#include "x11display.h"
#include "x11pixels.h"

// After the stand-in's headers: Xlib's macros would break them.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace Kestrovan {
namespace {

class DialogsX11Test : public ModalDialogX11Fixture {
protected:
    void SetUp() override {
        ModalDialogX11Fixture::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        UCheckBoxBase::registerSchemeControls();
        KestrovanTest::restoreAlertBox();
    }
    static UView* content(int32 width, int32 height) {
        auto* view = new UView(URect(0, 0, width, height), nullptr);
        view->setTitle(u"Dialog");
        return view;
    }
};

TEST_F(DialogsX11Test, AStandardDialogAnswersReturnWithYesAndEscapeWithNo) {
    struct Case {
        KeySym key;
        bool answer;
    } cases[] = {{XK_Return, true}, {XK_Escape, false}};
    for (const Case& c : cases) {
        bool ran = false;
        whileRunning([&](UWindow* dialog) {
            ran = dialog->isOfClass("UStandardDialog", true);
            tap(c.key);
        });
        EXPECT_EQ(UStandardDialog::runWithView(content(240, 80), 0, true, u"Standard", nullptr),
                  c.answer);
        EXPECT_TRUE(ran);
    }
}

TEST_F(DialogsX11Test, AThreeButtonQuestionWithTheCheckBox) {
    cairo_surface_t* shot = nullptr;
    Rect box, message, icon;
    whileRunning([&](UWindow* dialog) {
        auto* native = static_cast<NSWindow*>(dialog->getNativeWindow());
        app->updateWindows();
        backend->sync();
        shot = native ? backend->screenshot(native) : nullptr;
        auto where = [&](UView* view) {
            Point p;
            view->viewToWindowPoint(p);
            return Rect(p.h, p.v, p.h + view->getWidth(), p.v + view->getHeight());
        };
        if (UControl* check = UModalDialog::findControlByTag(dialog, 104))
            box = where(check);
        CmDLinkedList found;
        found.setOwnership(CmContainer::kPointsOnly);
        if (dialog->collectChildrenOfClass("UTextView", found, true))
            message = where(static_cast<UView*>(found.at(0)));
        found.removeAll();
        if (dialog->collectChildrenOfClass("UImage", found, true))
            icon = where(static_cast<UView*>(found.at(0)));
        // Return presses the default button, the first.
        tap(XK_Return);
    });
    bool notAgain = false;
    EXPECT_EQ(showAlert(u"The device did not answer. Try again?", 1, u"Retry", u"Skip", u"Cancel",
                        &notAgain),
              1);
    ASSERT_NE(shot, nullptr);
    const std::string file = std::string(SCREENSHOT_FOLDER) + "/x11_alert_question.png";
    EXPECT_EQ(cairo_surface_write_to_png(shot, file.c_str()), CAIRO_STATUS_SUCCESS);

    // The message's text and the check box's frame are dark on the light
    // background; the icon is drawn.
    uint32_t background = pixelAt(shot, 2, 2);
    EXPECT_FALSE(dark(background));
    auto darkPixels = [&](const Rect& r) {
        int count = 0;
        for (int y = r.top; y < r.bottom && y < cairo_image_surface_get_height(shot); y++)
            for (int x = r.left; x < r.right && x < cairo_image_surface_get_width(shot); x++)
                count += dark(pixelAt(shot, x, y));
        return count;
    };
    ASSERT_FALSE(message.isEmpty());
    EXPECT_GT(darkPixels(message), 20) << "the message's text";
    ASSERT_FALSE(box.isEmpty());
    EXPECT_GT(darkPixels(box), 10) << "the check box and its text";
    ASSERT_FALSE(icon.isEmpty());
    int changed = 0;
    for (int y = icon.top; y < icon.bottom; y++)
        for (int x = icon.left; x < icon.right; x++)
            changed += !near(pixelAt(shot, x, y), background, 8);
    EXPECT_GT(changed, 100) << "the icon";
    cairo_surface_destroy(shot);
    EXPECT_FALSE(notAgain);
}

}  // namespace
}  // namespace Kestrovan
