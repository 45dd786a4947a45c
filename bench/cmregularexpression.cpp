// Wildcard matching as the number of stars grows: a pattern of n stars,
// each before an a, against a text that ends right but holds one a too few
// (a matcher without memory of failed positions needs exponential time for
// it); and a file-name filter against typical names, with and without case,
// against fnmatch on the same names.
#include "containers/cmregularexpression.h"

#include <benchmark/benchmark.h>
#include <fnmatch.h>

#include <string>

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

const char16* const kNames[] = {u"firmware-2.1.syx", u"readme.txt", u"Patch Bank 07.SYX",
                                u"a-rather-long-file-name-without-the-extension"};
const char* const kNames8[] = {"firmware-2.1.syx", "readme.txt", "Patch Bank 07.SYX",
                               "a-rather-long-file-name-without-the-extension"};

void nameFilter(benchmark::State& state) {
    CmRegularExpression expression(u"*.SYX", state.range(0) != 0);
    for (auto _ : state) {
        for (const char16* name : kNames) benchmark::DoNotOptimize(expression.match(name));
    }
}
BENCHMARK(nameFilter)->ArgName("caseSensitive")->Arg(0)->Arg(1);

void fnmatchNameFilter(benchmark::State& state) {
    const int flags = state.range(0) ? 0 : FNM_CASEFOLD;
    for (auto _ : state) {
        for (const char* name : kNames8) benchmark::DoNotOptimize(fnmatch("*.SYX", name, flags));
    }
}
BENCHMARK(fnmatchNameFilter)->ArgName("caseSensitive")->Arg(0)->Arg(1);

}  // namespace
