/*
 * Drives the messenger by hand: messages are queued for receivers, and a call to dispatchPosted()
 * runs one delivery pass, so a test decides exactly when queued messages arrive. Recorders on the
 * stack note the ids they get, which shows both what arrived and in which order. Sending by name
 * or to a group skips the queue and reaches the receiver during the call. The messenger is a
 * single shared instance, so a post, name or group left behind would still be there for the next
 * test. Objects counted while alive show when a message that was dropped or cancelled is really
 * released.
 */
#include "components/fmessenger.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "components/freceiver.h"
#include "support/countedobject.h"
#include "support/messagerecorder.h"

using namespace Kestrovan;
using KestrovanTest::CountedObject;
using KestrovanTest::CountedObjectTest;
using KestrovanTest::MessageRecorder;
using KestrovanTest::newMessage;
using Ids = std::vector<std::string>;

namespace {

// Every test starts and ends with an empty messenger.
class FMessengerTest : public CountedObjectTest {
protected:
    void SetUp() override {
        CountedObjectTest::SetUp();
        // Null stands for any receiver and any id, so this asks about the whole queue and catches
        // messages that an earlier test left behind.
        ASSERT_FALSE(messenger().hasPosted(nullptr, nullptr));
    }
    void TearDown() override {
        // Whatever is left goes with the receivers.
        CountedObjectTest::TearDown();
    }
    static FMessenger& messenger() { return *FMessenger::instance(); }
    // A message that owns a CountedObject, to see when it is released.
    static FMessage* countedMessage(const char* id) {
        FMessage* message = newMessage(id);
        // With kOwn the message takes over the reference made by new. The live count therefore
        // goes up by one here and comes down when the message is released.
        message->setObject("counted", new CountedObject, FMessage::kOwn);
        return message;
    }
};

// Takes messages through its interface.
class InterfaceReceiver : public CmObject, public IMessageReceiver {
public:
    int32 getInterface(const FUID& iid, void** obj) override {
        // Answering for IMessageReceiver here is what lets the messenger find receiveMessage().
        // Any other id goes on to CmObject.
        if (supplyInterface<IMessageReceiver>(this, iid, obj))
            return kResultOk;
        return CmObject::getInterface(iid, obj);
    }
    // Both bases declare the reference methods. Forwarding them to CmObject gives the object one
    // count, whichever base a caller holds.
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }
    int32 receiveMessage(IMessage* message) override {
        received.push_back(message->getMessageID());
        return 1;
    }
    // Reached only if the messenger passes over the interface, so a call is recorded as a failure.
    int32 handleMessage(FMessage&) override {
        ADD_FAILURE() << "handleMessage of a receiver with an interface";
        return 0;
    }
    Ids received;
};

// A message made elsewhere: the messenger does not take it.
class ForeignMessage : public CmObject, public IMessage {
public:
    int32 getInterface(const FUID& iid, void** obj) override {
        if (supplyInterface<IMessage>(this, iid, obj))
            return kResultOk;
        return CmObject::getInterface(iid, obj);
    }
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }
    bool isMessage(const char*) const override { return false; }
    const char* getMessageID() const override { return "foreign"; }
    int32 setMessageID(const char*) override { return kResultFalse; }
    int32 setInt(const char*, int64) override { return kResultFalse; }
    int32 getInt(const char*, int64&) override { return kResultFalse; }
    int32 setFloat(const char*, double) override { return kResultFalse; }
    int32 getFloat(const char*, double&) override { return kResultFalse; }
    int32 setString8(const char*, const char*) override { return kResultFalse; }
    const char* getString8(const char*) override { return nullptr; }
    int32 setUnknown(const char*, FUnknown*) override { return kResultFalse; }
    FUnknown* getUnknown(const char*) override { return nullptr; }
};

// Says so on the error output when it goes.
class AnnouncedObject : public CmObject {
public:
    // Written to stderr because a death test matches its pattern against the error output of the
    // child process.
    ~AnnouncedObject() override { fprintf(stderr, "released undelivered\n"); }
};

}  // namespace

