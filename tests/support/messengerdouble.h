// MessengerDouble: the process's messenger for the tests of the libraries
// below the components, with a message class of its own. While it lives it is
// the messenger the lower libraries reach and new messages made by their
// interface's ID are its PlainMessages; it keeps what is posted until
// deliver hands each message to its receiver's IMessageReceiver, in the
// order posted. It puts back the messenger it found when it goes.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/classfactory.h"
#include "base/fobject.h"
#include "storage/imessage.h"
#include "storage/imessenger.h"

namespace KestrovanTest {

// An ID and integer, real, text and interface values by name.
class PlainMessage : public Kestrovan::FObject, public Kestrovan::IMessage {
public:
    ~PlainMessage() override {
        // Gives back the one reference setUnknown took for each entry. No null check is needed,
        // since setUnknown never stores a null.
        for (auto& [name, unknown] : unknowns) unknown->dropReference();
    }
    static Kestrovan::FObject* create() { return new PlainMessage; }

    int32 getInterface(const Kestrovan::FUID& iid, void** obj) override {
        if (Kestrovan::supplyInterface<IMessage>(this, iid, obj))
            return Kestrovan::kResultOk;
        return FObject::getInterface(iid, obj);
    }
    // References taken through IMessage and through FObject go to FObject's one count.
    int32 addReference() override { return FObject::addReference(); }
    int32 dropReference() override { return FObject::dropReference(); }

    // A null never matches, not even when no ID has been set.
    bool isMessage(const char* asked) const override { return asked && id == asked; }
    const char* getMessageID() const override { return id.c_str(); }
    int32 setMessageID(const char* text) override {
        id = text ? text : "";
        return Kestrovan::kResultOk;
    }
    int32 setInt(const char* name, int64 value) override { return set(integers, name, value); }
    int32 getInt(const char* name, int64& out) override { return get(integers, name, out); }
    int32 setFloat(const char* name, double value) override { return set(reals, name, value); }
    int32 getFloat(const char* name, double& out) override { return get(reals, name, out); }
    int32 setString8(const char* name, const char* text) override {
        return set(texts, name, std::string(text ? text : ""));
    }
    // The text belongs to the message: the pointer holds until the same name is set again or the
    // message goes. A null answer means the name was never set, since setString8 stores an entry
    // for a null text too.
    const char* getString8(const char* name) override {
        auto found = texts.find(name ? name : "");
        return found == texts.end() ? nullptr : found->second.c_str();
    }
    int32 setUnknown(const char* name, Kestrovan::FUnknown* unknown) override {
        std::string key = name ? name : "";
        // The new reference is taken before the old one is dropped. Setting the object already
        // stored under the name could otherwise free it in between.
        if (unknown)
            unknown->addReference();
        if (auto found = unknowns.find(key); found != unknowns.end()) {
            found->second->dropReference();
            unknowns.erase(found);
        }
        // A null value thus only removes the entry.
        if (unknown)
            unknowns[key] = unknown;
        return Kestrovan::kResultOk;
    }
    // Lends the pointer without adding a reference, so a caller that keeps it past the message
    // must add its own.
    Kestrovan::FUnknown* getUnknown(const char* name) override {
        auto found = unknowns.find(name ? name : "");
        return found == unknowns.end() ? nullptr : found->second;
    }

private:
    template <class T>
    static int32 set(std::map<std::string, T>& values, const char* name, T value) {
        values[name ? name : ""] = std::move(value);
        return Kestrovan::kResultOk;
    }
    template <class T>
    static int32 get(const std::map<std::string, T>& values, const char* name, T& out) {
        // The out value is written in both cases: a missing name gives T(), which is 0 for
        // numbers, with kResultFalse. Each type has its own map, so a name set by setFloat is not
        // found by getInt.
        auto found = values.find(name ? name : "");
        out = found == values.end() ? T() : found->second;
        return found == values.end() ? Kestrovan::kResultFalse : Kestrovan::kResultOk;
    }

