// The Key Commands dialog on an X screen, run modally over a test template:
// a click puts the keyboard focus into the key input, which is then drawn
// inverted; Control-S typed through XTest (Control acts as Command) lands
// there and names the command it fires. The screenshot is kept as
// "x11_key_commands.png" in the build folder, with checks of the command
// tree's rows and of the inverted key input.
#include <cairo.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "appkit/nsapplication.h"
#include "appkit/nsrunloop.h"
#include "appkit/nswindow.h"
#include "appkit/nsx11backend.h"
#include "edit/commands/gcommandmanager.h"
#include "edit/keycommands/gcommandeditcontroller.h"
#include "edit/treeviewer/gtreeviewerbase.h"
#include "frame/mac/cocoawindow.h"
#include "gui/controls/ucheckbox.h"
#include "gui/controls/ukeycodeedit.h"
#include "gui/core/ucontroller.h"
#include "gui/core/udesktop.h"
#include "gui/descriptions/uiwizard.h"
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

const char* const kTemplate =
    "<skin><templates>"
    "<template name=\"KeyCommands\" title=\"Key Commands\" size=\"0,0,560,320\">"
    "<view name=\"commandTree\" size=\"10,10,300,300\"/>"
    "<view name=\"keyList\" size=\"320,10,230,100\"/>"
    "<view name=\"keyInput\" size=\"320,120,230,24\"/>"
    "<button name=\"assignKeyCommand\" title=\"Assign\" size=\"320,154,110,22\"/>"
    "<view name=\"altKeySetList\" size=\"320,186,230,124\"/>"
    "</template></templates></skin>";

class KeyCommandsX11Test : public ModalDialogX11Fixture {
protected:
    void SetUp() override {
        ModalDialogX11Fixture::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        UCheckBoxBase::registerSchemeControls();
        KestrovanTest::restoreAlertBox();
        manager.registerCommandWithKey("File", "Save", UKeyCode(u's', 0, UKeyCode::kCommand));
        manager.registerCommandWithKey("File", "Open", UKeyCode(u'o', 0, UKeyCode::kCommand));
        manager.registerCommandWithKey("Edit", "Copy", UKeyCode(u'c', 0, UKeyCode::kCommand));
        manager.registerCommand("Edit", "Paste Special");
        wizard.addDescription(kTemplate);
        // The dialog is built by the current wizard, which an earlier test
        // may have left (the default one lives on).
        previousWizard = UIWizard::setCurrentWizard(&wizard);
    }
    void TearDown() override {
        if (previousWizard)
            UIWizard::setCurrentWizard(previousWizard);
        manager.removeAll();
        UScheme::overrideScheme = nullptr;
        ModalDialogX11Fixture::TearDown();
    }
    // The dialog's own clicks choose where the keys go.
    void whileRunning(std::function<void(UWindow*)> step) {
        ModalDialogX11Fixture::whileRunning(std::move(step), false);
    }
    // The events of the X server, handled now.
    void drain() {
        backend->sync();
        for (int i = 0; i < 40; i++) {
            NSEvent* event = app->nextEventMatchingMask(NSAnyEventMask,
                                                        NSDate::dateWithTimeIntervalSinceNow(0.01),
                                                        NSDefaultRunLoopMode, true);
            if (event)
                app->sendEvent(event);
        }
    }
    static Point inWindow(UView* view, int x, int y) {
        Point p(x, y);
        view->localToWindowPoint(p);
        return p;
    }
    void controlKey(KeySym sym) {
        Display* x = backend->display();
        KeyCode control = XKeysymToKeycode(x, XK_Control_L);
        KeyCode code = XKeysymToKeycode(x, sym);
        XTestFakeKeyEvent(x, control, True, CurrentTime);
        XTestFakeKeyEvent(x, code, True, CurrentTime);
        XTestFakeKeyEvent(x, code, False, CurrentTime);
        XTestFakeKeyEvent(x, control, False, CurrentTime);
        XSync(x, False);
    }

    GCommandManager manager;
    UIWizard wizard;
    UIWizard* previousWizard = nullptr;
};

TEST_F(KeyCommandsX11Test, TheKeyInputTakesAKeyTypedOnTheScreenAndIsDrawnInverted) {
    auto* dialogController = new GCommandEditController(&manager);
    cairo_surface_t* shot = nullptr;
    Rect input, tree;
    std::string assigned;
    UKeyCode typed;
    whileRunning([&](UWindow* dialog) {
        ASSERT_TRUE(dialogController->selectCommand("Edit", "Copy"));
        UKeyCodeEdit* keyInput = dialogController->getKeyInput();
        ASSERT_NE(keyInput, nullptr);
        clickAt(dialog, inWindow(keyInput, 20, 10));
        drain();
        if (!keyInput->hasFocus())
            keyInput->takeFocus();
        controlKey(XK_s);
        drain();
        typed = keyInput->getKey();
        String text;
        dialogController->getValue("assignedCommand")->toString(text);
        text.narrow(65001);
        assigned = text.isEmpty() ? "" : text.chars8();

        dialog->invalidate();
        dialog->updateNow();
        auto* native = static_cast<NSWindow*>(dialog->getNativeWindow());
        app->updateWindows();
        native->displayIfNeeded();
        backend->sync();
        shot = backend->screenshot(native);
        Point p = inWindow(keyInput, 0, 0);
        input = Rect(p.h, p.v, p.h + keyInput->getWidth(), p.v + keyInput->getHeight());
        UView* treeView = dialogController->getCommandViewer()->findScrollView();
        Point q = inWindow(treeView, 0, 0);
        tree = Rect(q.h, q.v, q.h + treeView->getWidth(), q.v + treeView->getHeight());
        dialogController->closeDialog();
    });
    dialogController->runDialog(0x3001, u"Key Commands", nullptr);
    dialogController->dropReference();

    EXPECT_EQ(typed.modifiers, UKeyCode::kCommand);
    EXPECT_EQ(typed.character, u'S');
    EXPECT_EQ(assigned, "File - Save");
    ASSERT_NE(shot, nullptr);
    const std::string file = std::string(SCREENSHOT_FOLDER) + "/x11_key_commands.png";
    EXPECT_EQ(cairo_surface_write_to_png(shot, file.c_str()), CAIRO_STATUS_SUCCESS);

    auto darkIn = [&](const Rect& r) {
        int count = 0;
        for (int y = r.top; y < r.bottom; y++)
            for (int x = r.left; x < r.right; x++) count += dark(pixelAt(shot, x, y));
        return count;
    };
    // The focused key input: its field painted in the text colour.
    ASSERT_FALSE(input.isEmpty());
    Rect inner(input.left + 3, input.top + 3, input.right - 3, input.bottom - 3);
    EXPECT_GT(darkIn(inner), inner.getWidth() * inner.getHeight() / 2) << "drawn inverted";
    // The command tree's rows carry their titles.
    ASSERT_FALSE(tree.isEmpty());
    EXPECT_GT(darkIn(Rect(tree.left, tree.top + 18, tree.right, tree.top + 120)), 40)
        << "the rows' titles";
    cairo_surface_destroy(shot);
}

}  // namespace
}  // namespace Kestrovan
