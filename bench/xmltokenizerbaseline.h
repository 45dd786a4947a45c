// The bare XML tokenizer over a document, the baseline that the readers
// built on it are measured against: every element is taken and dropped.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "base/ftypes.h"
#include "containers/cmcontainer.h"
#include "containers/fmemorystream.h"
#include "storage/fxmlparser.h"

namespace KestrovanBench {

class NullReader : public Kestrovan::FXmlParser {
public:
    using FXmlParser::FXmlParser;
    bool startElement(const char*, Kestrovan::CmContainer*, int32, void*) override { return true; }
};

inline void tokenizeEach(benchmark::State& state, const std::string& xml) {
    for (auto _ : state) {
        auto* stream = new Kestrovan::FMemoryStream(const_cast<char*>(xml.data()),
                                                    static_cast<int32>(xml.size()));
        NullReader reader(stream);
        stream->dropReference();
        if (!reader.parse(nullptr))
            state.SkipWithError("the tokenizer refused the document");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * xml.size());
}

}  // namespace KestrovanBench
