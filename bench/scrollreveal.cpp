// A reveal that scrolls against a display pass of the same window: a list of
// 1000 rows taller than its view, in a window of the platform layer (on the
// window-system stand-in's offscreen back end) with the platform-services
// controller and the platform's own event handler, as the uploader runs
// them. Each reveal brings the row below the visible ones into view, as a
// held Down key does (back to the top, untimed, after the last row), with the
// controller's immediate update that draws it; the baseline invalidates the
// whole window and draws it. Both time themselves in real time, since a
// reveal that waited for events would wait without using the processor. The
// goal in goals.txt holds a reveal within three display passes.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "base/updatehandler.h"
#include "frame/mac/cocoawindow.h"
#include "gui/core/ucontroller.h"
#include "gui/lists/ucolumnlist.h"
#include "gui/lists/umatrixclient.h"
#include "gui/lists/umatrixdef.h"
#include "gui/lists/umatrixview.h"
#include "gui/views/iplatformwindow.h"
#include "gui/views/udrawport.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"

using namespace Kestrovan;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 400, kHeight = 600, kRows = 1000;

class TextDef : public UMatrixDef {
public:
    bool drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row) override {
        std::u16string text = u"Entry " + std::u16string(1, char16_t(u'A' + row % 26)) +
                              std::u16string(1, char16_t(u'0' + column));
        port.drawStringInRect(text.c_str(), cell, 0, 3);
        return true;
    }
};

struct Scene {
    Scene() {
        made = mkdtemp(folder) != nullptr;
        if (!made)
            return;
        setenv("HOME", folder, 1);
        setenv("XDG_CONFIG_HOME", folder, 1);
        setenv("XDG_DATA_HOME", folder, 1);
        setenv("XDG_CACHE_HOME", folder, 1);
        setPlatformWindowMaker(createCocoaPlatformWindow);
        UpdateHandler::instance();
        controller = new UController;
        scheme.initColors();
        scheme.initFonts();
        previousScheme = UScheme::mainScheme;
        UScheme::mainScheme = &scheme;
        window = new UWindow(URect(100, 100, 100 + kWidth, 100 + kHeight), "reveal",
                             UWindow::kPanelStyle);
        auto* columns = new UColumnList(UColumnList::kSize);
        for (const char16* title : {u"Entry", u"Kind"})
            columns->addColumn(180, title, -1, 0, nullptr);
        view = new UMatrixView(URect(0, 0, kWidth, kHeight),
                               uint64(UScrollView::kVScroll) | UMatrixView::kSelect, new TextDef,
                               columns, 0, UMatrixView::kStripes);
        window->addView(view);
        view->setRowCount(kRows);
        window->open();
        window->updateNow();
    }
    ~Scene() {
        if (window)
            window->closeWindow();
        UScheme::mainScheme = previousScheme;
        if (controller)
            controller->dropReference();
        setPlatformWindowMaker(nullptr);
        if (!made)
            return;
        std::string remove = std::string("rm -rf '") + folder + "'";
        if (system(remove.c_str()) != 0)
            std::fprintf(stderr, "the temporary folder %s stayed\n", folder);
    }
    bool isReady() const { return window && window->isOpen(); }

    char folder[40] = "/tmp/kestrovan-reveal-XXXXXX";
    bool made = false;
    UController* controller = nullptr;
    UScheme scheme;
    UScheme* previousScheme = nullptr;
    UWindow* window = nullptr;
    UMatrixView* view = nullptr;
};

void RevealThatScrolls(benchmark::State& state) {
    Scene scene;
    if (!scene.isReady()) {
        state.SkipWithError("the window did not open");
        return;
    }
    UMatrixClient* grid = scene.view->getGrid();
    // The first row below the visible ones.
    URect visible, cell;
    grid->getVisibleRect(visible);
    int32 below = 0;
    while (below < kRows && grid->calcCellRect(0, below, cell) && cell.bottom <= visible.bottom)
        below++;
    int32 row = below;
    int64 scrolled = 0;
    for (auto _ : state) {
        const int32 before = scene.view->getVerticalPosition();
        grid->calcCellRect(0, row, cell);
        const Clock::time_point start = Clock::now();
        grid->scrollRectIntoView(cell, false);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        scrolled += scene.view->getVerticalPosition() != before;
        if (++row == kRows) {
            // Back to the top.
            scene.view->setVerticalPosition(0);
            row = below;
        }
        // Untimed, what the time between two key repeats leaves done: the
        // content follows the values and the window is drawn.
        UpdateHandler::instance()->deliverDeferredChanges(nullptr);
        scene.window->updateNow();
    }
    if (scrolled != int64(state.iterations()))
        state.SkipWithError("a reveal did not scroll");
}
BENCHMARK(RevealThatScrolls)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The baseline: the whole window invalidated and drawn.
void DisplayPass(benchmark::State& state) {
    Scene scene;
    if (!scene.isReady()) {
        state.SkipWithError("the window did not open");
        return;
    }
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        scene.window->invalidate();
        scene.window->updateNow();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}
BENCHMARK(DisplayPass)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
