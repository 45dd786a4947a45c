// Scripted modal runs: installs a maker of recording platform windows whose
// blocking modal run calls the test's script with the window that runs, in
// place of the platform's loop. The script presses keys and buttons; the run
// returns when the script is done (a dialog that is still open afterwards is
// closed by its runner). Posted messages (a posted close) are delivered
// after each script call. The maker before is put back at the end.
#pragma once

#include <functional>
#include <vector>

#include "components/fmessenger.h"
#include "support/recordingplatformwindow.h"

namespace KestrovanTest {

class ScriptedModalRuns {
public:
    using Script = std::function<void(Kestrovan::UWindow* window)>;

    ScriptedModalRuns() : previous(Kestrovan::getPlatformWindowMaker()) {
        current() = this;
        Kestrovan::setPlatformWindowMaker(
            [](Kestrovan::UWindow* window, void*) -> Kestrovan::IPlatformWindow* {
                ScriptedModalRuns* self = current();
                auto* made = new RecordingPlatformWindow(window);
                made->duringModalRun = [self, window] {
                    self->runs++;
                    if (self->script)
                        self->script(window);
                    if (Kestrovan::FMessenger* messenger = Kestrovan::FMessenger::instance())
                        messenger->dispatchPosted();
                };
                return made;
            });
    }
    ~ScriptedModalRuns() {
        Kestrovan::setPlatformWindowMaker(previous);
        current() = nullptr;
    }
    ScriptedModalRuns(const ScriptedModalRuns&) = delete;
    ScriptedModalRuns& operator=(const ScriptedModalRuns&) = delete;

    Script script;
    int runs = 0;

private:
    static ScriptedModalRuns*& current() {
        static ScriptedModalRuns* scoped = nullptr;
        return scoped;
    }
    Kestrovan::PlatformWindowMaker previous;
};

}  // namespace KestrovanTest
