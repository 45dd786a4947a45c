/*
 * Holds a short MIDI message as an event and answers questions about it from its stored bytes. The
 * note tests, the hex text and the name lookup all read the status through getStatus, which strips
 * the channel, and the release velocity depends on the note tests in turn. For channel messages,
 * setStatus and setChannel each replace one half of the status byte and keep the other. The names
 * come from one table shared by the whole process.
 */
#include "devices/pmidievent.h"

#include "base/fstring.h"
#include "containers/translatedstring.h"

using namespace Kestrovan;

MetaClass PMidiEvent::metaClass("PMidiEvent", &PMidiEvent::create, nullptr, &PEvent::metaClass);

namespace {

// The display names by status, channel bits removed. The translated ones go
// through the translator on first use; the rest stand as they are.
struct StatusName {
    uint8 status;
    TranslatedString name;
    bool translated;
};

// getStatusName stops at the first match. Statuses stand here with their channel bits clear, since
// getStatus never answers 0x93, for example. A status not listed, such as 0xF7, has no name and
// gives null.
StatusName statusNames[] = {
    {0x80, {u"Note Off", nullptr}, true},        {0x90, {u"Note On", nullptr}, true},
    {0xA0, {u"PolyPress", nullptr}, true},       {0xB0, {u"Controller", nullptr}, true},
    {0xC0, {u"PrgChange", nullptr}, true},       {0xD0, {u"Aftertouch", nullptr}, true},
    {0xE0, {u"Pitchbend", nullptr}, true},       {0xF0, {u"SysEx", nullptr}, true},
    {0xF1, {u"QuarterFrame", nullptr}, false},   {0xF2, {u"MIDI SongPtr", nullptr}, false},
    {0xF3, {u"Song Select", nullptr}, false},    {0xF5, {u"Cable Select", nullptr}, false},
    {0xF8, {u"MIDI Clock", nullptr}, false},     {0xFA, {u"MIDI Start", nullptr}, false},
    {0xFB, {u"MIDI Cnt", nullptr}, false},       {0xFC, {u"MIDI Stop", nullptr}, false},
    {0xFE, {u"Active Sensing", nullptr}, false}, {0x50, {u"Score Direction", nullptr}, true},
    {0x60, {u"Score Dynamic", nullptr}, true},   {0x70, {u"Chord Symbol", nullptr}, true},
};

}  // namespace

PMidiEvent::PMidiEvent() {
    addFlags(kMidiEvent);
}

PMidiEvent::PMidiEvent(uint8 status, uint8 data1, uint8 data2)
    : status(status), data1(data1), data2(data2) {
    addFlags(kMidiEvent);
}

PMidiEvent::PMidiEvent(const PMidiEvent& other)
    : PEvent(other),
      status(other.status),
      data1(other.data1),
      data2(other.data2),
      data3(other.data3),
      extra(other.extra) {
    addFlags(kMidiEvent);
}

PMidiEvent::~PMidiEvent() = default;

PMidiEvent* PMidiEvent::clone() const {
    return new PMidiEvent(*this);
}

FObject* PMidiEvent::create() {
    return new PMidiEvent;
}

uint8 PMidiEvent::getStatus() const {
    // 0x93 gives 0x90, while 0xF8 stays whole because the low four bits of a system status tell
    // the messages apart.
    uint8 kind = status & 0xF0;
    return kind == 0xF0 ? status : kind;
}

void PMidiEvent::setStatus(uint8 value) {
    // With status 0x93, setting 0x80 gives 0x83, so a note-on turned into a note-off stays on its
    // channel.
    status = value > 0xEF ? value : static_cast<uint8>(value | (status & 0x0F));
}

void PMidiEvent::setChannel(uint8 channel) {
    // Only the low four bits of the channel count: 0x90 with channel 18 becomes 0x92.
    if (status < 0xF0)
        status = static_cast<uint8>((channel & 0x0F) | (status & 0xF0));
}

bool PMidiEvent::isNoteOff() const {
    uint8 kind = getStatus();
    return kind == 0x80 || (kind == 0x90 && data2 == 0);
}

bool PMidiEvent::isNoteOn() const {
    return getStatus() == 0x90 && data2 != 0;
}

void PMidiEvent::setReleaseVelocity(int32 value) {
    if (!isNoteOn() || value == 0)
        return;
    // The status and velocity must be set before this call, or the test above turns it away.
    userWord3 = value & 0xFF;
    addFlags(kReleaseVelocity);
}

int32 PMidiEvent::getReleaseVelocity() const {
    // The note test is repeated here because the bytes can change after the value was kept.
    return hasFlag(kReleaseVelocity) && isNoteOn() ? userWord3 : 0;
}

void PMidiEvent::toHexText(String& text) const {
    text.format8("%02X %02X %02X", getStatus(), data1, data2);
}

const char16* PMidiEvent::getStatusName(uint8 status) {
    for (StatusName& entry : statusNames) {
        if (entry.status == status)
            return entry.translated ? TranslatedString::get(entry.name) : entry.name.key;
    }
    return nullptr;
}

bool PMidiEvent::getTypeName(String& text) const {
    const char16* name = getStatusName(getStatus());
    if (!name)
        return false;
    text.assignText16(name);
    return true;
}
