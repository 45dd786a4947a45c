// The usage-profile reader over untrusted bytes: the file's "Profiles"
// texts are split into entries, which are written again.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "containers/fattributes.h"
#include "containers/fmemorystream.h"
#include "containers/iptr.h"
#include "edit/application/gusageprofile.h"
#include "storage/fxmlarchive.h"

using namespace Kestrovan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FMemoryStream stream;
    if (size > 0)
        stream.writeRaw(data, static_cast<int64>(size));
    stream.rewind();
    std::vector<UsageProfile*> entries;
    UsageProfiler profiler(&entries);
    if (FXmlArchive::readObject(&stream, "UsageProfile", &profiler)) {
        Held<FAttributes> written(new FAttributes);
        profiler.saveAttributes(*written);
    }
    for (UsageProfile* entry : entries) entry->dropReference();
    return 0;
}
