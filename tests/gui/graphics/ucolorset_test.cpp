/*
 * Exercises a named list of colours together with its change signals, skin overrides, default list
 * and stored forms. The fixture attaches a counting listener to the set before each test, and
 * fill() resets the count, so later checks see the signals of the calls under test. A skin colour
 * is found by a key made of set name, index and entry name, which is why the tests care about
 * where an entry is inserted. The last two tests write the set out and read it into a fresh one,
 * the second from a shortened stream.
 */
#include "gui/graphics/ucolorset.h"

#include <gtest/gtest.h>

#include "base/updatehandler.h"
#include "support/archiveroundtrip.h"
#include "support/fuzzseedfile.h"
#include "support/memorystream.h"
#include "support/schemecolorsdouble.h"
#include "support/testarchive.h"
#include "support/testattributes.h"

using namespace Kestrovan;
using KestrovanTest::ArchiveRoundTrip;
using KestrovanTest::TestAttributes;

namespace {

// Counts the change signals of the set it watches.
struct Listener : CmObject {
    int32 heard = 0;
    void objectUpdated(CmObject*, int32 message) override {
        // Other messages go uncounted.
        if (message == 1)
            ++heard;
    }
};

struct ColorSetTest : ::testing::Test {
    void SetUp() override {
        UpdateHandler::instance(true);
        set.attachDependent(&listener);
    }
    // The listener is declared after the set and so is destroyed before it; detaching here keeps
    // the set from holding a dependent that is gone.
    void TearDown() override { set.detachDependent(&listener); }
    // Appends c0, c1 and so on (-1 means at the end) with the colours 0x102030, 0x204060,
    // 0x306090. Up to five entries no byte carries into the next: 0x30 * 5 is 0xF0.
    void fill(int32 count) {
        set.deferChanges(true);
        for (int32 i = 0; i < count; ++i)
            set.insertColor(String(("c" + std::to_string(i)).c_str()), UColor(uint32(0x102030 * (i + 1))), -1);
        set.deferChanges(false);
        // Has to follow the end of the deferral, whose collected signal would otherwise count
        // toward the test.
        listener.heard = 0;
    }

    UColorSet set{"Y"};
    Listener listener;
    KestrovanTest::SchemeColorsDouble scheme;
};

}  // namespace

TEST_F(ColorSetTest, ReadsOutsideTheListGiveWhiteAndTheRangeText) {
    EXPECT_EQ(set.getCount(), 0);
    EXPECT_EQ(set.getColor(0), UColor(uint32(0xFFFFFF)));
    EXPECT_STREQ(set.getColorName(0).chars8(), "Index out of range!");
    set.insertColor(String("X"), UColor(uint32(1)), -1);
    set.insertColor(String("X"), UColor(uint32(2)), -1);
    // The odd start value shows that findName() writes the index in both outcomes: 1, the later of
    // the two equal names, on success and -1 on failure. The lookup is case-sensitive.
    int32 index = 7;
    EXPECT_TRUE(set.findName(String("X"), index));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(set.findName(String("x"), index));
    EXPECT_EQ(index, -1);
    EXPECT_EQ(set.getColorByName(String("nope")), UColor(uint32(0xFFFFFF)));
    EXPECT_EQ(set.indexOf(UColor(uint32(2))), 1);
}

TEST_F(ColorSetTest, SkinColoursOverrideInsertedColoursByIndexAndName) {
    fill(3);
    // After fill(3) the next appended entry gets index 3, so name X at that place matches this key
    // and its inserted colour is replaced.
    scheme.setSkinColor("ColorSet.Y.3.X", UColor(uint32(0xABCDEF)));
    set.insertColor(String("X"), UColor(uint32(0x000001)), -1);
    EXPECT_EQ(set.getColor(3).getRGB(), 0xABCDEFu);
    EXPECT_EQ(listener.heard, 2);  // the override, then the insertion
    // Inserted at 0 the key is another one.
    set.insertColor(String("X"), UColor(uint32(0x000001)), 0);
    EXPECT_EQ(set.getColor(0).getRGB(), 0x000001u);
    EXPECT_STREQ(set.getColorName(1).chars8(), "c0");
}

TEST_F(ColorSetTest, NotificationsAreSentPerChangeOrOnceWhenDeferred) {
    fill(5);
    // One signal for each of the five entries.
    set.lighten(10);
    EXPECT_EQ(listener.heard, 5);
    listener.heard = 0;
    set.deferChanges(true);
    // Two operations on five entries are held back and come out as a single signal when the
    // deferral ends.
    set.darken(10);
    set.removeAll();
    EXPECT_EQ(listener.heard, 0);
    set.deferChanges(false);
    EXPECT_EQ(listener.heard, 1);
    listener.heard = 0;
    // The set is empty by now, so neither index exists; the two calls together give one signal.
    set.removeColor(-1);
    set.setColor(9, UColor(uint32(0)));
    EXPECT_EQ(listener.heard, 1);
}

