// The reader of the attribute file "Edit Modifiers" over untrusted bytes:
// whatever tree the document gives is read into a pool with the sets the
// program knows; no read adds an action or leaves two actions of a set with
// the same non-zero word, and the state is written out again.
#include <cstddef>
#include <cstdint>

#include "containers/fattributes.h"
#include "containers/fmemorystream.h"
#include "containers/iptr.h"
#include "edit/modifiers/geditmodifiers.h"
#include "storage/fxmlarchive.h"

using namespace Kestrovan;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Held<FMemoryStream> stream(new FMemoryStream);
    if (size > 0)
        stream->writeRaw(data, static_cast<int64>(size));
    stream->rewind();
    Held<FAttributes> tree(FAttributes::newTree());
    FXmlArchive reader(stream.get(), FXmlArchive::kReading);
    if (!reader.read(GEditModifierPool::kRootName, tree.get()))
        return 0;

    GEditModifierPool pool;
    auto* drag = new GEditModifiers("Drag & Drop");
    drag->setModifiers("Copy", 0x2);
    drag->setModifiers("Shared Copy", 0x6);
    drag->setModifiers("Constraint Direction", 0x1);
    pool.addModifiers(drag);
    auto* controls = new GEditModifiers("Controls");
    controls->setModifiers("Reset to Default Value", 0x4);
    pool.addModifiers(controls);
    pool.loadAttributes(*tree);
    if (drag->countActions() != 3 || controls->countActions() != 1 || drag->hasConflicts())
        __builtin_trap();
    for (int32 i = 0; i < drag->countActions(); i++)
        if (drag->getModifiersAt(i) & ~0xF)
            __builtin_trap();

    Held<FAttributes> written(FAttributes::newTree());
    pool.saveAttributes(*written);
    Held<FMemoryStream> out(new FMemoryStream);
    FXmlArchive writer(out.get(), FXmlArchive::kWriting);
    writer.write(GEditModifierPool::kRootName, written.get());
    return 0;
}
