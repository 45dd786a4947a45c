/*
 * Checks a container that creates values of several types, finds them by name or tag, and reads,
 * sets, saves and restores them through those keys. A test adds values with a target, a tag and a
 * name, works on them through the container's one-value calls, and often loads the saved state
 * into a second container filled the same way. Saved entries are matched by name, so both
 * containers must use the same names. The two load paths differ: loading from defaults stops at a
 * named key that is missing, while loading from attributes skips it. One test runs lookups and
 * setters on three threads, and the last covers an enabler that remembers the state it changed.
 */
#include "gui/values/uvaluecontainer.h"

#include <gtest/gtest.h>

#include <thread>

#include "containers/fattributes.h"
#include "gui/values/ustringvalue.h"
#include "gui/values/uvalueproxy.h"
#include "support/memorydefaults.h"
#include "valuetesting.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// The loader's status values, tags 5200 to 5208, in the order it makes them.
struct LoaderValue {
    int32 tag;
    const char* name;
    // Chooses between a string value and an on/off value in fillLoader.
    bool text;
};
// The tags are not in ascending order: 5202 stands before 5201 and 5205 before 5204. A position in
// this table therefore cannot be worked out from a tag.
const LoaderValue kLoaderValues[] = {
    {5200, "qortaCoreVersion", true},
    {5202, "firmwareUploadStatus", true},
    {5201, "qortaMidiVersion", true},
    {5203, "firmwareVersion", true},
    {5205, "firmwareUploadStatusVisible", false},
    {5204, "firmwareUploadProgress", true},
    {5206, "firmwareUploadProcess", false},
    {5207, "firmwareVerifyStatus", true},
    {5208, "firmwareUploadBusy", false},
};

// Adds the values in table order. A null target is allowed, and the tests here pass one.
void fillLoader(UValueContainer& container, FObject* target) {
    for (const LoaderValue& entry : kLoaderValues) {
        if (entry.text)
            container.addStringValue(target, entry.tag, entry.name);
        else
            container.addBoolValue(target, entry.tag, entry.name);
    }
}

}  // namespace

TEST(UValueContainer, FindsValuesByNameAndTag) {
    Owned<UValueContainer> container(new UValueContainer);
    UValue* first = container->addIntValue(0, 10, nullptr, 1, "twin");
    // A duplicate name is accepted. Lookup by name returns the value added first; the second can
    // still be reached by its tag.
    container->addIntValue(0, 10, nullptr, 2, "twin");
    UValue* unnamed = container->addBoolValue(nullptr, 3, nullptr);
    UValue* empty = container->addBoolValue(nullptr, 4, "");
    EXPECT_EQ(first, container->getValue("twin"));
    // An empty name finds nothing, even though a value was added with one. Such values are reached
    // by tag or index.
    EXPECT_EQ(nullptr, container->getValue(""));
    EXPECT_EQ(nullptr, container->getValue(nullptr));
    EXPECT_EQ(unnamed, container->getValueByTag(3));
    EXPECT_EQ(empty, container->getValueByTag(4));
    EXPECT_STREQ("twin", container->getNameOfTag(2));
    EXPECT_EQ(nullptr, container->getNameOfTag(99));
    // Indexes count from zero in the order of adding, so the third value has index 2.
    EXPECT_EQ(2, container->indexOfValue(unnamed));
    // Removal must clear the lookups by name and by tag too, or they would hand out values that
    // are gone.
    container->removeAllValues();
    EXPECT_EQ(nullptr, container->getValue("twin"));
    EXPECT_EQ(nullptr, container->getValueByTag(1));
}

