// NMessengerHost: the process's messenger (of the components library above
// this one) as the network messenger uses it: receivers by name and in
// groups, and posting to them for delivery on the main thread. The
// components library installs it while it is loaded; getMessengerHost
// answers null otherwise.
#pragma once

#include "base/fslotregistry.h"
#include "base/ftypes.h"

namespace Kestrovan {

class CmObject;
class IMessage;
class IWorkerThread;

class NMessengerHost {
public:
    virtual bool registerReceiver(const char* name, CmObject* receiver) = 0;
    virtual bool unregisterReceiver(const char* name) = 0;
    virtual int32 createGroup() = 0;
    virtual bool addToGroup(int32 group, CmObject* receiver) = 0;
    virtual bool removeFromGroup(int32 group, CmObject* receiver) = 0;
    virtual bool removeGroup(int32 group) = 0;
    // Both take over the caller's reference to the message.
    virtual void postToGroup(int32 group, IMessage* message) = 0;
    virtual void postByName(const char* name, IMessage* message) = 0;
    // Takes back what is posted to the receiver.
    virtual void cancelPosted(CmObject* receiver) = 0;
    // A new worker thread with the name and priority, not started; null when
    // there is none to make.
    virtual IWorkerThread* createWorker(const char* name, int32 priority) = 0;

protected:
    ~NMessengerHost() = default;
};

namespace MessengerHostGlobals {
// Inline, so one pointer per process across the shared libraries.
inline NMessengerHost* host = nullptr;
inline const FSlot hostSlot{&host, "MessengerHostGlobals::host", "kestrovan_storage",
                            FSlot::filledBy("kestrovan_components")};
}  // namespace MessengerHostGlobals

inline NMessengerHost* getMessengerHost() {
    return MessengerHostGlobals::host;
}
inline void setMessengerHost(NMessengerHost* host) {
    MessengerHostGlobals::host = host;
}

}  // namespace Kestrovan
