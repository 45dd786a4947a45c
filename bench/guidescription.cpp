// Reading a generated 1 MB GUI description (a header, resources and many
// templates of nested frames, texts, buttons and variants) into a
// description, against the bare pass of the framework's tokenizer over the
// same text into a reader that builds nothing.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "containers/cmcontainer.h"
#include "containers/fmemorystream.h"
#include "gui/descriptions/uidescription.h"
#include "gui/descriptions/uiparser.h"
#include "storage/fxmlparser.h"
#include "xmltokenizerbaseline.h"

using namespace Kestrovan;

namespace {

// Measures how fast a generated GUI description of about 1 MB is read into a tree, with a
// tokenizer pass over the same text as the baseline. The text is built once and cached for both
// benchmarks. Its names are unique but out of order: i * 37 % 200 runs 0, 37, 74, 111, 148, 185,
// 22 and reaches each of the 200 values once. Templates are added until the size passes 1 MB, so
// the text ends slightly above it.
const std::string& document() {
    static const std::string text = [] {
        std::string xml =
            "<skin>\r\n<header>\r\n\t<info name=\"Skin-Name\" value=\"Bench\"/>\r\n"
            "</header>\r\n<resources>\r\n";
        for (int32 i = 0; i < 200; i++)
            xml += "\t<bitmap name=\"bitmap" + std::to_string(i * 37 % 200) +
                   "\" path=\"images\\b" + std::to_string(i) + ".png\"/>\r\n";
        xml += "</resources>\r\n<templates>\r\n";
        for (int32 t = 0; xml.size() < 1024 * 1024; t++) {
            xml += "<template name=\"Template" + std::to_string(t * 7919 % 100003) +
                   "\" title=\"Window\" style=\"windowstyle|title\">\r\n"
                   "\t<col width=\"0\" height=\"0\" margin=\"8\" spacing=\"8\">\r\n";
            for (int32 row = 0; row < 6; row++) {
                xml +=
                    "\t\t<row margin=\"0\" spacing=\"4\" attach=\"left|right\">"
                    "<label title=\"Value " +
                    std::to_string(row) +
                    ":\" size=\"0,0,110,20\" just=\"left\"/>"
                    "<text name=\"value" +
                    std::to_string(row) +
                    "\" size=\"0,0,250,20\" style=\"transparent\"/></row>\r\n";
            }
            xml +=
                "\t\t<variant name=\"hasButton\"><button name=\"ok\" title=\"OK\"/></variant>\r\n"
                "\t</col>\r\n</template>\r\n";
        }
        xml += "</templates>\r\n</skin>\r\n";
        return xml;
    }();
    return text;
}

// Each iteration builds its own parser, so setting it up and destroying it are part of the
// measured time.
void BM_DescriptionReader(benchmark::State& state) {
    const std::string& xml = document();
    for (auto _ : state) {
        UIParser parser(xml.data(), static_cast<int32>(xml.size()));
        if (!parser.parse(nullptr))
            state.SkipWithError("the reader refused the document");
        std::unique_ptr<UIDescription> description(parser.takeDescription(true));
        benchmark::DoNotOptimize(description.get());
        // Destroying the tree is not part of reading it.
        state.PauseTiming();
        // The tree is released explicitly while the clock is stopped; left to the end of the
        // scope, it would be destroyed after timing resumes.
        description.reset();
        state.ResumeTiming();
    }
    // The real size is used here, since the document is not exactly 1 MB.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * xml.size());
}
BENCHMARK(BM_DescriptionReader)->Unit(benchmark::kMillisecond);

// This takes the same cached text as the reader, so the difference between the two is the cost
// beyond tokenizing.
void BM_Tokenizer(benchmark::State& state) {
    KestrovanBench::tokenizeEach(state, document());
}
BENCHMARK(BM_Tokenizer)->Unit(benchmark::kMillisecond);

}  // namespace