TEST(UValueContainer, TargetOrTagAndTheOneValueOperations) {
    // The target outlives the values that name it.
    RecordingTarget target;
    Owned<UValueContainer> container(new UValueContainer);
    UValue* toggled = container->addBoolValue(&target, 100, "upload");
    EXPECT_EQ(&target, toggled->getTarget());
    EXPECT_EQ(100, toggled->getTag());
    container->addFloatValue(0.0f, 1.0f, nullptr, 7, "level");
    container->addStringValue(nullptr, 8, "path");

    // Both toggles, by tag and by name, act on the same value, 0 to 1 and back to 0, and each
    // tells the target: two edits.
    container->toggleOf(100);
    EXPECT_EQ(1, container->getIntOf(100));
    container->toggleByName("upload");
    EXPECT_EQ(0, container->getIntByName("upload"));
    EXPECT_EQ(2, target.edits());
    // An unknown tag answers -1, while an unknown name answers 0. Neither can be told from a real
    // value by the number alone.
    EXPECT_FLOAT_EQ(-1.0f, container->getFloatOf(99));
    EXPECT_FLOAT_EQ(0.0f, container->getFloatByName("missing"));
    container->setFloatOf(7, 0.25f);
    EXPECT_FLOAT_EQ(0.25f, container->getFloatByName("level"));
    container->setStringOf(8, u"/tmp/a.chf");
    container->setStringOf(7, u"ignored");
    String text(u"untouched");
    // A failed lookup reports false and leaves the caller's string as it was, so a preset text can
    // serve as the fallback.
    EXPECT_FALSE(container->toStringOf(99, text));
    EXPECT_EQ("untouched", asciiOf(text));
    EXPECT_TRUE(container->toStringByName("path", text));
    EXPECT_EQ("/tmp/a.chf", asciiOf(text));
    EXPECT_FALSE(container->fromStringOf(99, u"1"));
    // The value with this tag exists but is not a proxy, so the answer is null.
    EXPECT_EQ(nullptr, container->getProxyOf(7));
}

TEST(UValueContainer, TargetContainerGoingAwayLeavesNoDanglingTarget) {
    Owned<UStringValue> survivor(new UStringValue);
    {
        // The inner block ends the container's life while the value that names it as target lives
        // on.
        Owned<UValueContainer> controller(new UValueContainer);
        // Not owned, so the value does not keep the container alive.
        survivor->setTarget(controller.get(), 5, false);
    }
    EXPECT_EQ(nullptr, survivor->getTarget());
    // Has to run without reaching for the container that was destroyed above.
    survivor->setStringAndPerform(u"no one to tell");
}

TEST(UValueContainer, LoaderValuesAreFoundByTagAndName) {
    Owned<UValueContainer> container(new UValueContainer);
    fillLoader(*container.get(), nullptr);
    for (const LoaderValue& entry : kLoaderValues) {
        UValue* byTag = container->getValueByTag(entry.tag);
        ASSERT_NE(nullptr, byTag) << entry.tag;
        EXPECT_EQ(byTag, container->getValue(entry.name));
        // The class check shows that the right kind was made: true for the text entries, false for
        // the on/off ones.
        EXPECT_EQ(entry.text, byTag->isOfClass(UStringValue::kClassName, true));
    }
}

TEST(UValueContainerThreaded, ConcurrentLookupsAndTextSettersAreRaceFree) {
    Owned<UValueContainer> container(new UValueContainer);
    fillLoader(*container.get(), nullptr);
    // Each worker walks the nine values 500 times, looking each one up both ways and then changing
    // it. The seed shifts the starting entry, so the three threads begin on neighbouring values
    // and meet on the same ones as they drift.
    auto worker = [&](int32 seed) {
        for (int32 i = 0; i < 500; i++) {
            const LoaderValue& entry = kLoaderValues[(i + seed) % 9];
            UValue* value = container->getValueByTag(entry.tag);
            EXPECT_EQ(value, container->getValue(entry.name));
            // Seed 0 writes a different text from the other seeds, so threads compete for the same
            // string. No text is compared afterwards, since which write came last is not fixed.
            if (entry.text)
                container->setStringOf(entry.tag, seed ? u"block 3 of 9" : u"verifying");
            else
                container->setEnabledOf(entry.tag, (i & 1) != 0);
        }
    };
    std::thread upload(worker, 1);
    std::thread midi(worker, 2);
    // The third worker runs on the test's own thread, which then goes on reading one text while
    // the other two may still be writing it.
    worker(0);
    for (int32 i = 0; i < 500; i++) {
        String text;
        container->toStringOf(5202, text);
    }
    // Both threads must be joined before the container goes out of scope, because the worker
    // captures it by reference. Delivery waits until then too, so no setter runs beside it.
    upload.join();
    midi.join();
    deliverChanges();
}

