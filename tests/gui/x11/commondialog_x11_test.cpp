// The login dialog in an X window while it runs modally: kept as
// "x11_login_dialog.png" in the build folder and checked on a few pixels
// (the message and the labels are drawn; the password shows far less ink
// than the same text in clear in the name field), then confirmed with
// Return through XTest: the name and password come back as given. Escape cancels.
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
#include "gui/app/ucommondialog.h"
#include "gui/controls/ulabel.h"
#include "gui/controls/utextedit.h"
#include "gui/core/ucontroller.h"
#include "gui/core/udesktop.h"
#include "gui/views/uscheme.h"
#include "modaldialogfixture.h"
#include "x11display.h"
#include "x11pixels.h"

// After the stand-in's headers: Xlib's macros would break them.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace Kestrovan {
namespace {

class CommonDialogX11Test : public ModalDialogX11Fixture {
protected:
    // The first view below the view (depth first) of the class.
    static UView* find(UView* view, const char* className) {
        if (view->isExactClass(className))
            return view;
        for (int32 i = 0; i < view->getChildCount(); i++)
            if (UView* found = find(static_cast<UView*>(view->getChildList().at(i)), className))
                return found;
        return nullptr;
    }
    // A view's own rectangle (frame coordinates) in the window.
    static Rect inWindow(UView* view, const URect& r) {
        Point p;
        view->viewToWindowPoint(p);
        return Rect(p.h + r.left, p.v + r.top, p.h + r.right, p.v + r.bottom);
    }
    static int ink(cairo_surface_t* shot, const Rect& r) {
        int count = 0;
        for (int y = r.top; y < r.bottom && y < cairo_image_surface_get_height(shot); y++)
            for (int x = r.left; x < r.right && x < cairo_image_surface_get_width(shot); x++)
                count += dark(pixelAt(shot, x, y));
        return count;
    }
};

TEST_F(CommonDialogX11Test, TheLoginDialogShowsItsFieldsAndHidesThePassword) {
    cairo_surface_t* shot = nullptr;
    Rect message, nameTitle, nameInput, secretTitle, secretInput;
    whileRunning([&](UWindow* dialog) {
        auto* name = static_cast<UTextEdit*>(find(dialog, UTextEdit::kClassName));
        auto* secret = static_cast<UTextEdit*>(find(dialog, UPasswordDisplay::kClassName));
        UView* label = find(dialog, ULabel::kClassName);
        ASSERT_TRUE(name && secret && label);
        const URect& nf = name->getBounds();
        nameInput = inWindow(name, nf);
        nameTitle = inWindow(name, URect(0, 0, nf.left, name->getFrame().getHeight()));
        const URect& sf = secret->getBounds();
        secretInput = inWindow(secret, sf);
        secretTitle = inWindow(secret, URect(0, 0, sf.left, secret->getFrame().getHeight()));
        message = inWindow(label, label->getLocalRect());
        dialog->updateNow();
        app->updateWindows();
        backend->sync();
        shot = backend->screenshot(static_cast<NSWindow*>(dialog->getNativeWindow()));
        tap(XK_Return);
    });
    String name, password;
    // The same text in both fields.
    EXPECT_EQ(UCommonDialog::runLoginDialog(u"Log In", u"The server asks for a login", u"wwwwww",
                                            u"wwwwww", name, password),
              1);
    EXPECT_STREQ(name.chars8(), "wwwwww");
    EXPECT_STREQ(password.chars8(), "wwwwww");
    ASSERT_NE(shot, nullptr);
    const std::string file = std::string(SCREENSHOT_FOLDER) + "/x11_login_dialog.png";
    EXPECT_EQ(cairo_surface_write_to_png(shot, file.c_str()), CAIRO_STATUS_SUCCESS);

    EXPECT_FALSE(dark(pixelAt(shot, 2, 2))) << "the dialog's background";
    EXPECT_GT(ink(shot, message), 30) << "the message";
    EXPECT_GT(ink(shot, nameTitle), 10) << "\"Name\"";
    EXPECT_GT(ink(shot, secretTitle), 10) << "\"Password\"";
    const int clear = ink(shot, nameInput), hidden = ink(shot, secretInput);
    EXPECT_GT(clear, 40) << "the name in clear";
    EXPECT_GT(hidden, 4) << "the stars";
    EXPECT_LT(hidden * 2, clear) << "no clear text in the password field";
    cairo_surface_destroy(shot);

    // Escape cancels and leaves the results alone.
    whileRunning([&](UWindow*) { tap(XK_Escape); });
    EXPECT_EQ(UCommonDialog::runLoginDialog(u"Log In", nullptr, u"x", u"y", name, password), 0);
    EXPECT_STREQ(name.chars8(), "wwwwww");
}

}  // namespace
}  // namespace Kestrovan
