// RecordingOutSocket: an out-socket whose back end records what it is asked
// to transmit (status byte, data bytes, start) and connects its endpoint as a
// real back end does, counting the calls. MidiNote: a MIDI event made with a
// release velocity (data3), as a sequencer hands it over.
#pragma once

#include <atomic>
#include <vector>

#include "devices/pmidievent.h"
#include "devices/pmidioutsocket.h"

namespace KestrovanTest {

struct SentEvent {
    uint8_t status;
    uint8_t data1;
    uint8_t data2;
    double start;
};

class RecordingOutSocket : public PMidiOutSocket {
public:
    explicit RecordingOutSocket(Kestrovan::CmObject* device = nullptr, const char* name = "out")
        : PMidiOutSocket(device, name) {}

    void sendNow(PEvent* event) override {
        // Two senders inside at once would break the socket's promise.
        if (inside.fetch_add(1) != 0)
            overlapped = true;
        auto* midi = static_cast<PMidiEvent*>(event);
        sent.push_back(
            {midi->getStatusByte(), midi->getData1(), midi->getData2(), event->getStart()});
        inside.fetch_sub(1);
    }
    void flush() override { flushes++; }
    bool openEndpoint() override {
        endpointOpen = 1;
        opened++;
        return true;
    }
    bool closeEndpoint() override {
        endpointOpen = 0;
        closed++;
        return true;
    }

    std::vector<SentEvent> sent;
    int32_t flushes = 0;
    int32_t opened = 0;
    int32_t closed = 0;
    std::atomic<int32_t> inside{0};
    std::atomic<bool> overlapped{false};
};

class MidiNote : public PMidiEvent {
public:
    MidiNote(uint8_t status, uint8_t data1, uint8_t data2, uint8_t release = 0)
        : PMidiEvent(status, data1, data2) {
        data3 = release;
    }
};

}  // namespace KestrovanTest
