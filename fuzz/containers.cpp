// The containers' stored forms: the first byte chooses the container class,
// the rest is its own data in a BIN file. A loaded container is searched,
// walked and emptied, so that what the load built is used as well.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/classfactory.h"
#include "containers/cmcontainer.h"
#include "fuzzinput.h"
#include "storage/fnewarchive.h"

using namespace Kestrovan;

namespace {

const char* const kContainers[] = {
    "CmArray",           "CmOrderedArray", "CmLinkedList", "CmDLinkedList",    "CmILinkedList",
    "CmIDLinkedList",    "CmDictionary",   "CmHashTable",  "CmHashDictionary", "CmBTree",
    "CmBTreeDictionary", "CmStack",        "CmQueue"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KestrovanFuzz::Input input(data, size);
    const char* className = kContainers[input.byte() % std::size(kContainers)];
    FObject* made = ClassFactory::instance()->createByName(className);
    if (!made)
        return 0;
    auto* container = static_cast<CmContainer*>(made);
    FMemoryStream stream;
    input.rest(stream);
    {
        FNewArchive reader(&stream, FArchive::kReading);
        // What the load built is walked; copies are left out, for an
        // association's copy holds clones of its key and value that only a
        // dictionary releases.
        if (container->load(reader) && container->getCount() > 0) {
            container->containsEqual(container->at(0));
            std::unique_ptr<CmIterator> walk(container->newIterator());
            for (int32 i = 0; i <= container->getCount() && !walk->done(); i++) walk->next();
        }
    }
    container->removeAll();
    container->dropReference();
    return 0;
}