// A delay is the number of passes to sit out. "later" has a delay of 1, so the first pass skips it
// and the second delivers it, although it was posted first. The delay of -3 acts like 0 and keeps
// its place after "second".
TEST_F(FMessengerTest, DeliversInPostingOrderAndCountsDelaysInPasses) {
    MessageRecorder receiver;
    messenger().post(&receiver, newMessage("later"), false, 1);
    messenger().post(&receiver, newMessage("first"));
    messenger().post(&receiver, newMessage("second"));
    messenger().post(&receiver, newMessage("negative"), false, -3);
    messenger().dispatchPosted();
    EXPECT_EQ(receiver.ids, (Ids{"first", "second", "negative"}));
    messenger().dispatchPosted();
    EXPECT_EQ(receiver.ids, (Ids{"first", "second", "negative", "later"}));
}

TEST_F(FMessengerTest, UniquePostingDropsADuplicateAtOnce) {
    MessageRecorder receiver;
    MessageRecorder other;
    messenger().post(&receiver, countedMessage("handleMouseMove"), true, 0);
    // The same id for another receiver is no duplicate; both the receiver and the id have to
    // match.
    messenger().post(&other, newMessage("handleMouseMove"), true, 0);
    // Taken while the first message is queued, so its object is included. The duplicate's object
    // is created and released within the next post, which leaves the number unchanged without a
    // pass.
    int32 live = CountedObject::liveCount();
    messenger().post(&receiver, countedMessage("handleMouseMove"), true, 0);
    EXPECT_EQ(CountedObject::liveCount(), live);
    messenger().dispatchPosted();
    EXPECT_EQ(receiver.ids, (Ids{"handleMouseMove"}));
    EXPECT_EQ(other.ids, (Ids{"handleMouseMove"}));
}

TEST_F(FMessengerTest, AHandlersOwnPostWaitsForTheNextPass) {
    MessageRecorder receiver;
    receiver.handler = [&](FMessage& message) {
        // The check keeps "pong" from posting another "pong" when it comes through this same
        // handler.
        if (message.isMessage("ping"))
            messenger().post(&receiver, newMessage("pong"));
    };
    messenger().post(&receiver, newMessage("ping"));
    messenger().dispatchPosted();
    EXPECT_EQ(receiver.ids, (Ids{"ping"}));
    messenger().dispatchPosted();
    EXPECT_EQ(receiver.ids, (Ids{"ping", "pong"}));
}

TEST_F(FMessengerTest, CancellingInAHandlerReleasesTheRestOfThePass) {
    MessageRecorder receiver;
    MessageRecorder bystander;
    // Runs while "one" is being delivered, when "two" is due later in the same pass and "three"
    // still has a delay of 2. Both have to go, while the bystander's message stays.
    receiver.handler = [&](FMessage&) { messenger().cancelPosted(&receiver); };
    messenger().post(&receiver, newMessage("one"));
    messenger().post(&bystander, newMessage("b"));
    messenger().post(&receiver, countedMessage("two"));
    messenger().post(&receiver, countedMessage("three"), false, 2);
    int32 live = CountedObject::liveCount();
    messenger().dispatchPosted();
    EXPECT_EQ(receiver.ids, (Ids{"one"}));
    EXPECT_EQ(bystander.ids, (Ids{"b"}));
    // The count was taken with the objects of "two" and "three" alive, so a drop of 2 means that
    // neither is still held by the running pass or by the queue.
    EXPECT_EQ(CountedObject::liveCount(), live - 2);
    EXPECT_FALSE(messenger().hasPosted(&receiver, nullptr));
}

TEST_F(FMessengerTest, CancellingByMessageTakesOnlyThatId) {
    MessageRecorder receiver;
    MessageRecorder other;
    messenger().post(&receiver, newMessage("a"));
    messenger().post(&receiver, newMessage("b"));
    messenger().post(&other, newMessage("a"));
    // Only the id of the probe is used for matching. It is never posted, so it can live on the
    // stack.
    FMessage probe("a");
    messenger().cancelPosted(&receiver, &probe);
    EXPECT_FALSE(messenger().hasPosted(&receiver, "a"));
    EXPECT_TRUE(messenger().hasPosted(&receiver, "b"));
    // With a null receiver any queued "a" matches, here the one for other that the cancel had to
    // leave alone.
    EXPECT_TRUE(messenger().hasPosted(nullptr, "a"));
    EXPECT_TRUE(messenger().hasPosted(&other, nullptr));
    messenger().dispatchPosted();
    EXPECT_EQ(receiver.ids, (Ids{"b"}));
    EXPECT_EQ(other.ids, (Ids{"a"}));
}

