// XML documents from outside (attribute files, GUI descriptions, skins) read
// by the framework's own tokenizer. The first byte chooses the options; the
// rest is the document.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "containers/cmcontainer.h"
#include "containers/fmemorystream.h"
#include "storage/fxmlattribute.h"
#include "storage/fxmlparser.h"

using namespace Kestrovan;

namespace {

class Reader : public FXmlParser {
public:
    using FXmlParser::FXmlParser;

    bool startElement(const char* name, CmContainer* attributes, int32 isEmpty, void*) override {
        sum += static_cast<uint8>(name[0]);
        for (int32 i = 0; i < attributes->getCount(); ++i) {
            auto* attribute = static_cast<FXmlAttribute*>(attributes->at(i));
            sum += attribute->name.length() + attribute->value.length();
        }
        // Read the content of every third element from the handler, as the
        // attribute reader does.
        if (!isEmpty && (++starts % 3) == 0)
            return parse(nullptr);
        return true;
    }
    void characterData(const char* text, int32 length, void*) override {
        std::vector<char> folded(static_cast<size_t>(length) + 1);
        FXmlFoldContext context{FXmlFoldContext::kDecodeReferences, folded.data()};
        sum += foldText(context, text, length);
    }
    void comment(const char* text, void*, int32 isLast) override { sum += text[0] + isLast; }

    uint32 sum = 0;
    uint32 starts = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1u << 20))
        return 0;
    auto* stream = new FMemoryStream(const_cast<uint8_t*>(data + 1), static_cast<int32>(size - 1));
    Reader reader(stream);
    stream->dropReference();
    reader.setOptions(data[0] & 0x7F);
    reader.parse(nullptr);
    reader.getErrorText();
    reader.getCurrentElementName();
    return 0;
}
