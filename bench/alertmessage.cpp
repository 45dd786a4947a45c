// The alert box's message view made for a text of one long word, as the
// view builder makes it for the template's "message" element: the word is
// broken into lines no wider than the wrap width, set as the text view's
// text and the view sized to it. The goal in goals.txt keeps the time about
// proportional to the text: 10,000 characters within 20 times 1,000.
#include <benchmark/benchmark.h>

#include <string>

#include "gui/app/ualertcontroller.h"
#include "gui/descriptions/ftagnode.h"
#include "gui/views/uview.h"

using namespace Kestrovan;

namespace {

void AlertMessageOfOneWord(benchmark::State& state) {
    const std::u16string word(size_t(state.range(0)), u'x');
    FTagNode element("message");
    for (auto _ : state) {
        auto* controller = new UAlertController(UAlertController::kWarning, word.c_str(), nullptr,
                                                nullptr, nullptr, nullptr, nullptr);
        UView* message = controller->createView(&element);
        if (!message) {
            state.SkipWithError("no message view was made");
            controller->dropReference();
            break;
        }
        benchmark::DoNotOptimize(message->getFrame());
        message->dropReference();
        controller->dropReference();
    }
}
BENCHMARK(AlertMessageOfOneWord)
    ->ArgName("n")
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