TEST(UValueContainer, DefaultsStopAtTheFirstMissingKey) {
    // The pool is not passed to the container, which is given only a group name below; the pool's
    // record of requests shows that it was reached. It has to exist before the first store.
    MemoryDefaultPool pool;
    RecordingTarget target;
    Owned<UValueContainer> container(new UValueContainer);
    container->addIntValue(0, 100, &target, 1, "first");
    container->addFloatValue(0.0f, 1.0f, &target, 2, "second");
    container->addStringValue(&target, 3, "third");
    container->setIntOf(1, 42);
    container->setFloatOf(2, 0.1f);
    container->setStringOf(3, u"text");
    EXPECT_TRUE(container->storeToDefaultPool("Uploader"));
    EXPECT_EQ("Uploader/0+", pool.asked.back());

    Owned<UValueContainer> restored(new UValueContainer);
    restored->addIntValue(0, 100, &target, 1, "first");
    restored->addFloatValue(0.0f, 1.0f, &target, 2, "second");
    restored->addStringValue(&target, 3, "third");
    EXPECT_TRUE(restored->loadFromDefaultPool("Uploader"));
    EXPECT_EQ(42, restored->getIntOf(1));
    // Compared exactly on purpose: 0.1 has no exact binary form, so storing and reading back must
    // not lose a bit.
    EXPECT_EQ(0.1f, restored->getFloatOf(2));
    EXPECT_EQ(3, target.edits());

    // Takes away the middle key. "third" is still in the group with its old text, so a load that
    // went on past the gap would bring "text" back.
    pool.group.removeKey("second");
    // Values that differ from the stored ones show how far the load gets: "first" returns to 42,
    // "third" stays empty.
    restored->setIntOf(1, 0);
    restored->setStringOf(3, u"");
    EXPECT_FALSE(restored->loadFromDefaultPool("Uploader"));
    EXPECT_EQ(42, restored->getIntOf(1));
    String text;
    restored->toStringOf(3, text);
    EXPECT_EQ("", asciiOf(text));

    // Without a name there is no value to store, so the call fails.
    EXPECT_FALSE(restored->storeNamedValue(nullptr, &pool.group, nullptr));
    // The last argument replaces the value's name as the key. The integer is kept as a number,
    // hence no entry among the texts.
    EXPECT_TRUE(restored->storeNamedValue("first", &pool.group, "other key"));
    EXPECT_EQ(42, pool.group.getIntValue("other key"));
    EXPECT_EQ(0u, pool.group.texts.count("other key"));
}

TEST(UValueContainer, AValueWithoutANameIsKeptUnderTheEmptyKeyAndStopsNoOther) {
    // The value without a name sits between two named ones, so a load or store that stopped at it
    // would lose "third".
    auto fill = [](UValueContainer& container) {
        container.addIntValue(0, 100, nullptr, 1, "first");
        container.addIntValue(0, 100, nullptr, 2, nullptr);
        container.addStringValue(nullptr, 3, "third");
    };
    Owned<UValueContainer> container(new UValueContainer);
    fill(*container.get());
    container->setIntOf(1, 11);
    container->setIntOf(2, 22);
    container->setStringOf(3, u"text");
    Owned<FDefaults> group(new FDefaults("Uploader"));
    EXPECT_TRUE(container->storeValuesToDefaults(group.get()));
    EXPECT_EQ(22, group->getIntValue(""));

    Owned<UValueContainer> restored(new UValueContainer);
    fill(*restored.get());
    EXPECT_TRUE(restored->loadValuesFromDefaults(group.get()));
    EXPECT_EQ(11, restored->getIntOf(1));
    EXPECT_EQ(22, restored->getIntOf(2));
    String text;
    restored->toStringOf(3, text);
    EXPECT_EQ("text", asciiOf(text));

    // A group written without the unnamed value's key: the values after it
    // load all the same.
    Owned<FDefaults> older(new FDefaults("Uploader"));
    older->setInt("first", 5);
    older->setText("third", u"older");
    Owned<UValueContainer> reloaded(new UValueContainer);
    fill(*reloaded.get());
    // Still succeeds, unlike a load with a named key missing: the unnamed value keeps its 0 and
    // the values after it are read.
    EXPECT_TRUE(reloaded->loadValuesFromDefaults(older.get()));
    EXPECT_EQ(5, reloaded->getIntOf(1));
    EXPECT_EQ(0, reloaded->getIntOf(2));
    reloaded->toStringOf(3, text);
    EXPECT_EQ("older", asciiOf(text));
}