TEST_F(FMessengerTest, SuspensionHoldsMessagesAndDelays) {
    MessageRecorder receiver;
    messenger().post(&receiver, newMessage("now"));
    messenger().post(&receiver, newMessage("later"), false, 1);
    // setSuspended() returns the previous state: 0 here, and 1 when the suspension is lifted
    // below.
    EXPECT_EQ(messenger().setSuspended(1), 0);
    messenger().dispatchPosted();
    messenger().dispatchPosted();
    EXPECT_TRUE(receiver.ids.empty());
    EXPECT_EQ(messenger().setSuspended(0), 1);
    // The two suspended passes did not count towards the delay. Had they done so, "later" would
    // arrive together with "now" in this pass instead of in the next one.
    messenger().dispatchPosted();
    EXPECT_EQ(receiver.ids, (Ids{"now"}));
    messenger().dispatchPosted();
    EXPECT_EQ(receiver.ids, (Ids{"now", "later"}));
}

// The recorder notes an id before it runs the handler, so "modal" comes first. By the time the
// single outer call returns, "after" and "inner" have both arrived, and "after" keeps its place
// ahead of "inner" because it was posted earlier.
TEST_F(FMessengerTest, AHandlerMayRunANestedPass) {
    MessageRecorder receiver;
    receiver.handler = [&](FMessage& message) {
        if (message.isMessage("modal")) {
            messenger().post(&receiver, newMessage("inner"));
            messenger().dispatchPosted();
        }
    };
    messenger().post(&receiver, newMessage("modal"));
    messenger().post(&receiver, newMessage("after"));
    messenger().dispatchPosted();
    EXPECT_EQ(receiver.ids, (Ids{"modal", "after", "inner"}));
}

TEST_F(FMessengerTest, ReachesReceiversThroughTheirInterfaceFirst) {
    InterfaceReceiver receiver;
    // Passed as a plain CmObject, so the messenger can learn of the interface only by asking
    // getInterface().
    messenger().post(static_cast<CmObject*>(&receiver), newMessage("direct"));
    // A null receiver loses its message.
    messenger().post(nullptr, countedMessage("lost"));
    messenger().dispatchPosted();
    EXPECT_EQ(receiver.received, (Ids{"direct"}));
}

TEST_F(FMessengerTest, ItsInterfacePostsOnlyItsOwnMessages) {
    MessageRecorder receiver;
    IMessenger* face = getMessenger();
    ASSERT_EQ(face, static_cast<IMessenger*>(&messenger()));
    FMessage* message = newMessage("via interface");
    EXPECT_EQ(face->post(&receiver, static_cast<IMessage2*>(message)), kResultOk);
    EXPECT_EQ(face->hasPosted(&receiver), kResultOk);
    // A null message cancels everything posted to the receiver, whatever its id.
    face->cancel(&receiver, nullptr);
    EXPECT_EQ(face->hasPosted(&receiver), kResultFalse);
    ForeignMessage foreign;
    EXPECT_EQ(face->post(&receiver, &foreign), kResultFalse);
    // A refused message stays with the caller. Its count must still be the 1 it was created with,
    // as this object lives on the stack and must not be released by the messenger.
    EXPECT_EQ(foreign.getReferenceCount(), 1);
    EXPECT_EQ(face->hasPosted(&receiver), kResultFalse);
}

