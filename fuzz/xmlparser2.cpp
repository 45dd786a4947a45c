// XML documents from outside (translation files, help indexes) read through
// the expat wrapper: parse, then once more after a reset with the stream
// where the first parse left it.
#include <cstddef>
#include <cstdint>

#include "containers/cmstring.h"
#include "containers/fmemorystream.h"
#include "storage/fxmlparser2.h"
#include "storage/xmlhandler.h"

using namespace Kestrovan;

namespace {

class Handler : public XmlHandler {
public:
    void startElement(INewXmlParser* parser, const char* name, const char** attributes) override {
        for (const char** a = attributes; *a; ++a) sum += static_cast<uint8>(**a);
        sum += static_cast<uint8>(name[0]);
        // Now and then suspend, so that resume is exercised too.
        if ((++starts % 7) == 0)
            parser->suspend();
    }
    void characterData(INewXmlParser*, const char* text, int32 length) override {
        if (length > 0)
            sum += static_cast<uint8>(text[length - 1]);
    }

    uint32 sum = 0;
    uint32 starts = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    auto* stream = new FMemoryStream(const_cast<uint8_t*>(data), static_cast<int32>(size));
    auto* handler = new Handler;
    auto* parser = new FXmlParser2(handler, nullptr);
    for (int32 round = 0; round < 2; ++round) {
        bool ok = parser->parse(stream);
        for (int32 i = 0; ok && i < 64 && parser->resume(stream); ++i) {
        }
        auto* text = new CmString;
        parser->getErrorText(text);
        text->dropReference();
        parser->getCurrentLine();
        parser->reset(nullptr);
    }
    parser->dropReference();
    handler->dropReference();
    stream->dropReference();
    return 0;
}
