// The reader of the attribute file "Key Commands" over untrusted bytes: any
// attribute tree the document gives is loaded into a manager with a few
// commands, with macros off and on; the binding table stays sorted, macros
// never lead back to themselves, and the state is written out again.
#include <cstddef>
#include <cstdint>

#include "containers/fattributes.h"
#include "containers/fmemorystream.h"
#include "containers/iptr.h"
#include "edit/commands/gcommandmanager.h"
#include "edit/commands/gmacrocommand.h"
#include "storage/fxmlarchive.h"

using namespace Kestrovan;

namespace {

void loadInto(FAttributes& tree, bool macros) {
    GCommandManager manager;
    manager.setMacrosEnabled(macros);
    manager.registerCommandWithKey("File", "Save", UKeyCode(u's', 0, UKeyCode::kCommand));
    manager.registerCommandWithKey("Edit", "Copy", UKeyCode(u'c', 0, UKeyCode::kCommand));
    manager.registerCommand("Edit", "Paste");
    manager.createMacro("Tidy", nullptr);
    manager.loadAttributes(tree);
    // Twice: the second load meets the pending bindings and macros of the first.
    manager.loadAttributes(tree);

    const CmOrderedArray& table = manager.getKeyCommands();
    for (int32 i = 1; i < table.getCount(); i++)
        if (table.at(i - 1)->compare(table.at(i)) > 0)
            __builtin_trap();
    if (GCommandCategory* category = manager.findCategory("Macro"))
        for (int32 i = 0; i < category->countCommands(); i++) {
            GCommand* command = category->getCommand(i);
            if (!command->isOfClass(GMacroCommand::kClassName, true))
                continue;
            auto* macro = static_cast<GMacroCommand*>(command);
            for (int32 s = 0; s < macro->countCommands(); s++)
                if (macro->isReachedBy(macro->getCommand(s)))
                    __builtin_trap();
        }

    Held<FAttributes> written(FAttributes::newTree());
    manager.saveAttributes(*written);
    Held<FMemoryStream> out(new FMemoryStream);
    FXmlArchive writer(out.get(), FXmlArchive::kWriting);
    writer.write(GCommandManager::kKeyCommandsRoot, written.get());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Held<FMemoryStream> stream(new FMemoryStream);
    if (size > 0)
        stream->writeRaw(data, static_cast<int64>(size));
    stream->rewind();
    Held<FAttributes> tree(FAttributes::newTree());
    FXmlArchive reader(stream.get(), FXmlArchive::kReading);
    if (!reader.read(GCommandManager::kKeyCommandsRoot, tree.get()))
        return 0;
    loadInto(*tree, false);
    tree->rewindLists();
    loadInto(*tree, true);
    return 0;
}