    std::string id;
    std::map<std::string, int64> integers;
    std::map<std::string, double> reals;
    std::map<std::string, std::string> texts;
    std::map<std::string, Kestrovan::FUnknown*> unknowns;
};

// While it lives new messages made by IMessage's ID are PlainMessages.
class PlainMessageClass {
public:
    PlainMessageClass() = default;
    // Runs before the member is destroyed, so the class is taken off the factory while
    // messageClass still exists.
    ~PlainMessageClass() { Kestrovan::ClassFactory::instance()->unregisterClass(&messageClass); }
    PlainMessageClass(const PlainMessageClass&) = delete;
    PlainMessageClass& operator=(const PlainMessageClass&) = delete;

private:
    Kestrovan::MetaClass messageClass{nullptr, &PlainMessage::create,
                                      Kestrovan::IMessage::iid.bytes()};
};

class MessengerDouble : public Kestrovan::IMessenger {
public:
    // The messenger found here is put back by the destructor, so doubles that overlap must go in
    // the reverse order of their making.
    MessengerDouble() : previous(Kestrovan::MessengerGlobals::messenger) {
        Kestrovan::MessengerGlobals::messenger = this;
    }
    ~MessengerDouble() {
        // Messages never delivered are released here, since the queue holds plain pointers and
        // would not drop their references itself.
        cancel(nullptr, nullptr);
        Kestrovan::MessengerGlobals::messenger = previous;
    }
    MessengerDouble(const MessengerDouble&) = delete;
    MessengerDouble& operator=(const MessengerDouble&) = delete;

    // Hands every message posted so far to its receiver.
    void deliver() {
        // The queue is swapped out first, so a receiver may post while it is being called without
        // disturbing the loop. What it posts waits for the next deliver, and cancel and hasPosted
        // called from a receiver see only those new entries.
        std::vector<std::pair<Kestrovan::FUnknown*, Kestrovan::IMessage*>> due;
        due.swap(posted);
        for (auto& [receiver, message] : due) {
            // A receiver without IMessageReceiver gets nothing, but its message is still released
            // below. The query's own reference is dropped after the call.
            if (auto* taker = Kestrovan::queryInterface<Kestrovan::IMessageReceiver>(receiver)) {
                taker->receiveMessage(message);
                taker->dropReference();
            }
            message->dropReference();
        }
    }

    // Takes over the caller's reference to the message, which deliver or cancel drops later. No
    // reference is taken on the receiver, so one that goes before delivery must first cancel what
    // is posted to it.
    int32 post(Kestrovan::FUnknown* receiver, Kestrovan::IMessage* message) override {
        posted.emplace_back(receiver, message);
        return Kestrovan::kResultOk;
    }
    // A null receiver takes back everything.
    int32 cancel(Kestrovan::FUnknown* receiver, Kestrovan::IMessage* message) override {
        // The message argument is matched by its ID, not by its address: one message takes back
        // every posted one with the same ID for that receiver, and a null takes back all IDs. The
        // predicate runs once for each entry, so each reference is dropped once.
        std::erase_if(posted, [&](const auto& entry) {
            bool match = (!receiver || entry.first == receiver) &&
                         (!message || entry.second->isMessage(message->getMessageID()));
            if (match)
                entry.second->dropReference();
            return match;
        });
        return Kestrovan::kResultOk;
    }
    // Compares addresses, so the receiver must be given as the same FUnknown pointer that was
    // posted.
    int32 hasPosted(Kestrovan::FUnknown* receiver) override {
        for (auto& entry : posted)
            if (entry.first == receiver)
                return Kestrovan::kResultOk;
        return Kestrovan::kResultFalse;
    }
    int32 getInterface(const Kestrovan::FUID& iid, void** obj) override {
        if (Kestrovan::supplyInterface<IMessenger>(this, iid, obj))
            return Kestrovan::kResultOk;
        *obj = nullptr;
        return Kestrovan::kNoInterface;
    }
    // The count is fixed, because the scope holding the double decides how long it lives.
    int32 addReference() override { return 1; }
    int32 dropReference() override { return 1; }

private:
    Kestrovan::IMessenger* previous;
    // Destroyed after the destructor's body, so the message class is still registered while the
    // queued messages are released.
    PlainMessageClass messages;
    std::vector<std::pair<Kestrovan::FUnknown*, Kestrovan::IMessage*>> posted;
};

}  // namespace KestrovanTest
