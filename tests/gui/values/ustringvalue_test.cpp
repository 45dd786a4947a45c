/*
 * Checks a text value, a list of strings whose number is the selected index, and a recent list
 * that keeps the newest entry first. Changes are followed on two paths: a watcher hears signals
 * once deliverChanges has run, while a target counts the edits performed on it. Each kind is also
 * saved and loaded, through attributes, the binary archive or both, and the two forms treat
 * strings already in a list differently. Targets live on the stack and are detached before a test
 * ends, since they are destroyed before the value that points to them. The last test sets text on
 * two threads while a third reads it.
 */
#include "gui/values/ustringvalue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "containers/cmstring.h"
#include "containers/fattributes.h"
#include "support/archiveroundtrip.h"
#include "valuetesting.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

std::vector<std::string> stringsOf(UStringListValue& list) {
    std::vector<std::string> out;
    for (int32 i = 0; i < list.getCount(); i++) out.push_back(asciiOf(String(list.getString(i))));
    return out;
}

// The constructor takes a null-terminated array, so the null is added here. The array dies on
// return, which means the list must not hold on to it. The caller owns the new list.
UStringListValue* listOf(std::initializer_list<const char16*> texts) {
    std::vector<const char16*> array(texts);
    array.push_back(nullptr);
    return new UStringListValue(array.data());
}

}  // namespace

TEST(UStringValue, SignalsChangesAndTellsTheTargetOnEveryPerform) {
    Owned<UStringValue> value(new UStringValue(u"abc"));
    EXPECT_EQ(0x201u, value->getFlags());
    EXPECT_EQ(1, value->getValue());
    ValueWatcher watcher(value.get());
    RecordingTarget target;
    value->setTarget(&target, 0, false);
    value->setString(u"abc");
    deliverChanges();
    // Setting the text it already has is no change, so even after delivery nothing is heard.
    EXPECT_TRUE(watcher.heard.empty());
    // Performing reaches the target even when the text stays the same; plain setString never adds
    // to its edits here.
    value->setStringAndPerform(u"abc");
    EXPECT_EQ(1, target.edits());
    value->setString(u"");
    // As a number the value tells whether there is text: 1 for "abc", 0 for the empty string.
    EXPECT_EQ(0, value->getValue());

    Owned<UIntValue> integer(new UIntValue(0, 5));
    // An integer value is no source of text: the assignment is ignored and the target is not told.
    value->assignValue(integer.get());
    EXPECT_EQ(1, target.edits());
    Owned<UStringValue> other(new UStringValue(u"xyz"));
    // Assigning from another string value takes its text and also performs, which brings the edits
    // from 1 to 2.
    value->assignValue(other.get());
    EXPECT_EQ("xyz", textOf(*value.get()));
    EXPECT_EQ(2, target.edits());
    value->setTarget(nullptr, 0, false);
}

TEST(UStringValue, PersistsInBothForms) {
    Owned<UStringValue> value(new UStringValue(u"Pulsar"));
    Owned<FAttributes> attributes(new FAttributes);
    EXPECT_TRUE(value->saveAttributes(*attributes.get()));
    Owned<UStringValue> copy(new UStringValue);
    EXPECT_TRUE(copy->loadAttributes(*attributes.get()));
    EXPECT_EQ("Pulsar", textOf(*copy.get()));

    ArchiveRoundTrip trip;
    ASSERT_TRUE(trip.save(*value.get()));
    Owned<UStringValue> loaded(new UStringValue(u"old"));
    ASSERT_TRUE(trip.load(*loaded.get()));
    EXPECT_EQ("Pulsar", textOf(*loaded.get()));
    // With the last two bytes cut off the stored text is incomplete, and the load has to report
    // that.
    trip.stream.memory.bytes.resize(trip.stream.memory.bytes.size() - 2);
    EXPECT_FALSE(trip.load(*loaded.get()));
}

