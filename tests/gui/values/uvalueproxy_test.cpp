/*
 * Exercises values that stand in for another value: a UValueProxy passes reads and edits on to its
 * subject, a UAliasValue does so under a target and tag of its own, and a UValueSelector picks its
 * subject by an index held in a second value. Subjects can themselves be proxies, so several tests
 * build chains and check that a link closing a loop is refused. Changes of a subject are deferred,
 * which is why deliverChanges() comes before the checks that depend on them.
 */
#include "gui/values/uvalueproxy.h"

#include <gtest/gtest.h>

#include "valuetesting.h"

using namespace Kestrovan;
using namespace KestrovanTest;

TEST(UValueProxy, WithoutSubjectItIsAnOffPlainValue) {
    Owned<UValueProxy> proxy(new UValueProxy);
    EXPECT_EQ(-1, proxy->getTag());
    EXPECT_EQ(0, proxy->getValue());
    EXPECT_EQ(1, proxy->getMax());
    EXPECT_TRUE(proxy->isStepped());
    EXPECT_FALSE(proxy->isEnabled());
    proxy->setValueAndPerform(1);
    EXPECT_EQ(0, proxy->getValue());

    ValueWatcher watcher(proxy.get());
    Owned<UIntValue> subject(new UIntValue(0, 127));
    subject->setValue(64);
    proxy->setSubject(subject.get());
    EXPECT_EQ(64, proxy->getValue());
    // Taking a subject is announced at once, without deliverChanges(); the recorded text is the
    // message number 1 and the new value 64.
    EXPECT_EQ(std::vector<std::string>{"1:64"}, watcher.heard);
    proxy->setSubject(subject.get());
    EXPECT_EQ(1u, watcher.heard.size());
    subject->setValue(65);
    deliverChanges();
    EXPECT_EQ("1:65", watcher.heard.back());
    // Locals end in reverse order, the subject's holder first and the proxy last, so the two are
    // parted here while both are alive.
    proxy->setSubject(nullptr);
}

TEST(UValueProxy, SpeaksForTheSubjectWithItsTargetAndTag) {
    RecordingTarget target;
    Owned<UIntValue> subject(new UIntValue(0, 10));
    subject->setTarget(&target, 5, false);
    Owned<UValueProxy> proxy(new UValueProxy(subject.get()));
    EXPECT_EQ(5, proxy->getTag());
    EXPECT_EQ(&target, proxy->getTarget());
    proxy->setValueAndPerform(3);
    EXPECT_EQ(3, subject->getValue());
    ASSERT_EQ(1, target.edits());
    EXPECT_EQ(subject.get(), target.lastChanged);
    proxy->asIValue()->setNormalized(1.0f, true);
    EXPECT_EQ(10, subject->getValue());
    EXPECT_EQ(2, target.edits());
    subject->setTarget(nullptr, 0, false);
    proxy->setSubject(nullptr);
}

TEST(UValueProxy, ProxyTargetHearsEditsOfASubjectWithoutOne) {
    RecordingTarget target;
    Owned<UIntValue> subject(new UIntValue(0, 10));
    Owned<UValueProxy> proxy(new UValueProxy(subject.get()));
    proxy->setTarget(&target, 9, false);
    proxy->setValueAndPerform(4);
    ASSERT_EQ(1, target.edits());
    // With no target on the subject the proxy itself reports the edit, so the changed object is
    // the proxy and not the subject as in the test above.
    EXPECT_EQ(proxy.get(), target.lastChanged);
    proxy->setTarget(nullptr, 0, false);
}

