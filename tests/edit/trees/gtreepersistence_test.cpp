// The stored forms of trees: binary records and attribute trees (in XML),
// the children the informer delivered, older versions and damaged input.
// The seeds of the fuzz target "treestore" are written from here:
//
//     KESTROVAN_FUZZ_SEEDS=fuzz/corpus build/tests/edit_trees_tests
//     --gtest_filter='GTreePersistence.*Seed*'
#include <gtest/gtest.h>

#include <string>

#include "containers/fattributes.h"
#include "containers/fmemorystream.h"
#include "containers/iptr.h"
#include "edit/trees/gtree.h"
#include "edit/trees/gtreeiterator.h"
#include "storage/fnewarchive.h"
#include "storage/fxmlarchive.h"
#include "support/fuzzseedfile.h"
#include "support/memorystream.h"
#include "support/testarchive.h"
#include "support/treedoubles.h"

using namespace Kestrovan;
using KestrovanTest::ScriptedTreeInformer;

namespace {

// R with A (expanded, with A1) and B holding a text as its data object.
Held<GTree> sampleTree() {
    Held<GTree> tree(new GTree(u"R", nullptr, GTree::kSharesData));
    GTreeEntry* root = tree->getRoot();
    GTreeEntry* a = tree->insertEntry(root, u"A", -1);
    tree->insertEntry(a, u"A1", -1);
    // This holder lets go of the text on return. The tests read and store the data object
    // afterwards, so the tree must have its own reference by then.
    Held<CmString> text(new CmString(u"payload"));
    tree->addEntry(root, text.get(), nullptr, -1);
    tree->setExpanded(a, true);
    // Set so that the round trip can show which flag is lost: the stored forms leave this one out.
    a->changeFlag(GTreeEntry::kOpened, true);
    return tree;
}

std::string bytesOf(FMemoryStream& stream) {
    // The size is passed along because binary records may contain zero bytes, at which a plain C
    // string would end.
    return std::string(reinterpret_cast<const char*>(stream.getData()),
                       static_cast<size_t>(stream.getSize()));
}

std::string binaryForm(GTree* tree) {
    FMemoryStream stream;
    FNewArchive writer(&stream, FArchive::kWriting);
    EXPECT_TRUE(writer.writeObject(tree));
    // The bytes are copied while stream and archive still exist; the buffer belongs to the stream
    // and goes with it.
    return bytesOf(stream);
}

Held<GTree> readBinary(const std::string& bytes) {
    FMemoryStream stream;
    stream.writeRaw(bytes.data(), static_cast<int64>(bytes.size()));
    // Writing leaves the position at the end, so without the rewind the reader would find nothing.
    stream.rewind();
    FNewArchive reader(&stream, FArchive::kReading);
    // The cast is unchecked and relies on the class name passed to readObject. A record that
    // cannot be read shows up as an empty holder, which the callers test for.
    return Held<GTree>(static_cast<GTree*>(reader.readObject(GTree::kClassName)));
}

std::string xmlForm(GTree* tree) {
    Held<FAttributes> attributes(new FAttributes);
    EXPECT_TRUE(tree->saveAttributes(*attributes));
    FMemoryStream stream;
    FXmlArchive writer(&stream, FArchive::kWriting);
    // The name given here must match the one in readXml, which looks for the same entry.
    EXPECT_TRUE(writer.write("Tree", attributes.get()));
    return bytesOf(stream);
}

// Stops at the attributes and leaves loadAttributes to the caller, who can then load them into a
// new tree or into one that already has a root.
Held<FAttributes> readXml(const std::string& bytes) {
    FMemoryStream stream;
    stream.writeRaw(bytes.data(), static_cast<int64>(bytes.size()));
    stream.rewind();
    Held<FAttributes> attributes(new FAttributes);
    FXmlArchive reader(&stream, FArchive::kReading);
    EXPECT_TRUE(reader.read("Tree", attributes.get()));
    return attributes;
}

// Names, flags and IDs of every entry in walk order.
std::string describe(GTree& tree) {
    std::string text;
    GTreeIterator walk(&tree, GTreeIterator::kAll);
    while (GTreeEntry* entry = walk.next()) {
        String title = tree.getEntryTitle(entry);
        title.narrow(0);
        // One entry reads like "A:632:1:1", that is title, flags, ID and depth. For a data object
        // only its presence is noted, not its contents.
        text += std::string(title.chars8()) + ":" + std::to_string(entry->getFlags()) + ":" +
                std::to_string(entry->getID()) + ":" + std::to_string(entry->getDepth()) +
                (entry->getData() ? ":data" : "") + " ";
    }
    // The counter is part of the text, so a stored form that loses it fails the comparison too.
    return text + "counter " + std::to_string(tree.getIDCounter());
}

}  // namespace