TEST(UStringListValue, RangeFollowsTheList) {
    Owned<UStringListValue> list(listOf({u"Anna", u"Carl", u"Dora"}));
    EXPECT_EQ(0x203u, list->getFlags());
    EXPECT_EQ(0, list->getMin());
    // The range is always 0 to count - 1, so three strings give a maximum of 2.
    EXPECT_EQ(2, list->getMax());
    EXPECT_EQ(0, list->getValue());
    EXPECT_EQ("Anna", textOf(*list.get()));
    list->removeAll();
    // With no strings, minimum, maximum and value all become -1, which no string index can be.
    EXPECT_EQ(-1, list->getMin());
    EXPECT_EQ(-1, list->getMax());
    EXPECT_EQ(-1, list->getValue());
    EXPECT_EQ("", textOf(*list.get()));
    EXPECT_EQ(nullptr, list->getString(0));
}

TEST(UStringListValue, SortedPrependedAndInsertedStrings) {
    Owned<UStringListValue> list(listOf({u"Anna", u"Carl"}));
    list->addStringSorted(u"Bob");
    list->addStringSorted(u"Zoe");
    EXPECT_EQ((std::vector<std::string>{"Anna", "Bob", "Carl", "Zoe"}), stringsOf(*list.get()));
    list->setValue(1);
    list->prependString(u"Adam");
    // The selection stays with its string, not its index: Bob moves from 1 to 2 when Adam goes in
    // front.
    EXPECT_EQ(2, list->getValue());
    EXPECT_EQ("Bob", textOf(*list.get()));
    // The list holds five strings now. Index 9 lies past the end and is refused, while 5 equals
    // the count and appends.
    EXPECT_FALSE(list->insertString(9, u"far"));
    EXPECT_TRUE(list->insertString(5, u"end"));
    EXPECT_FALSE(list->replaceString(-1, u"x"));
    EXPECT_TRUE(list->replaceString(0, u"Ada"));
    EXPECT_TRUE(list->contains(u"Ada"));
    // Six strings have the indices 0 to 5, so 6 is refused; removing 5 leaves five strings and a
    // maximum of 4.
    EXPECT_FALSE(list->removeAt(6));
    EXPECT_TRUE(list->removeAt(5));
    EXPECT_EQ(4, list->getMax());
}

TEST(UStringListValue, TextSelectsAListedString) {
    Owned<UStringListValue> list(listOf({u"Anna", u"Bob", u"Carl"}));
    RecordingTarget target;
    list->setTarget(&target, 0, false);
    // A text that is not in the list leaves the selection alone and performs nothing.
    list->fromString(u"Nobody");
    EXPECT_EQ(0, list->getValue());
    EXPECT_EQ(0, target.edits());
    list->fromString(u"Carl");
    EXPECT_EQ(2, list->getValue());
    EXPECT_EQ(1, target.edits());
    // Carl is selected already, so choosing it again adds no edit.
    list->selectString(u"Carl");
    EXPECT_EQ(1, target.edits());
    list->setTarget(nullptr, 0, false);
}

TEST(UStringListValue, BinaryLoadAppendsAndStopsAtTheEnd) {
    Owned<UStringListValue> list(listOf({u"one", u"two"}));
    ArchiveRoundTrip trip;
    ASSERT_TRUE(trip.save(*list.get()));
    Owned<UStringListValue> loaded(listOf({u"zero"}));
    // The binary form adds to what the list holds, so zero stays in front of the two loaded
    // strings.
    ASSERT_TRUE(trip.load(*loaded.get()));
    EXPECT_EQ((std::vector<std::string>{"zero", "one", "two"}), stringsOf(*loaded.get()));
    EXPECT_EQ(2, loaded->getMax());

    // A count far beyond the strings that follow: reading stops at the end.
    trip.stream.memory.bytes[0] = 0x10;
    Owned<UStringListValue> hostile(new UStringListValue);
    // The load reports failure, yet the strings read before the end remain in the list.
    EXPECT_FALSE(trip.load(*hostile.get()));
    EXPECT_EQ((std::vector<std::string>{"one", "two"}), stringsOf(*hostile.get()));
}

