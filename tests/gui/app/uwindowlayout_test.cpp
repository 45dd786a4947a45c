// The stored forms of window states, layouts and the window manager: the
// attribute forms (also the "Window Layouts" file and a document's part),
// the binary forms with their versions and limits, and the frames of
// stored states.
#include "gui/app/uwindowlayout.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "containers/fattributes.h"
#include "containers/fmemorystream.h"
#include "containers/iptr.h"
#include "gui/app/uwindowmanager.h"
#include "gui/graphics/ugeometry.h"
#include "storage/fnewarchive.h"
#include "support/archiveroundtrip.h"
#include "support/fuzzseedfile.h"
#include "support/memorystream.h"
#include "support/testarchive.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// A state whose tree holds a window's position and, when given, its size.
UWindowState* stateAt(const char* id, int32 left, int32 top, int32 width = -1, int32 height = -1) {
    // The caller receives the creator's reference and has to put the state into a Held or hand it
    // to a list.
    auto* state = new UWindowState(id);
    Held<FAttributes> tree(new FAttributes);
    UPoint position(left, top);
    tree->setObjectAttributes("Position", &position);
    // The width alone decides: a negative one, like the default -1, leaves "Size" out, while 0 is
    // stored as a real size. Negative sizes therefore cannot be made through this helper.
    if (width >= 0) {
        UPoint size(width, height);
        tree->setObjectAttributes("Size", &size);
    }
    state->setTree(tree.get());
    return state;
}

// Builds one layout that covers the differing cases: a state with position and size, one with a
// position alone and one without a tree, a name with a non-ASCII letter, and flags of which the
// attribute form restores fewer than the binary form.
UWindowLayout* sampleLayout() {
    auto* layout = new UWindowLayout;
    layout->setName(ConstString(u"Mixing \u00e9tage"));
    layout->setID(7);
    layout->getStates().append(stateAt("Mixer", 10, 20, 300, 200));
    layout->getStates().append(stateAt("Panel", 400, 30));
    layout->getStates().append(new UWindowState("Old"));
    // Entries are indices into the state list, front first: Panel, then Mixer, then Old. An order
    // other than 0, 1, 2 shows that it is stored and not made up from the states.
    layout->getZOrder() = {1, 0, 2};
    layout->setFlags(UWindowLayout::kCaptured | UWindowLayout::kWorkspace | UWindowLayout::kLocked);
    layout->setScreenSize(1024, 768);
    return layout;
}

void expectSameStates(UWindowLayout& a, UWindowLayout& b) {
    // A failed ASSERT leaves this helper but not the calling test; it stops the loop from indexing
    // past the shorter list.
    ASSERT_EQ(a.countStates(), b.countStates());
    for (int32 i = 0; i < a.countStates(); i++) {
        EXPECT_EQ(a.getState(i)->getFactoryID().compareFrom(0, b.getState(i)->getFactoryID()), 0);
        URect fa, fb;
        String ia, ib;
        // Both sides must agree on whether there is a frame at all, and the rectangles are
        // compared when there is one. In the sample layout "Old" has no tree and so no frame.
        bool ha = a.getStateFrame(i, fa, ia);
        EXPECT_EQ(ha, b.getStateFrame(i, fb, ib)) << i;
        if (ha) {
            EXPECT_TRUE(fa.isEqual(fb)) << i;
        }
    }
    EXPECT_EQ(a.getZOrder(), b.getZOrder());
}

// A seed of the fuzz target: the reader's selector, then the bytes.
void keepSeed(uint8 reader, const char* name, const std::vector<uint8>& bytes) {
    // The selector is the first byte of the seed. The tests here pass 0 for a layout, 1 for a
    // manager, 2 for a layout list with its index and 3 for a document's attribute tree.
    std::vector<uint8> seed{reader};
    seed.insert(seed.end(), bytes.begin(), bytes.end());
    keepFuzzSeed("windowlayout", name, seed.data(), seed.size());
}

// The object's binary form as the object archive of the program writes it.
std::vector<uint8> savedBytes(CmObject& object) {
    Held<FMemoryStream> stream(new FMemoryStream);
    FNewArchive writer(stream.get(), FArchive::kWriting);
    // An EXPECT because ASSERT cannot be used in a function that returns a value; after a failure
    // the bytes written so far are still returned.
    EXPECT_TRUE(object.save(writer));
    // Copied out, since the stream goes away with its Held on return.
    return std::vector<uint8>(stream->getData(), stream->getData() + stream->getSize());
}