TEST(GTreePersistence, BothFormsGiveBackTheTree) {
    Held<GTree> tree = sampleTree();
    std::string expected = describe(*tree);
    // The opened flag is not kept.
    size_t opened = expected.find(":" + std::to_string(0x260 | 0x10 | 0x8) + ":");
    // Has to hold before the replacement, as std::string::replace throws for a position past the
    // end.
    ASSERT_NE(opened, std::string::npos);
    // Turns ":632:" into ":624:", which is 0x278 without 0x8. The 2 added to the length covers
    // both colons, and these keep the search from matching part of a longer number.
    expected.replace(opened, std::to_string(0x260 | 0x10 | 0x8).size() + 2,
                     ":" + std::to_string(0x260 | 0x10) + ":");

    Held<GTree> binary = readBinary(binaryForm(tree.get()));
    ASSERT_NE(binary, nullptr);
    EXPECT_EQ(describe(*binary), expected);
    // Building the tree from a record must not count as an edit.
    EXPECT_FALSE(binary->isModified());
    GTreeEntry* data = binary->getRoot()->getLastChild();
    ASSERT_NE(data->getData(), nullptr);
    EXPECT_TRUE(data->getData()->isOfClass(CmString::kClassName, true));
    // The root's parent is the tree itself and no entry. Reading has to set this link to the new
    // tree.
    EXPECT_EQ(binary->getRoot()->getParent(), binary.get());

    Held<GTree> xml(new GTree);
    ASSERT_TRUE(xml->loadAttributes(*readXml(xmlForm(tree.get()))));
    EXPECT_EQ(describe(*xml), expected);
    EXPECT_EQ(xml->getFlags(), GTree::kSharesData);
    // Read entries are inserted into like new ones.
    EXPECT_EQ(xml->insertEntry(xml->getRoot(), u"C", -1)->getID(), 4);
}