TEST(UValueProxy, SubjectGoingAwayLeavesNoSubject) {
    Owned<UValueProxy> proxy(new UValueProxy);
    UIntValue* subject = new UIntValue(0, 10);
    subject->setValue(7);
    proxy->setSubject(subject);
    subject->dropReference();  // the proxy's reference remains
    EXPECT_EQ(7, proxy->getValue());
    proxy->setSubject(nullptr);
    EXPECT_EQ(0, proxy->getValue());

    Owned<UIntValue> doomed(new UIntValue(0, 10));
    Owned<UValueProxy> other(new UValueProxy(doomed.get()));
    // The proxy's reference would keep a real destruction from happening here, so the message is
    // sent by hand while the value is still alive.
    doomed->signalChange(UValue::kDestroyed);  // as a destroyed subject announces itself
    deliverChanges();
    EXPECT_EQ(nullptr, other->getSubject());
}

TEST(UAliasValue, KeepsItsOwnTargetAndTag) {
    RecordingTarget subjectTarget;
    RecordingTarget aliasTarget;
    Owned<UIntValue> subject(new UIntValue(0, 10));
    subject->setTarget(&subjectTarget, 5, false);
    Owned<UAliasValue> alias(new UAliasValue(subject.get()));
    alias->setTarget(&aliasTarget, 11, false);
    EXPECT_EQ(11, alias->getTag());
    alias->setValueAndPerform(6);
    EXPECT_EQ(6, subject->getValue());
    // An edit through the alias is heard only by the subject's target; the alias's own target gets
    // none.
    EXPECT_EQ(1, subjectTarget.edits());
    EXPECT_EQ(0, aliasTarget.edits());
    alias->setTag(12);
    EXPECT_EQ(5, subject->getTag());
    alias->setSubjectTarget(nullptr, 3);
    EXPECT_EQ(3, subject->getTag());
    EXPECT_EQ(12, alias->getTag());
    alias->setTarget(nullptr, 0, false);
}

TEST(UValueProxy, FinalSubjectFollowsTheChain) {
    Owned<UIntValue> value(new UIntValue(0, 10));
    Owned<UAliasValue> alias(new UAliasValue(value.get()));
    Owned<UValueProxy> proxy(new UValueProxy(alias.get()));
    EXPECT_EQ(value.get(), proxy->getFinalSubject());
    EXPECT_EQ(value->asIValue(), proxy->getFinalSubjectInterface());
    proxy->setSubjectObject(static_cast<FObject*>(value.get()));
    EXPECT_EQ(value.get(), proxy->getSubject());
    RecordingTarget notAValue;
    // An object that is not a value clears the subject instead of leaving the previous one in
    // place.
    proxy->setSubjectObject(static_cast<FObject*>(&notAValue));
    EXPECT_EQ(nullptr, proxy->getSubject());
}

TEST(UValueProxy, RefusesASubjectWhoseChainLeadsBackToIt) {
    Owned<UIntValue> value(new UIntValue(0, 10));
    value->setValue(7);
    Owned<UValueProxy> first(new UValueProxy(value.get()));
    Owned<UAliasValue> second(new UAliasValue(first.get()));
    Owned<UValueProxy> third(new UValueProxy(second.get()));
    struct Case {
        const char* what;
        UValueProxy* proxy;
        UValue* subject;
        UValue* kept;
    };
    // The chain runs third, second, first, value. A refused subject leaves the old one in place,
    // so each case starts from the same chain and third still reads 7 at its end.
    const Case cases[] = {
        {"itself", first.get(), first.get(), value.get()},
        {"an alias of itself", second.get(), second.get(), first.get()},
        {"the end of its own chain", first.get(), third.get(), value.get()},
        {"an alias closing the chain", second.get(), third.get(), first.get()},
    };
    for (const Case& c : cases) {
        c.proxy->setSubject(c.subject);
        EXPECT_EQ(c.kept, c.proxy->getSubject()) << c.what;
        // The same through the interface outside code holds.
        static_cast<IValueProxy*>(c.proxy)->setSubjectObject(static_cast<FObject*>(c.subject));
        EXPECT_EQ(c.kept, c.proxy->getSubject()) << c.what;
        EXPECT_EQ(value.get(), third->getFinalSubject()) << c.what;
        EXPECT_EQ(7, third->getValue()) << c.what;
    }

    // Two proxies cannot become each other's subject.
    Owned<UValueProxy> one(new UValueProxy);
    Owned<UValueProxy> other(new UValueProxy(one.get()));
    // other already leads to one, so accepting it would close a loop of two; one is left with no
    // subject, as before.
    one->setSubject(other.get());
    EXPECT_EQ(nullptr, one->getSubject());
    EXPECT_EQ(0, other->getValue());
    // The chain ends in a proxy without a subject: in nothing.
    EXPECT_EQ(nullptr, other->getFinalSubject());
    EXPECT_EQ(nullptr, other->getFinalSubjectInterface());
    other->setSubject(nullptr);
}

