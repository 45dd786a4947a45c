// Loading a node tree from its stored form: one parent whose children all
// carry the same name, which loading makes unique ("N", "N 2", "N 3", ...),
// against the baseline of children whose names differ already. The stored
// document is read into an attribute tree outside the timing; what is timed
// is the node's own loading of its children.
#include <benchmark/benchmark.h>

#include <string>

#include "components/fnode.h"
#include "containers/fattributes.h"
#include "containers/fmemorystream.h"
#include "containers/iptr.h"
#include "storage/fxmlarchive.h"

using namespace Kestrovan;

namespace {

// The stored form of a parent with count children, all named "N" or each
// named after its index.
std::string storedParent(int64 count, bool sameName) {
    Held<FAttributes> tree(new FAttributes);
    tree->setString8("IDString", "Parent", true);
    for (int64 i = 0; i < count; i++) {
        auto* child = new FNode;
        std::string name = sameName ? "N" : "N" + std::to_string(i);
        child->setName(name.c_str());
        tree->appendObject("Children", child, true);
    }
    FMemoryStream stream;
    FXmlArchive writer(&stream, FXmlArchive::kWriting);
    if (!writer.write("Node", tree.get()))
        return std::string();
    return std::string(reinterpret_cast<const char*>(stream.getData()),
                       static_cast<size_t>(stream.getSize()));
}

void loadChildren(benchmark::State& state, bool sameName) {
    const std::string stored = storedParent(state.range(0), sameName);
    if (stored.empty()) {
        state.SkipWithError("the parent cannot be stored");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        FMemoryStream stream;
        stream.writeRaw(stored.data(), static_cast<int64>(stored.size()));
        stream.rewind();
        Held<FAttributes> tree(new FAttributes);
        FXmlArchive reader(&stream, FXmlArchive::kReading);
        bool read = reader.read("Node", tree.get());
        Held<FNode> parent(new FNode);
        state.ResumeTiming();
        parent->loadAttributes(*tree);
        state.PauseTiming();
        if (!read || parent->countChildren() != state.range(0))
            state.SkipWithError("the children did not load");
        parent.reset();
        tree.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void LoadChildrenOfOneName(benchmark::State& state) {
    loadChildren(state, true);
}
BENCHMARK(LoadChildrenOfOneName)
    ->ArgName("n")
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

void LoadChildrenOfDistinctNames(benchmark::State& state) {
    loadChildren(state, false);
}
BENCHMARK(LoadChildrenOfDistinctNames)
    ->ArgName("n")
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