// Bytes of a binary form made field by field (big-endian).
struct Bytes {
    MemoryStream stream;
    // The writers return the object itself so that a form reads as one chain; the order of the
    // calls is the order of the fields in the stream.
    Bytes& i32(int32 v) {
        stream.writeInt32(v);
        return *this;
    }
    Bytes& i16(int16 v) {
        stream.writeInt16(v);
        return *this;
    }
    Bytes& text(const char* t) {
        String s(t);
        s.narrow(0);
        // FString writes its own length and characters, so the callers need not know how a text is
        // stored.
        FString(s).writeToStream(&stream);
        return *this;
    }
    Bytes& tree(FAttributes& tree) {
        // The archive writes into the same stream at the current position, so trees and plain
        // integers can be mixed in one chain.
        TestArchive archive(stream, FArchive::kWriting);
        tree.save(archive);
        return *this;
    }
    bool loadInto(CmObject& object) {
        // Writing has left the position at the end; without the rewind the reader would find no
        // bytes.
        stream.rewind();
        TestArchive archive(stream, FArchive::kReading);
        return object.load(archive);
    }
};

}  // namespace

TEST(UWindowLayoutForms, TheAttributeFormReadsBackWithTheLockIDAndScreenAndMarksItCaptured) {
    Held<UWindowLayout> layout(sampleLayout());
    Held<FAttributes> tree(new FAttributes);
    ASSERT_TRUE(layout->saveAttributes(*tree));
    EXPECT_EQ(tree->getListCount("Window States"), 3);
    EXPECT_EQ(tree->getIntValue("Locked"), 1);

    Held<UWindowLayout> back(new UWindowLayout);
    ASSERT_TRUE(back->loadAttributes(*tree));
    EXPECT_EQ(back->getName().compareFrom(0, layout->getName()), 0);
    EXPECT_EQ(back->getID(), 7);
    EXPECT_EQ(back->getScreenWidth(), 1024);
    EXPECT_EQ(back->getScreenHeight(), 768);
    // Only the lock is restored, and reading marks the layout captured.
    EXPECT_EQ(back->getFlags(), UWindowLayout::kCaptured | UWindowLayout::kLocked);
    expectSameStates(*layout, *back);
    // A state saved without a tree comes back with a null tree, not an empty one.
    EXPECT_EQ(back->getState(2)->getTree(), nullptr);

    // A form without "ID", screen size or lock keeps the defaults.
    Held<FAttributes> bare(new FAttributes);
    bare->setString8("Name", "Bare", true);
    Held<UWindowLayout> plain(new UWindowLayout);
    plain->loadAttributes(*bare);
    EXPECT_EQ(plain->getID(), -1);
    EXPECT_EQ(plain->getScreenWidth(), 0);
    EXPECT_FALSE(plain->isLocked());
    EXPECT_TRUE(plain->isCaptured());
}

TEST(UWindowLayoutForms, AnAttributeFormIsReadWithinTheLimitsOfTheBinaryForm) {
    // More order entries than states: only as many as states are taken,
    // so that the binary form written from it reads back.
    Held<FAttributes> tree(new FAttributes);
    Held<UWindowState> state(stateAt("A", 1, 2));
    tree->appendObjectAttributes("Window States", state.get(), false);
    for (int64 entry : {0, 5, 7}) tree->appendInt("Z-Order", entry);
    Held<UWindowLayout> layout(new UWindowLayout);
    layout->loadAttributes(*tree);
    // There is one state, so one entry is taken. The entries 5 and 7 would point past the end of
    // the list.
    EXPECT_EQ(layout->getZOrder(), std::vector<int32>{0});
    ArchiveRoundTrip trip;
    ASSERT_TRUE(trip.save(*layout));
    Held<UWindowLayout> back(new UWindowLayout);
    EXPECT_TRUE(trip.load(*back));

    // A layout the reader would refuse is not written.
    layout->getZOrder() = {0, 0};
    // Two entries against one state are more than the reader accepts, so saving fails rather than
    // producing bytes that cannot be read back.
    EXPECT_FALSE(trip.save(*layout));
    // Emptied first, so that the name, one character above the limit, is the one reason left for
    // the second refusal.
    layout->getZOrder().clear();
    layout->setName(String(std::string(FString::kMaxStreamCount + 1, 'n').c_str()));
    EXPECT_FALSE(trip.save(*layout));
}