TEST(UStringListValue, AttributesHoldTheSelectionAndTheStrings) {
    Owned<UStringListValue> list(listOf({u"a", u"b", u"c"}));
    list->setValue(2);
    Owned<FAttributes> attributes(new FAttributes);
    list->saveAttributes(*attributes.get());
    Owned<UStringListValue> copy(listOf({u"x"}));
    // Unlike the binary form, attributes replace the list: x is gone afterwards.
    copy->loadAttributes(*attributes.get());
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), stringsOf(*copy.get()));
    EXPECT_EQ(2, copy->getValue());
}

TEST(URecentStringListValue, KeepsTheLatestFirstWithinItsLimit) {
    Owned<URecentStringListValue> recent(new URecentStringListValue(5));
    for (const char16* text : {u"1", u"2", u"3", u"4", u"5"}) recent->addString(text);
    EXPECT_EQ((std::vector<std::string>{"5", "4", "3", "2", "1"}), stringsOf(*recent.get()));
    // A sixth entry pushes out the oldest one, "1".
    recent->addString(u"6");
    EXPECT_EQ((std::vector<std::string>{"6", "5", "4", "3", "2"}), stringsOf(*recent.get()));
    // A text already listed moves to the front instead of appearing twice, so the count stays 5.
    recent->addString(u"3");
    EXPECT_EQ((std::vector<std::string>{"3", "6", "5", "4", "2"}), stringsOf(*recent.get()));
    // Lowering the limit trims at once and keeps the newest entries.
    recent->setMaxRecent(2);
    EXPECT_EQ((std::vector<std::string>{"3", "6"}), stringsOf(*recent.get()));
}

TEST(URecentStringListValue, ListLoadedPastItsLimitIsTrimmedOnTheNextAdd) {
    Owned<FAttributes> attributes(new FAttributes);
    Owned<UStringListValue> long5(listOf({u"a", u"b", u"c", u"d", u"e"}));
    long5->saveAttributes(*attributes.get());
    // Puts a limit of 2 beside five saved strings, a state that adding strings alone would not
    // produce.
    attributes->setInt64("Max Recent", 2);
    Owned<URecentStringListValue> recent(new URecentStringListValue(5));
    recent->loadAttributes(*attributes.get());
    EXPECT_EQ(2, recent->getMaxRecent());
    // Loading takes over the limit but keeps all five strings until the next add.
    EXPECT_EQ(5, recent->getCount());
    recent->addString(u"new");
    EXPECT_EQ((std::vector<std::string>{"new", "a"}), stringsOf(*recent.get()));

    Owned<URecentStringListValue> none(new URecentStringListValue(0));
    // Even with a limit of 0 the entry just added is kept, so the list holds one string, the
    // latest.
    none->addString(u"x");
    none->addString(u"y");
    EXPECT_EQ((std::vector<std::string>{"y"}), stringsOf(*none.get()));
}

TEST(UStringValueThreaded, TextSetOnWorkersIsReadWhole) {
    Owned<UStringValue> value(new UStringValue(u"start"));
    ValueWatcher watcher(value.get());
    std::atomic<bool> stop{false};
    std::vector<std::thread> writers;
    for (int32 w = 0; w < 2; w++) {
        // w is captured by value because the loop changes it while the thread runs; the rest is
        // shared by reference and outlives the threads, which are joined below.
        writers.emplace_back([&, w] {
            // The texts differ in length and letters, so a read mixing an old and a new text would
            // match none of the four allowed strings.
            const char16* texts[2] = {w ? u"uploading block" : u"verifying", u"done"};
            for (int32 i = 0; i < 2000; i++) {
                value->setString(texts[i % 2]);
                value->setEnabled(i % 3 != 0);
            }
        });
    }
    std::thread reader([&] {
        while (!stop.load()) {
            String text;
            value->toString(text);
            std::string seen = asciiOf(text);
            EXPECT_TRUE(seen == "start" || seen == "uploading block" || seen == "verifying" ||
                        seen == "done")
                << seen;
            value->isEnabled();
        }
    });
    // The writers are joined before stop is set, so the reader keeps reading until all writing has
    // ended.
    for (std::thread& writer : writers) writer.join();
    stop = true;
    reader.join();
    deliverChanges();
    EXPECT_FALSE(watcher.heard.empty());
}
