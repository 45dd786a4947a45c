// Outside text escaped for XML output: the 8-bit escaping as the writer
// writes attribute values must read back unchanged through the tokenizer,
// and the 16-bit escaping must take any units.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/fbuffer.h"
#include "containers/cmcontainer.h"
#include "containers/fmemorystream.h"
#include "storage/fxmlattribute.h"
#include "storage/fxmlescape.h"
#include "storage/fxmlparser.h"
#include "storage/fxmlwriter.h"

using namespace Kestrovan;

namespace {

class Reader : public FXmlParser {
public:
    using FXmlParser::FXmlParser;
    bool startElement(const char*, CmContainer* attributes, int32, void*) override {
        if (attributes->getCount() == 1)
            value = static_cast<FXmlAttribute*>(attributes->at(0))->value.chars8();
        return true;
    }
    std::string value;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Up to 250 bytes escape to at most 2000, within a value's limit.
    std::string text(reinterpret_cast<const char*>(data), size < 250 ? size : 250);
    text = text.c_str();

    auto* stream = new FMemoryStream;
    auto* writer = new FXmlWriter(stream, FXmlWriter::kEscapeValues);
    const char* names[] = {"v"};
    const char* values[] = {text.c_str()};
    writer->startElement("a", 1, names, values, 1);
    writer->dropReference();
    stream->rewind();
    Reader reader(stream);
    stream->dropReference();
    if (!reader.parse(nullptr) || reader.value != text)
        std::abort();

    std::vector<char16> wide(size / 2 + 1, 0);
    std::memcpy(wide.data(), data, size / 2 * 2);
    Buffer out;
    appendEscapedText16(out, wide.data());
    return 0;
}
