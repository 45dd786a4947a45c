// Reading a 10 MB attribute-tree XML document: raw expat with handlers that do
// nothing, the expat wrapper into handlers that build nothing, and the
// framework's own tokenizer into a reader that builds nothing. Raw expat gets
// the document in the wrapper's blocks, as the wrapper hands it on.
#include <benchmark/benchmark.h>
#include <expat.h>

#include <string>

#include "containers/cmcontainer.h"
#include "containers/fmemorystream.h"
#include "expatblocks.h"
#include "storage/fxmlparser.h"
#include "storage/fxmlparser2.h"
#include "storage/xmlhandler.h"
#include "xmltokenizerbaseline.h"

using namespace Kestrovan;

namespace {

// Nested lists of sections holding typed values, as the attribute files
// write them: one tag per line, tab-indented, CR LF line ends.
const std::string& document() {
    static const std::string text = [] {
        std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Attributes>\r\n";
        for (int32 section = 0; xml.size() < 10 * 1024 * 1024; ++section) {
            xml += "\t<Attributes x:id=\"Section" + std::to_string(section) + "\">\r\n";
            for (int32 value = 0; value < 8; ++value) {
                xml += "\t\t<Attribute id=\"Value" + std::to_string(value) +
                       "\" type=\"int\" value=\"" + std::to_string(section * 8 + value) +
                       "\"/>\r\n";
            }
            xml += "\t\t<Attribute id=\"Name\" type=\"string\" value=\"Port &amp; Device " +
                   std::to_string(section) + "\"/>\r\n";
            xml += "\t\t<List id=\"Items\">\r\n";
            for (int32 item = 0; item < 3; ++item)
                xml += "\t\t\t<Item>Entry " + std::to_string(item) + "</Item>\r\n";
            xml += "\t\t</List>\r\n\t</Attributes>\r\n";
        }
        xml += "</Attributes>\r\n";
        return xml;
    }();
    return text;
}

void noStart(void*, const char*, const char**) {}
void noEnd(void*, const char*) {}
void noText(void*, const char*, int) {}

void BM_RawExpat(benchmark::State& state) {
    const std::string& xml = document();
    for (auto _ : state) {
        XML_Parser parser = XML_ParserCreate(nullptr);
        XML_SetElementHandler(parser, &noStart, &noEnd);
        XML_SetCharacterDataHandler(parser, &noText);
        if (!KestrovanBench::parseInBlocks(parser, xml))
            state.SkipWithError("expat refused the document");
        XML_ParserFree(parser);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * xml.size());
}
BENCHMARK(BM_RawExpat)->Unit(benchmark::kMillisecond);

void BM_ExpatWrapper(benchmark::State& state) {
    const std::string& xml = document();
    auto* handler = new XmlHandler;
    for (auto _ : state) {
        auto* stream =
            new FMemoryStream(const_cast<char*>(xml.data()), static_cast<int32>(xml.size()));
        auto* parser = new FXmlParser2(handler, nullptr);
        if (!parser->parse(stream))
            state.SkipWithError("the wrapper refused the document");
        parser->dropReference();
        stream->dropReference();
    }
    handler->dropReference();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * xml.size());
}
BENCHMARK(BM_ExpatWrapper)->Unit(benchmark::kMillisecond);

void BM_Tokenizer(benchmark::State& state) {
    KestrovanBench::tokenizeEach(state, document());
}
BENCHMARK(BM_Tokenizer)->Unit(benchmark::kMillisecond);

}  // namespace
