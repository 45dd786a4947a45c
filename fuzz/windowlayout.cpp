// The readers of stored window layouts over untrusted bytes (they come back
// from documents and the user's settings). The first byte picks the reader:
// 0 a layout's binary form; 1 the window manager's stream; 2 a layout list
// with an index; else an attribute tree in an object archive, read as a
// layout, as the manager's global layouts and as a document's part.
// Whatever is read stays within the readers' limits and reads back alike.
#include <cstddef>
#include <cstdint>

#include "containers/cmlinkedlist.h"
#include "containers/fattributes.h"
#include "containers/fmemorystream.h"
#include "containers/iptr.h"
#include "fuzzinput.h"
#include "gui/app/uwindowlayout.h"
#include "gui/app/uwindowmanager.h"
#include "storage/fnewarchive.h"

using namespace Kestrovan;

namespace {

void check(UWindowLayout& layout) {
    if (layout.countStates() > UWindowLayout::kMaxStates ||
        static_cast<int32>(layout.getZOrder().size()) > layout.countStates())
        __builtin_trap();
    URect frame;
    String id;
    for (int32 i = 0; i < layout.countStates(); i++) layout.getStateFrame(i, frame, id);
}

// The binary form written and read back keeps the states and the order.
void readsBack(UWindowLayout& layout) {
    Held<FMemoryStream> written(new FMemoryStream);
    {
        // A name too long for the binary form is refused by the writer.
        FNewArchive archive(written.get(), FArchive::kWriting);
        if (!layout.save(archive))
            return;
    }
    written->rewind();
    FNewArchive archive(written.get(), FArchive::kReading);
    Held<UWindowLayout> again(new UWindowLayout);
    if (!again->load(archive) || again->countStates() != layout.countStates() ||
        again->getZOrder() != layout.getZOrder() || again->getFlags() != layout.getFlags())
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    KestrovanFuzz::Input input(data, size);
    const uint8 reader = input.byte();
    Held<FMemoryStream> stream(new FMemoryStream);
    input.rest(*stream);
    FNewArchive archive(stream.get(), FArchive::kReading);
    switch (reader) {
        case 0: {
            Held<UWindowLayout> layout(new UWindowLayout);
            bool read = layout->load(archive);
            check(*layout);
            if (read)
                readsBack(*layout);
            return 0;
        }
        case 1: {
            Held<UWindowManager> manager(new UWindowManager);
            manager->load(archive);
            CmLinkedList& layouts = manager->getGlobalLayouts();
            for (int32 i = 0; i < layouts.getCount(); i++)
                check(*static_cast<UWindowLayout*>(layouts.at(i)));
            return 0;
        }
        case 2: {
            Held<UWindowLayout> found(UWindowManager::readLayoutListAndIndex(archive));
            if (found)
                check(*found);
            return 0;
        }
        default:
            break;
    }
    Held<CmObject> read(archive.readObject(FAttributes::kClassName));
    if (!read)
        return 0;
    auto* tree = static_cast<FAttributes*>(read.get());
    Held<UWindowLayout> layout(new UWindowLayout);
    layout->loadAttributes(*tree);
    check(*layout);
    readsBack(*layout);
    Held<UWindowManager> manager(new UWindowManager);
    manager->loadAttributes(*tree);
    manager->loadDocumentState(*tree);
    for (CmLinkedList* list :
         {&manager->getGlobalLayouts(), &manager->getWorkspaces(), &manager->getProjectLayouts()})
        for (int32 i = 0; i < list->getCount(); i++)
            check(*static_cast<UWindowLayout*>(list->at(i)));
    return 0;
}
