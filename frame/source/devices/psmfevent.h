// PSmfEvent: a meta event of a standard MIDI file: its type, its data bytes
// (owned) and a value. Not a MIDI event of the ports; its length is always 0.
#pragma once

#include "devices/pevent.h"

class PSmfEvent : public PEvent {
    CMCLASS(PSmfEvent, PEvent)

public:
    // Meta type 0x2F (end of track), no data.
    PSmfEvent();
    // A copy of size bytes of data when both are given; otherwise no data.
    PSmfEvent(uint8 metaType, const void* data, uint32 size, int32 value);
    // Copies the data bytes.
    PSmfEvent(const PSmfEvent& other);
    ~PSmfEvent() override;

    PSmfEvent* clone() const override;
    static Kestrovan::FObject* create();

    // Always 0.0.
    double getLength() const override;

    uint8 getMetaType() const { return metaType; }
    // Null without data.
    const uint8* getData() const { return data; }
    uint32 getDataSize() const { return data ? dataSize : 0; }
    int32 getValue() const { return value; }

private:
    void copyData(const void* bytes, uint32 size);

    uint8 metaType = 0x2F;
    uint32 dataSize = 0;
    int32 value = 0;
    uint8* data = nullptr;
};
