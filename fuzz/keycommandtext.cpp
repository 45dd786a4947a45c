// The reader of the text form of key-command files over untrusted bytes:
// headers and versions, quoting, keypad names and lines of any length are
// read into a manager with a few commands; the binding table stays sorted
// and every binding names a command of the manager.
#include <cstddef>
#include <cstdint>

#include "containers/fmemorystream.h"
#include "containers/iptr.h"
#include "edit/commands/gcommandmanager.h"
#include "edit/keycommands/gkeycommandtextfile.h"

using namespace Kestrovan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Held<FMemoryStream> stream(new FMemoryStream);
    if (size > 0)
        stream->writeRaw(data, static_cast<int64>(size));
    stream->rewind();

    GCommandManager manager;
    manager.registerCommandWithKey("File", "Save", UKeyCode(u's', 0, UKeyCode::kCommand));
    manager.registerCommandWithKey("Edit", "Copy", UKeyCode(u'c', 0, UKeyCode::kCommand));
    manager.registerCommand("Edit", "Paste");
    manager.registerCommand("View", "Zoom In");
    GKeyCommandTextFile::import(*stream, manager);

    const CmOrderedArray& table = manager.getKeyCommands();
    for (int32 i = 0; i < table.getCount(); i++) {
        if (i > 0 && table.at(i - 1)->compare(table.at(i)) > 0)
            __builtin_trap();
        auto* binding = static_cast<GKeyCommand*>(table.at(i));
        if (!manager.findCommand(binding->getCategory().chars8(), binding->getName().chars8()))
            __builtin_trap();
    }
    return 0;
}
