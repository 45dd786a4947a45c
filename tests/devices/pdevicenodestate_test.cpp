/*
 * Checks that the state of a PDeviceNode survives saving and loading in three forms: a binary
 * record, an attribute tree and a snapshot of parameter values. The record tests either let the
 * node save itself or lay out the bytes by hand with Record, so that load can be given unusual
 * versions and data that ends early. Several attribute and snapshot tests pass the tree through
 * XML text first, so that they check the stored form and not just the tree in memory. A stream has
 * one position for writing and reading and must be rewound in between. The other tests build the
 * trees key by key, to leave out, shorten or falsify single entries.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "containers/cmstring.h"
#include "containers/cmuid.h"
#include "containers/fattributes.h"
#include "containers/fmemorystream.h"
#include "containers/fxmlobject.h"
#include "devicenodefixture.h"
#include "devices/pdevice.h"
#include "devices/psnapshotfilter.h"
#include "storage/fnewarchive.h"
#include "storage/fxmlarchive.h"
#include "support/stringtext.h"

using namespace Kestrovan;
using namespace KestrovanTest;
using KestrovanTest::FixedBank;
using KestrovanTest::ParamNode;

namespace {

// A class that counts the objects made of it.
class Counted : public CmObject {
    // Declares the class record that is defined below, outside the unnamed namespace block.
    CMCLASS(Counted, CmObject)

public:
    // Counts direct construction as well as creation by name, so a test that makes a Counted
    // itself must set the counter back to 0 before the step it watches.
    Counted() { made++; }
    static FObject* create() { return new Counted; }
    static inline int made = 0;
};

}  // namespace

// Links the name "Counted" to create and to the base class record. Without a factory that works, a
// count of 0 would not show that a reader chose not to make the object.
MetaClass Counted::metaClass("Counted", &Counted::create, nullptr, &CmObject::metaClass);

namespace {

constexpr int32 kMarker = 0x5EED;

// A binary record: the name in the stream string form, then the bytes, then
// the marker that tells how far a reader went.
struct Record {
    // The tail starts with the version byte. For version 2 a flag byte comes next, and a flag of 1
    // announces a four-byte preset index, which word adds.
    Record(const char* name, std::vector<uint8> tail) {
        FString(name).writeToStream(&stream);
        for (uint8 b : tail) stream.writeByte(b);
    }
    // Returns the record itself so that calls can be chained, as in record.word(9).word(kMarker).
    Record& word(int32 value) {
        stream.writeInt32(value);
        return *this;
    }
    // Reads the record into the node; the marker follows when the reader
    // stopped at the record's end.
    bool loadInto(PDeviceNode& node, bool& atEnd, bool marked = true) {
        // Records that end early are loaded without the marker. With it, the tail {2, 1, 0, 0}
        // would find the two missing bytes of its index in the marker and no longer be short.
        if (marked)
            stream.writeInt32(kMarker);
        stream.rewind();
        FNewArchive reader(&stream, FArchive::kReading);
        bool loaded = node.load(reader);
        int32 marker = 0;
        // The archive reads from this same stream, so the position after load is where the node
        // stopped. One byte too few or too many gives a different number here, and a stream that
        // has run out makes readInt32 fail.
        atEnd = stream.readInt32(marker) && marker == kMarker;
        return loaded;
    }
    FMemoryStream stream;
};

// The tree written as an XML attribute document and read back.
Held<FAttributes> throughXml(FAttributes& tree) {
    FMemoryStream stream;
    {
        // The block ends the writer before the stream is rewound and handed to a reader.
        FXmlArchive writer(&stream, FArchive::kWriting);
        EXPECT_TRUE(writer.write("Node", &tree));
    }
    stream.rewind();
    Held<FAttributes> read(new FAttributes);
    FXmlArchive reader(&stream, FArchive::kReading);
    // ASSERT_TRUE works only in functions that return void, so a failure here is reported and the
    // caller still gets the tree, perhaps empty or half filled.
    EXPECT_TRUE(reader.read("Node", read.get()));
    return read;
}

}  // namespace

// --- Binary record ---------------------------------------------------------------------

TEST(PDeviceNodeRecord, NameAndSelectedPresetComeBack) {
    FixedBank bank({u"A", u"B", u"C"});
    Held<ParamNode> node(new ParamNode("Synth", &bank));
    node->setDisplayName(u"Lead Synth");
    node->getPresetChoice()->setValue(2);
    FMemoryStream stream;
    {
        FNewArchive writer(&stream, FArchive::kWriting);
        ASSERT_TRUE(node->save(writer));
    }
    stream.rewind();
    // The copy starts under another name, so "Lead Synth" can only come from the record.
    Held<ParamNode> copy(new ParamNode("Other", &bank));
    FNewArchive reader(&stream, FArchive::kReading);
    ASSERT_TRUE(copy->load(reader));
    EXPECT_EQ(text16Of(copy->getDisplayName()), u"Lead Synth");
    ASSERT_NE(copy->findValue("preset"), nullptr);
    EXPECT_EQ(copy->findValue("preset")->getValue(), 2);

    // A node without bank loses the index and says so.
    stream.rewind();
    Held<ParamNode> bankless(new ParamNode("Plain"));
    FNewArchive again(&stream, FArchive::kReading);
    // The record still holds preset index 2. With no bank there is no preset choice to take it,
    // and load reports the loss by returning false.
    EXPECT_FALSE(bankless->load(again));
    EXPECT_EQ(bankless->findValue("preset"), nullptr);
}

TEST(PDeviceNodeRecord, VersionsAreReadByTheirOwnRules) {
    struct Case {
        const char* what;
        std::vector<uint8> tail;
        // Set when the tail announces an index; the int32 value 1 is then written behind it.
        bool withIndex;
        bool loads;
        bool atEnd;
        int32 preset;  // -1: no preset choice
    };
    // In the tail {0, 1} the version 0 makes load look at the next byte. That byte is 1, so the
    // four-byte index is read as in version 2, preset 1 is selected and the marker comes next.
    // After 0x80 nothing more is read, so there the marker directly follows the version byte.
    const Case cases[] = {
        {"version 2 without preset", {2, 0}, false, true, true, -1},
        {"version 0 followed by 1 reads as version 2", {0, 1}, true, true, true, 1},
        {"version 0 followed by 0", {0, 0}, false, true, true, -1},
        {"version 0 followed by 2 fails", {0, 2}, false, false, false, -1},
        {"a later version reads as 2", {7, 1}, true, true, true, 1},
        {"versions from 128 end the record", {0x80}, false, true, true, -1},
    };
    // Each case gets its own bank and node, so a preset selected by one case cannot satisfy the
    // next.
    for (const Case& c : cases) {
        FixedBank bank({u"A", u"B"});
        Held<ParamNode> node(new ParamNode("Synth", &bank));
        Record record("Name", c.tail);
        if (c.withIndex)
            record.word(1);
        bool atEnd = false;
        EXPECT_EQ(record.loadInto(*node, atEnd), c.loads) << c.what;
        // After a failed load the stream position means nothing, so the marker is checked only
        // when the load succeeded.
        if (c.loads) {
            EXPECT_EQ(atEnd, c.atEnd) << c.what;
        }
        UValue* preset = node->findValue("preset");
        EXPECT_EQ(preset ? preset->getValue() : -1, c.preset) << c.what;
        // The name stands in front of the version and is already set when the version is refused,
        // so this holds for the failing case too.
        EXPECT_EQ(text16Of(node->getDisplayName()), u"Name") << c.what;
    }
    // Records that end early.
    for (std::vector<uint8> tail : {std::vector<uint8>{2, 1, 0, 0}, std::vector<uint8>{}}) {
        FixedBank bank({u"A", u"B"});
        Held<ParamNode> node(new ParamNode("Synth", &bank));
        Record record("Name", tail);
        bool atEnd = false;
        // The first tail announces an index but has only two of its four bytes; the second lacks
        // even the version byte. Both must fail and leave no preset choice behind.
        EXPECT_FALSE(record.loadInto(*node, atEnd, false)) << tail.size();
        EXPECT_EQ(node->findValue("preset"), nullptr);
    }
}

TEST(PDeviceNodeRecord, AVersionOneObjectIsSkippedWithoutBeingMade) {
    Record record("Old", {1});
    {
        // The writer continues at the end of the record's stream, which puts the stored object
        // straight after the version byte 1.
        FNewArchive writer(&record.stream, FArchive::kWriting);
        Held<Counted> object(new Counted);
        ASSERT_TRUE(writer.storeObject(object.get(), false));
    }
    // Writing the record took a Counted of its own. Resetting the counter here leaves only objects
    // made by load to be counted.
    Counted::made = 0;
    Held<ParamNode> node(new ParamNode("Synth"));
    bool atEnd = false;
    EXPECT_TRUE(record.loadInto(*node, atEnd));
    EXPECT_TRUE(atEnd);
    // Together with the marker this shows that load stepped over the object's bytes: the stream
    // stands behind the object, yet none was constructed.
    EXPECT_EQ(Counted::made, 0);

    // An object whose size runs past the stream is refused.
    Record cut("Old", {1, 0xFF, 0xFF, 0xFF, 0xFF, 1, 'X', 0, 0, 0x7F, 0, 0, 0});
    EXPECT_FALSE(cut.loadInto(*node, atEnd));
}

TEST(PDeviceNodeRecord, SkipRecordReadsAWholeRecordAndKeepsNothing) {
    for (bool withBank : {false, true}) {
        Record record("Name", {2, 1});
        record.word(9).word(kMarker);
        record.stream.rewind();
        FNewArchive reader(&record.stream, FArchive::kReading);
        // skipRecord is called without a node, so moving the stream is all it can do. It must take
        // the name, the version, the flag and the index 9 to arrive at the marker.
        EXPECT_TRUE(PDeviceNode::skipRecord(reader));
        int32 marker = 0;
        EXPECT_TRUE(record.stream.readInt32(marker));
        EXPECT_EQ(marker, kMarker) << withBank;
    }
}

// --- Attribute tree ------------------------------------------------------------------

TEST(PDeviceNodeAttributes, TheTreeComesBackThroughItsStoredForm) {
    CmUID extra(0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10);
    Held<ParamNode> node(new ParamNode("Synth"));
    node->setDisplayName(u"Bass Synth");
    node->setFlags(0x8 | 0x100);
    // The node already has two IDs of its own, so this makes three. The added ID is expected at
    // index 0 after loading, so the order of the list matters as well as its length.
    node->addClassID(&extra);
    auto* child = new PDevice("Filter");
    child->setFlags(0x2);
    ASSERT_TRUE(node->addChild(child));

    Held<FAttributes> tree(new FAttributes);
    ASSERT_TRUE(node->saveAttributes(*tree));
    EXPECT_EQ(tree->getListCount("ClassIDs"), 3);
    // A node without a bank has no preset choice, so the key is left out instead of being written
    // with a default.
    EXPECT_FALSE(tree->contains("Selected Preset"));
    Held<FAttributes> read = throughXml(*tree);

    // The copy is made without name, flags or children, so what is checked below has to come from
    // the tree.
    Held<PDeviceNode> copy(new PDeviceNode);
    ASSERT_TRUE(copy->loadAttributes(*read));
    EXPECT_EQ(text16Of(copy->getDisplayName()), u"Bass Synth");
    EXPECT_EQ(text16Of(copy->getClassNameString()), u"Synth");
    EXPECT_EQ(text16Of(copy->getName()), u"Synth");
    EXPECT_EQ(copy->getFlags(), 0x108);
    ASSERT_EQ(copy->countClassIDs(), 3);
    EXPECT_TRUE(static_cast<FUID&>(*copy->getClassID(0)) == extra);
    ASSERT_EQ(copy->countChildren(), 1);
    PDeviceNode* readChild = PDeviceNode::asDeviceNode(copy->getChild(0));
    ASSERT_NE(readChild, nullptr);
    EXPECT_EQ(text16Of(readChild->getDisplayName()), u"Filter");
    EXPECT_EQ(readChild->getFlags(), 0x2);
    // Loading must attach the child to the copy; a parent link to the node that was saved would be
    // wrong.
    EXPECT_EQ(readChild->getParent(), copy.get());
}

TEST(PDeviceNodeAttributes, MissingKeysAndShortLists) {
    // The flags are set beforehand so that a reset to 0 can be told from flags that were merely
    // never touched.
    Held<PDeviceNode> node(new PDeviceNode("Synth", u"Synth", nullptr));
    node->setFlags(0x40);

    // "Name" stands in for "DeviceNode Name"; missing flags are 0, a
    // missing ID count keeps the IDs.
    Held<FAttributes> older(new FAttributes);
    older->setString16("Name", u"Old Name", true);
    EXPECT_TRUE(node->loadAttributes(*older));
    EXPECT_EQ(text16Of(node->getDisplayName()), u"Old Name");
    EXPECT_EQ(node->getFlags(), 0);
    EXPECT_EQ(node->countClassIDs(), 2);

    // Fewer IDs than counted: false, the ones read stay; a text that is no
    // ID leaves a fresh one.
    Held<FAttributes> shortList(new FAttributes);
    shortList->setString16("DeviceNode Name", u"N", true);
    // Three IDs are announced but only two texts follow, so the third read finds the list
    // exhausted.
    shortList->setInt64("NumberClassIDs", 3);
    shortList->appendString8("ClassIDs", "000102030405060708090A0B0C0D0E0F");
    shortList->appendString8("ClassIDs", "nonsense");
    EXPECT_FALSE(node->loadAttributes(*shortList));
    // The IDs read replace the two the node had. Had they been added, the count would be 4 and
    // index 0 would not hold the first text of the list.
    ASSERT_EQ(node->countClassIDs(), 2);
    // Room for 32 hex digits and the terminating zero.
    char digits[33];
    node->getClassID(0)->toHexText(digits);
    EXPECT_STREQ(digits, "000102030405060708090A0B0C0D0E0F");
    EXPECT_TRUE(node->getClassID(1)->isNonZero());

    // Without a name the load fails.
    Held<FAttributes> nameless(new FAttributes);
    // Neither "DeviceNode Name" nor the older "Name" is present. The name is the one key whose
    // absence alone makes the load fail here; missing flags or a missing ID count do not.
    EXPECT_FALSE(node->loadAttributes(*nameless));
}

TEST(PDeviceNodeAttributes, StoredChildrenAreMadeOnlyOfNodeClasses) {
    Held<FAttributes> tree(new FAttributes);
    tree->setString16("DeviceNode Name", u"Top", true);
    Held<FAttributes> nodeState(new FAttributes);
    nodeState->setString16("DeviceNode Name", u"Child", true);
    nodeState->setString8("IDString", "Child", true);
    Counted::made = 0;
    // A record of another class comes first: it is passed over, not made.
    tree->appendObject("Children", new FXmlInstance(1, new FAttributes, "Counted"), true);
    // A class name that no factory knows must not fail the load either; the record is passed over
    // like the one before it.
    tree->appendObject("Children", new FXmlInstance(2, new FAttributes, "NoSuchClass"), true);
    // The instance made below takes over a reference to the attributes, as it does with the new
    // trees above. Held gives up one as well, so nodeState needs a second.
    nodeState->addReference();
    tree->appendObject("Children", new FXmlInstance(3, nodeState.get(), "PDevice"), true);

    Held<PDeviceNode> node(new PDeviceNode);
    // The answer is true although two of the three records yield no child.
    EXPECT_TRUE(node->loadAttributes(*tree));
    EXPECT_EQ(Counted::made, 0);
    ASSERT_EQ(node->countChildren(), 1);
    EXPECT_EQ(text16Of(node->getChild(0)->getName()), u"Child");
}

TEST(PDeviceNodeAttributes, TheSelectedPresetNeedsABank) {
    FixedBank bank({u"A", u"B", u"C"});
    Held<FAttributes> tree(new FAttributes);
    tree->setString16("DeviceNode Name", u"N", true);
    tree->setInt64("Selected Preset", 2);
    Held<ParamNode> withBank(new ParamNode("Synth", &bank));
    EXPECT_TRUE(withBank->loadAttributes(*tree));
    ASSERT_NE(withBank->findValue("preset"), nullptr);
    EXPECT_EQ(withBank->findValue("preset")->getValue(), 2);
    Held<ParamNode> without(new ParamNode("Synth"));
    // The index is ignored without complaint. This differs from the binary record, where a node
    // without a bank answers false when an index is stored.
    EXPECT_TRUE(without->loadAttributes(*tree));
    EXPECT_EQ(without->findValue("preset"), nullptr);
}

TEST(PDeviceNodeAttributes, ASubTreeUnderAKeyGoesToTheNodesOwnReader) {
    // A node that reads the "Bank" text of a sub-tree.
    class Reader : public PDeviceNode {
    public:
        Reader() : PDeviceNode("Reader", u"Reader", nullptr) {}
        // loadSubAttributes finds the sub-tree under the key and passes it here with the caller's
        // argument; the number returned goes back to the caller unchanged.
        int32 loadSubTree(FAttributes& subTree, int32 argument) override {
            // A missing key gives a null pointer, which must not be used to build a std::string.
            const char* bank = subTree.getString8("Bank");
            read = std::string(bank ? bank : "") + " " + std::to_string(argument);
            // Differs from 0, the answer for "nothing read", so the test can see that this result
            // was passed on.
            return 7;
        }
        std::string read;
    };
    Held<FAttributes> tree(new FAttributes);
    auto* sub = new FAttributes;
    sub->setString8("Bank", "Strings", true);
    tree->setObject("Sounds", sub, FAttributes::kOwn);
    tree->setInt64("Count", 3);
    Held<Reader> node(new Reader);
    EXPECT_EQ(node->loadSubAttributes(tree.get(), "Sounds", 5), 7);
    EXPECT_EQ(node->read, "Strings 5");
    // "Missing" has no entry, and "Count" has one that is a number and not a tree. Neither leaves
    // a sub-tree to read.
    for (const char* key : {"Missing", "Count"})
        EXPECT_EQ(node->loadSubAttributes(tree.get(), key, 5), 0) << key;
    EXPECT_EQ(node->loadSubAttributes(nullptr, "Sounds", 5), 0);
    Held<PDeviceNode> plain(new PDeviceNode("Plain", u"Plain", nullptr));
    EXPECT_EQ(plain->loadSubAttributes(tree.get(), "Sounds", 5), 0) << "nothing read here";
}

// --- Snapshots ------------------------------------------------------------------------

TEST(PDeviceNodeSnapshot, RestoredValuesAreTruncatedNotRounded) {
    struct Case {
        int32 tag;
        int32 saved;
        int32 restored;
    };
    // Values are stored as a share of the parameter's range. Tag 11 runs from 0 to 100, so 53 is
    // stored as about 0.53; times 100 this comes out just below 53, and cutting off the fraction
    // gives 52. The ends of the range, 0 and 100, come back exactly.
    const Case cases[] = {{10, 64, 64}, {11, 53, 52}, {11, 100, 100}, {10, 0, 0}};
    for (const Case& c : cases) {
        Held<ParamNode> node(new ParamNode("Synth"));
        node->getParameterValue(c.tag)->setValue(c.saved);
        Held<FAttributes> snapshot(new FAttributes);
        ASSERT_TRUE(node->saveSnapshot(*snapshot, nullptr));
        Held<FAttributes> read = throughXml(*snapshot);
        // None of the cases expects 1, so a restore that did nothing would be noticed.
        node->getParameterValue(c.tag)->setValue(1);
        EXPECT_TRUE(node->restoreSnapshot(*read));
        EXPECT_EQ(node->getParameterValue(c.tag)->getValue(), c.restored) << c.saved;
    }
    // A normalised half over 0..127.
    Held<ParamNode> node(new ParamNode("Synth"));
    Held<FAttributes> half(new FAttributes);
    // Tags and values are two parallel lists: the first value belongs to the first tag, the second
    // to the second. Both must be appended in step.
    half->appendInt("Parameter Tags", 10);
    half->appendFloat("Parameter Values", 0.5);
    EXPECT_TRUE(node->restoreSnapshot(*half));
    // 0.5 * 127 is 63.5; rounding would give 64.
    EXPECT_EQ(node->first.getValue(), 63);
}

TEST(PDeviceNodeSnapshot, ChildrenWithoutParametersWriteNothing) {
    Held<PDeviceNode> empty(new PDeviceNode("Empty", u"Empty", nullptr));
    Held<FAttributes> nothing(new FAttributes);
    EXPECT_FALSE(empty->saveSnapshot(*nothing, nullptr));
    // A tree that was never written to may have no entry list at all, so null counts as 0 entries.
    EXPECT_EQ(nothing->getEntries() ? nothing->getEntries()->getCount() : 0, 0);

    Held<PDeviceNode> top(new PDeviceNode("Top", u"Top", nullptr));
    top->addChild(new PDeviceNode("Empty", u"Empty", nullptr));
    top->addChild(new ParamNode("Voice"));
    Held<FAttributes> snapshot(new FAttributes);
    ASSERT_TRUE(top->saveSnapshot(*snapshot, nullptr));
    // The top node has no parameters of its own, so it writes only the items of its children.
    EXPECT_FALSE(snapshot->contains("Parameter Tags"));
    ASSERT_EQ(snapshot->getListCount("SubSnapshots"), 1);
    Held<FAttributes> item(snapshot->getNextSubAttributes("SubSnapshots"));
    EXPECT_EQ(std::string(item->getString8("SubNodeName")), "Voice");
    // The index counts the children of the node, not the items written: "Empty" sits at 0 and
    // leaves no item, yet "Voice" is still stored as 1.
    EXPECT_EQ(item->getIntValue("SubNodeIndex"), 1);
    EXPECT_EQ(std::string(item->getString8("SubNodeClass")), "Voice");
    EXPECT_EQ(item->getListCount("Parameter Tags"), 2);
}

TEST(PDeviceNodeSnapshot, ItemsFindTheirChildByIndexNameAndClass) {
    Held<PDeviceNode> top(new PDeviceNode("Top", u"Top", nullptr));
    auto* other = new ParamNode("Other");
    auto* voice = new ParamNode("Voice");
    top->addChild(other);
    top->addChild(voice);
    // The index names the child of another class; the name the right one.
    Held<FAttributes> snapshot(new FAttributes);
    auto* item = new FAttributes;
    item->setString8("SubNodeName", "Voice", true);
    item->setInt64("SubNodeIndex", 0);
    item->setString8("SubNodeClass", "Voice", true);
    item->appendInt("Parameter Tags", 10);
    item->appendFloat("Parameter Values", 1.0);
    snapshot->appendSubAttributes("SubSnapshots", item);
    EXPECT_TRUE(top->restoreSnapshot(*snapshot));
    // The value 1.0 is the top of tag 10's range, 0 to 127. Had the index alone decided, the 127
    // would have gone to the child "Other".
    EXPECT_EQ(voice->first.getValue(), 127);
    EXPECT_EQ(other->first.getValue(), 0);

    // An item without its class key is passed over; as the last item it
    // makes the answer false. An item naming no child is false too.
    auto* incomplete = new FAttributes;
    incomplete->setString8("SubNodeName", "Voice", true);
    incomplete->setInt64("SubNodeIndex", 1);
    snapshot->appendSubAttributes("SubSnapshots", incomplete);
    // The first item is still there and still finds its child. The result follows the last item,
    // so one success earlier in the list does not make the answer true.
    EXPECT_FALSE(top->restoreSnapshot(*snapshot));
    Held<FAttributes> stranger(new FAttributes);
    auto* lost = new FAttributes;
    lost->setString8("SubNodeName", "Nobody", true);
    lost->setInt64("SubNodeIndex", 7);
    lost->setString8("SubNodeClass", "Nobody", true);
    stranger->appendSubAttributes("SubSnapshots", lost);
    EXPECT_FALSE(top->restoreSnapshot(*stranger));
}

TEST(PDeviceNodeSnapshot, ABadPairStopsTheRestoreAndKeepsWhatWasSet) {
    struct Case {
        const char* what;
        // Wider than a 32-bit tag, so that a case can hold a number that does not fit one.
        int64 tag;
        double value;
    };
    // The low 32 bits of 0x10000000A are 10, a tag that exists. If the tag were cut to 32 bits,
    // 0.5 would be restored into that parameter. NaN is neither below 0 nor above 1, so a check
    // made of those two comparisons alone would let it through.
    const Case cases[] = {
        {"negative tag", -1, 0.5},
        {"value above 1", 11, 1.5},
        {"value below 0", 11, -0.1},
        {"not a number", 11, std::nan("")},
        {"tag without value", 99, 0.5},
        {"tag beyond 32 bits", 0x10000000AL, 0.5},
    };
    for (const Case& c : cases) {
        Held<PDeviceNode> top(new PDeviceNode("Top", u"Top", nullptr));
        auto* node = new ParamNode("Synth");
        top->addChild(new ParamNode("Voice"));
        Held<FAttributes> snapshot(new FAttributes);
        // A good pair comes first, to show that what was set before the bad pair is not undone.
        snapshot->appendInt("Parameter Tags", 10);
        snapshot->appendFloat("Parameter Values", 1.0);
        snapshot->appendInt("Parameter Tags", c.tag);
        snapshot->appendFloat("Parameter Values", c.value);
        EXPECT_FALSE(node->restoreSnapshot(*snapshot)) << c.what;
        // Tag 10 keeps the 127 from the first pair. A cut tag in the last case would have left 63
        // here.
        EXPECT_EQ(node->first.getValue(), 127) << c.what;
        EXPECT_EQ(node->second.getValue(), 0) << c.what;
        // This node is never made a child of top, so the test has to release it itself.
        node->dropReference();
    }
}

TEST(PDeviceNodeSnapshot, ARestoreOffTheMainThreadLeavesImmediateNotificationOn) {
    Held<ParamNode> node(new ParamNode("Synth"));
    Held<FAttributes> snapshot(new FAttributes);
    snapshot->appendInt("Parameter Tags", 11);
    snapshot->appendFloat("Parameter Values", 0.25);
    ASSERT_TRUE(node->restoreSnapshot(*snapshot));
    EXPECT_EQ(node->second.getValue(), 25);
    // The flag is found only on the parameter that was restored; tag 10 is not in the snapshot and
    // stays without it.
    EXPECT_NE(node->second.getFlags() & UValue::kImmediate, 0u);
    EXPECT_EQ(node->first.getFlags() & UValue::kImmediate, 0u);
    // The same snapshot restores again from its first pair.
    node->second.setValue(0);
    // The value was put back to 0 first, so 25 can only come from a second full pass over both
    // lists.
    ASSERT_TRUE(node->restoreSnapshot(*snapshot));
    EXPECT_EQ(node->second.getValue(), 25);
}

namespace {

// Stores tag 11 with a value of its own and tag 10 with the parameter's.
class TwoTagFilter : public ISnapshotFilter {
public:
    bool includeNode(PDeviceNode*) override { return true; }
    // The last argument decides which value is stored. With 1, tag 11 gets the 0.75 given here,
    // although the parameter itself is at 0. With 0, the 0.0 for tag 10 is ignored and the
    // parameter's current value is used.
    void collectTagStates(PDeviceNode*, CmLinkedList* list) override {
        list->append(new ParameterTagState(11, 0.75f, 1));
        list->append(new ParameterTagState(10, 0.0f, 0));
    }
    // Has to agree with the number of states collectTagStates appends.
    int32 countTagStates(PDeviceNode*) override { return 2; }
};

}  // namespace

TEST(PDeviceNodeSnapshot, AFilterNamesTheTagsAndValues) {
    Held<ParamNode> node(new ParamNode("Synth"));
    // The top of the range is stored as 1.0, which cannot be confused with the 0.0 the filter
    // gives for this tag.
    node->first.setValue(127);
    TwoTagFilter filter;
    Held<FAttributes> snapshot(new FAttributes);
    ASSERT_TRUE(node->saveSnapshot(*snapshot, &filter));
    int64 tag = 0;
    double value = 0;
    // Each call hands out the next entry of its list, so the order of these reads shows that the
    // pairs follow the filter's order, 11 before 10.
    ASSERT_TRUE(snapshot->getNextInt("Parameter Tags", tag));
    ASSERT_TRUE(snapshot->getNextFloat("Parameter Values", value));
    EXPECT_EQ(tag, 11);
    // The filter's state holds a float, so the comparison is made at float precision.
    EXPECT_FLOAT_EQ(value, 0.75);
    ASSERT_TRUE(snapshot->getNextInt("Parameter Tags", tag));
    ASSERT_TRUE(snapshot->getNextFloat("Parameter Values", value));
    EXPECT_EQ(tag, 10);
    EXPECT_FLOAT_EQ(value, 1.0);
}
