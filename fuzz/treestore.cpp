// The stored forms of a tree over untrusted bytes. The first byte chooses the
// reader: 0 a binary tree record, any other an XML document of the root
// "Tree" whose attribute tree a tree loads. What was read is then walked both
// ways, sorted, stored again and taken apart.
#include <cstddef>
#include <cstdint>

#include "containers/fattributes.h"
#include "containers/fmemorystream.h"
#include "containers/iptr.h"
#include "edit/trees/gtree.h"
#include "edit/trees/gtreeiterator.h"
#include "fuzzinput.h"
#include "storage/fnewarchive.h"
#include "storage/fxmlarchive.h"

using namespace Kestrovan;

namespace {

void exercise(GTree& tree) {
    GTreeIterator forward(&tree, GTreeIterator::kAll);
    int32 count = 0;
    while (forward.next()) count++;
    GTreeIterator backward(&tree, GTreeIterator::kAll);
    backward.last();
    while (backward.previous()) count--;
    if (count != 0)
        __builtin_trap();
    tree.applyRootSortKey();
    tree.setAllExpanded(true);
    FMemoryStream stream;
    FNewArchive writer(&stream, FArchive::kWriting);
    writer.writeObject(&tree);
    Held<FAttributes> attributes(new FAttributes);
    tree.saveAttributes(*attributes);
    if (GTreeEntry* root = tree.getRoot())
        tree.removeEntry(root->getFirstChild());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KestrovanFuzz::Input input(data, size);
    uint8 form = input.byte();
    FMemoryStream stream;
    input.rest(stream);
    if (form == 0) {
        FNewArchive reader(&stream, FArchive::kReading);
        Held<CmObject> read(reader.readObject(GTree::kClassName));
        if (read)
            exercise(*static_cast<GTree*>(read.get()));
    } else {
        Held<FAttributes> attributes(new FAttributes);
        FXmlArchive reader(&stream, FXmlArchive::kReading);
        if (!reader.read("Tree", attributes.get()))
            return 0;
        Held<GTree> tree(new GTree);
        if (tree->loadAttributes(*attributes))
            exercise(*tree);
    }
    return 0;
}
