// Clicks that move the keyboard focus and right clicks, which need the
// controller's current mouse event.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/app/controllerfixture.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"

using namespace Kestrovan;

namespace {

class Clickable : public UView {
public:
    Clickable(const URect& frame, bool focus, std::vector<std::string>& log, const char* name)
        : UView(frame, name), log(log), name(name) {
        setWantsFocus(focus);
    }
    bool onMouseDown(const Point& p) override {
        log.push_back(name);
        return handles || UView::onMouseDown(p);
    }
    void wantRightClicks() { flags |= kWantsRightClicks; }
    std::vector<std::string>& log;
    std::string name;
    bool handles = true;
};

class FocusClick : public KestrovanTest::ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        window.attachHeadless();
        panel = new Clickable(URect(10, 10, 210, 110), true, log, "panel");
        panel->handles = false;
        window.addView(panel);
        button = new Clickable(URect(20, 20, 60, 40), true, log, "button");
        panel->addView(button);
        UDesktop::instance()->setFocusView(UDesktop::noFocus());
    }
    void TearDown() override {
        UDesktop::instance()->setFocusView(UDesktop::noFocus());
        ControllerFixture::TearDown();
    }
    void click(int16 buttons, const Point& p) {
        controller->setMouseEvent(p, buttons);
        window.onMouseDown(p);
    }
    UWindow window{URect(0, 0, 300, 200)};
    std::vector<std::string> log;
    Clickable* panel = nullptr;
    Clickable* button = nullptr;
};

TEST_F(FocusClick, ALeftClickOnAFocusableButtonInAFocusablePanelFocusesTheButton) {
    click(1, Point(35, 35));  // inside the button
    EXPECT_EQ(UDesktop::instance()->getFocusView(), button);
    // Clicking it again: the panel's step keeps the focus on the button.
    click(1, Point(35, 35));
    EXPECT_EQ(UDesktop::instance()->getFocusView(), button);
    // A click on the panel beside the button takes the focus to the panel.
    click(1, Point(150, 80));
    EXPECT_EQ(UDesktop::instance()->getFocusView(), panel);
    // Other buttons than the left one alone move no focus.
    UDesktop::instance()->setFocusView(UDesktop::noFocus());
    click(1 | 4, Point(35, 35));
    EXPECT_EQ(UDesktop::instance()->getFocusView(), nullptr);
}

TEST_F(FocusClick, ARightClickPassesThroughViewsThatDoNotWantIt) {
    click(4, Point(35, 35));
    // The panel's own entry is bypassed, the button (not wanting right
    // clicks either) too: nobody is asked.
    EXPECT_TRUE(log.empty());
    button->wantRightClicks();
    click(4, Point(35, 35));
    EXPECT_EQ(log, std::vector<std::string>{"button"});
    log.clear();
    click(1, Point(35, 35));
    EXPECT_EQ(log, (std::vector<std::string>{"panel", "button"}));
}

}  // namespace
