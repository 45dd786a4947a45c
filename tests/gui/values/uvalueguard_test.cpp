/*
 * Checks a proxy that follows a value without keeping it alive. The guard takes over its subject's
 * target and tag and passes reads and edits on to the subject, but holds no reference to it and
 * does not own the target. Lifetime is therefore the main concern: helper classes count
 * destructions, and the tests let the subject, the guard or the target go in different orders and
 * then use what remains. The rest covers how the guard identifies itself, how references are
 * counted through its interfaces, and how it refuses a subject that would lead back to itself.
 */
#include "gui/values/uvalueguard.h"

#include <gtest/gtest.h>

#include "valuetesting.h"

using namespace Kestrovan;
using namespace KestrovanTest;

namespace {

// An integer value that counts its destruction.
class MortalValue : public UIntValue {
public:
    // The counter belongs to the test and has to outlive the value, since the destructor writes to
    // it.
    explicit MortalValue(int32* destroyed) : UIntValue(0, 100), destroyed(destroyed) {}
    ~MortalValue() override { ++*destroyed; }
    int32* destroyed;
};

// A target that counts its destruction.
class MortalTarget : public RecordingTarget {
public:
    explicit MortalTarget(int32* destroyed) : destroyed(destroyed) {}
    // Shows whether an owned target was released: the tests expect 0 while its owner still has it
    // and 1 once it has been given up.
    ~MortalTarget() override { ++*destroyed; }
    int32* destroyed;
};

}  // namespace

TEST(UValueGuard, LetsTheValueDieWhereAPlainProxyKeepsItAlive) {
    int32 destroyed = 0;
    auto* value = new MortalValue(&destroyed);
    Owned<UValueGuard> guard(new UValueGuard(value));
    Owned<UValueProxy> proxy(new UValueProxy(value));
    EXPECT_EQ(2, value->getReferenceCount()) << "only the plain proxy holds a reference";

    // Gives up the creator's reference, which leaves the plain proxy's as the last one.
    value->dropReference();
    EXPECT_EQ(0, destroyed) << "the plain proxy keeps it";
    EXPECT_EQ(value, guard->getSubject());

    // The proxy drops the last reference here, so the value dies and the guard must clear its
    // pointer in the same step.
    proxy->setSubject(nullptr);
    EXPECT_EQ(1, destroyed) << "the guard alone does not keep it";
    EXPECT_EQ(nullptr, guard->getSubject());
}

TEST(UValueGuard, ForgetsASubjectThatGoesAwayAndAnswersWithoutIt) {
    int32 destroyed = 0;
    RecordingTarget target;
    auto* value = new MortalValue(&destroyed);
    value->setTarget(&target, 7, false);
    value->setValue(40);
    Owned<UValueGuard> guard(new UValueGuard(value));
    ASSERT_EQ(40, guard->getValue());

    value->dropReference();
    ASSERT_EQ(1, destroyed);
    EXPECT_EQ(nullptr, guard->getSubject());
    // The target object itself still exists. The guard forgets it, and the tag 7, because both
    // came from the subject.
    EXPECT_EQ(nullptr, guard->getTarget());
    EXPECT_EQ(0, guard->getTag());
    EXPECT_EQ(nullptr, guard->getFinalSubject());
    EXPECT_EQ(0, guard->getValue());
    // Edits without a subject go nowhere: nothing is stored and the former target is not told.
    guard->setValueAndPerform(5);
    guard->asIValue()->setNormalized(1.0f, true);
    EXPECT_EQ(0, target.edits());
    // The change to 40 was never delivered while the value lived; delivering now must not touch
    // the destroyed value.
    deliverChanges();
}

TEST(UValueGuard, ADestroyedGuardIsNoLongerTold) {
    Owned<UIntValue> value(new UIntValue(0, 10));
    auto* guard = new UValueGuard(value.get());
    // The guard goes first and has to sign off from the value. Otherwise the change below would be
    // delivered to a destroyed object.
    guard->dropReference();
    EXPECT_EQ(1, value->getReferenceCount());
    value->setValue(3);
    deliverChanges();
}

