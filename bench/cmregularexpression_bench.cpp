// Wildcard matching as the number of stars grows: a pattern of n stars,
// each before an a, against a text that ends right but holds one a too few
// (a matcher without memory of failed positions needs exponential time for
// it); and a file-name filter against typical names.
#include <benchmark/benchmark.h>

#include <string>

#include "containers/cmregularexpression.h"

using namespace Kestrovan;

namespace {

void failingStars(benchmark::State& state) {
    const int stars = static_cast<int>(state.range(0));
    std::u16string pattern;
    for (int i = 0; i < stars; i++) pattern += u"*a";
    pattern += u"*b";
    std::u16string text = std::u16string(static_cast<size_t>(stars), u'x') +
                          std::u16string(static_cast<size_t>(stars - 1), u'a') + u"b";
    CmRegularExpression expression(pattern.c_str());
    for (auto _ : state) {
        if (expression.match(text.c_str()))
            state.SkipWithError("matched");
    }
    state.SetComplexityN(stars);
}
BENCHMARK(failingStars)->RangeMultiplier(2)->Range(4, 256)->Complexity();

void nameFilter(benchmark::State& state) {
    CmRegularExpression expression(u"*.SYX", false);
    const char16* names[] = {u"firmware-2.1.syx", u"readme.txt", u"Patch Bank 07.SYX",
                             u"a-rather-long-file-name-without-the-extension"};
    for (auto _ : state) {
        for (const char16* name : names) benchmark::DoNotOptimize(expression.match(name));
    }
}
BENCHMARK(nameFilter);

}  // namespace
