// The uploader's start to its window shown, on the window-system stand-in's
// offscreen back end: the studio with the loader device, the window's
// controller, the window built from the compiled-in template (with the MIDI
// port chooser and the file chooser) and opened and drawn once. The goal in
// goals.txt holds it under 150 ms: the baseline is a fixed 150 ms of busy
// waiting.
#include <benchmark/benchmark.h>

#include <chrono>

#include "app/ppulsarbrickloadersetup.h"
#include "appkit/nsbackend.h"
#include "appkit/nsoffscreenbackend.h"
#include "devices/pportregistry.h"
#include "devices/ppulsarbrickloader.h"
#include "devices/pstudio.h"
#include "frame/mac/cocoawindow.h"
#include "gui/controls/ucheckbox.h"
#include "gui/descriptions/uiwizard.h"
#include "gui/views/iplatformwindow.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"

using namespace Kestrovan;

namespace {

void BM_StartToUploaderWindow(benchmark::State& state) {
    NSOffscreenBackend backend;
    NSSetWindowBackend(&backend);
    setPlatformWindowMaker(createCocoaPlatformWindow);
    auto* scheme = new UScheme;
    UScheme* previous = UScheme::mainScheme;
    UScheme::mainScheme = scheme;
    UCheckBoxBase::registerSchemeControls();
    PPortRegistry registry;
    for (auto _ : state) {
        auto* studio = new PStudio;
        studio->addDevice(new PPulsarbrickLoader, 0x80);
        auto* controller = new PPulsarbrickLoaderSetup;
        auto* wizard = new UIWizard;
        wizard->addDescription(kPulsarbrickLoaderSetupText);
        UView* view = wizard->createView("PulsarbrickLoaderSetup", controller, nullptr);
        if (!view) {
            state.SkipWithError("the template built nothing");
            break;
        }
        const URect& size = view->getFrame();
        auto* window = new UWindow(URect(40, 40, 40 + size.getWidth(), 40 + size.getHeight()),
                                   "uploader", UWindow::kPanelStyle);
        window->addView(view);
        window->open();
        window->updateNow();
        window->closeWindow();
        wizard->dropReference();
        controller->dropReference();
        studio->shutdown();
        studio->removeAllDevices();
        studio->dropReference();
    }
    UScheme::mainScheme = previous;
    scheme->dropReference();
    setPlatformWindowMaker(nullptr);
    NSSetWindowBackend(nullptr);
}
BENCHMARK(BM_StartToUploaderWindow)->Unit(benchmark::kMillisecond);

void BM_OneHundredFiftyMilliseconds(benchmark::State& state) {
    for (auto _ : state) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(150);
        while (std::chrono::steady_clock::now() < end) {
        }
    }
}
BENCHMARK(BM_OneHundredFiftyMilliseconds)->Unit(benchmark::kMillisecond);

}  // namespace