TEST(UWindowLayoutForms, TheBinaryFormReadsBackWholeAndACopyIsDeep) {
    Held<UWindowLayout> layout(sampleLayout());
    ArchiveRoundTrip trip;
    ASSERT_TRUE(trip.save(*layout));
    keepSeed(0, "layout.bin", savedBytes(*layout));
    Held<UWindowLayout> back(new UWindowLayout);
    ASSERT_TRUE(trip.load(*back));
    // Unlike the attribute form, this keeps kWorkspace as well as the lock and the captured mark.
    EXPECT_EQ(back->getFlags(), layout->getFlags());  // the whole word
    EXPECT_EQ(back->getScreenWidth(), 1024);
    EXPECT_EQ(back->getName().compareFrom(0, layout->getName()), 0);
    expectSameStates(*layout, *back);

    Held<UWindowLayout> copy(static_cast<UWindowLayout*>(layout->clone()));
    expectSameStates(*layout, *copy);
    // Different tree objects: a change to the copy's tree must not show in the original.
    EXPECT_NE(copy->getState(0)->getTree(), layout->getState(0)->getTree());
    EXPECT_EQ(copy->getID(), 7);
}

TEST(UWindowLayoutForms, TheBinaryReaderTakesVersionsThreeToSixWithinItsLimits) {
    Held<FAttributes> empty(new FAttributes);
    // Writes a layout field by field: version, name, state count and trees, order count and
    // entries, flags, and from version 5 on the screen size. Version 3 has a further 16-bit word
    // before the name and blobs in place of trees, so it cannot be built here and has its own test
    // below.
    auto layoutOf = [&](int32 version, int32 states, int32 zCount) {
        auto bytes = std::make_unique<Bytes>();
        bytes->i32(version).text("L").i32(states);
        for (int32 i = 0; i < states; i++) bytes->tree(*empty);
        bytes->i32(zCount);
        for (int32 i = 0; i < zCount; i++) bytes->i32(i);
        bytes->i16(int16(UWindowLayout::kCaptured));
        // A version 4 stream ends after the flags, which is why its expected screen width is 0 and
        // not 800.
        if (version >= 5)
            bytes->i32(800).i32(600);
        return bytes;
    };
    // The limits are tried from both sides: 1000 states are read and 1001 refused; with 3 states,
    // 3 order entries are read and 4 refused. The expected width of 0 also checks that a refused
    // read has not set the screen size.
    struct Case {
        const char* what;
        int32 version, states, zCount;
        bool read;
        int32 screenWidth;
    } const cases[] = {
        {"version 2", 2, 0, 0, false, 0},
        {"version 4 has no screen size", 4, 2, 2, true, 0},
        {"version 5", 5, 2, 1, true, 800},
        {"version 6 reads as 5", 6, 1, 0, true, 800},
        {"1000 states", 5, 1000, 0, true, 800},
        {"1001 states", 5, 1001, 0, false, 0},
        {"a z count of the states", 5, 3, 3, true, 800},
        {"one more z entry than states", 5, 3, 4, false, 0},
    };
    for (const Case& c : cases) {
        Held<UWindowLayout> layout(new UWindowLayout);
        EXPECT_EQ(layoutOf(c.version, c.states, c.zCount)->loadInto(*layout), c.read) << c.what;
        EXPECT_EQ(layout->getScreenWidth(), c.screenWidth) << c.what;
        if (c.read) {
            EXPECT_EQ(layout->countStates(), c.states) << c.what;
        }
    }
}

