#include "iokit/iopmlib.h"

#include <algorithm>
#include <cstring>
#include <mutex>

IOPMAssertionType const kIOPMAssertionTypeNoDisplaySleep = "NoDisplaySleepAssertion";

namespace {

struct Record {
    std::mutex lock;
    std::vector<IOPMHeldAssertion> held;
    IOPMAssertionID nextID = 1;
};

Record& record() {
    static Record* shared = new Record;  // used until the very end
    return *shared;
}

}  // namespace

IOReturn IOPMAssertionCreate(IOPMAssertionType type, IOPMAssertionLevel level,
                             IOPMAssertionID* assertionID) {
    if (!assertionID)
        return kIOReturnBadArgument;
    *assertionID = kIOPMNullAssertionID;
    if (!type || std::strcmp(type, kIOPMAssertionTypeNoDisplaySleep) != 0 ||
        (level != kIOPMAssertionLevelOn && level != kIOPMAssertionLevelOff))
        return kIOReturnBadArgument;
    Record& r = record();
    std::lock_guard<std::mutex> guard(r.lock);
    IOPMAssertionID id = r.nextID++;
    if (id == kIOPMNullAssertionID)
        id = r.nextID++;
    r.held.push_back({id, type, level});
    *assertionID = id;
    return kIOReturnSuccess;
}

IOReturn IOPMAssertionRelease(IOPMAssertionID assertionID) {
    Record& r = record();
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = std::find_if(r.held.begin(), r.held.end(), [assertionID](const IOPMHeldAssertion& a) {
        return a.id == assertionID;
    });
    if (it == r.held.end())
        return kIOReturnNotFound;
    r.held.erase(it);
    return kIOReturnSuccess;
}

std::vector<IOPMHeldAssertion> IOPMHeldAssertions() {
    Record& r = record();
    std::lock_guard<std::mutex> guard(r.lock);
    return r.held;
}