TEST_F(FMessengerTest, PostsAndSendsByName) {
    MessageRecorder receiver;
    ASSERT_TRUE(messenger().registerReceiver("kNetMessengerName", &receiver));
    // A name can be taken only once, even by the receiver that already holds it.
    EXPECT_FALSE(messenger().registerReceiver("kNetMessengerName", &receiver));
    messenger().postByName("kNetMessengerName", newMessage("posted"));
    FMessage sent("sent");
    // The send returns the receiver's result and is recorded at once, ahead of "posted", which was
    // queued earlier but waits for a pass.
    EXPECT_EQ(messenger().sendByName("kNetMessengerName", &sent), 1);
    EXPECT_EQ(receiver.ids, (Ids{"sent"}));
    messenger().dispatchPosted();
    EXPECT_EQ(receiver.ids, (Ids{"sent", "posted"}));

    int32 live = CountedObject::liveCount();
    // No receiver has this name, so the message is released within the call instead of being
    // queued, and the count is back at its earlier value.
    messenger().postByName("nobody", countedMessage("x"));
    EXPECT_EQ(CountedObject::liveCount(), live);
    EXPECT_EQ(messenger().sendByName("nobody", &sent), 0);

    // Unregistering takes back what is posted to the receiver.
    messenger().postByName("kNetMessengerName", countedMessage("late"));
    EXPECT_TRUE(messenger().unregisterReceiver("kNetMessengerName"));
    EXPECT_FALSE(messenger().unregisterReceiver("kNetMessengerName"));
    EXPECT_EQ(CountedObject::liveCount(), live);
}

TEST_F(FMessengerTest, GroupsAreNumberedByPosition) {
    MessageRecorder a;
    MessageRecorder b;
    FMessage sent("sent");
    // No group has been created yet, so there is nothing at this position to add to.
    EXPECT_FALSE(messenger().addToGroup(1, &a));
    int32 first = messenger().createGroup();
    int32 second = messenger().createGroup();
    EXPECT_EQ(second, first + 1);
    EXPECT_TRUE(messenger().addToGroup(second, &a));
    EXPECT_TRUE(messenger().addToGroup(second, &b));
    EXPECT_TRUE(messenger().removeGroup(first));
    // Removing a group moves the later ones down by one: if first is 0 and second is 1, the second
    // group is now reached as 0. A number kept from before the removal would miss it.
    int32 moved = second - 1;
    messenger().postToGroup(moved, newMessage("news", 5));
    EXPECT_TRUE(messenger().sendToGroup(moved, &sent));
    messenger().dispatchPosted();
    EXPECT_EQ(a.ids, (Ids{"sent", "news"}));
    // The sent message carries no number and is recorded as 0; the posted one carries 5 and
    // follows in the pass.
    EXPECT_EQ(b.numbers, (std::vector<int64>{0, 5}));
    EXPECT_TRUE(messenger().removeFromGroup(moved, &a));
    EXPECT_FALSE(messenger().removeFromGroup(moved, &a));

    int32 live = CountedObject::liveCount();
    messenger().postToGroup(moved + 7, countedMessage("nowhere"));
    EXPECT_EQ(CountedObject::liveCount(), live);
    // Sending to a position without a group still returns true, so the result does not tell
    // whether anyone was reached. Removing such a group does return false.
    EXPECT_TRUE(messenger().sendToGroup(moved + 7, &sent));
    EXPECT_FALSE(messenger().removeGroup(moved + 7));
    EXPECT_TRUE(messenger().removeGroup(moved));
}

// The statement runs in a child process, where std::exit() destroys static objects but not the
// leaked receiver. The text can therefore only come from the messenger releasing its queue on the
// way out.
TEST(FMessengerDeathTest, ReleasesWhatIsStillPostedAtExit) {
    EXPECT_EXIT(
        {
            // A receiver that never takes its messages back.
            auto* receiver = new CmObject;
            FMessage* message = newMessage("never");
            message->setObject("object", new AnnouncedObject, FMessage::kOwn);
            FMessenger::instance()->post(receiver, message);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "released undelivered");
}

TEST(FReceiver, TakesTheLowestFreeIdAndComparesById) {
    FReceiver* first = new FReceiver(1);
    FReceiver* second = new FReceiver(2);
    EXPECT_GE(first->getID(), 1000);
    EXPECT_EQ(first->compare(second), first->getID() < second->getID() ? -1 : 1);
    EXPECT_EQ(first->compare(first), 0);
    // Read before the reference is dropped, since that ends the object. If the ids were 1000 and
    // 1001, the third receiver gets 1000 again and not 1002.
    int32 freed = first->getID();
    first->dropReference();
    FReceiver* third = new FReceiver;
    EXPECT_EQ(third->getID(), freed);
    EXPECT_EQ(third->getValue(), 0u);
    third->dropReference();
    second->dropReference();
}