TEST(UWindowLayoutForms, UntrustedCountsAndSizesAreRefusedBeforeAnythingIsAllocated) {
    // Counts that the bytes left cannot hold, a blob above the limit and a
    // stream that ends early.
    std::function<void(Bytes&)> streams[] = {
        [](Bytes& b) { b.i32(5).text("L").i32(1000); },
        [](Bytes& b) { b.i32(5).text("L").i32(0).i32(0x7FFFFFFF); },
        [](Bytes& b) { b.i32(3).i16(1).text("L").i32(1).text("F").i32(0xFFFFF + 1); },
        [](Bytes& b) { b.i32(3).i16(1).text("L").i32(1).text("F").i32(0xFFFFF); },
        [](Bytes& b) { b.i32(5).text("L").i32(0).i32(0).i16(2); },
        [](Bytes& b) { b.i32(-1); },
    };
    // In turn: 1000 states, a permitted count, with no bytes behind it; a huge order count; a blob
    // size one above 0xFFFFF; a blob of exactly 0xFFFFF bytes without its data; a version 5 form
    // that stops after the flags; and a lone version of -1.
    for (auto& fill : streams) {
        Bytes bytes;
        fill(bytes);
        Held<UWindowLayout> layout(new UWindowLayout);
        EXPECT_FALSE(bytes.loadInto(*layout));
        // States must not be left behind in the layout by a read that failed halfway.
        EXPECT_EQ(layout->countStates(), 0);
    }
}

TEST(UWindowLayoutForms, TheOldFormKeepsTheBlobInItsByteOrderAndRestoresNoWindow) {
    Bytes bytes;
    // Version 3, byte order 0, the layout's name, one state with its factory ID, and a blob length
    // of 4 that the next integer fills exactly.
    bytes.i32(3).i16(0).text("Old").i32(1).text("Mixer").i32(4);
    bytes.stream.writeInt32(0x01020304);
    // One order entry pointing at state 0, then the flags. The form ends here, without a screen
    // size.
    bytes.i32(1).i32(0).i16(int16(UWindowLayout::kCaptured | UWindowLayout::kLocked));
    Held<UWindowLayout> layout(new UWindowLayout);
    ASSERT_TRUE(bytes.loadInto(*layout));
    ASSERT_EQ(layout->countStates(), 1);
    UWindowState* state = layout->getState(0);
    EXPECT_EQ(state->getFactoryID().compareFrom(0, ConstString("Mixer")), 0);
    EXPECT_EQ(state->getBlob()->getSize(), 4);
    // The byte order is the 16-bit word that followed the version; it stands once in the stream
    // and is passed on to the state's blob.
    EXPECT_EQ(state->getBlob()->getByteOrder(), 0);
    EXPECT_EQ(state->getTree(), nullptr);
    EXPECT_TRUE(layout->isLocked());
    URect frame;
    String id;
    // Frames are read from the tree, and an old state has just a blob.
    EXPECT_FALSE(state->getFrame(frame, id));
}

TEST(UWindowLayoutForms, AStoredFrameNeedsAPositionAndAWindowThatIsNotMinimised) {
    Held<UWindowState> sized(stateAt("A", 5, 6, 100, 50));
    Held<UWindowState> unsized(stateAt("B", 30, 40));
    Held<UWindowState> minimised(stateAt("C", 1, 1, 10, 10));
    minimised->getTree()->setInt64("Minimized", 1);
    Held<UWindowState> bare(new UWindowState("D"));
    // An empty tree and no tree at all are separate cases, and both must be refused.
    Held<FAttributes> noPosition(new FAttributes);
    Held<UWindowState> lost(new UWindowState("E"));
    lost->setTree(noPosition.get());

    URect frame;
    String id;
    ASSERT_TRUE(sized->getFrame(frame, id));
    // Right and bottom are position plus size: 5 + 100 = 105 and 6 + 50 = 56. The id filled in is
    // the state's factory ID.
    EXPECT_TRUE(frame.isEqual(Rect(5, 6, 105, 56)));
    EXPECT_EQ(id.compareFrom(0, ConstString("A")), 0);
    ASSERT_TRUE(unsized->getFrame(frame, id));
    // Without a stored size the frame is 10 by 10: 30 + 10 = 40 and 40 + 10 = 50.
    EXPECT_TRUE(frame.isEqual(Rect(30, 40, 40, 50)));
    EXPECT_FALSE(minimised->getFrame(frame, id));
    EXPECT_FALSE(bare->getFrame(frame, id));
    EXPECT_FALSE(lost->getFrame(frame, id));
}

