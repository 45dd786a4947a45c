// The readers of the preset pool over untrusted bytes: the pool file and a
// list file (XML attribute documents) and the older binary form of the pool
// (an object archive). What reads is written again into a tree.
#include <cstddef>
#include <cstdint>

#include "components/fpresetpool.h"
#include "containers/fattributes.h"
#include "containers/fmemorystream.h"
#include "containers/iptr.h"
#include "storage/fnewarchive.h"
#include "storage/fxmlarchive.h"

using namespace Kestrovan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (int pass = 0; pass < 2; pass++) {
        FMemoryStream stream;
        if (size > 0)
            stream.writeRaw(data, static_cast<int64>(size));
        stream.rewind();
        Held<FPresetPool> pool(new FPresetPool);
        if (pass == 0) {
            FXmlArchive reader(&stream, FXmlArchive::kReading);
            if (reader.readRootObjects(FPresetPool::kDocumentElement, nullptr, false)) {
                reader.loadInlineRoot(FPresetPool::kPoolRoot, pool.get());
                Held<FPresetListOwnFile> list(new FPresetListOwnFile);
                reader.loadInlineRoot(FPresetPool::kListRoot, list.get());
                Held<FAttributes> tree(new FAttributes);
                list->saveAttributes(*tree);
            }
        } else {
            FNewArchive reader(&stream, FArchive::kReading);
            pool->load(reader);
        }
        Held<FAttributes> tree(new FAttributes);
        pool->saveAttributes(*tree);
    }
    return 0;
}
