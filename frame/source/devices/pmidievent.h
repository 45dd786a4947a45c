// PMidiEvent: a short MIDI message (a status byte and up to three data bytes)
// as an event of the device model, with the display names of the statuses.
//
// MIDI events are made and released for every message, on the back end's
// thread as well as on sending threads, so PMidiEvent and the pooled classes
// derived from it (PSysexEvent, PMidiString, PDirection, PCrescendo) come from
// one process-wide pool of fixed-size entries instead of the heap. A derived
// class larger than an entry (none of this system) is taken from the heap.
#pragma once

#include <cstddef>

#include "devices/pevent.h"

namespace Kestrovan {
class String;
}

class PMidiEvent : public PEvent {
    CMCLASS(PMidiEvent, PEvent)

public:
    // Status bytes of the score events.
    enum ScoreStatus : uint8 { kScoreDirection = 0x50, kScoreDynamic = 0x60, kChordSymbol = 0x70 };

    // All bytes 0; kMidiEvent set.
    PMidiEvent();
    // data3 0; kMidiEvent set.
    PMidiEvent(uint8 status, uint8 data1, uint8 data2);
    // The event part, the four bytes and extra.
    PMidiEvent(const PMidiEvent& other);
    ~PMidiEvent() override;

    PMidiEvent* clone() const override;
    static Kestrovan::FObject* create();

    // From the MIDI event pool (sizes above an entry from the heap).
    static void* operator new(std::size_t size);
    static void operator delete(void* memory, std::size_t size);
    // The size of an entry of the pool: the largest of the pooled classes.
    static std::size_t getPoolEntrySize();

    // The status without the channel bits for channel messages (0x80-0xEF);
    // system messages (0xF0-0xFF) and the rest whole.
    uint8 getStatus() const;
    // A value above 0xEF is stored whole; otherwise the value with the
    // current channel bits.
    void setStatus(uint8 value);
    uint8 getChannel() const { return status & 0x0F; }
    // Changes a status below 0xF0 only.
    void setChannel(uint8 channel);
    // The status byte as stored.
    uint8 getStatusByte() const { return status; }

    uint8 getData1() const { return data1; }
    void setData1(uint8 value) { data1 = value; }
    uint8 getData2() const { return data2; }
    void setData2(uint8 value) { data2 = value; }
    // The release velocity an output socket gives the note-off of a note-on.
    uint8 getData3() const { return data3; }

    // Status 0x80, or 0x90 with velocity 0.
    bool isNoteOff() const;
    // A note-on with a velocity other than 0.
    bool isNoteOn() const;
    // For such a note-on only, and a value other than 0: keeps the value's
    // low 8 bits in userWord3 and sets kReleaseVelocity.
    void setReleaseVelocity(int32 value);
    // The kept value for such a note-on with kReleaseVelocity, else 0.
    int32 getReleaseVelocity() const;

    // "%02X %02X %02X" of getStatus, data1 and data2 as 8-bit text.
    void toHexText(Kestrovan::String& text) const;
    // The (translated) name of getStatus as 16-bit text; false, text
    // unchanged, for a status without a name.
    bool getTypeName(Kestrovan::String& text) const;
    // The name of a status as getStatus answers it, or null.
    static const char16* getStatusName(uint8 status);
    // Whether a byte read inside a SysEx message ends it unfinished: every
    // status byte but a realtime one (0xF8-0xFF) and the message's own end
    // 0xF7. A reader drops the unfinished message and takes the byte as the
    // start of the next.
    static bool interruptsSysex(uint8 byte) { return byte >= 0x80 && byte < 0xF7; }

protected:
    uint8 status = 0;
    uint8 data1 = 0;
    uint8 data2 = 0;
    uint8 data3 = 0;
    // The byte store of a SysEx event, the event list of a string of events;
    // null for the other classes.
    Kestrovan::CmObject* extra = nullptr;
};
