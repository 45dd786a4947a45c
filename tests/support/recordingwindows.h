// RecordingWindows: windows of a given type that record the messages the
// command dispatch offers them ("Interpret Edit/Copy") and answer as told,
// in the desktop's window order (each behind the ones made before) while the
// fixture lives. They leave the order when the fixture goes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "components/fmessage.h"
#include "edit/commands/gaction.h"
#include "gui/views/udesktop.h"
#include "gui/views/uwindow.h"

namespace KestrovanTest {

class RecordingWindow : public Kestrovan::UWindow {
public:
    RecordingWindow(int32_t type, std::vector<std::string>& log, const char* label)
        : type(type), log(log), label(label) {}
    int32_t getWindowType() const override { return type; }
    int32_t handleMessage(Kestrovan::FMessage& message) override {
        auto* action = static_cast<Kestrovan::GAction*>(message.getObject("Action"));
        log.push_back(label + " " + message.getID() +
                      (action ? std::string(" ") + action->getCategory().chars8() + "/" +
                                    action->getName().chars8()
                              : std::string()));
        return answer;
    }

    int32_t answer = 0;

private:
    int32_t type;
    std::vector<std::string>& log;
    std::string label;
};

class RecordingWindows {
public:
    RecordingWindows() = default;
    ~RecordingWindows() {
        while (!windows.empty()) remove(windows.back());
    }
    RecordingWindows(const RecordingWindows&) = delete;
    RecordingWindows& operator=(const RecordingWindows&) = delete;

    // A window of the type behind the ones made before.
    RecordingWindow* add(int32_t type, const char* label) {
        auto* window = new RecordingWindow(type, log, label);
        windows.push_back(window);
        Kestrovan::UDesktop* desktop = Kestrovan::UDesktop::instance();
        desktop->addWindow(window);
        desktop->sendWindowToBack(window);
        return window;
    }
    void remove(RecordingWindow* window) {
        std::erase(windows, window);
        Kestrovan::UDesktop::instance()->windowClosed(window);
        window->dropReference();
    }

    std::vector<std::string> log;

private:
    std::vector<RecordingWindow*> windows;
};

}  // namespace KestrovanTest