namespace {

// A proxy whose subject is set without any check, as a proxy kind of its own
// might: the only way left to close a loop of subjects. A walk along the
// chain asks each link whether it is a proxy; past kMostAsked questions the
// links stop answering as proxies, so that a walk that would run around the
// loop forever ends, and the test fails instead of hanging.
class UncheckedProxy : public UValueProxy {
public:
    static constexpr int kMostAsked = 10000;
    // Shared by all links, so it counts the questions of a whole walk and has to be set back to 0
    // before each one.
    static inline int asked = 0;

    void force(UValue* value) { subject = value; }
    bool isOfClass(const char* name, bool bases) const override {
        if (++asked > kMostAsked)
            return false;
        return UValueProxy::isOfClass(name, bases);
    }
};

}  // namespace

TEST(UValueProxy, RefusesASubjectThatRunsIntoALoopOfOtherProxies) {
    Owned<UncheckedProxy> one(new UncheckedProxy);
    Owned<UncheckedProxy> other(new UncheckedProxy);
    Owned<UValueProxy> entry(new UValueProxy);
    one->force(other.get());
    // The first round closes one, other, one. The second makes other its own subject, a loop that
    // contains neither entry nor the first link, so a walk that only looks for its starting point
    // would never end.
    for (UncheckedProxy* closing : {one.get(), other.get()}) {
        other->force(closing);  // back to the first, or to itself
        UncheckedProxy::asked = 0;
        entry->setSubject(one.get());
        // A walk stopped only by the limit has asked at least 10001 times, so it fails here even
        // if the subject was refused.
        EXPECT_LE(UncheckedProxy::asked, UncheckedProxy::kMostAsked) << "the walk ran around";
        EXPECT_EQ(nullptr, entry->getSubject()) << (closing == one.get() ? "two" : "one");
        entry->setSubject(nullptr);
    }
    // The forced links are undone the way they were made, so no loop is left when the holders let
    // go.
    one->force(nullptr);
    other->force(nullptr);
}

TEST(UValueSelector, SubjectFollowsTheSelector) {
    Owned<UValueSelector> selector(new UValueSelector);
    Owned<UIntValue> values[3] = {Owned<UIntValue>(new UIntValue(0, 10)),
                                  Owned<UIntValue>(new UIntValue(0, 10)),
                                  Owned<UIntValue>(new UIntValue(0, 10))};
    for (int32 i = 0; i < 3; i++) {
        values[i]->setValue(i + 1);
        selector->addValue(values[i].get());
    }
    EXPECT_EQ(2, selector->getSelector()->getMax());
    // Adding values extends the selector to the last index, 2, but makes none of them the subject
    // yet.
    EXPECT_EQ(nullptr, selector->getSubject());
    selector->getSelector()->setValue(2);
    deliverChanges();
    EXPECT_EQ(values[2].get(), selector->getSubject());
    EXPECT_EQ(3, selector->getValue());
    // Raising the maximum first makes 3 a valid index although there is no fourth value, which
    // leaves the selector without a subject.
    selector->getSelector()->setMax(3);
    selector->getSelector()->setValue(3);
    deliverChanges();
    EXPECT_EQ(nullptr, selector->getSubject());
    Owned<UValueSelector> copy(selector->clone());
    EXPECT_EQ(selector->getSelector(), copy->getSelector());
}