TEST(UValueGuard, SpeaksForTheSubjectWithItsTargetNeverOwned) {
    int32 targets = 0;
    Owned<UIntValue> value(new UIntValue(0, 10));
    auto* owned = new MortalTarget(&targets);
    value->setTarget(owned, 5, true);
    Owned<UValueGuard> guard(new UValueGuard(value.get()));
    EXPECT_EQ(owned, guard->getTarget());
    EXPECT_EQ(5, guard->getTag());
    // The value owns the target. If the guard claimed it too, the target would be released twice.
    EXPECT_FALSE(guard->getFlags() & UValue::kOwnsTarget);

    guard->setValueAndPerform(6);
    EXPECT_EQ(6, value->getValue());
    // An edit through the guard reaches the shared target once, not once for the guard and again
    // for the subject.
    EXPECT_EQ(1, owned->edits());
    EXPECT_EQ(value.get(), owned->lastChanged) << "edits are reported as edits of the subject";

    // The watcher depends on the guard, not on the value, so the entry shows that the guard passes
    // its subject's changes on.
    ValueWatcher watcher(guard.get());
    value->setValue(8);
    deliverChanges();
    EXPECT_EQ(std::vector<std::string>{"1:8"}, watcher.heard);

    guard->setSubject(nullptr);
    EXPECT_EQ(0, targets) << "the subject's target stays the subject's";
    EXPECT_EQ(nullptr, guard->getTarget());
}

TEST(UValueGuard, ReleasesItsOwnOwnedTargetWhenItTakesTheSubjects) {
    int32 targets = 0;
    RecordingTarget subjectTarget;
    Owned<UIntValue> value(new UIntValue(0, 10));
    value->setTarget(&subjectTarget, 2, false);
    Owned<UValueGuard> guard(new UValueGuard);
    // Before it has a subject, a guard can own a target like any other value.
    guard->setTarget(new MortalTarget(&targets), 9, true);
    ASSERT_TRUE(guard->getFlags() & UValue::kOwnsTarget);

    // Taking a subject replaces target and tag. The guard's own target is released first, which
    // the count of 1 confirms, and the ownership flag is cleared because the new target is only
    // borrowed.
    guard->setSubject(value.get());
    EXPECT_EQ(1, targets);
    EXPECT_EQ(&subjectTarget, guard->getTarget());
    EXPECT_EQ(2, guard->getTag());
    EXPECT_FALSE(guard->getFlags() & UValue::kOwnsTarget);
    guard->setSubject(nullptr);
    value->setTarget(nullptr, 0, false);
}

TEST(UValueGuard, TheCurrentSubjectAgainChangesNothing) {
    RecordingTarget first;
    RecordingTarget second;
    Owned<UIntValue> value(new UIntValue(0, 10));
    value->setTarget(&first, 1, false);
    Owned<UValueGuard> guard(new UValueGuard(value.get()));
    ValueWatcher watcher(guard.get());

    // The guard took the target when it took the subject, and it does not follow a later change of
    // it.
    value->setTarget(&second, 2, false);
    // Setting the same subject again returns without reading its target anew, so the guard keeps
    // the first target and tag 1.
    guard->setSubject(value.get());
    EXPECT_EQ(&first, guard->getTarget());
    EXPECT_EQ(1, guard->getTag());
    EXPECT_TRUE(watcher.heard.empty());
    EXPECT_EQ(1, value->getReferenceCount());
    guard->setSubject(nullptr);
    value->setTarget(nullptr, 0, false);
}

