// The manipulators' tests run gestures through the controller's tracking
// passes with the scripted platform: each pass the script puts the mouse
// (given in the viewer's coordinates) and the modifiers where the next step
// says, and the button comes up with the last step. The viewer records the
// states it is told of, what it is asked to move, and the actions it gets.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "components/fmessage.h"
#include "containers/cmlinkedlist.h"
#include "edit/commands/gaction.h"
#include "edit/viewers/gmanipulator.h"
#include "edit/viewers/gtool.h"
#include "edit/viewers/gviewer.h"
#include "gui/popups/popupfixture.h"

namespace KestrovanTest {

using namespace Kestrovan;

class TrackViewer : public GViewer {
public:
    TrackViewer() : GViewer(URect(20, 30, 220, 180), "track") {}

    void manipulatorStateChanged(GManipulator*, const UPoint& p) override { states.push_back(p); }
    void moveManipulated(GManipulator*, const UPoint& p) override { moves.push_back(p); }
    bool snapPoint(UPoint& point, CmObject*) override {
        point.h -= point.h % grid;
        point.v -= point.v % grid;
        return true;
    }
    // The objects whose rectangles the test placed.
    bool collectObjectsInRect(const URect& rect, CmContainer& out) override {
        lastRect = rect;
        for (auto& placed : objects)
            if (placed.second.overlaps(rect))
                out.add(placed.first);
        return true;
    }
    bool getObjectRect(CmObject* object, URect& out) override {
        for (auto& placed : objects)
            if (placed.first == object) {
                out = placed.second;
                return true;
            }
        return false;
    }
    void objectSelected(CmObject* object, int32) override { selected.push_back(object); }
    int32 handleMessage(FMessage& message) override {
        if (message.isMessage("Interpret"))
            if (auto* action = static_cast<GAction*>(message.getObject("Action"))) {
                actions.push_back(action->getName().chars8());
                if (onAction)
                    onAction(*action);
            }
        return 1;
    }

    int32 grid = 1;
    std::vector<std::pair<CmObject*, URect>> objects;
    URect lastRect;
    std::vector<Point> states, moves;
    std::vector<CmObject*> selected;
    std::vector<std::string> actions;
    std::function<void(GAction&)> onAction;
};

// A tool that makes the manipulator the test gives it.
class GivingTool : public GTool {
public:
    const char16_t* getTitle() override { return u"GivingTool"; }
    const char* getName() override { return "GivingTool"; }
    explicit GivingTool(std::function<GManipulator*(GViewer*, const UPoint&)> make)
        : make(std::move(make)) {}
    GManipulator* createManipulator(GViewer* viewer, const UPoint& point) override {
        return make(viewer, point);
    }
    std::function<GManipulator*(GViewer*, const UPoint&)> make;
};

class ManipulatorFixture : public PopupFixture {
protected:
    struct Step {
        int32 h, v;
        int32 modifiers = 0;
    };
    void SetUp() override {
        PopupFixture::SetUp();
        viewer = new TrackViewer;
        owner.addView(viewer);
        Kestrovan::UController::setKeyModifiers(0);
    }
    void TearDown() override {
        platform.onTrack = nullptr;
        PopupFixture::TearDown();
    }
    // The gesture's steps, one per tracking pass; the button is held until
    // the last.
    void script(std::vector<Step> steps) {
        platform.buttons = steps.empty() ? 0 : 1;
        passes = 0;
        platform.onTrack = [this, steps] {
            if (passes < steps.size()) {
                const Step& step = steps[passes];
                Point screen(step.h, step.v);
                viewer->localToScreenPoint(screen);
                platform.mouse = screen;
                platform.modifiers = step.modifiers;
                Kestrovan::UController::setKeyModifiers(uint32(step.modifiers));
                if (passes + 1 == steps.size())
                    platform.buttons = 0;
            }
            passes++;
        };
    }
    // Holds the modifiers from the press on.
    void hold(int32 modifiers) {
        platform.modifiers = modifiers;
        Kestrovan::UController::setKeyModifiers(uint32(modifiers));
    }

    TrackViewer* viewer = nullptr;
    size_t passes = 0;
};

}  // namespace KestrovanTest
