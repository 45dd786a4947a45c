// Power-management assertions: a program holds an assertion while the
// display must not sleep. The assertions are a record of the process
// (IOPMHeldAssertions); while one at level on is held, the X display's
// screen saver is suspended (the screen-saver extension), where there is a
// display (none offscreen).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

typedef uint32_t IOPMAssertionID;
typedef uint32_t IOPMAssertionLevel;
typedef int32_t IOReturn;
typedef const char* IOPMAssertionType;

enum : IOReturn {
    kIOReturnSuccess = 0,
    kIOReturnBadArgument = int32_t(0xE00002C2),
    kIOReturnNotFound = int32_t(0xE00002F0),
};
enum : IOPMAssertionLevel { kIOPMAssertionLevelOff = 0, kIOPMAssertionLevelOn = 255 };
enum : IOPMAssertionID { kIOPMNullAssertionID = 0 };

extern IOPMAssertionType const kIOPMAssertionTypeNoDisplaySleep;  // "NoDisplaySleepAssertion"

// Creates an assertion of a known type and stores its ID (never 0);
// kIOReturnBadArgument for an unknown type, a level other than on or off, or
// no place for the ID.
IOReturn IOPMAssertionCreate(IOPMAssertionType type, IOPMAssertionLevel level,
                             IOPMAssertionID* assertionID);
// kIOReturnNotFound for an ID that is not held.
IOReturn IOPMAssertionRelease(IOPMAssertionID assertionID);

struct IOPMHeldAssertion {
    IOPMAssertionID id;
    std::string type;
    IOPMAssertionLevel level;
};
// The assertions the process holds now, oldest first.
std::vector<IOPMHeldAssertion> IOPMHeldAssertions();
// Whether the assertions suspend the X display's screen saver now.
bool IOPMScreenSaverSuspended();
