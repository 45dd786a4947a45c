// FMessenger: the framework's asynchronous mail box. Any thread posts a
// message to a receiver; the main thread delivers it in a later delivery
// pass (dispatchPosted) through the receiver's IMessageReceiver or
// CmObject::handleMessage. A delay counts passes: delay d is delivered by
// the (d + 1)-th pass that finds something posted and is not suspended.
// The messenger holds no reference on receivers: a receiver takes back what
// is posted to it (cancelPosted) before it goes.
//
// The messenger also keeps receivers by name and in numbered groups, for the
// messaging between programs.
//
// The one messenger is a static object; its reference operations do
// nothing. It installs a repeating timer on the main run loop that runs a
// delivery pass every kPassInterval seconds, so delivery happens whenever
// the main thread runs its loop.
//
// Locks: the dispatch lock is held for a whole delivery pass and is taken
// before the queue lock; the names lock is taken alone, never while waiting
// for another. Posting takes only the queue lock, and nothing is released
// (no destructor runs) while the queue or names lock is held.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "base/flock.h"
#include "components/fmessage.h"
#include "containers/cmbtreedictionary.h"
#include "containers/cmqueue.h"
#include "corefoundation/cfrunloop.h"
#include "storage/imessenger.h"

namespace Kestrovan {

// One posted message, its receiver and the passes it still waits.
class FPostedMessage : public CmObject {
    FCLASS(FPostedMessage, CmObject)

public:
    // Takes over the caller's reference to the message.
    FPostedMessage(FMessage* message, FUnknown* receiver, int32 delay)
        : message(message), receiver(receiver), delay(delay) {}
    ~FPostedMessage() override;

    FPostedMessage(const FPostedMessage&) = delete;
    FPostedMessage& operator=(const FPostedMessage&) = delete;

    FMessage* message;
    FUnknown* receiver;
    int32 delay;
};

class FMessenger : public CmObject, public IMessenger {
    FCLASS(FMessenger, CmObject)

public:
    // The interval of the main run loop's delivery passes, in seconds.
    static constexpr double kPassInterval = 0.010;

    FMessenger();
    // Releases every message still posted, undelivered.
    ~FMessenger() override;

    FMessenger(const FMessenger&) = delete;
    FMessenger& operator=(const FMessenger&) = delete;

    // The process's messenger, or null once it is gone.
    static FMessenger* instance();

    // FUnknown: never counted.
    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return 1; }
    int32 dropReference() override { return 1; }

    // IMessenger
    int32 post(FUnknown* receiver, IMessage* message) override;
    int32 cancel(FUnknown* receiver, IMessage* message) override;
    int32 hasPosted(FUnknown* receiver) override;

    // Queues the message for the receiver, taking over the caller's
    // reference. With unique, a message of the same ID already posted (not
    // yet taken into a pass) for the receiver makes this one be released
    // instead. Any thread.
    void post(FUnknown* receiver, FMessage* message, bool unique = false, int32 delay = 0);
    // One delivery pass. Only on the main thread; elsewhere it does nothing.
    void dispatchPosted();
    // Removes and releases what is posted for the receiver: everything, or
    // the messages with the ID of the given one. Waits for a pass running
    // on another thread. Any thread.
    void cancelPosted(FUnknown* receiver, FMessage* message = nullptr);
    // Whether something is posted for the receiver (null: anyone) with the
    // ID (null: any). With neither, only what waits for a later pass counts.
    bool hasPosted(FUnknown* receiver, const char* id);
    // While non-zero nothing is delivered and delays do not count down.
    // Answers the previous value.
    int32 setSuspended(int32 value);
    // Delivers the message now and answers the receiver's result; the
    // caller keeps the message.
    int32 send(FUnknown* receiver, FMessage* message);

    // Names. The messenger keeps the name, not the receiver.
    bool registerReceiver(const char* name, CmObject* receiver);
    // Forgets the name and takes back what is posted to its receiver; then
    // waits until no other thread delivers to the receiver through
    // sendByName, so that the receiver may go once this returns.
    bool unregisterReceiver(const char* name);
    // Posts to the receiver of the name (forward: also to the peer programs
    // through the network messenger); releases the message when the name is
    // not registered.
    void postByName(const char* name, FMessage* message, bool forward = false);
    // Delivers at once to the receiver of the name; 0 when not registered.
    // The caller keeps the message. The delivery counts as in progress until
    // it returns (see unregisterReceiver).
    int32 sendByName(const char* name, FMessage* message, bool forward = false);

    // Groups, numbered from 1 by their position.
    int32 createGroup();
    bool removeGroup(int32 group);
    bool addToGroup(int32 group, CmObject* receiver);
    bool removeFromGroup(int32 group, CmObject* receiver);
    // Posts a clone to every receiver of the group, then releases the
    // message (also when there is no such group).
    void postToGroup(int32 group, FMessage* message);
    // Delivers the message at once to every receiver of the group; false
    // only while no group was ever made.
    bool sendToGroup(int32 group, FMessage* message);

    // The main run loop's delivery passes: on from construction.
    void attachToMainLoop();
    void detachFromMainLoop();

    static FObject* createInterface();

private:
    // Delivers one message to the receiver; the receiver's result.
    static int32 deliver(FUnknown* receiver, FMessage* message);
    // Takes every entry (all), or those of the receiver (and of the ID,
    // when given), out of the queue into taken, keeping the order of the
    // others.
    static void collect(CmQueue& queue, FUnknown* receiver, const char* id, bool all,
                        std::vector<FPostedMessage*>& taken);
    // Whether an entry of the queue has the receiver (null: any) and the ID
    // (null: any).
    static bool holds(const CmQueue& queue, FUnknown* receiver, const char* id);
    static void release(std::vector<FPostedMessage*>& entries);
    static void passCallout(CFRunLoopTimerRef timer, void* info);
    // The group's list, or null; under the names lock.
    CmLinkedList* groupAt(int32 group) const;
    // The receivers of the group, copied under the names lock; false when
    // there is no such group.
    bool copyGroup(int32 group, std::vector<CmObject*>& receivers);
    // The receiver of the name, under the names lock; with noteSending, also
    // noted as a delivery in progress on this thread (ended by endSending).
    CmObject* receiverNamed(const char* name, bool noteSending = false);
    void endSending(CmObject* receiver);
    // Waits until no thread but this one delivers to the receiver by name.
    void waitForSends(CmObject* receiver);
    static void forwardToPeers(const char* name, FMessage* message, bool forward);

    FLock queueLock;
    FLock dispatchLock;
    FLock namesLock;
    // The deliveries of sendByName in progress, by receiver and thread.
    std::mutex sendingLock;
    std::condition_variable sendingEnded;
    std::vector<std::pair<CmObject*, std::thread::id>> sending;
    CmQueue posted;
    CmQueue delivery;
    // The number of entries in the posted queue, for the look without a
    // lock.
    std::atomic<int32> postedCount;
    std::atomic<int32> suspension;
    CmBTreeDictionary names;
    CmLinkedList* groups;
    bool groupMade;
    CFRunLoopTimerRef passTimer;
};

}  // namespace Kestrovan
