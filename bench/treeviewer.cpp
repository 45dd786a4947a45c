// A tree viewer opened on a tree of plain named entries (folders of 100
// leaves, all expanded) in a window of the window-system stand-in's offscreen
// back end: the tree built, the viewer made, attached (which sizes it to
// every row's title) and drawn once. The goals in goals.txt: 100,000 rows
// open within 300 ms (the baseline is a fixed 300 ms), and the cost grows
// linearly: 100,000 rows at once take at most 1.5 times as long as ten trees
// of 10,000 rows.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "appkit/nsoffscreenbackend.h"
#include "appkit/nswindow.h"
#include "base/updatehandler.h"
#include "edit/trees/gtree.h"
#include "edit/treeviewer/gtreeviewer.h"
#include "gui/standinwindow.h"
#include "gui/views/uscheme.h"
#include "gui/views/uwindow.h"
#include "support/treedoubles.h"

using namespace Kestrovan;

namespace {

constexpr int kWidth = 400, kHeight = 600;

struct Scene {
    Scene() {
        UpdateHandler::instance();
        NSSetWindowBackend(&backend);
        scheme.initColors();
        scheme.initFonts();
        UScheme::mainScheme = &scheme;
        window.setNativeObject(&native);
        window.attachHeadless();
    }
    ~Scene() {
        UScheme::mainScheme = nullptr;
        NSSetWindowBackend(nullptr);
    }
    // A tree of rows entries opened in the window and drawn.
    void open(int rows) {
        auto* tree = new GTree(u"Root", nullptr, 0);
        GTreeEntry* folder = nullptr;
        for (int i = 0; i < rows; i++) {
            if (i % 100 == 0) {
                std::u16string name = u"Folder " + number(i / 100);
                folder = tree->insertEntry(tree->getRoot(), name.c_str(), -1);
                folder->changeFlag(GTreeEntry::kExpanded, true);
            }
            std::u16string name = u"Entry " + number(i);
            tree->insertEntry(folder, name.c_str(), -1)
                ->changeFlag(GTreeEntry::kMayHaveChildren, false);
        }
        tree->getRoot()->changeFlag(GTreeEntry::kExpanded, true);
        auto* informer = new KestrovanTest::ScriptedTreeInformer(tree, 0);
        auto* viewer =
            new GTreeViewer(URect(0, 0, kWidth, kHeight), informer, GTreeViewerBase::kShowLeaves);
        window.addView(viewer);
        UpdateHandler::instance()->deliverDeferredChanges(nullptr);
        viewer->drawRect(URect(0, 0, kWidth, kHeight));
        window.removeView(viewer);
        viewer->dropReference();
        UpdateHandler::instance()->deliverDeferredChanges(nullptr);
        informer->dropReference();
        tree->dropReference();
    }
    static std::u16string number(int n) {
        std::string text = std::to_string(n);
        return std::u16string(text.begin(), text.end());
    }
    NSAutoreleasePool pool;
    NSOffscreenBackend backend;
    StandInNativeWindow native{CGRectMake(0, 0, kWidth, kHeight)};
    UWindow window{URect(0, 0, kWidth, kHeight)};
    UScheme scheme;
};

void OpenTree(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) scene.open(int(state.range(0)));
}
BENCHMARK(OpenTree)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void OpenTenTrees(benchmark::State& state) {
    Scene scene;
    for (auto _ : state)
        for (int i = 0; i < 10; i++) scene.open(int(state.range(0)));
}
BENCHMARK(OpenTenTrees)->Arg(10000)->Unit(benchmark::kMillisecond);

void ThreeHundredMilliseconds(benchmark::State& state) {
    for (auto _ : state) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        while (std::chrono::steady_clock::now() < end) {
        }
    }
}
BENCHMARK(ThreeHundredMilliseconds)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