TEST(UValueContainer, NumbersKeptAsTextByEarlierRunsAreStillRead) {
    Owned<FDefaults> group(new FDefaults("Uploader"));
    // Numbers are stored as numbers now, so the loader has to accept text as well: "42" is read as
    // 42 and "0.25" as 0.25, which a float holds exactly.
    group->setText("first", u"42");
    group->setText("second", u"0.25");
    Owned<UValueContainer> container(new UValueContainer);
    container->addIntValue(0, 100, nullptr, 1, "first");
    container->addFloatValue(0.0f, 1.0f, nullptr, 2, "second");
    EXPECT_TRUE(container->loadValuesFromDefaults(group.get()));
    EXPECT_EQ(42, container->getIntOf(1));
    EXPECT_EQ(0.25f, container->getFloatOf(2));
}

TEST(UValueContainer, AttributesSkipMissingNames) {
    Owned<UValueContainer> container(new UValueContainer);
    container->addIntValue(0, 100, nullptr, 1, "first");
    container->addFloatValue(0.0f, 1.0f, nullptr, 2, "second");
    container->addStringValue(nullptr, 3, "third");
    container->setIntOf(1, 9);
    container->setFloatOf(2, 0.5f);
    container->setStringOf(3, u"kept");
    Owned<FAttributes> attributes(new FAttributes);
    container->saveValuesToAttributes(*attributes.get());
    attributes->setInt64("second", 0);
    // This set has no entry for "second", the value in the middle.
    Owned<FAttributes> gap(new FAttributes);
    gap->setInt64("first", 9);
    gap->setString("third", u"kept", true);

    Owned<UValueContainer> restored(new UValueContainer);
    restored->addIntValue(0, 100, nullptr, 1, "first");
    restored->addFloatValue(0.0f, 1.0f, nullptr, 2, "second");
    restored->addStringValue(nullptr, 3, "third");
    // A number other than the starting 0 shows that the skipped value is left alone rather than
    // reset.
    restored->setFloatOf(2, 0.75f);
    // Returns true in spite of the missing name and goes on to "third", where a load from defaults
    // would have stopped.
    EXPECT_TRUE(restored->loadValuesFromAttributes(*gap.get()));
    EXPECT_EQ(9, restored->getIntOf(1));
    EXPECT_FLOAT_EQ(0.75f, restored->getFloatOf(2));
    String text;
    restored->toStringOf(3, text);
    EXPECT_EQ("kept", asciiOf(text));
}

TEST(UValueContainer, CloneHoldsCopiesOfEveryValue) {
    Owned<UValueContainer> container(new UValueContainer);
    container->addIntValue(0, 10, nullptr, 1, "a");
    container->setIntOf(1, 4);
    Owned<UValueContainer> copy(container->clone());
    ASSERT_NE(nullptr, copy->getValue("a"));
    // The copy has value objects of its own, so a later change in one container does not show in
    // the other.
    EXPECT_NE(container->getValue("a"), copy->getValue("a"));
    EXPECT_EQ(4, copy->getIntByName("a"));
    EXPECT_TRUE(copy->isOfClass("FController", true));
}

TEST(UValueEnabler, RestoresOnlyWhatItChanged) {
    Owned<UValueContainer> container(new UValueContainer);
    UValue* a = container->addBoolValue(nullptr, 1, "a");
    UValue* b = container->addBoolValue(nullptr, 2, "b");
    // Switched off before the enabler sees it, so this state is not the enabler's to undo.
    b->setEnabled(false);
    UValueEnabler enabler;
    enabler.addValues(*container.get());
    enabler.setEnabled(false);
    EXPECT_FALSE(a->isEnabled());
    // Brings back the state each value had before, not simply "on": "a" is enabled again, while
    // "b" stays off.
    enabler.restore();
    EXPECT_TRUE(a->isEnabled());
    EXPECT_FALSE(b->isEnabled());
}