TEST(UValueGuard, AnswersExactlyAsAPlainProxy) {
    Owned<UIntValue> value(new UIntValue(0, 10));
    Owned<UValueGuard> guard(new UValueGuard(value.get()));
    // The guard has no class name of its own; it reports the plain proxy's name and metaclass.
    // Code that must tell the two apart needs a dynamic_cast, as used on the copy below.
    EXPECT_STREQ("UValueProxy", guard->getClassName());
    EXPECT_FALSE(guard->isOfClass("UValueGuard", true));
    EXPECT_TRUE(guard->isExactClass("UValueProxy"));
    for (const char* base : {"UValue", "CmObject", "FObject"}) {
        EXPECT_TRUE(guard->isOfClass(base, true)) << base;
        EXPECT_FALSE(guard->isExactClass(base)) << base;
    }
    EXPECT_EQ(&UValueProxy::metaClass, guard->getMetaClass());

    Owned<UValueProxy> copy(guard->clone());
    EXPECT_EQ(nullptr, dynamic_cast<UValueGuard*>(copy.get())) << "a copy is a plain proxy";
    EXPECT_EQ(value.get(), copy->getSubject());
    // One reference is the creator's and one the copy's; the guard adds none.
    EXPECT_EQ(2, value->getReferenceCount()) << "which holds its subject";
}

TEST(UValueGuard, CountsReferencesThroughEveryPart) {
    auto* guard = new UValueGuard;
    // The pointers below lead to different parts of one object. Each must reach the same count,
    // which starts at 1 and is returned by each call.
    UValueProxy* proxy = guard;
    IValue2* face = proxy->asIValue();
    IValueProxy* proxyFace = proxy;
    IStringRepresentationTarget* representationFace = proxy;

    EXPECT_EQ(2, proxy->addReference());
    EXPECT_EQ(3, face->addReference());
    EXPECT_EQ(4, proxyFace->addReference());
    EXPECT_EQ(5, representationFace->addReference());

    void* answer = nullptr;
    ASSERT_EQ(kResultOk, face->getInterface(IValueProxy::iid, &answer));
    EXPECT_EQ(proxyFace, answer);
    EXPECT_EQ(6, guard->getReferenceCount()) << "one for the successful request";

    EXPECT_EQ(5, representationFace->dropReference());
    // The proxy part is dropped twice, once for its own reference and once for the interface
    // request.
    EXPECT_EQ(4, proxyFace->dropReference());
    EXPECT_EQ(3, proxyFace->dropReference());
    EXPECT_EQ(2, face->dropReference());
    EXPECT_EQ(1, face->dropReference());
    // The creator's reference may be given up through another part than the one it came from.
    // After this call none of the pointers may be used.
    EXPECT_EQ(0, proxy->dropReference()) << "the last drop destroys it";
}

TEST(UValueGuard, RefusesASubjectWhoseChainLeadsBackToIt) {
    Owned<UIntValue> value(new UIntValue(0, 10));
    value->setValue(7);

    // A guard as the desktop hands it out, through its interfaces only.
    auto* guard = new UValueGuard(value.get());
    IValue2* face = queryInterface<IValue2>(static_cast<CmObject*>(guard));
    // The interface reference now keeps the guard alive, so the raw pointer can still be used
    // until the faces are dropped below.
    guard->dropReference();
    auto* proxyFace = queryInterface<IValueProxy>(face);
    ASSERT_NE(nullptr, proxyFace);
    // Offers the guard to itself through its interface. It is refused, and the earlier subject
    // stays instead of being cleared.
    proxyFace->setSubjectObject(face);
    ASSERT_EQ(value.get(), guard->getSubject()) << "itself";
    EXPECT_EQ(7, face->getIntValue());
    proxyFace->dropReference();
    face->dropReference();

    // Guards and proxies that would close a loop among themselves.
    Owned<UValueGuard> first(new UValueGuard);
    Owned<UValueGuard> second(new UValueGuard(first.get()));
    // The chain now runs from third to second to first, and first has no subject yet.
    Owned<UValueProxy> third(new UValueProxy(second.get()));
    // Would make first follow second and second follow first, so a search for the final subject
    // would not end. The check must walk the whole chain, because in the next attempt the way back
    // is one step longer.
    first->setSubject(second.get());
    ASSERT_EQ(nullptr, first->getSubject()) << "a guard of itself";
    first->setSubject(third.get());
    ASSERT_EQ(nullptr, first->getSubject()) << "a proxy of a guard of itself";
    // A subject outside the chain is accepted after the refusals, and third reads its 7 through
    // both guards.
    first->setSubject(value.get());
    EXPECT_EQ(7, third->getValue());
    EXPECT_EQ(value.get(), third->getFinalSubject());
}
