// Tooltips: the innermost view with a tooltip under the mouse, the native
// tooltip (line breaks as commas) shown once per text, the displays'
// "tipValue" following the mouse, and the ends of views and displays.
#include "gui/views/utooltip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/fmessage.h"
#include "gui/values/ustringvalue.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"

using namespace Kestrovan;

namespace {

// The native tooltips of the window, as a log.
class RecordingToolTips : public FObject, public IPlatformToolTips {
public:
    int32 getInterface(const FUID& iid, void** obj) override {
        return FObject::getInterface(iid, obj);
    }
    int32 addReference() override { return FObject::addReference(); }
    int32 dropReference() override { return FObject::dropReference(); }
    void updateToolTips(UView* view, const char16* text) override {
        log.push_back("show " + name(view) + " " + narrow(text));
    }
    void removeToolTips(UView* view) override { log.push_back("remove " + name(view)); }
    static std::string narrow(const char16* text) {
        std::string out;
        for (; text && *text; text++) out += char(*text);
        return out;
    }
    static std::string name(UView* view) {
        String title(view->getTitle());
        title.widen(65001);
        return narrow(title.chars16());
    }
    std::vector<std::string> log;
};

RecordingToolTips* recording = nullptr;

class TooltipMouseWindow : public UWindow {
public:
    TooltipMouseWindow() : UWindow(URect(100, 100, 400, 300)) { attachHeadless(); }
    bool getMousePosition(UPoint& point) override {
        point = mouse;
        return true;
    }
    UPoint mouse;
};

// A fader whose tooltip names the half under the point.
class HalvesView : public UView {
public:
    HalvesView(const URect& frame) : UView(frame, "halves") { setTooltip(u"Fader"); }
    void getTooltip(const Point& where, String& out) override {
        out = String(where.h < getWidth() / 2 ? u"Low" : u"High");
    }
};

std::string tipOf(UToolTipDisplay& display) {
    String text = display.getTipValue()->getString();
    text.widen(65001);
    return RecordingToolTips::narrow(text.chars16());
}

class ToolTips : public ::testing::Test {
protected:
    void SetUp() override {
        recording = new RecordingToolTips;
        UToolTipCollection::toolTipsOf = [](UWindow*) -> IPlatformToolTips* {
            recording->addReference();
            return recording;
        };
        window = new TooltipMouseWindow;
        panel = new UView(URect(0, 0, 200, 100), "panel");
        panel->setTooltip(u"Panel");
        window->addView(panel);
        knob = new UView(URect(10, 10, 60, 60), "knob");
        knob->setTooltip(u"Cutoff\nfrequency");
        panel->addView(knob);
        plain = new UView(URect(100, 10, 150, 60), "plain");
        panel->addView(plain);
    }
    void TearDown() override {
        UToolTipCollection::hide();
        UDesktop::instance()->setMouseWindow(nullptr);
        window->dropReference();
        UToolTipCollection::toolTipsOf = nullptr;
        recording->dropReference();
    }
    UToolTipCollection& tips() { return *UToolTipCollection::instance(); }
    TooltipMouseWindow* window = nullptr;
    UView* panel = nullptr;
    UView* knob = nullptr;
    UView* plain = nullptr;
};

}  // namespace

TEST_F(ToolTips, TheInnermostViewsTextIsShownOncePerText) {
    EXPECT_EQ(UToolTipCollection::findToolTipView(window, Point(20, 20)), knob);
    // A view without tooltip gives its parent's.
    EXPECT_EQ(UToolTipCollection::findToolTipView(window, Point(120, 20)), panel);
    EXPECT_EQ(UToolTipCollection::findToolTipView(window, Point(250, 150)), nullptr);

    EXPECT_EQ(tips().update(window, Point(20, 20)), 1);
    EXPECT_EQ(tips().getView(), knob);
    tips().update(window, Point(30, 30));  // same text: nothing again
    tips().update(window, Point(120, 20));
    tips().update(window, Point(250, 150));  // nothing there: hidden
    EXPECT_EQ(tips().getView(), nullptr);
    EXPECT_EQ(recording->log, (std::vector<std::string>{"show knob Cutoff,frequency", "remove knob",
                                                        "show panel Panel", "remove panel"}));
}

TEST_F(ToolTips, DisplaysGetTheTextUnchangedAndFollowTheMouse) {
    UToolTipDisplay display;
    EXPECT_EQ(display.getValue("tipValue"), display.getTipValue());
    EXPECT_EQ(display.getValue("tipvalue"), nullptr);
    EXPECT_EQ(display.getValue(nullptr), nullptr);

    tips().update(window, Point(20, 20));
    EXPECT_EQ(display.getTrackedView(), knob);
    EXPECT_EQ(tipOf(display), "Cutoff\nfrequency");

    // Idle passes: the text follows the tracked view while the mouse moves.
    UDesktop::instance()->setMouseWindow(window);
    window->mouse = UPoint(25, 25);
    knob->setTooltip(u"Resonance");
    FMessage idle("Idle");
    EXPECT_EQ(display.handleMessage(idle), 1);
    EXPECT_EQ(tipOf(display), "Resonance");
    FMessage other("Other");
    EXPECT_EQ(display.handleMessage(other), 0);

    // Through the desktop's mouse: the tooltip view under it.
    window->mouse = UPoint(120, 20);
    tips().notifyDisplaysAtMouse(window);
    EXPECT_EQ(display.getTrackedView(), panel);

    display.hide();
    EXPECT_EQ(display.getTrackedView(), nullptr);
    EXPECT_EQ(tipOf(display), "");
}

