// The reader of "Key Commands.bin" over untrusted bytes: the records go into a
// manager with a few commands; the binding table stays sorted, and what was
// read is written and read back without a damaged record.
#include <cstddef>
#include <cstdint>

#include "containers/fmemorystream.h"
#include "containers/iptr.h"
#include "edit/commands/gcommandmanager.h"
#include "quietalerts.h"
#include "storage/fnewarchive.h"

using namespace Kestrovan;

namespace {

void registerCommands(GCommandManager& manager) {
    manager.registerCommandWithKey("File", "Save", UKeyCode(u's', 0, UKeyCode::kCommand));
    manager.registerCommandWithKey("Edit", "Copy", UKeyCode(u'c', 0, UKeyCode::kCommand));
    manager.registerCommand("Edit", "Paste");
    manager.registerCommand("Macro", "Tidy");
}

bool sorted(const GCommandManager& manager) {
    const CmOrderedArray& table = manager.getKeyCommands();
    for (int32 i = 1; i < table.getCount(); i++)
        if (table.at(i - 1)->compare(table.at(i)) > 0)
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KestrovanFuzz::answerAlertsAtOnce<1>();
    GCommandManager manager;
    registerCommands(manager);
    bool loaded;
    {
        Held<FMemoryStream> stream(new FMemoryStream);
        if (size > 0)
            stream->writeRaw(data, static_cast<int64>(size));
        stream->rewind();
        FNewArchive archive(stream.get(), FArchive::kReading);
        loaded = manager.load(archive);
    }
    if (!sorted(manager))
        __builtin_trap();
    if (loaded) {
        Held<FMemoryStream> written(new FMemoryStream);
        {
            FNewArchive archive(written.get(), FArchive::kWriting);
            if (!manager.save(archive))
                __builtin_trap();
        }
        written->rewind();
        GCommandManager again;
        registerCommands(again);
        FNewArchive archive(written.get(), FArchive::kReading);
        if (!again.load(archive) || !sorted(again))
            __builtin_trap();
    }
    return 0;
}