TEST(GTreePersistence, ChildrenFromTheInformerAreNotStored) {
    Held<GTree> tree(new GTree(nullptr, nullptr, 0));
    Held<ScriptedTreeInformer> informer(new ScriptedTreeInformer(tree.get(), 0));
    tree->setRoot(informer->object(u"top"));
    informer->setChildren(u"top", {informer->object(u"a"), informer->object(u"b")});
    // Expanding is what brings the children in from the informer, and kLoaded on the root records
    // that.
    ASSERT_TRUE(tree->setExpanded(tree->getRoot(), true));
    ASSERT_TRUE(tree->getRoot()->hasFlag(GTreeEntry::kLoaded));

    // The attribute form holds the flags only, and reading it fails and
    // keeps the current root.
    Held<FAttributes> attributes(new FAttributes);
    ASSERT_TRUE(tree->saveAttributes(*attributes));
    EXPECT_FALSE(attributes->contains("Root"));
    EXPECT_TRUE(attributes->contains("Flags"));
    // Kept to show that the failed load leaves the very same root object in place.
    GTreeEntry* root = tree->getRoot();
    EXPECT_FALSE(tree->loadAttributes(*attributes));
    EXPECT_EQ(tree->getRoot(), root);
    // The binary form writes an empty root.
    Held<GTree> read = readBinary(binaryForm(tree.get()));
    // Unlike the attribute form, the tree itself reads back here; just its root is missing.
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getRoot(), nullptr);

    // Below a plain root: the entry comes back collapsed and childless, to
    // be loaded again.
    Held<GTree> holder(new GTree(u"R", nullptr, 0));
    GTreeEntry* stored = holder->insertEntry(holder->getRoot(), u"S", -1);
    // Imitates an entry filled by an informer without needing one. The child inserted next is an
    // ordinary entry and is left out of the stored form because of its parent's flag.
    stored->changeFlag(GTreeEntry::kLoaded | GTreeEntry::kExpanded, true);
    holder->insertEntry(stored, u"loaded child", -1);
    Held<GTree> fromBinary = readBinary(binaryForm(holder.get()));
    Held<GTree> fromXml(new GTree);
    ASSERT_TRUE(fromXml->loadAttributes(*readXml(xmlForm(holder.get()))));
    for (GTree* back : {fromBinary.get(), fromXml.get()}) {
        ASSERT_NE(back, nullptr);
        GTreeEntry* s = back->getRoot()->getFirstChild();
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->hasNoChildren());
        EXPECT_FALSE(s->hasFlag(GTreeEntry::kExpanded));
        // A kLoaded flag that came back without the children would claim that they are already
        // there.
        EXPECT_FALSE(s->hasFlag(GTreeEntry::kLoaded));
    }
    // With 0x800 they are kept.
    stored->changeFlag(GTreeEntry::kStoreLoaded, true);
    // Same tree as before with one more flag, so any difference in the result comes from
    // kStoreLoaded.
    Held<GTree> kept = readBinary(binaryForm(holder.get()));
    EXPECT_EQ(kept->getRoot()->getFirstChild()->countDescendants(false), 1);
    EXPECT_TRUE(kept->getRoot()->getFirstChild()->hasFlag(GTreeEntry::kLoaded));
}

TEST(GTreePersistence, OlderEntryVersionsRead) {
    // Version 2 ends before the ID; version 1 holds its children as a list
    // object. The versions are the archive's answer for the outer entry.
    class VersionedArchive : public KestrovanTest::TestArchive {
    public:
        VersionedArchive(FStream& stream, int32 first)
            : TestArchive(stream, kReading), first(first) {}
        // Only the first question, asked for the outer entry, gets the old version. Later ones get
        // the current version, because the children inside the list were written in the current
        // form.
        int32 getVersion() override { return asked++ == 0 ? first : GTreeEntry::kVersion; }

    private:
        int32 first;
        int32 asked = 0;
    };
    Held<GTreeEntry> child1(new GTreeEntry);
    child1->setName(u"one");
    child1->setID(5);
    Held<GTreeEntry> child2(new GTreeEntry);
    child2->setName(u"two");
    for (int32 version : {1, 2}) {
        KestrovanTest::MemoryStream stream;
        {
            KestrovanTest::TestArchive writer(stream, FArchive::kWriting);
            // The order of these writes is the record's layout and must match what load expects:
            // data object, 16-bit flags, children, name.
            writer.writeObject(nullptr);
            stream.writeUInt16(0x260);
            if (version == 1) {
                Held<CmIDLinkedList> list(new CmIDLinkedList);
                list->append(child1.get());
                list->append(child2.get());
                EXPECT_TRUE(writer.writeObject(list.get()));
                // Emptied before it is released, so that the two entries are left to child1 and
                // child2 alone.
                list->removeAll();
            } else {
                // A 32-bit zero stands where version 1 has its list object, and it reads as no
                // children.
                stream.writeInt32(0);
            }
            FString(u"old").writeToArchive(writer);
        }
        stream.rewind();
        VersionedArchive reader(stream, version);
        Held<GTreeEntry> read(new GTreeEntry);
        // Neither record holds an ID, so 77 must survive the load. An unset ID could not show
        // whether load had overwritten it.
        read->setID(77);
        EXPECT_TRUE(read->load(reader)) << version;
        EXPECT_EQ(std::u16string(read->getName().chars16()), u"old") << version;
        EXPECT_EQ(read->getID(), 77) << version;
        EXPECT_EQ(read->countDescendants(false), version == 1 ? 2 : 0) << version;
        if (version == 1) {
            EXPECT_EQ(read->getFirstChild()->getID(), 5);
            // The stored list says nothing of a parent, so load has to link each child to the
            // entry being read.
            EXPECT_EQ(read->getFirstChild()->getParent(), read.get());
        }
    }
    // Version 0 is not read.
    KestrovanTest::MemoryStream empty;
    VersionedArchive reader(empty, 0);
    Held<GTreeEntry> read(new GTreeEntry);
    EXPECT_FALSE(read->load(reader));
}

