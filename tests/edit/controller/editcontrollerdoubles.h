// The edit controller's tests share units that log the messages they get
// and answer as scripted, and the flags of what they were asked.
#pragma once

#include <string>
#include <vector>

#include "components/fmessage.h"
#include "containers/fattributes.h"
#include "edit/controller/geditcontroller.h"

namespace KestrovanTest {

// Serves as a scriptable unit for GEditController: tests set the public fields to choose its
// answers, and it writes the messages and activations it receives to a log. Units can share one
// log, where the name in front of each entry shows the order in which they were reached. The log
// is held by reference and must outlive the units.
class LoggingUnit : public Kestrovan::GEditUnitController {
public:
    LoggingUnit(std::vector<std::string>& log, const char* name, int32_t answer = 0)
        : log(log), name(name), answer(answer) {}
    int32_t handleMessage(Kestrovan::FMessage& message) override {
        log.push_back(name + " " + message.getMessageID());
        return answer;
    }
    bool canClose() override { return closes; }
    void editorActivated(bool active) override {
        log.push_back(name + (active ? " editor on" : " editor off"));
    }
    // An empty title counts as having none: the call returns false and leaves out alone.
    bool getWindowTitle(Kestrovan::String& out) override {
        if (title.empty())
            return false;
        out.assignText8(title.c_str());
        return true;
    }
    Kestrovan::UView* createFrame(const Kestrovan::URect& rect) override {
        return new Kestrovan::UView(rect, "frame");
    }
    // A negative height, the default, means no toolbar; 0 still makes a view and leaves its height
    // to the controller.
    Kestrovan::UView* createToolbarView() override {
        return toolbarHeight < 0
                   ? nullptr
                   : new Kestrovan::UView(Kestrovan::URect(0, 0, 50, toolbarHeight), "toolbar");
    }
    // minWidth alone decides whether there is a minimum; minHeight is ignored while it is 0.
    bool getMinimumSize(int32_t& height, int32_t& width) override {
        if (minWidth == 0)
            return false;
        height = minHeight;
        width = minWidth;
        return true;
    }
    // The stored state: one number.
    bool saveAttributes(Kestrovan::FAttributes& attributes) override {
        attributes.setInt64("State", state);
        return true;
    }
    // A missing "State" is no failure: the unit keeps its present number and still returns true.
    bool loadAttributes(Kestrovan::FAttributes& attributes) override {
        int64_t stored = 0;
        if (attributes.getInt64("State", stored))
            state = stored;
        return true;
    }

    std::vector<std::string>& log;
    std::string name;
    int32_t answer;
    bool closes = true;
    std::string title;
    int32_t toolbarHeight = -1;
    int32_t minWidth = 0, minHeight = 0;
    int64_t state = 0;
};

}  // namespace KestrovanTest