TEST_F(ToolTips, TheTextFollowsThePointWithinOneView) {
    auto* halves = new HalvesView(URect(0, 0, 40, 40));
    plain->addView(halves);  // at 100, 10 in the window
    UToolTipDisplay display;
    tips().update(window, Point(110, 20));
    EXPECT_EQ(tips().getView(), halves);
    EXPECT_EQ(tipOf(display), "Low");
    tips().update(window, Point(125, 20));
    EXPECT_EQ(recording->log,
              (std::vector<std::string>{"show halves Low", "remove halves", "show halves High"}));

    // The display's idle passes ask the view at the mouse.
    UDesktop::instance()->setMouseWindow(window);
    window->mouse = UPoint(105, 15);
    FMessage idle("Idle");
    display.handleMessage(idle);
    EXPECT_EQ(tipOf(display), "Low");
    window->mouse = UPoint(135, 15);
    display.handleMessage(idle);
    EXPECT_EQ(tipOf(display), "High");
}

// Through the window's mouse moves: while nothing is shown, a view whose
// text is empty where the mouse is (the low half of this fader) is not
// taken up, natively or by a display; its text elsewhere is.
TEST_F(ToolTips, WhileNothingIsShownAnEmptyTextIsNotTakenUp) {
    struct HighHalfView : HalvesView {
        using HalvesView::HalvesView;
        void getTooltip(const Point& where, String& out) override {
            HalvesView::getTooltip(where, out);
            if (where.h < getWidth() / 2)
                out = String(u"");
        }
    };
    auto* fader = new HighHalfView(URect(0, 0, 40, 40));
    plain->addView(fader);  // at 100, 10 in the window
    UToolTipDisplay display;
    // The window is the front one, as an open window is.
    struct InFront {
        explicit InFront(UWindow* window) : window(window) {
            UDesktop::instance()->addWindow(window);
        }
        ~InFront() { UDesktop::instance()->windowClosed(window); }
        UWindow* window;
    } inFront(window);
    window->handleMouseEvent(UWindow::kMouseMove, Point(110, 20), 0, 0);
    EXPECT_EQ(tips().getView(), nullptr);
    EXPECT_EQ(display.getTrackedView(), nullptr);
    EXPECT_TRUE(recording->log.empty());

    window->handleMouseEvent(UWindow::kMouseMove, Point(130, 20), 0, 0);
    EXPECT_EQ(tips().getView(), fader);
    EXPECT_EQ(display.getTrackedView(), fader);
    EXPECT_EQ(tipOf(display), "High");
    EXPECT_EQ(recording->log, std::vector<std::string>{"show halves High"});
}

TEST_F(ToolTips, ADisplayForOneWindowIgnoresOthers) {
    UToolTipDisplay display;
    TooltipMouseWindow other;
    display.setWindow(&other);
    tips().update(window, Point(20, 20));
    EXPECT_EQ(display.getTrackedView(), nullptr);
}

TEST_F(ToolTips, DestroyingTheShownViewHidesItAndEmptiesTheDisplays) {
    auto* display = new UToolTipDisplay;
    tips().update(window, Point(20, 20));
    ASSERT_EQ(display->getTrackedView(), knob);
    panel->removeView(knob);
    knob->dropReference();  // the last reference: the knob goes
    EXPECT_EQ(tips().getView(), nullptr);
    EXPECT_EQ(display->getTrackedView(), nullptr);
    EXPECT_EQ(tipOf(*display), "");
    EXPECT_EQ(recording->log.back(), "remove knob");

    // A destroyed display is no longer told.
    display->dropReference();
    tips().update(window, Point(120, 20));
    EXPECT_EQ(tips().getView(), panel);
}

TEST_F(ToolTips, AReportThatTheTrackedViewIsDestroyedStopsTheTracking) {
    UToolTipDisplay display;
    tips().update(window, Point(20, 20));
    ASSERT_EQ(display.getTrackedView(), knob);
    CmObject& watcher = display;
    watcher.objectUpdated(knob, 1);   // another change
    watcher.objectUpdated(plain, 2);  // another view
    EXPECT_EQ(display.getTrackedView(), knob);
    watcher.objectUpdated(knob, 2);
    EXPECT_EQ(display.getTrackedView(), nullptr);
    EXPECT_EQ(tipOf(display), "");
}

TEST_F(ToolTips, TheTemporaryFocusViewShowsNoTooltipAndTheSwitchIsKept) {
    UDesktop::instance()->setTemporaryFocusView(knob);
    tips().update(window, Point(20, 20));
    EXPECT_EQ(tips().getView(), nullptr);
    UDesktop::instance()->setTemporaryFocusView(nullptr);

    EXPECT_TRUE(UToolTipCollection::isEnabled());
    UToolTipCollection::setEnabled(false);
    EXPECT_FALSE(UToolTipCollection::isEnabled());
    UToolTipCollection::setEnabled(true);

    // Only the displays: no native tooltip.
    tips().setModes(UToolTipCollection::kDisplays);
    tips().update(window, Point(20, 20));
    EXPECT_TRUE(recording->log.empty());
    tips().setModes(UToolTipCollection::kNative | UToolTipCollection::kDisplays);
}
