// A GUI description from a skin: the XML reader (every section, with comments
// kept and not) and the node-record reader of the compiled-skin cache. The
// first byte 1 picks the record reader for the rest of the input; anything
// else is XML. A description that reads is written back and read again.
// Nothing is read outside the input, nothing nests deeper than the limit.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "containers/fmemorystream.h"
#include "gui/descriptions/fcompiledskin.h"
#include "gui/descriptions/ftagnode.h"
#include "gui/descriptions/uidescription.h"
#include "gui/descriptions/uiparser.h"

using namespace Kestrovan;

namespace {

void readXml(const uint8_t* data, size_t size, uint32 mask) {
    UIParser parser(reinterpret_cast<const char*>(data), static_cast<int32>(size));
    parser.setSectionMask(mask);
    if (!parser.parse(nullptr))
        return;
    std::unique_ptr<UIDescription> description(parser.takeDescription(true));
    auto* written = new FMemoryStream;
    if (description->writeXml(written)) {
        UIParser again(reinterpret_cast<const char*>(written->getData()),
                       static_cast<int32>(written->getSize()));
        if (again.parse(nullptr))
            delete again.takeDescription(false);
    }
    written->dropReference();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    if (size > 0 && data[0] == 1) {
        FMemoryStream stream;
        if (size > 1)
            stream.writeRaw(data + 1, static_cast<int64>(size - 1));
        stream.rewind();
        CompiledSkin::Context context;
        context.stream = &stream;
        while (FTagNode* node = CompiledSkin::readCompiledSkinNode(context)) delete node;
        return 0;
    }
    readXml(data, size, UIParser::kAllSections);
    readXml(data, size, UIParser::kHeaderSection);
    uint32 saved = guiFlags;
    guiFlags |= kKeepComments;
    readXml(data, size, UIParser::kAllSections);
    guiFlags = saved;
    return 0;
}
