/*
 * Checks how a value stores, constrains, converts and announces its state, through the class
 * itself and through the interface that asIValue() returns. A change takes two paths: dependents
 * such as ValueWatcher get it from a queue that deliverChanges() empties, while a target is told
 * during the performing call. So the tests call deliverChanges() before reading a watcher, unless
 * notification is immediate or the value has died, but read target calls straight away. Where a
 * target on the stack is declared after its value, it is destroyed first, so the test detaches it
 * with setTarget(nullptr, 0, false) before leaving.
 */
#include "gui/values/uvalue.h"

#include <gtest/gtest.h>

#include "containers/fattributes.h"
#include "gui/values/ustringvalue.h"
#include "support/archiveroundtrip.h"
#include "support/memorystream.h"
#include "support/testarchive.h"
#include "valuetesting.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// An outside target that records what it is told; optionally also an edit
// listener.
class OutsideTarget : public IValueTarget, public IValueEditListener {
public:
    // The flag decides whether getInterface admits to being an edit listener; the C++ type
    // implements both interfaces either way.
    explicit OutsideTarget(bool listens) : listens(listens) {}
    int32 getInterface(const FUID& iid, void** obj) override {
        // The class has two interface bases with separate pointers, so a request for FUnknown must
        // settle on one of them. It gets the IValueTarget part.
        if (iid == IValueTarget::iid || iid == FUnknown::iid) {
            *obj = static_cast<IValueTarget*>(this);
            return kResultOk;
        }
        if (listens && iid == IValueEditListener::iid) {
            *obj = static_cast<IValueEditListener*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    // The constant counts mean references do not govern this object's lifetime. It lives on the
    // test's stack, so a value that owns it can release it without deleting it.
    int32 addReference() override { return 1; }
    int32 dropReference() override { return 1; }
    void valueAttached(IValue*) override {}
    void valueChanged(IValue*, int32 tag) override {
        calls.push_back("changed " + std::to_string(tag));
    }
    void beginEdit(IValue*) override { calls.push_back("begin"); }
    void endEdit(IValue*) override { calls.push_back("end"); }
    bool listens;
    std::vector<std::string> calls;
};

// A wrapping integer view on the plain value's constrain rule.
class RangeValue : public UValue {
public:
    RangeValue(int32 min, int32 max) : min(min), max(max) {}
    // The plain value ignores setMin and setMax, so overriding the two getters is how a test gives
    // its constrain rule a range wider than 0..1.
    int32 getMin() const override { return min; }
    int32 getMax() const override { return max; }
    int32 min, max;
};

}  // namespace

TEST(UValue, PlainValueStoresOnOffAndSignalsOnlyChanges) {
    Owned<UValue> value(new UValue);
    EXPECT_EQ(0x201u, value->getFlags());
    ValueWatcher watcher(value.get());
    // 5 lies above the plain range 0..1 and is clamped to 1.
    value->setValue(5);
    EXPECT_EQ(1, value->getValue());
    value->setValue(1);
    value->setEnabled(true);
    deliverChanges();
    // A heard entry is the message number, a colon and the value at delivery, so "1:1" is message
    // 1 seen with value 1.
    EXPECT_EQ(std::vector<std::string>{"1:1"}, watcher.heard);
    // Disabling counts as a change of its own: the number stays 1, yet the watcher gets a second
    // entry.
    value->setEnabled(false);
    deliverChanges();
    EXPECT_EQ(2u, watcher.heard.size());
    value->setMin(5);
    value->setMax(-3);
    EXPECT_EQ(0, value->getMin());
    EXPECT_EQ(1, value->getMax());
}

TEST(UValue, DeferredChangesReachEachDependentOnceWithTheLastState) {
    Owned<UIntValue> value(new UIntValue(0, 100));
    ValueWatcher first(value.get());
    ValueWatcher second(value.get());
    value->setValue(10);
    value->setValue(20);
    value->setValue(30);
    EXPECT_TRUE(first.heard.empty());
    deliverChanges();
    // The number is read on delivery, not when the change is queued, so the three sets collapse
    // into one entry with 30; 10 and 20 are not seen.
    EXPECT_EQ(std::vector<std::string>{"1:30"}, first.heard);
    EXPECT_EQ(std::vector<std::string>{"1:30"}, second.heard);
}

TEST(UValue, SilencedChangesAreLostAndImmediateOnesArriveAtOnce) {
    Owned<UIntValue> value(new UIntValue(0, 10));
    ValueWatcher watcher(value.get());
    value->enableNotification(false);
    value->setValue(4);
    // Switching notification back on does not make up for the change missed meanwhile. The 4 is
    // stored, but no message was queued for it.
    value->enableNotification(true);
    deliverChanges();
    EXPECT_TRUE(watcher.heard.empty());
    EXPECT_EQ(4, value->getValue());
    value->setImmediateNotification(true);
    value->setValue(5);
    // No deliverChanges() comes before this check, because an immediate change bypasses the queue.
    EXPECT_EQ(std::vector<std::string>{"1:5"}, watcher.heard);
}

TEST(UValue, DestroyedValueSendsMessage2OnceAndNeverItsQueuedChange) {
    // Held by a raw pointer so that the test can drop the last reference at a chosen moment, while
    // the watcher is still attached.
    UIntValue* value = new UIntValue(0, 10);
    ValueWatcher watcher(value);
    value->setValue(3);
    value->dropReference();
    EXPECT_EQ(std::vector<std::string>{"2:-"}, watcher.heard);
    // The change to 3 was still queued when the value died. Delivery must skip it, or it would
    // work on a destroyed object.
    deliverChanges();
    EXPECT_EQ(1u, watcher.heard.size());
}

TEST(UValue, ConstrainWrapsAndClamps) {
    struct Case {
        int32 min, max;
        bool wrapping;
        int32 in, out;
    };
    // Wrapping repeats with period max - min, not with the number of values in the range. Above
    // max the result is min + (in - max - 1) % (max - min): for 0..10, 20 gives 9 % 10 = 9 and 21
    // gives 10 % 10 = 0. Below min it mirrors this from max: -10 gives 10 - 9 = 1 and -11 gives 10
    // again. The range 5..5 has period zero, which cannot be a divisor, and answers 5. The largest
    // int32 gives 2147483636 % 10 = 6.
    const Case cases[] = {
        {0, 10, true, 11, 0},         {0, 10, true, 19, 8},  {0, 10, true, 20, 9},
        {0, 10, true, 21, 0},         {0, 10, true, 25, 4},  {0, 10, true, -1, 10},
        {0, 10, true, -9, 2},         {0, 10, true, -10, 1}, {0, 10, true, -11, 10},
        {0, 10, true, 7, 7},          {0, 1, true, 2, 0},    {0, 1, true, -1, 1},
        {0, 10, false, 15, 10},       {0, 10, false, -3, 0}, {5, 5, true, 9, 5},
        {0, 10, true, 2147483647, 6},
    };
    for (const Case& c : cases) {
        Owned<UIntValue> value(new UIntValue(c.min, c.max));
        value->setWrapping(c.wrapping);
        value->setValue(c.in);
        EXPECT_EQ(c.out, value->getValue())
            << c.min << ".." << c.max << " wrapping " << c.wrapping << " in " << c.in;
    }
    // The plain value ignores wrapping.
    Owned<RangeValue> plain(new RangeValue(0, 10));
    plain->setWrapping(true);
    EXPECT_FALSE(plain->isWrapping());
    // With wrapping, 11 would come out as 0, as in the table above; 10 shows that it was clamped.
    EXPECT_EQ(10, plain->constrain(11));
}

TEST(UValue, NormalisedViewOfThePlainValue) {
    Owned<UValue> value(new UValue);
    // The fraction is cut off rather than rounded: 0.6 of the range 0..1 gives 0, where rounding
    // would give 1.
    value->setNormalized(0.6f);
    EXPECT_EQ(0, value->getValue());
    value->setNormalized(1.0f);
    EXPECT_FLOAT_EQ(1.0f, value->getNormalized());
    // A range of zero width has no position to divide out, so the normalised view answers 0.
    Owned<RangeValue> flat(new RangeValue(3, 3));
    EXPECT_FLOAT_EQ(0.0f, flat->getNormalized());
}

TEST(UValue, PerformTellsTheTargetAndPlainSetDoesNot) {
    Owned<UValue> value(new UValue);
    RecordingTarget target;
    // The last argument is false, so the value does not own the target and will not release it.
    value->setTarget(&target, 7, false);
    value->setValue(1);
    EXPECT_TRUE(target.calls.empty());
    value->setValueAndPerform(0);
    // The target is told after the new value is stored, so it already reads 0 here.
    EXPECT_EQ(std::vector<std::string>{"edit 1 tag 7 value 0"}, target.calls);
    // At the bounds the plain value's steps do nothing.
    value->decrement();
    // Moves to the upper bound without telling the target, so that increment has nowhere to go
    // either.
    value->setValue(1);
    value->increment();
    EXPECT_EQ(1, target.edits());
    // The plain value has no default to go back to: it reports false and the edit count stays put.
    EXPECT_FALSE(value->resetToDefault());
    EXPECT_EQ(1, target.edits());
    value->setTarget(nullptr, 0, false);
}

TEST(UValue, EditBracketsTellTheTargetAtStartStepsAndEnd) {
    for (bool perform : {true, false}) {
        Owned<UIntValue> value(new UIntValue(0, 10));
        RecordingTarget target;
        value->setTarget(&target, 1, false);
        value->setEditBracketed(true);
        value->beginEdit();
        EXPECT_TRUE(value->isEditing());
        value->setValueAndPerform(2);
        value->setValueAndPerform(3);
        value->endEdit(perform);
        EXPECT_FALSE(value->isEditing());
        // One edit comes from beginEdit and one from each setValueAndPerform; endEdit adds another
        // only when asked to perform. That makes 1 + 2 + 1 = 4, or 3 without the last.
        EXPECT_EQ(perform ? 4 : 3, target.edits());
        value->setTarget(nullptr, 0, false);
    }
}

TEST(UValue, OutsideTargetHearsEditsAndTheListenerTheGesture) {
    OutsideTarget listener(true);
    Owned<UIntValue> value(new UIntValue(0, 10));
    // Setting a target through the interface takes no ownership argument; the value ends up owning
    // it, as checked below.
    value->asIValue()->setTarget(static_cast<IValueTarget*>(&listener), 42);
    EXPECT_TRUE(value->getFlags() & UValue::kEditMessages);
    EXPECT_TRUE(value->ownsTarget());
    value->setEditBracketed(true);
    value->beginEdit();
    value->setValueAndPerform(5);
    value->endEdit(true);
    // A listener gets start and end as its own calls, so valueChanged arrives once, for the step
    // to 5. A RecordingTarget in the same gesture counts the start and the end as edits as well.
    EXPECT_EQ((std::vector<std::string>{"begin", "changed 42", "end"}), listener.calls);

    // This target refuses the listener interface, so it can only be told of changes.
    OutsideTarget plain(false);
    value->asIValue()->setTarget(static_cast<IValueTarget*>(&plain), 3);
    value->asIValue()->setIntValue(6);
    EXPECT_EQ(std::vector<std::string>{"changed 3"}, plain.calls);
    // Removing the target still stores the tag that comes with the call.
    value->asIValue()->setTarget(nullptr, 9);
    EXPECT_EQ(nullptr, value->getTarget());
    EXPECT_EQ(9, value->getTag());
}

TEST(UValue, TargetThatGoesAwayIsForgotten) {
    Owned<UIntValue> value(new UIntValue(0, 10));
    RecordingTarget* target = new RecordingTarget;
    value->setTarget(target, 4, false);
    // The signal goes out before the target is dropped, so the value can clear its pointer while
    // the object still exists. The tag is not part of what it forgets.
    target->signalChange(UValue::kDestroyed);
    target->dropReference();
    EXPECT_EQ(nullptr, value->getTarget());
    EXPECT_EQ(4, value->getTag());
    value->setValueAndPerform(2);  // nothing left to tell
}

TEST(UValue, OwnedTargetIsReleasedWhenReplaced) {
    Owned<UValue> value(new UValue);
    RecordingTarget* owned = new RecordingTarget;
    // The extra reference keeps the target alive after the value lets go, so that its count can
    // still be read.
    owned->addReference();
    value->setTarget(owned, 1, true);
    // Still 2: an owned target is handed over with the caller's reference, and the value adds
    // none.
    EXPECT_EQ(2, owned->getReferenceCount());
    value->setTarget(nullptr, 0, false);
    EXPECT_EQ(1, owned->getReferenceCount());
    owned->dropReference();
}

TEST(UValue, TextOfThePlainValue) {
    Owned<UValue> value(new UValue);
    RecordingTarget target;
    value->setTarget(&target, 0, false);
    EXPECT_EQ("Off", textOf(*value.get()));
    value->fromString(u"On");
    EXPECT_EQ(1, value->getValue());
    EXPECT_EQ("On", textOf(*value.get()));
    // Only the exact text "On" switches the value on. A different case, a digit or another word
    // reads as off.
    for (const char16* text : {u"on", u"1", u"Yes"}) {
        // Puts the value back to 1 so that the fall to 0 is visible. Plain setValue adds no edit,
        // which leaves one edit for "On" and three for this loop.
        value->setValue(1);
        value->fromString(text);
        EXPECT_EQ(0, value->getValue());
    }
    EXPECT_EQ(4, target.edits());
    String other;
    // Formats the number passed in, not the stored one, and leaves the value at 0.
    value->valueToString(1, other);
    EXPECT_EQ("On", asciiOf(other));
    EXPECT_EQ(0, value->getValue());
    value->setTarget(nullptr, 0, false);
}

TEST(UValue, GetTextIsBoundedAndReportsTheLength) {
    Owned<UStringValue> value(new UStringValue(std::u16string(200, u'x').c_str()));
    IValue2* face = value->asIValue();
    int32 size = 0;
    // A null buffer asks for the length alone: 200 characters plus the terminator.
    face->getText(nullptr, &size);
    EXPECT_EQ(201, size);

    char16 buffer[300];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // Without a size the call assumes room for 128 characters, 127 of text and the terminator, so
    // buffer[128] keeps its marker.
    face->getText(buffer, nullptr);
    EXPECT_EQ(std::u16string(127, u'x'), std::u16string(buffer));
    EXPECT_EQ(u'#', buffer[128]);

    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // The size counts the terminator too: 4 leaves room for three characters of text.
    size = 4;
    face->getText(buffer, &size);
    EXPECT_EQ(u"xxx", std::u16string(buffer));
    // With no room at all not even a terminator may be written.
    size = 0;
    buffer[0] = u'#';
    face->getText(buffer, &size);
    EXPECT_EQ(u'#', buffer[0]);

    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // getString has no size parameter and stops at the same 127 characters, so callers need a
    // buffer of 128.
    face->getString(buffer);
    EXPECT_EQ(127u, std::u16string(buffer).size());
}

TEST(UValue, SetTextWithoutNotifyKeepsTheTargetOutOfIt) {
    Owned<UIntValue> value(new UIntValue(0, 100));
    RecordingTarget target;
    value->setTarget(&target, 0, false);
    value->asIValue()->setText(u"12", false);
    EXPECT_EQ(12, value->getValue());
    EXPECT_EQ(0, target.edits());
    // The silent call must leave the target attached, or later edits would be lost.
    EXPECT_EQ(&target, value->getTarget());
    value->asIValue()->setText(u"13", true);
    // A null text is ignored: the single edit counted below belongs to "13".
    value->asIValue()->setText(nullptr, true);
    EXPECT_EQ(1, target.edits());
    value->setTarget(nullptr, 0, false);
}

TEST(UValue, FaceFloatOperationsAndFlags) {
    Owned<UIntDefValue> value(new UIntDefValue(0, 10, 0));
    IValue2* face = value->asIValue();
    // Setting cuts the fraction off, 2.9 to 2, whereas the default set below is rounded, 2.5 to 3.
    face->setFloatValue(2.9f, false);
    EXPECT_EQ(2, value->getValue());
    face->setFloatDefault(2.5f);
    int32 fallback = 0;
    EXPECT_TRUE(value->getDefaultValue(fallback));
    EXPECT_EQ(3, fallback);
    EXPECT_EQ(IValue::kInteger, face->getType());

    EXPECT_FALSE(face->isFlagSet(4));
    EXPECT_FALSE(face->isFlagSet(8));
    // Setting this flag has no effect that the interface reports, unlike flags 2 and 16 below.
    face->setFlag(4, true);
    EXPECT_FALSE(face->isFlagSet(4));
    face->setFlag(2, true);
    EXPECT_TRUE(face->isFlagSet(2));
    face->setFlag(16, true);
    EXPECT_TRUE(value->isWrapping());

    float plainDefault = -1.0f;
    Owned<UValue> plain(new UValue);
    // Without a default the call returns false and leaves the caller's variable as it was.
    EXPECT_FALSE(plain->asIValue()->getFloatDefault(&plainDefault));
    EXPECT_EQ(-1.0f, plainDefault);
}

TEST(UValue, FacesAreAnsweredWithAReference) {
    Owned<UValue> value(new UValue);
    // A successful request adds a reference, so each pointer obtained here has to be dropped by
    // the caller.
    IValue* face = queryInterface<IValue>(static_cast<FObject*>(value.get()));
    ASSERT_NE(nullptr, face);
    EXPECT_EQ(2, value->getReferenceCount());
    IParameter* parameter = queryInterface<IParameter>(face);
    ASSERT_NE(nullptr, parameter);
    parameter->dropReference();
    face->dropReference();
    EXPECT_EQ(1, value->getReferenceCount());
    // The second argument decides whether base classes count as a match.
    EXPECT_TRUE(value->isOfClass("CmObject", true));
    EXPECT_FALSE(value->isOfClass("CmObject", false));
}

TEST(UValue, AttributesApplyTheRangeBeforeTheValue) {
    Owned<UIntValue> value(new UIntValue(0, 10));
    value->setValue(4);
    Owned<FAttributes> attributes(new FAttributes);
    // 50 is beyond the current maximum of 10. It survives only because "Max" is applied first; the
    // other way round it would be clamped to 10.
    attributes->setInt64("Value", 50);
    attributes->setInt64("Max", 100);
    EXPECT_TRUE(value->loadAttributes(*attributes.get()));
    EXPECT_EQ(50, value->getValue());
    EXPECT_EQ(100, value->getMax());

    Owned<FAttributes> onlyValue(new FAttributes);
    onlyValue->setInt64("Value", 7);
    // Missing range keys leave the earlier range 0..100 in place instead of resetting it.
    value->loadAttributes(*onlyValue.get());
    EXPECT_EQ(0, value->getMin());
    EXPECT_EQ(100, value->getMax());

    Owned<FAttributes> saved(new FAttributes);
    value->saveAttributes(*saved.get());
    int64 number = 0;
    EXPECT_TRUE(saved->getInt64("Value", number));
    EXPECT_EQ(7, number);
}

TEST(UValue, BinaryFormIsOneInt32AndAShortStreamChangesNothing) {
    Owned<UIntValue> value(new UIntValue(-100, 100));
    value->setValue(-42);
    ArchiveRoundTrip trip;
    ASSERT_TRUE(trip.save(*value.get()));
    EXPECT_EQ(4u, trip.stream.memory.bytes.size());
    // -42 is 0xFFFFFFD6, so the high byte 0xFF comes first; in little-endian order it would be
    // 0xD6.
    EXPECT_EQ(0xFF, trip.stream.memory.bytes[0]);  // big-endian
    Owned<UIntValue> copy(new UIntValue(-100, 100));
    ASSERT_TRUE(trip.load(*copy.get()));
    EXPECT_EQ(-42, copy->getValue());

    // Two bytes are too few for an int32. The load must fail before it stores anything, so 9
    // stays.
    trip.stream.memory.bytes.resize(2);
    copy->setValue(9);
    EXPECT_FALSE(trip.load(*copy.get()));
    EXPECT_EQ(9, copy->getValue());
}

TEST(UValue, CloneCopiesStateAndSharesTheTarget) {
    Owned<UIntValue> value(new UIntValue(0, 10));
    RecordingTarget target;
    value->setTarget(&target, 8, false);
    value->setValue(6);
    value->setStepped(true);
    Owned<UIntValue> copy(value->clone());
    EXPECT_EQ(6, copy->getValue());
    EXPECT_EQ(8, copy->getTag());
    EXPECT_TRUE(copy->isStepped());
    copy->setValueAndPerform(1);
    // Checks two things at once: the copy's edit reached the shared target, and the original still
    // has that target. If the last change did not come from the copy, the null makes the
    // comparison fail.
    EXPECT_EQ(&target, target.lastChanged == copy.get() ? value->getTarget() : nullptr);
    value->setTarget(nullptr, 0, false);
    copy->setTarget(nullptr, 0, false);
}
