// Reading a number that stands after long runs of white space and other
// characters, trying every start (scan to end): the time grows with the
// length of the text, not its square. The baselines: strtoll over the same
// text (which skips the blanks itself), and a scan for the first digit
// followed by strtod with the comma taken as the decimal point.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "base/fstring.h"

using namespace Kestrovan;

namespace {

void BM_ReadInt64AfterBlanks(benchmark::State& state) {
    std::string text(static_cast<size_t>(state.range(0)), ' ');
    text += "42";
    for (auto _ : state) {
        int64 value = 0;
        benchmark::DoNotOptimize(ConstString::readInt64Text(text.c_str(), &value, true));
        benchmark::DoNotOptimize(value);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadInt64AfterBlanks)->RangeMultiplier(4)->Range(1 << 10, 1 << 18)->Complexity();

void BM_StrtollAfterBlanks(benchmark::State& state) {
    std::string text(static_cast<size_t>(state.range(0)), ' ');
    text += "42";
    for (auto _ : state) {
        char* end = nullptr;
        benchmark::DoNotOptimize(std::strtoll(text.c_str(), &end, 10));
        benchmark::DoNotOptimize(end);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StrtollAfterBlanks)->RangeMultiplier(4)->Range(1 << 10, 1 << 18)->Complexity();

void BM_ReadDoubleAfterWords(benchmark::State& state) {
    std::string text;
    while (text.size() < static_cast<size_t>(state.range(0))) text += "x y ";
    text += "2,5";
    String string(text.c_str());
    for (auto _ : state) {
        double value = 0;
        benchmark::DoNotOptimize(string.readDoubleAt(&value, 0, true));
        benchmark::DoNotOptimize(value);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ReadDoubleAfterWords)->RangeMultiplier(4)->Range(1 << 10, 1 << 18)->Complexity();

void BM_StrtodAfterWords(benchmark::State& state) {
    std::string text;
    while (text.size() < static_cast<size_t>(state.range(0))) text += "x y ";
    text += "2,5";
    for (auto _ : state) {
        const char* digit = std::strpbrk(text.c_str(), "0123456789");
        char number[32];
        size_t length = std::strspn(digit, "0123456789,");
        if (length >= sizeof(number))
            length = sizeof(number) - 1;
        std::memcpy(number, digit, length);
        number[length] = 0;
        if (char* comma = std::strchr(number, ','))
            *comma = '.';
        benchmark::DoNotOptimize(std::strtod(number, nullptr));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_StrtodAfterWords)->RangeMultiplier(4)->Range(1 << 10, 1 << 18)->Complexity();

}  // namespace