TEST_F(ColorSetTest, LightenAndDarkenStopAtWhiteAndBlack) {
    set.insertColor(String("w"), UColor(uint32(0xFFFFFF)), -1);
    set.insertColor(String("g"), UColor(uint32(0x336699)), -1);
    // 300 is more than the 255 an 8-bit channel can hold, so the results have to clamp rather than
    // wrap. Both entries are black after this, and lighten() then takes them from 0 to the other
    // limit.
    set.darken(300);
    EXPECT_EQ(set.getColor(0).getRGB(), 0u);
    set.lighten(300);
    EXPECT_EQ(set.getColor(1).getRGB(), 0xFFFFFFu);
}

TEST_F(ColorSetTest, RestoringDefaultsAppliesSkinColoursOnlyWhenTheCountDiffers) {
    set.insertColor(String("X"), UColor(uint32(0x111111)), -1);
    set.makeDefault();
    set.setColor(0, UColor(uint32(0x222222)));
    scheme.setSkinColor("ColorSet.Y.0.X", UColor(uint32(0x333333)));
    // One entry and one default: the counts agree, so the default colour is put back without
    // asking the skin, although a key now matches.
    set.restoreDefaults();
    EXPECT_EQ(set.getColor(0).getRGB(), 0x111111u);
    // The extra entry makes the counts differ, 2 against 1. The list is then rebuilt, the key for
    // index 0 applies, and the whole rebuild sends one signal.
    set.insertColor(String("Z"), UColor(uint32(0x444444)), -1);
    listener.heard = 0;
    set.restoreDefaults();
    EXPECT_EQ(set.getCount(), 1);
    EXPECT_EQ(set.getColor(0).getRGB(), 0x333333u);
    EXPECT_EQ(listener.heard, 1);
}

TEST_F(ColorSetTest, ArchiveAndAttributeFormsLoadBackEqual) {
    fill(3);
    set.makeDefault();
    // Removed after makeDefault(), so that two current colours stand against three defaults and a
    // mix-up of the lists would show.
    set.removeColor(2);
    for (bool fixed : {true, false}) {
        set.setFixedSize(fixed);
        ArchiveRoundTrip archive;
        ASSERT_TRUE(archive.save(set));
        if (fixed) {
            // The seed is the class name with its closing zero byte, followed by the archive
            // bytes.
            std::vector<uint8> seed{'U', 'C', 'o', 'l', 'o', 'r', 'S', 'e', 't', 0};
            std::vector<uint8> data = archive.stream.bytes();
            seed.insert(seed.end(), data.begin(), data.end());
            KestrovanTest::keepFuzzSeed("archive", "UColorSet", seed.data(), seed.size());
        }
        UColorSet fromArchive;
        ASSERT_TRUE(archive.load(fromArchive));
        TestAttributes attributes;
        ASSERT_TRUE(set.saveAttributes(attributes));
        int64 fixedValue = 0;
        // The return value tells whether the attribute exists: it is written for a fixed-size set
        // and left out otherwise.
        EXPECT_EQ(attributes.getInt64("FixedSize", fixedValue), fixed);
        UColorSet fromAttributes;
        ASSERT_TRUE(fromAttributes.loadAttributes(attributes));
        for (UColorSet* back : {&fromArchive, &fromAttributes}) {
            EXPECT_STREQ(back->getSetName().chars8(), "Y");
            ASSERT_EQ(back->getCount(), 2);
            ASSERT_EQ(back->getDefaultCount(), 3);
            EXPECT_EQ(back->isFixedSize(), fixed);
            for (int32 i = 0; i < 2; ++i) {
                EXPECT_EQ(back->getColor(i), set.getColor(i));
                EXPECT_STREQ(back->getColorName(i).chars8(), set.getColorName(i).chars8());
            }
            // c2 is gone from the current list, so it can come back only through the stored
            // defaults.
            EXPECT_EQ(back->getDefaultColor(2), set.getDefaultColor(2));
            EXPECT_STREQ(back->getDefaultName(2).chars8(), "c2");
        }
    }
}

TEST_F(ColorSetTest, ATruncatedArchiveStopsAtTheFirstFailedRead) {
    fill(2);
    ArchiveRoundTrip archive;
    ASSERT_TRUE(archive.save(set));
    // Cut the stream inside the second colour and claim a huge count.
    auto& bytes = archive.stream.memory.bytes;
    // The last six bytes are the flag and the default count. Two more come off the second colour's
    // six, leaving four, so its last channel cannot be read and just the first entry is kept.
    size_t cut = bytes.size() - 2 /*flag*/ - 4 /*default count*/ - 2;
    bytes.resize(cut);
    UColorSet back;
    EXPECT_FALSE(archive.load(back));
    EXPECT_EQ(back.getCount(), 1);
}
