// ScriptedPanel: answers the window system's open and save panels in place
// of the user while it is in scope. Each run hands the panel, set up and
// listed as it would be shown, to the test's step, which may look at it and
// operate it (select entries, type a path, choose a file type, press OK or
// Cancel) and answers the panel's response. Every panel shown is counted.
// The scripted run installed before is put back at the end.
#pragma once

#include <functional>
#include <utility>

#include "appkit/nssavepanel.h"

namespace KestrovanTest {

class ScriptedPanel {
public:
    using Step = std::function<NSInteger(NSSavePanel*)>;

    explicit ScriptedPanel(Step step)
        : step(std::move(step)), previous(std::exchange(NSSavePanel::scriptedRun(), nullptr)) {
        NSSavePanel::scriptedRun() = [this](NSSavePanel* panel) {
            shown++;
            return this->step ? this->step(panel) : NSInteger(NSCancelButton);
        };
    }
    ~ScriptedPanel() { NSSavePanel::scriptedRun() = std::move(previous); }
    ScriptedPanel(const ScriptedPanel&) = delete;
    ScriptedPanel& operator=(const ScriptedPanel&) = delete;

    Step step;
    int shown = 0;

private:
    Step previous;
};

}  // namespace KestrovanTest
