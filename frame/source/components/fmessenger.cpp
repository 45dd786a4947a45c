/*
 * Carries messages to receivers on two routes that meet in deliver: posted ones wait in a queue
 * until a timer pass on the main thread, sent ones go out at once on the calling thread. A pass
 * first moves the due entries from posted to delivery, then empties delivery one entry at a time
 * with the queue lock free, so handlers can post or cancel meanwhile. Cancelling searches both
 * queues and releases what it took after its locks are gone. Names and groups are looked up under
 * the names lock, give plain receiver pointers and then feed the same post and deliver.
 */
#include "components/fmessenger.h"

#include <algorithm>
#include <memory>

#include "containers/cmassociation.h"
#include "containers/cmstring.h"
#include "storage/nmessenger.h"

namespace Kestrovan {

namespace {

// Null before the static object below is constructed and again after it is destroyed, so callers
// of instance() at start-up or exit must expect null.
FMessenger* gMessenger = nullptr;

// The one messenger, from static initialisation to exit.
FMessenger gMessengerObject;

// The messenger by its interface's ID.
MetaClass gMessengerClass(nullptr, &FMessenger::createInterface, IMessenger::iid.bytes());

// A thread has its own run loop, so the current loop equals the main one only on the main thread.
bool onMainThread() {
    return CFRunLoopGetCurrent() == CFRunLoopGetMain();
}

// The FMessage behind an interface, without a reference added, or null.
FMessage* messageBehind(IMessage* message) {
    FObject* object = FObject::unknownToObject(message);
    if (!object)
        return nullptr;
    // The lookup's reference is given back at once, so the result lives only as long as the
    // caller's own hold on the message.
    object->dropReference();
    return object->isOfClass(FMessage::kClassName, true) ? static_cast<FMessage*>(object) : nullptr;
}

}  // namespace

//------------------------------------------------------------------------
// FPostedMessage
//------------------------------------------------------------------------

FPostedMessage::~FPostedMessage() {
    // The entry owns one reference to its message, and dropping the entry gives it back. The
    // receiver is left alone, as no reference on it is held.
    if (message)
        message->dropReference();
}

//------------------------------------------------------------------------
// FMessenger
//------------------------------------------------------------------------

FMessenger::FMessenger()
    : queueLock("FLock"),
      dispatchLock("FLock"),
      namesLock("FLock"),
      postedCount(0),
      suspension(0),
      groups(nullptr),
      groupMade(false),
      passTimer(nullptr) {
    gMessenger = this;
    MessengerGlobals::messenger = this;
    attachToMainLoop();
}

FMessenger::~FMessenger() {
    // The timer goes first, so that no pass can start on queues that are being emptied. The global
    // pointers follow before any message is released, so a destructor run below that asks for the
    // messenger finds null.
    detachFromMainLoop();
    if (MessengerGlobals::messenger == this)
        MessengerGlobals::messenger = nullptr;
    if (gMessenger == this)
        gMessenger = nullptr;
    if (groups)
        groups->dropReference();
    // The name strings were made by registerReceiver and are still owned here. They are gathered
    // while the associations exist, and dropped only after removeAll, when the dictionary no
    // longer points at them.
    std::vector<CmObject*> keys;
    {
        std::unique_ptr<CmIterator> iterator(names.newIterator());
        while (!iterator->done())
            keys.push_back(static_cast<CmAssociation*>(iterator->next())->getKey());
    }
    names.removeAll();
    for (CmObject* key : keys) key->dropReference();
    std::vector<FPostedMessage*> left;
    // With all set, the null receiver and ID are not looked at and both queues are emptied.
    collect(posted, nullptr, nullptr, true, left);
    collect(delivery, nullptr, nullptr, true, left);
    release(left);
}

FMessenger* FMessenger::instance() {
    return gMessenger;
}

FObject* FMessenger::createInterface() {
    // The shared object is handed out without counting, which works because its reference
    // operations do nothing.
    return gMessenger;
}

int32 FMessenger::getInterface(const FUID& iid, void** obj) {
    if (iid == IMessenger::iid) {
        *obj = static_cast<IMessenger*>(this);
        return kResultOk;
    }
    return CmObject::getInterface(iid, obj);
}

void FMessenger::attachToMainLoop() {
    // A second call changes nothing. After detachFromMainLoop the pointer is null again and a new
    // timer can be made.
    if (passTimer)
        return;
    // The context has no retain or release callback, so the timer holds a bare pointer to this
    // object and has to be invalidated before the object ends.
    CFRunLoopTimerContext context{0, this, nullptr, nullptr, nullptr};
    passTimer = CFRunLoopTimerCreate(nullptr, CFAbsoluteTimeGetCurrent() + kPassInterval,
                                     kPassInterval, 0, 0, &FMessenger::passCallout, &context);
    // In the common modes the timer also fires while the main loop runs in a mode other than the
    // default one that is registered as common.
    if (passTimer)
        CFRunLoopAddTimer(CFRunLoopGetMain(), passTimer, kCFRunLoopCommonModes);
}

void FMessenger::detachFromMainLoop() {
    if (!passTimer)
        return;
    // Invalidating takes the timer off the run loop; the release then gives back the reference
    // from its creation.
    CFRunLoopTimerInvalidate(passTimer);
    CFRelease(passTimer);
    passTimer = nullptr;
}

void FMessenger::passCallout(CFRunLoopTimerRef, void* info) {
    static_cast<FMessenger*>(info)->dispatchPosted();
}

//------------------------------------------------------------------------
// Posting and delivery
//------------------------------------------------------------------------

void FMessenger::post(FUnknown* receiver, FMessage* message, bool unique, int32 delay) {
    if (!message)
        return;
    bool duplicate = false;
    {
        FGuard guard(queueLock);
        // The earlier entry wins: post "refresh" twice with unique for one receiver, and the first
        // message stays with its own values and delay while the second is released. Entries
        // already moved to delivery are not compared, so a handler can post its own message again.
        if (unique) {
            std::unique_ptr<CmIterator> iterator(posted.newIterator());
            while (!duplicate && !iterator->done()) {
                auto* entry = static_cast<FPostedMessage*>(iterator->next());
                duplicate = entry->receiver == receiver &&
                            message->isMessage(entry->message->getMessageID());
            }
        }
        if (!duplicate) {
            posted.enqueue(new FPostedMessage(message, receiver, delay));
            // The count is written under the queue lock after each change of the queue, so that
            // dispatchPosted can read it without the lock.
            postedCount.store(posted.getCount(), std::memory_order_release);
        }
    }
    // Outside the lock: the message's values may end receivers, which take
    // back their messages.
    if (duplicate)
        message->dropReference();
}

void FMessenger::dispatchPosted() {
    // These tests take no lock, since the timer comes by about 100 times a second and mostly has
    // nothing to do. A post that the count does not show yet is found by the next pass.
    if (suspension.load(std::memory_order_acquire) != 0 ||
        postedCount.load(std::memory_order_acquire) == 0 || !onMainThread())
        return;
    // Held until the last handler returns, which is how cancelPosted on another thread waits for
    // the pass. Handlers that cancel or start a pass enter it again on this thread, so FLock must
    // allow its owner to re-enter.
    FGuard dispatchGuard(dispatchLock);
    {
        FGuard queueGuard(queueLock);
        // Entries that still wait are set aside, because putting them straight back into posted
        // would keep this loop going. A delay of 2 becomes 1 in the first pass and 0 in the
        // second, and the third pass delivers.
        CmQueue waiting;
        while (CmObject* element = posted.dequeue()) {
            auto* entry = static_cast<FPostedMessage*>(element);
            if (entry->delay > 0) {
                entry->delay--;
                waiting.enqueue(entry);
            } else {
                delivery.enqueue(entry);
            }
        }
        while (CmObject* element = waiting.dequeue()) posted.enqueue(element);
        postedCount.store(posted.getCount(), std::memory_order_release);
    }
    // Handlers may post, cancel and run passes of their own on this thread.
    while (CmObject* element = delivery.dequeue()) {
        // The entry has left the queue before its handler runs, so a cancel from the handler
        // cannot release the message in use. The entries behind it are still in delivery and can
        // be cancelled.
        auto* entry = static_cast<FPostedMessage*>(element);
        deliver(entry->receiver, entry->message);
        entry->dropReference();
    }
}

int32 FMessenger::deliver(FUnknown* receiver, FMessage* message) {
    if (!receiver || !message)
        return 0;
    // A receiver with IMessageReceiver gets the message there, even if it is a CmObject as well.
    // The query's reference is dropped only after the call.
    if (IMessageReceiver* direct = queryInterface<IMessageReceiver>(receiver)) {
        int32 result = direct->receiveMessage(static_cast<IMessage2*>(message));
        direct->dropReference();
        return result;
    }
    FObject* object = FObject::unknownToObject(receiver);
    if (!object)
        return 0;
    // From here on nothing holds the receiver, so it has to stay alive through its owner until
    // handleMessage returns.
    object->dropReference();
    if (!object->isOfClass(CmObject::kClassName, true))
        return 0;
    return static_cast<CmObject*>(object)->handleMessage(*message);
}

void FMessenger::collect(CmQueue& queue, FUnknown* receiver, const char* id, bool all,
                         std::vector<FPostedMessage*>& taken) {
    // For a queue A1, B1, A2 and receiver A, taken gets A1 and A2 and the queue ends as B1. The
    // queue's reference to a taken entry passes to the caller, who gives it back through release.
    // A null receiver matches only entries posted to null, unlike in holds.
    CmQueue kept;
    while (CmObject* element = queue.dequeue()) {
        auto* entry = static_cast<FPostedMessage*>(element);
        if (all || (entry->receiver == receiver && (!id || entry->message->isMessage(id))))
            taken.push_back(entry);
        else
            kept.enqueue(entry);
    }
    while (CmObject* element = kept.dequeue()) queue.enqueue(element);
}

bool FMessenger::holds(const CmQueue& queue, FUnknown* receiver, const char* id) {
    std::unique_ptr<CmIterator> iterator(queue.newIterator());
    while (!iterator->done()) {
        auto* entry = static_cast<FPostedMessage*>(iterator->next());
        if ((!receiver || entry->receiver == receiver) && (!id || entry->message->isMessage(id)))
            return true;
    }
    return false;
}

void FMessenger::release(std::vector<FPostedMessage*>& entries) {
    // Dropping an entry can run destructors of the message's values, so cancelPosted calls this
    // after leaving its locks.
    for (FPostedMessage* entry : entries) entry->dropReference();
    entries.clear();
}

void FMessenger::cancelPosted(FUnknown* receiver, FMessage* message) {
    // A message taken back may be the one that names the ID.
    FString id(message ? message->getMessageID() : nullptr);
    std::vector<FPostedMessage*> taken;
    {
        // The same order as in dispatchPosted; the reverse order could leave a pass and a
        // cancelling thread waiting for each other.
        FGuard dispatchGuard(dispatchLock);
        FGuard queueGuard(queueLock);
        if (posted.getCount() == 0 && delivery.getCount() == 0)
            return;
        const char* wanted = message ? id.chars8() : nullptr;
        collect(posted, receiver, wanted, false, taken);
        collect(delivery, receiver, wanted, false, taken);
        postedCount.store(posted.getCount(), std::memory_order_release);
    }
    release(taken);
}

bool FMessenger::hasPosted(FUnknown* receiver, const char* id) {
    // A call from another thread waits here until a running pass ends. A handler asking during its
    // own pass still sees the undelivered rest in delivery.
    FGuard dispatchGuard(dispatchLock);
    FGuard queueGuard(queueLock);
    if (!receiver && !id)
        return posted.getCount() > 0;
    return holds(posted, receiver, id) || holds(delivery, receiver, id);
}

int32 FMessenger::setSuspended(int32 value) {
    // The old value lets a caller put back what it found. A pass reads the value only at its
    // start, so one already running goes on to its end.
    return suspension.exchange(value);
}

int32 FMessenger::send(FUnknown* receiver, FMessage* message) {
    // Runs on the calling thread without taking a messenger lock, whatever the suspension.
    return deliver(receiver, message);
}

//------------------------------------------------------------------------
// IMessenger
//------------------------------------------------------------------------

int32 FMessenger::post(FUnknown* receiver, IMessage* message) {
    FMessage* own = messageBehind(message);
    if (!own)
        return kResultFalse;
    // On success the caller's reference now belongs to the queue; on kResultFalse it stays with
    // the caller.
    post(receiver, own, false, 0);
    return kResultOk;
}

int32 FMessenger::cancel(FUnknown* receiver, IMessage* message) {
    // A null message cancels everything posted to the receiver.
    cancelPosted(receiver, messageBehind(message));
    return kResultOk;
}

int32 FMessenger::hasPosted(FUnknown* receiver) {
    return hasPosted(receiver, nullptr) ? kResultOk : kResultFalse;
}

//------------------------------------------------------------------------
// Names
//------------------------------------------------------------------------

bool FMessenger::registerReceiver(const char* name, CmObject* receiver) {
    if (!name)
        return false;
    auto* key = new CmString(name);
    bool added;
    {
        FGuard guard(namesLock);
        // A key that was added keeps the reference made here until unregisterReceiver or the
        // destructor drops it. A refused key is dropped below, outside the lock.
        added = names.addEntry(key, receiver);
    }
    if (!added)
        key->dropReference();
    return added;
}

bool FMessenger::unregisterReceiver(const char* name) {
    if (!name)
        return false;
    CmString probe(name);
    CmObject* key = nullptr;
    CmObject* receiver = nullptr;
    {
        FGuard guard(namesLock);
        CmAssociation* association = names.findAssociation(&probe);
        if (!association)
            return false;
        // Key and receiver are read before the removal, since the association may not outlive it.
        key = association->getKey();
        receiver = association->getValue();
        names.remove(key);
    }
    key->dropReference();
    // After the names lock: cancelling waits for a delivery pass, whose
    // handlers may use the names.
    cancelPosted(receiver, nullptr);
    // The name is already gone, so no new sendByName can reach the receiver and the wait covers
    // only deliveries noted earlier.
    waitForSends(receiver);
    return true;
}

CmObject* FMessenger::receiverNamed(const char* name, bool noteSending) {
    if (!name)
        return nullptr;
    CmString probe(name);
    FGuard guard(namesLock);
    CmObject* receiver = names.getValue(&probe);
    // Noted under the names lock: an unregistering thread that took the
    // name away after this sees the delivery and waits for it.
    if (receiver && noteSending) {
        std::lock_guard<std::mutex> lock(sendingLock);
        // One record per delivery: a handler that sends to the same name again adds a second one,
        // and endSending removes one at a time, so the outer delivery stays noted.
        sending.emplace_back(receiver, std::this_thread::get_id());
    }
    return receiver;
}

void FMessenger::endSending(CmObject* receiver) {
    {
        std::lock_guard<std::mutex> lock(sendingLock);
        auto entry = std::find(sending.begin(), sending.end(),
                               std::make_pair(receiver, std::this_thread::get_id()));
        if (entry != sending.end())
            sending.erase(entry);
    }
    // Everyone is woken because threads may wait for different receivers; each checks its own
    // condition again.
    sendingEnded.notify_all();
}

void FMessenger::waitForSends(CmObject* receiver) {
    // A handler that unregisters its own receiver's name waits only for the
    // other threads.
    std::thread::id self = std::this_thread::get_id();
    std::unique_lock<std::mutex> lock(sendingLock);
    // The wait gives up the sending lock while it sleeps, so endSending can get in. With no
    // matching record it returns at once.
    sendingEnded.wait(lock, [&] {
        return std::none_of(sending.begin(), sending.end(), [&](const auto& entry) {
            return entry.first == receiver && entry.second != self;
        });
    });
}

void FMessenger::forwardToPeers(const char* name, FMessage* message, bool forward) {
    if (!forward)
        return;
    if (NMessenger* network = NMessenger::instance())
        network->sendToAllPeers(name, message);
}

void FMessenger::postByName(const char* name, FMessage* message, bool forward) {
    if (!message)
        return;
    // Forwarding comes before the post, since after it the main thread may already have delivered
    // and released the message. It also stays outside the names lock, so the name is looked up
    // again below in case it went away meanwhile.
    if (receiverNamed(name))
        forwardToPeers(name, message, forward);
    bool posted = false;
    if (name) {
        CmString probe(name);
        // The post happens under the names lock, so that an unregistering
        // thread takes it back.
        FGuard guard(namesLock);
        if (CmObject* receiver = names.getValue(&probe)) {
            // Without unique, post never drops the message, so no destructor runs under the names
            // lock.
            post(receiver, message, false, 0);
            posted = true;
        }
    }
    // Covers a null name as well as an unregistered one.
    if (!posted)
        message->dropReference();
}

int32 FMessenger::sendByName(const char* name, FMessage* message, bool forward) {
    if (!message)
        return 0;
    CmObject* receiver = receiverNamed(name, true);
    if (!receiver)
        return 0;
    forwardToPeers(name, message, forward);
    int32 result = deliver(receiver, message);
    // Has to follow each lookup that noted a delivery; a record left behind would make
    // unregisterReceiver on another thread wait forever.
    endSending(receiver);
    return result;
}

//------------------------------------------------------------------------
// Groups
//------------------------------------------------------------------------

CmLinkedList* FMessenger::groupAt(int32 group) const {
    // Group 1 is index 0; zero and negative numbers give null.
    if (!groups || group < 1)
        return nullptr;
    return static_cast<CmLinkedList*>(groups->at(group - 1));
}

int32 FMessenger::createGroup() {
    FGuard guard(namesLock);
    if (!groups) {
        groups = new CmLinkedList;
        groups->setOwnership(CmContainer::kOwns);
    }
    groups->append(new CmLinkedList);
    // Stays set when groups are removed later, so sendToGroup then still answers true.
    groupMade = true;
    // The new list is last, so the count is its number: the third group gets 3.
    return groups->getCount();
}

bool FMessenger::removeGroup(int32 group) {
    FGuard guard(namesLock);
    CmLinkedList* list = groupAt(group);
    // Later groups move up: with group 1 removed, the former group 2 answers to 1.
    return list && groups->removeElement(list);
}

bool FMessenger::addToGroup(int32 group, CmObject* receiver) {
    FGuard guard(namesLock);
    CmLinkedList* list = groupAt(group);
    return list && list->append(receiver);
}

bool FMessenger::removeFromGroup(int32 group, CmObject* receiver) {
    FGuard guard(namesLock);
    CmLinkedList* list = groupAt(group);
    return list && list->removeElement(receiver);
}

bool FMessenger::copyGroup(int32 group, std::vector<CmObject*>& receivers) {
    // Copying lets the callers post and deliver without the lock, so handlers may change the group
    // meanwhile. The copies are bare pointers, and the vector is added to, not cleared.
    FGuard guard(namesLock);
    CmLinkedList* list = groupAt(group);
    if (!list)
        return false;
    std::unique_ptr<CmIterator> iterator(list->newIterator());
    while (!iterator->done()) receivers.push_back(iterator->next());
    return true;
}

void FMessenger::postToGroup(int32 group, FMessage* message) {
    if (!message)
        return;
    std::vector<CmObject*> receivers;
    if (copyGroup(group, receivers)) {
        // Each post takes over a reference, so three receivers get three clones and the original
        // is released at the end.
        for (CmObject* receiver : receivers) post(receiver, message->clone(), false, 0);
    }
    message->dropReference();
}

bool FMessenger::sendToGroup(int32 group, FMessage* message) {
    std::vector<CmObject*> receivers;
    bool made;
    {
        FGuard guard(namesLock);
        made = groupMade;
    }
    if (!made)
        return false;
    if (copyGroup(group, receivers) && message) {
        // The receivers get the same message object in turn, so a change made by one handler is
        // seen by the next. Their results are dropped.
        for (CmObject* receiver : receivers) deliver(receiver, message);
    }
    return true;
}

}  // namespace Kestrovan
