// Translation documents, read from untrusted bytes: by the reader the
// document's beginning chooses, by the 8-bit reader whatever the beginning
// says (with its error report), and by the checker. A loaded table answers a
// lookup of a plain key and of a printf format.
#include <cstddef>
#include <cstdint>

#include "base/fstring.h"
#include "gui/core/utranslationchecker.h"
#include "gui/core/utranslationparserold.h"
#include "gui/core/utranslator.h"

using namespace Kestrovan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    UTranslator translator;
    if (translator.loadFromMemory(data, static_cast<int32>(size), true)) {
        translator.translate(u"File");
        translator.translate(u"%d files in %s");
    }
    UTranslationParserOld reader(&translator, data, static_cast<int32>(size), true);
    if (!reader.parse(nullptr)) {
        String text;
        UTranslator::reportParseError(reader, text);
    }
    String errorText;
    int32 errorLine = 0;
    UTranslationChecker::check(data, static_cast<int32>(size), errorText, errorLine);
    return 0;
}
