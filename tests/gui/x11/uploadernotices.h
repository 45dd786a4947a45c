// The notices the uploader's user meets, for the tests that run its start
// and quit through the script (uploaderscript.h): what a notice says, that
// it is shown whole (its OK drawn, its message inked; the screen kept as a
// PNG in the build folder), its OK clicked, and the steps that wait for the
// window or the program's end with no notice coming meanwhile.
//
// Include it after the stand-in's headers, as uploaderscript.h.
#pragma once

#include <cairo.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "app/ppulsarbrickloadersetup.h"
#include "devices/pmidisetupview.h"
#include "gui/app/ualertcontroller.h"
#include "gui/app/umodaldialog.h"
#include "uploaderscript.h"
#include "x11pixels.h"

namespace Kestrovan {
// Named: the test sources that use the script compile together in one unit.
namespace UploaderNotices {

using namespace UploaderScript;

// The text view of the alert, where its message is.
inline UView* messageOf(UWindow* alert) {
    CmDLinkedList found;
    found.setOwnership(CmContainer::kPointsOnly);
    return alert->collectChildrenOfClass("UTextView", found, true)
               ? static_cast<UView*>(found.at(0))
               : nullptr;
}

// The notice is shown whole: its OK is there and drawn (its face stands out
// from the box), and so is its message (dark text); the screen is kept
// under the name.
inline void expectWhole(UWindow* alert, const std::string& shotName) {
    UView* ok = UModalDialog::findControlByTag(alert, UAlertController::kButton1Tag);
    ASSERT_NE(ok, nullptr) << "a notice without its OK";
    UView* message = messageOf(alert);
    ASSERT_NE(message, nullptr);
    cairo_surface_t* shot = shoot(alert, shotName.c_str());
    ASSERT_NE(shot, nullptr);
    const Rect button = inWindow(ok);
    EXPECT_GE(button.getWidth(), 40);
    EXPECT_GE(button.getHeight(), 15);
    const uint32_t background = pixelAt(shot, 1, 1);
    int face = 0;
    for (int y = button.top; y < button.bottom; y++)
        for (int x = button.left; x < button.right; x++)
            face += !near(pixelAt(shot, x, y), background, 8);
    EXPECT_GT(face, button.getWidth() * button.getHeight() / 2) << "the OK is not drawn";
    const Rect text = inWindow(message);
    int inked = 0;
    for (int y = text.top; y < text.bottom; y++)
        for (int x = text.left; x < text.right; x++) inked += dark(pixelAt(shot, x, y));
    EXPECT_GT(inked, 200) << "the message is not drawn";
    cairo_surface_destroy(shot);
}

// What the alert says, as it was asked for (its view wraps it to the
// screen).
inline std::string messageText(UWindow* alert) {
    void* found = nullptr;
    IController* controller = alert->getController();
    if (!controller || controller->getInterface(FObject::iid, &found) != kResultOk || !found)
        return "(no alert)";
    auto* object = static_cast<FObject*>(found);
    std::string text = "(no alert)";
    if (object->isOfClass(UAlertController::kClassName, true))
        if (const char16* said = static_cast<UAlertController*>(object)->getText())
            text = text8(said);
    object->dropReference();
    return text;
}

// The notice shown whole (kept under the shot's name), then closed by a
// click on its OK.
inline void closeWhole(UWindow* alert, const std::string& shotName) {
    expectWhole(alert, shotName);
    clickView(UModalDialog::findControlByTag(alert, UAlertController::kButton1Tag));
}

// The alert up, its text as expected and shown whole (kept under the shot's
// name), then closed by a click on its OK.
inline Step notice(const std::string& what, const std::string& expected,
                   const std::string& shotName) {
    return {what, [] { return alertWindow() != nullptr; },
            [expected, shotName] {
                UWindow* alert = alertWindow();
                EXPECT_EQ(messageText(alert), expected);
                closeWhole(alert, shotName);
            }};
}

// The uploader window up and idle, no alert over it.
inline bool windowIdle() {
    return !alertWindow() && uploaderWindow() != nullptr &&
           portMenu(PMidiSetupView::kInputTag) != nullptr;
}

// The step that waits for `until` and then acts; a notice that comes first
// fails the run, with what it says.
inline Step withoutANotice(const std::string& what, std::function<bool()> until,
                           std::function<void()> act) {
    return {what, [until] { return alertWindow() != nullptr || until(); },
            [what, act] {
                if (UWindow* alert = alertWindow()) {
                    ADD_FAILURE() << "a notice came while waiting for " << what << ": "
                                  << messageText(alert);
                    return;
                }
                act();
            }};
}

// The last step after a Quit: the program ends with no notice shown (one
// that came would fail the run with what it says).
inline Step endsWithoutANotice(const std::string& what) {
    return withoutANotice(
        what, [] { return false; }, nullptr);
}

}  // namespace UploaderNotices
}  // namespace Kestrovan
