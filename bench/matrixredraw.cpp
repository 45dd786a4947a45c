// A matrix view of 1000 rows in three columns with grid lines and stripes
// on a window of the window-system stand-in's offscreen back end: a full
// drawing pass over all the rows, a pass over the visible area, and the
// repaint of one row (as a change of selection or focus does it). Reported
// only; there is no goal to meet.
#include <benchmark/benchmark.h>

#include <string>

#include "appkit/nsoffscreenbackend.h"
#include "appkit/nswindow.h"
#include "base/updatehandler.h"
#include "gui/lists/ucolumnlist.h"
#include "gui/lists/umatrixclient.h"
#include "gui/lists/umatrixdef.h"
#include "gui/lists/umatrixview.h"
#include "gui/standinwindow.h"
#include "gui/views/udrawport.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"

using namespace Kestrovan;

namespace {

constexpr int kWidth = 400, kHeight = 600, kRows = 1000;

// Each cell shows a short text, as a port list does.
class TextDef : public UMatrixDef {
public:
    bool drawCell(UDrawPort& port, const URect& cell, int32 column, int32 row) override {
        std::u16string text = u"Port " + std::u16string(1, char16_t(u'A' + row % 26)) + u" " +
                              std::u16string(1, char16_t(u'0' + column));
        port.drawStringInRect(text.c_str(), cell, 0, 3);
        return true;
    }
};

struct Scene {
    Scene() {
        UpdateHandler::instance();
        NSSetWindowBackend(&backend);
        scheme.initColors();
        scheme.initFonts();
        UScheme::mainScheme = &scheme;
        window.setNativeObject(&native);
        window.attachHeadless();
        auto* columns = new UColumnList(UColumnList::kSize);
        for (const char16* title : {u"Port", u"Device", u"State"})
            columns->addColumn(120, title, -1, 0, nullptr);
        view = new UMatrixView(URect(0, 0, kWidth, kHeight),
                               uint64(UScrollView::kVScroll) | UMatrixView::kHLines |
                                   UMatrixView::kVLines | UMatrixView::kSelect,
                               new TextDef, columns, 0, UMatrixView::kStripes);
        window.addView(view);
        view->setRowCount(kRows);
        view->selectRow(10);
    }
    ~Scene() {
        window.removeView(view);
        view->dropReference();
        UScheme::mainScheme = nullptr;
        NSSetWindowBackend(nullptr);
    }
    NSAutoreleasePool pool;
    NSOffscreenBackend backend;
    StandInNativeWindow native{CGRectMake(0, 0, kWidth, kHeight)};
    UWindow window{URect(0, 0, kWidth, kHeight)};
    UScheme scheme;
    UMatrixView* view = nullptr;
};

void MatrixFullRedraw1000Rows(benchmark::State& state) {
    Scene scene;
    UMatrixClient* grid = scene.view->getGrid();
    for (auto _ : state) grid->drawContent(grid->getLocalRect());
}
BENCHMARK(MatrixFullRedraw1000Rows)->Unit(benchmark::kMicrosecond);

void MatrixVisibleRedraw(benchmark::State& state) {
    Scene scene;
    UMatrixClient* grid = scene.view->getGrid();
    URect visible(0, 0, grid->getWidth(), kHeight);
    for (auto _ : state) grid->drawContent(visible);
}
BENCHMARK(MatrixVisibleRedraw)->Unit(benchmark::kMicrosecond);

void MatrixOneRowRepaint(benchmark::State& state) {
    Scene scene;
    UMatrixClient* grid = scene.view->getGrid();
    for (auto _ : state) grid->redrawRow(10);
}
BENCHMARK(MatrixOneRowRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