TEST(UWindowLayoutForms, AStoredFrameAtTheEdgeOfTheCoordinatesStopsThereInsteadOfWrapping) {
    constexpr int32 kMax = std::numeric_limits<int32>::max();
    constexpr int32 kMin = std::numeric_limits<int32>::min();
    Held<UWindowState> far(stateAt("A", kMax, kMax - 5, 100, 50));
    Held<UWindowState> unsized(stateAt("B", kMax - 3, 0));
    Held<UWindowState> backwards(stateAt("C", kMin, kMin, 0, 0));
    Held<FAttributes> shrinking(new FAttributes);
    // Written by hand because stateAt takes a negative width to mean no size. The tree set below
    // replaces the one the helper made.
    UPoint position(kMin + 2, 0), size(-10, -1);
    shrinking->setObjectAttributes("Position", &position);
    shrinking->setObjectAttributes("Size", &size);
    backwards->setTree(shrinking.get());

    URect frame;
    String id;
    ASSERT_TRUE(far->getFrame(frame, id));
    // kMax + 100 and kMax - 5 + 50 both exceed the range, so right and bottom stop at kMax; a
    // wrapped sum would be negative.
    EXPECT_TRUE(frame.isEqual(Rect(kMax, kMax - 5, kMax, kMax)));
    ASSERT_TRUE(unsized->getFrame(frame, id));
    // The default size is limited as well: kMax - 3 + 10 stops at kMax, while 0 + 10 stays 10.
    EXPECT_TRUE(frame.isEqual(Rect(kMax - 3, 0, kMax, 10)));
    ASSERT_TRUE(backwards->getFrame(frame, id));
    // kMin + 2 - 10 stops at kMin and 0 - 1 gives -1. A negative size is not refused, so right may
    // lie left of left.
    EXPECT_TRUE(frame.isEqual(Rect(kMin + 2, 0, kMin, -1)));
}

TEST(UWindowManagerForms, TheManagerStreamKeepsItsLayoutsFlagsAndIndexAndIgnoresOtherVersions) {
    Held<UWindowManager> manager(new UWindowManager);
    manager->getGlobalLayouts().append(sampleLayout());
    manager->getGlobalLayouts().append(new UWindowLayout);
    // On in a new manager, so turning it off shows that the stored flags replace the defaults on
    // reading.
    manager->setAutoInstantiate(false);
    manager->setUseLayoutIDs(true);
    ArchiveRoundTrip trip;
    ASSERT_TRUE(trip.save(*manager));
    keepSeed(1, "manager.bin", savedBytes(*manager));

    // The document's part and the global layouts as an attribute tree in an
    // object archive.
    Held<FAttributes> tree(new FAttributes);
    manager->initWorkspaces(nullptr);
    manager->saveAttributes(*tree);
    manager->saveDocumentState(*tree);
    Held<FMemoryStream> archived(new FMemoryStream);
    {
        // The block ends the writer before the bytes are taken from the stream below.
        FNewArchive writer(archived.get(), FArchive::kWriting);
        ASSERT_TRUE(writer.writeObject(tree.get()));
    }
    keepSeed(3, "document.bin",
             std::vector<uint8>(archived->getData(), archived->getData() + archived->getSize()));

    Held<UWindowManager> back(new UWindowManager);
    // The bytes in trip were saved before initWorkspaces was called, so no active layout is
    // expected in them.
    ASSERT_TRUE(trip.load(*back));
    EXPECT_EQ(back->getFlags() & UWindowManager::kStoredFlags, UWindowManager::kUseLayoutIDs);
    ASSERT_EQ(back->getGlobalLayouts().getCount(), 2);
    EXPECT_EQ(back->getStoredIndex(), -1);

    // Version 2: nothing read, nothing changed, still a success.
    Bytes other;
    other.i32(2).i16(0x70);
    Held<UWindowManager> untouched(new UWindowManager);
    EXPECT_TRUE(other.loadInto(*untouched));
    EXPECT_EQ(untouched->getFlags(), UWindowManager::kAutoInstantiate);

    // A copy has its own layouts, and its active ones are its own copies.
    back->initWorkspaces(nullptr);
    back->setActiveLayout(static_cast<UWindowLayout*>(back->getGlobalLayouts().at(1)));
    Held<UWindowManager> copy(static_cast<UWindowManager*>(back->clone()));
    ASSERT_EQ(copy->getGlobalLayouts().getCount(), 2);
    EXPECT_NE(copy->getGlobalLayouts().at(0), back->getGlobalLayouts().at(0));
    EXPECT_EQ(copy->getActiveWorkspace(), copy->getWorkspace(0));
    EXPECT_NE(copy->getActiveWorkspace(), back->getActiveWorkspace());
    // The active layout is carried over by its place in the list: the second layout was active, so
    // the copy points at its own second one.
    EXPECT_EQ(copy->getActiveLayout(), copy->getGlobalLayouts().at(1));
}

