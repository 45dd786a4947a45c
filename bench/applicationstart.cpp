// The start of an application, from the making of the application object
// to its first window drawn on the window-system stand-in's offscreen back
// end: the platform-services controller, translations, schemes, the
// start-up sequence and a window of labels built and drawn. Goal: 150 ms
// (the baseline stands for that budget).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <string>

#include "appkit/nsoffscreenbackend.h"
#include "appkit/nswindow.h"
#include "base/onetimeprocedure.h"
#include "gui/controls/ulabel.h"
#include "gui/core/uapplication.h"
#include "gui/core/ucontroller.h"
#include "gui/views/uwindow.h"
#include "support/scriptedeventhandler.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kBudgetSeconds = 0.150;

Clock::time_point gDrawn;

class StartingApplication : public Kestrovan::UApplication {
public:
    StartingApplication() : UApplication(kStandAlone, "KestrovanStartBench") {}
    void onLaunched() override {
        using namespace Kestrovan;
        auto* window = new UWindow(URect(100, 100, 500, 400), "start", UWindow::kPanelStyle);
        for (int i = 0; i < 20; i++)
            window->addView(new ULabel(URect(10, 10 + 14 * i, 390, 24 + 14 * i),
                                       u"Pulsarbrick Firmware Uploader", 0x1, 0));
        window->open();
        window->updateNow();
        gDrawn = Clock::now();
        window->closeWindow();
        UController::peekInstance()->quit();
    }
    Kestrovan::UMenuBar* createMenuBar() override { return nullptr; }
};

void StartToFirstDrawnWindow(benchmark::State& state) {
    char folder[] = "/tmp/kestrovan-start-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    setenv("XDG_CONFIG_HOME", folder, 1);
    setenv("XDG_DATA_HOME", folder, 1);
    setenv("XDG_CACHE_HOME", folder, 1);
    NSOffscreenBackend backend;
    NSSetWindowBackend(&backend);
    // The device layer's start-up procedures need a studio that this
    // application does not make.
    Kestrovan::OneTimeProcedure::deleteLists();
    for (auto _ : state) {
        KestrovanTest::ScriptedEventHandler platform;
        platform.onRun = [] { Kestrovan::getApplication()->onLaunched(); };
        Clock::time_point start = Clock::now();
        auto* application = new StartingApplication;
        application->run();
        state.SetIterationTime(std::chrono::duration<double>(gDrawn - start).count());
        application->dropReference();
    }
    NSSetWindowBackend(nullptr);
    std::string remove = std::string("rm -rf ") + folder;
    if (system(remove.c_str()) != 0)
        state.SkipWithError("the temporary folder stayed");
}
BENCHMARK(StartToFirstDrawnWindow)->UseManualTime()->Unit(benchmark::kMillisecond);

// The baseline: the budget of a start.
void StartBudget(benchmark::State& state) {
    for (auto _ : state) state.SetIterationTime(kBudgetSeconds);
}
BENCHMARK(StartBudget)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
