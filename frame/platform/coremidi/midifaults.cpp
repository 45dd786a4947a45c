/*
 * Keeps one process-wide set of faults: the MIDITest functions arm or clear them, and the
 * functions in MIDIFaults consult them. Both sides lock the same mutex, so tests may change faults
 * while other threads ask for them. Asking for a client or connection failure uses up a counted
 * fault, while asking for the packet split changes nothing.
 */
#include "coremidi/midifaults.h"

#include <mutex>

#include "coremidi/miditestcontrol.h"

namespace {

struct CountedFault {
    OSStatus status = noErr;
    int32_t count = 0;  // -1: every time

    // With count 2, two calls answer status and the third noErr; a negative count is never used
    // up.
    OSStatus take() {
        if (count == 0)
            return noErr;
        if (count > 0)
            --count;
        return status;
    }
};

struct Faults {
    std::mutex mutex;
    CountedFault clientCreate;
    CountedFault connect;
    std::vector<UInt32> splitOffsets;
    bool separateLists = false;
};

Faults& faults() {
    // Never deleted, so threads still running at process exit find it intact.
    static Faults* value = new Faults;
    return *value;
}

}  // namespace

namespace MIDIFaults {

OSStatus takeClientCreateFailure() {
    std::lock_guard<std::mutex> guard(faults().mutex);
    return faults().clientCreate.take();
}

OSStatus takeConnectFailure() {
    std::lock_guard<std::mutex> guard(faults().mutex);
    return faults().connect.take();
}

bool packetSplit(std::vector<UInt32>* offsets, bool* separateLists) {
    std::lock_guard<std::mutex> guard(faults().mutex);
    if (faults().splitOffsets.empty())
        return false;
    *offsets = faults().splitOffsets;
    *separateLists = faults().separateLists;
    return true;
}

}  // namespace MIDIFaults

void MIDITestFailClientCreate(OSStatus status, int32_t count) {
    std::lock_guard<std::mutex> guard(faults().mutex);
    faults().clientCreate = CountedFault{status, status == noErr ? 0 : count};
}

void MIDITestFailConnect(OSStatus status, int32_t count) {
    std::lock_guard<std::mutex> guard(faults().mutex);
    faults().connect = CountedFault{status, status == noErr ? 0 : count};
}

void MIDITestSplitPackets(const UInt32* offsets, UInt32 count, bool separateLists) {
    std::lock_guard<std::mutex> guard(faults().mutex);
    // Null offsets give an empty list, which packetSplit reports as no splitting.
    faults().splitOffsets.assign(offsets, offsets ? offsets + count : offsets);
    faults().separateLists = separateLists;
}

void MIDITestResetFaults() {
    std::lock_guard<std::mutex> guard(faults().mutex);
    faults().clientCreate = CountedFault();
    faults().connect = CountedFault();
    faults().splitOffsets.clear();
    faults().separateLists = false;
}