TEST(GTreePersistence, AnEntryListedTwiceIsHeldOnce) {
    // The document lists A a second time under the root, as a reference to
    // its record: one entry can be in one list only.
    Held<GTree> tree(new GTree(u"R", nullptr, 0));
    tree->insertEntry(tree->insertEntry(tree->getRoot(), u"A", -1), u"A1", -1);
    std::string xml = xmlForm(tree.get());
    size_t rootRecord = xml.find("<obj class=\"GTreeEntry\"");
    // Records are nested, the root's first, so the second match is A's.
    size_t aRecord = xml.find("<obj class=\"GTreeEntry\"", rootRecord + 1);
    ASSERT_NE(aRecord, std::string::npos);
    // The 4 skips the characters ID=" and lands on the first character of the value, which then
    // runs up to the closing quote.
    size_t idAt = xml.find("ID=\"", aRecord) + 4;
    std::string aID = xml.substr(idAt, xml.find('"', idAt) - idAt);
    // The first closing obj tag after A's start belongs to A1, nested inside. Searching from the
    // end of A's child list finds A's own end, and 6 is the length of that tag.
    size_t aEnd = xml.find("</obj>", xml.find("</list>", aRecord)) + 6;
    // The reference goes right behind A's record, still inside the root's list, as a second item
    // naming the same object.
    xml.insert(aEnd, "<item value=\"" + aID + "\"/>");

    Held<GTree> read(new GTree);
    ASSERT_TRUE(read->loadAttributes(*readXml(xml)));
    EXPECT_EQ(read->countEntries(GTreeIterator::kAll), 3);
    GTreeEntry* a = read->getRoot()->getFirstChild();
    ASSERT_NE(a, nullptr);
    // An entry has a single link to its next sibling. Linking A in behind itself would make the
    // chain run in a circle.
    EXPECT_EQ(a->getNextSibling(), nullptr);
    EXPECT_EQ(a->getParentEntry(), read->getRoot());
}

TEST(GTreePersistence, FuzzSeedsReadBack) {
    Held<GTree> tree = sampleTree();
    // The first byte tells the two forms apart, 0 for binary and 1 for XML. It is no part of the
    // form itself, so it is cut off again before reading back.
    std::string binary = std::string(1, '\0') + binaryForm(tree.get());
    std::string xml = std::string(1, '\1') + xmlForm(tree.get());
    Held<GTree> fromBinary = readBinary(binary.substr(1));
    ASSERT_NE(fromBinary, nullptr);
    Held<GTree> fromXml(new GTree);
    EXPECT_TRUE(fromXml->loadAttributes(*readXml(xml.substr(1))));
    // Compared with each other and not with the original, since both forms drop the opened flag.
    EXPECT_EQ(describe(*fromBinary), describe(*fromXml));
    KestrovanTest::keepFuzzSeed("treestore", "record", binary.data(), binary.size());
    KestrovanTest::keepFuzzSeed("treestore", "tree.xml", xml.data(), xml.size());
}
