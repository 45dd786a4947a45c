// Mouse presses on controls that track the mouse themselves: a window that
// tells the scripted pointer as its mouse position, and a press that holds
// the button while each tracking pass takes the next point of a path
// (window coordinates), then releases it.
#pragma once

#include <functional>
#include <vector>

#include "gui/app/controllerfixture.h"
#include "gui/core/ucontroller.h"
#include "gui/views/uwindow.h"

namespace KestrovanTest {

class PointerWindow : public Kestrovan::UWindow {
public:
    PointerWindow(ScriptedEventHandler& platform, const Kestrovan::URect& frame)
        : UWindow(frame), platform(platform) {}
    bool getWindowMousePosition(Kestrovan::UPoint& point) override {
        point = Kestrovan::UPoint(platform.mouse.h, platform.mouse.v);
        return true;
    }
    ScriptedEventHandler& platform;
};

class PressFixture : public ControllerFixture {
protected:
    void SetUp() override {
        ControllerFixture::SetUp();
        window.attachHeadless();
    }
    void TearDown() override {
        window.removeAllViews();
        ControllerFixture::TearDown();
    }
    // Presses at 'start' (window coordinates; the view gets it in its own),
    // holds while the path lasts (one point per tracking pass; 'each' runs
    // after the point is taken and may change the script), releases; the
    // view's answer.
    bool press(Kestrovan::UView& view, Kestrovan::Point start,
               std::vector<Kestrovan::Point> path = {}, std::function<void(size_t)> each = {}) {
        size_t step = 0;
        platform.mouse = start;
        platform.buttons = 1;
        platform.onTrack = [&] {
            if (step < path.size())
                platform.mouse = path[step];
            else
                platform.buttons = 0;
            if (each)
                each(step);
            step++;
        };
        controller->setMouseEvent(start, 1);
        Kestrovan::Point local(start);
        view.windowToLocalPoint(local);
        const bool answer = view.onMouseDown(local);
        platform.onTrack = nullptr;
        platform.buttons = 0;
        return answer;
    }
    template <class T>
    T* place(T* view) {
        window.addView(view);
        return view;
    }

    PointerWindow window{platform, Kestrovan::URect(0, 0, 400, 300)};
};

}  // namespace KestrovanTest