TEST(UWindowManagerForms, ALayoutListWithAnIndexAnswersTheLayoutThere) {
    Held<CmLinkedList> list(new CmLinkedList);
    list->setOwnership(CmContainer::kOwns);
    list->append(new UWindowLayout);
    list->append(sampleLayout());
    // With two layouts in the list, 1 names the last one, 5 lies past the end and -1 names none.
    for (int32 index : {1, 5, -1}) {
        MemoryStream stream;
        {
            TestArchive writer(stream, FArchive::kWriting);
            ASSERT_TRUE(UWindowManager::writeLayoutList(writer, *list));
            // The index follows the list directly, so the reader has to consume exactly the list's
            // bytes to find it.
            stream.writeInt32(index);
        }
        stream.rewind();
        if (index == 1)
            keepSeed(2, "list.bin", stream.bytes());
        TestArchive reader(stream, FArchive::kReading);
        Held<UWindowLayout> found(UWindowManager::readLayoutListAndIndex(reader));
        if (index == 1) {
            ASSERT_TRUE(found);
            EXPECT_EQ(found->countStates(), 3);
            // One reference means that the layout has outlived the list it was read into and that
            // the Held is its sole owner.
            EXPECT_EQ(found->getReferenceCount(), 1);
        } else {
            EXPECT_FALSE(found) << index;
        }
    }
    // A marker of -1 is no list; a list announcing more layouts than bytes
    // is refused at once.
    Bytes none;
    none.i32(-1);
    none.stream.rewind();
    TestArchive noneReader(none.stream, FArchive::kReading);
    Held<CmLinkedList> read(new CmLinkedList);
    EXPECT_TRUE(UWindowManager::readLayoutList(noneReader, *read));
    EXPECT_EQ(read->getCount(), 0);
    Bytes huge;
    // Marker 0 announces a list, and the count of 100000 has no bytes after it.
    huge.i32(0).i32(100000);
    huge.stream.rewind();
    TestArchive hugeReader(huge.stream, FArchive::kReading);
    EXPECT_FALSE(UWindowManager::readLayoutList(hugeReader, *read));
}

TEST(UWindowManagerForms, TheAttributeFormHoldsTheGlobalLayoutsAndTheThreeSwitches) {
    Held<UWindowManager> manager(new UWindowManager);
    manager->getGlobalLayouts().append(sampleLayout());
    manager->setUseProjectLayouts(true);
    Held<FAttributes> tree(new FAttributes);
    ASSERT_TRUE(manager->saveAttributes(*tree));
    EXPECT_EQ(tree->getIntValue("UseProjectLayouts"), 1);
    EXPECT_EQ(tree->getIntValue("AutoInstantiate"), 1);

    Held<UWindowManager> back(new UWindowManager);
    // Turned off beforehand, so that the stored 1 has to turn it on again.
    back->setAutoInstantiate(false);
    ASSERT_TRUE(back->loadAttributes(*tree));
    EXPECT_TRUE(back->usesProjectLayouts());
    EXPECT_TRUE(back->autoInstantiates());
    EXPECT_FALSE(back->usesLayoutIDs());
    ASSERT_EQ(back->getGlobalLayouts().getCount(), 1);
    EXPECT_EQ(static_cast<UWindowLayout*>(back->getGlobalLayouts().at(0))->getID(), 7);

    // Absent switches leave the flags as they are.
    Held<FAttributes> bare(new FAttributes);
    back->setUseLayoutIDs(true);
    back->loadAttributes(*bare);
    EXPECT_TRUE(back->usesLayoutIDs());
    // The list is treated unlike the switches: a form without layouts empties it.
    EXPECT_EQ(back->getGlobalLayouts().getCount(), 0);
}
