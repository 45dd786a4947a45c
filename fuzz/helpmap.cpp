// The help texts the online help reads: the first byte chooses the help map
// (0), a link collection (1) or a documentation index (2); the rest is the
// document.
#include <cstddef>
#include <cstdint>

#include "containers/cmarray.h"
#include "containers/fmemorystream.h"
#include "containers/iptr.h"
#include "fuzzinput.h"
#include "gui/app/udocumentationindex.h"
#include "gui/app/ulinkcollection.h"
#include "gui/app/uonlinehelp.h"
#include "storage/fnpath.h"
#include "storage/fxmlparser2.h"

using namespace Kestrovan;

namespace {

// The answer is the lowest bit of the condition's first character, so the document itself decides
// it: "a" (0x61) gives 1 and "b" (0x62) gives 0. The pointer must not be null.
class EveryOther : public IDocumentationCondition {
public:
    int32 testCondition(const char* condition) override { return condition[0] & 1; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KestrovanFuzz::Input input(data, size);
    uint8 format = input.byte() % 3;
    // Without the test, an empty input would make size - 1 wrap to a huge length.
    size_t rest = size > 0 ? size - 1 : 0;
    void* bytes = const_cast<uint8_t*>(rest ? data + 1 : data);
    Held<FMemoryStream> stream(new FMemoryStream(bytes, int32(rest)));
    if (format == 0) {
        Held<UOnlineHelp> help(new UOnlineHelp);
        help->readHelpMap(*stream);
        help->findPage("toc");
    } else if (format == 1) {
        Held<ULinkCollection> links(new ULinkCollection);
        links->load(stream.get());
        links->findEntry("news");
    } else {
        // The array, folder and condition are declared before the handler that is given them, so
        // they are destroyed after it and after the parser.
        CmArray documents;
        documents.setOwnership(CmContainer::kOwns);
        FNPath folder(FPath::kFolder);
        folder.setFromPosixPath("/nonexistent-help-folder");
        EveryOther condition;
        UDocXmlHandler handler(documents, folder, &condition);
        FXmlParser2 parser(&handler);
        parser.parse(stream.get());
    }
    return 0;
}
