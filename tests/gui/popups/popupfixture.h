// The popups' tests run on the controller with the scripted platform: the
// desktop is one 1000 x 800 screen, windows get recording platform windows,
// and the controller's clock is the test's (now).
#pragma once

#include "gui/app/controllerfixture.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"
#include "support/recordingplatformwindow.h"

namespace KestrovanTest {

// A controller whose millisecond clock the test sets.
class ClockedController : public Kestrovan::UController {
public:
    uint32 getTicks() override { return now; }
    uint32 now = 1000;
};

class PopupFixture : public ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        controller->dropReference();
        clocked = new ClockedController;
        controller = clocked;
        Kestrovan::UDesktop::instance()->setDesktopFrame(0, 0, 1000, 800);
        owner.attachHeadless();
    }
    void TearDown() override {
        owner.removeAllViews();
        ControllerFixture::TearDown();
    }
    // Runs the script once per pass of a nested loop.
    void eachPass(std::function<void()> script) { platform.onDispatch = std::move(script); }

    ScopedRecordingWindows windows;
    ClockedController* clocked = nullptr;
    Kestrovan::UWindow owner{Kestrovan::URect(100, 100, 400, 300)};
};

}  // namespace KestrovanTest
