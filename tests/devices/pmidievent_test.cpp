/*
 * Pins down how MIDI, SysEx, score and file events keep their values and how they are made, shared
 * and freed. Events are reference counted: a test that gets one from new, clone or the class
 * factory ends its hold with dropReference, unless it has passed that hold on to a PMidiString.
 * Copies differ by class, and the tests keep them apart: a cloned SysEx event shares its byte
 * chunk, while a cloned string or file event gets contents of its own. Classes made by name are
 * checked with isOfClass before they are cast to the MIDI type.
 */
#include "devices/pmidievent.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/classfactory.h"
#include "base/fstring.h"
#include "devices/pmidistring.h"
#include "devices/pscoreevent.h"
#include "devices/psmfevent.h"
#include "devices/psysexevent.h"

using namespace Kestrovan;

namespace {

// A missing name becomes an empty string, because building a u16string from a null pointer is
// undefined. A comparison against a real name then fails cleanly.
std::u16string nameOf(uint8 status) {
    const char16* name = PMidiEvent::getStatusName(status);
    return name ? std::u16string(name) : std::u16string();
}

// A larger event than any the pool is made for.
class WideEvent : public PMidiEvent {
public:
    char padding[4096] = {};
};

}  // namespace

TEST(PMidiEvent, StatusAndChannel) {
    // The split depends on the status. 0x93 gives status 0x90 and channel 3, but 0xF8 stays whole
    // as a status while its low four bits still read back as channel 8.
    struct Case {
        uint8 stored;
        uint8 status;
        uint8 channel;
    } cases[] = {{0x93, 0x90, 3}, {0xF8, 0xF8, 8}, {0xEF, 0xE0, 15}, {0x50, 0x50, 0}};
    for (const Case& c : cases) {
        PMidiEvent event(c.stored, 0, 0);
        EXPECT_EQ(event.getStatus(), c.status) << int(c.stored);
        EXPECT_EQ(event.getChannel(), c.channel) << int(c.stored);
    }

    // In a system message the low four bits belong to the status, so setting a channel must leave
    // 0xF2 as it is and not turn it into 0xF5.
    PMidiEvent system(0xF2, 1, 2);
    system.setChannel(5);
    EXPECT_EQ(system.getStatusByte(), 0xF2);

    // A channel status replaces the high four bits and keeps the channel: 0x93 with 0x80 becomes
    // 0x83. A channel is cut to four bits, so 0x1A counts as 0x0A and gives 0x8A. A system status
    // such as 0xFE takes the whole byte, and the channel is lost.
    PMidiEvent note(0x93, 60, 100);
    note.setStatus(0x80);
    EXPECT_EQ(note.getStatusByte(), 0x83);
    note.setChannel(0x1A);
    EXPECT_EQ(note.getStatusByte(), 0x8A);
    note.setStatus(0xFE);
    EXPECT_EQ(note.getStatusByte(), 0xFE);
}

TEST(PMidiEvent, EveryMidiClassSetsTheMidiFlagAndIsMadeByName) {
    for (const char* name :
         {"PMidiEvent", "PSysexEvent", "PMidiString", "PDirection", "PCrescendo"}) {
        FObject* made = ClassFactory::instance()->createByName(name);
        ASSERT_NE(made, nullptr) << name;
        // This must stop the test on failure, since the static_cast below checks nothing at run
        // time.
        ASSERT_TRUE(made->isOfClass("PMidiEvent", true)) << name;
        EXPECT_TRUE(made->isOfClass("PEvent", true)) << name;
        EXPECT_TRUE(static_cast<PMidiEvent*>(made)->hasFlag(PEvent::kMidiEvent)) << name;
        made->dropReference();
    }
    // The base class is registered, so its record can be found, yet it cannot be made by name.
    EXPECT_EQ(ClassFactory::instance()->createByName("PMidiStringBase"), nullptr);
    EXPECT_NE(ClassFactory::instance()->findByName("PMidiStringBase"), nullptr);
    // A file event is no MIDI event, so code that casts after the class test leaves it out.
    FObject* smf = ClassFactory::instance()->createByName("PSmfEvent");
    ASSERT_NE(smf, nullptr);
    EXPECT_FALSE(smf->isOfClass("PMidiEvent", true));
    smf->dropReference();
}

TEST(PMidiEvent, NoteOffAndReleaseVelocity) {
    EXPECT_TRUE(PMidiEvent(0x84, 60, 64).isNoteOff());
    // A note-on with velocity 0 counts as a note-off; velocity 1 is already a sounding note.
    EXPECT_TRUE(PMidiEvent(0x94, 60, 0).isNoteOff());
    EXPECT_FALSE(PMidiEvent(0x94, 60, 1).isNoteOff());

    PMidiEvent noteOn(0x90, 60, 100);
    // A release velocity of 0 does not raise the flag. 0x140 is kept as 0x40, without the bit
    // above the low byte, and userWord3 is where it is stored.
    noteOn.setReleaseVelocity(0);
    EXPECT_FALSE(noteOn.hasFlag(PEvent::kReleaseVelocity));
    noteOn.setReleaseVelocity(0x140);
    EXPECT_TRUE(noteOn.hasFlag(PEvent::kReleaseVelocity));
    EXPECT_EQ(noteOn.getReleaseVelocity(), 0x40);
    EXPECT_EQ(noteOn.userWord3, 0x40);
    // With data 2 at 0 the event is a note-off by the rule above, and its release velocity reads 0
    // instead of the 0x40 set before.
    noteOn.setData2(0);
    EXPECT_EQ(noteOn.getReleaseVelocity(), 0);

    // Status 0xB0 is no note, so the call is ignored: neither the value nor the flag changes.
    PMidiEvent controller(0xB0, 7, 100);
    controller.setReleaseVelocity(50);
    EXPECT_EQ(controller.getReleaseVelocity(), 0);
    EXPECT_FALSE(controller.hasFlag(PEvent::kReleaseVelocity));
}

TEST(PMidiEvent, HexTextLeavesTheChannelOut) {
    String text;
    PMidiEvent(0x9A, 0x3C, 0x7F).toHexText(text);
    EXPECT_STREQ(text.chars8(), "90 3C 7F");
}

TEST(PMidiEvent, TypeNamesByStatus) {
    String text;
    ASSERT_TRUE(PMidiEvent(0x99, 60, 100).getTypeName(text));
    EXPECT_EQ(std::u16string(text.chars16()), u"Note On");

    // On a status without a name the text passed in must stay as it was, so a caller may fill in a
    // default first.
    String untouched;
    untouched.assignText16(u"before");
    EXPECT_FALSE(PMidiEvent(0xF4, 0, 0).getTypeName(untouched));
    EXPECT_EQ(std::u16string(untouched.chars16()), u"before");

    EXPECT_EQ(nameOf(0xF2), u"MIDI SongPtr");
    EXPECT_EQ(nameOf(0x70), u"Chord Symbol");
    // These lie close around named values: 0x70 has a name but 0x7F has none, so below 0x80 the
    // low four bits count. The answer is null, not an empty string.
    for (uint8 unnamed : {0x00, 0x4F, 0x51, 0x6F, 0x7F, 0xF6, 0xF7, 0xF9, 0xFD, 0xFF})
        EXPECT_EQ(PMidiEvent::getStatusName(unnamed), nullptr) << int(unnamed);
}

TEST(PMidiEvent, PoolEntriesHoldEveryPooledClass) {
    size_t entry = PMidiEvent::getPoolEntrySize();
    EXPECT_GE(entry, sizeof(PCrescendo));
    EXPECT_GE(entry, sizeof(PSysexEvent));
    EXPECT_GE(entry, sizeof(PMidiString));
    // Entries are reused: what is freed comes back for the next event.
    auto* first = new PCrescendo(1, 2);
    // The address is kept for comparison alone; the event behind it is gone after dropReference.
    void* where = first;
    first->dropReference();
    auto* second = new PMidiEvent(0x90, 1, 2);
    EXPECT_EQ(static_cast<void*>(second), where);
    second->dropReference();
    // A class larger than an entry lives on the heap and is freed there.
    auto* wide = new WideEvent;
    // Writing the last byte of the padding reaches the far end of the object, which would lie
    // outside a pool entry.
    wide->padding[4095] = 1;
    // WideEvent has no clone of its own, so PMidiEvent's runs. The copy is dropped after the
    // original and must not depend on it.
    PMidiEvent* copy = wide->PMidiEvent::clone();
    wide->dropReference();
    copy->dropReference();
}

TEST(PSysexEvent, AppendsAMessageUpToItsEnd) {
    // The zero after 0xF7 shows where copying stops: 6 of these 7 bytes are taken.
    const uint8 bytes[] = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7, 0x00};
    PSysexEvent event;
    EXPECT_EQ(event.getStatusByte(), 0xF0);
    EXPECT_EQ(event.getSysexLength(), 0);
    // An index outside the bytes, negative or past the end, reads as 0. The data pointer is valid
    // even while the event holds nothing.
    EXPECT_EQ(event.getSysexByte(0), 0);
    ASSERT_NE(event.getSysexData(), nullptr);
    EXPECT_TRUE(event.appendSysexMessage(bytes, 0));
    EXPECT_EQ(event.getSysexLength(), 6);
    EXPECT_EQ(event.getSysexByte(5), 0xF7);
    EXPECT_EQ(event.getSysexByte(6), 0);
    EXPECT_EQ(event.getSysexByte(-1), 0);

    // A negative second argument acts like 0 here: the copy runs through the first 0xF7, which is
    // the first byte, so the length grows from 6 to 7. Two bytes and one more then make 10.
    const uint8 end[] = {0xF7, 0x01};
    EXPECT_TRUE(event.appendSysexMessage(end, -3));
    EXPECT_EQ(event.getSysexLength(), 7);
    EXPECT_TRUE(event.appendSysexBytes(bytes, 2));
    EXPECT_TRUE(event.appendSysexByte(0x55));
    EXPECT_EQ(event.getSysexLength(), 10);
    EXPECT_EQ(event.getSysexByte(9), 0x55);
    EXPECT_EQ(event.getChunk()->getReferenceCount(), 1);
}

TEST(PSysexEvent, ACloneSharesTheBytesAndOutlivesTheOriginal) {
    const uint8 bytes[] = {0xF0, 0x00, 0x20, 0x33, 0xF7};
    auto* original = new PSysexEvent(bytes, sizeof(bytes));
    // Cloning adds a reference to the chunk instead of copying bytes, so the count goes to 2 and
    // the bytes survive the original.
    PSysexEvent* copy = original->clone();
    EXPECT_EQ(copy->getChunk(), original->getChunk());
    EXPECT_EQ(copy->getChunk()->getReferenceCount(), 2);
    original->dropReference();
    ASSERT_EQ(copy->getSysexLength(), 5);
    EXPECT_EQ(std::memcmp(copy->getSysexData(), bytes, sizeof(bytes)), 0);
    copy->dropReference();

    // The test holds the first reference and the event adds a second, which it gives back at the
    // end of the scope. The last one is the test's to drop.
    auto* chunk = new PSysexChunk;
    chunk->appendByte(0xF0);
    {
        PSysexEvent holder(chunk);
        EXPECT_EQ(chunk->getReferenceCount(), 2);
        // Cloning the chunk itself, unlike cloning the event, does copy the bytes.
        PSysexChunk* cloned = chunk->clone();
        EXPECT_NE(cloned->getData(), chunk->getData());
        EXPECT_EQ(cloned->getSize(), 1u);
        cloned->dropReference();
    }
    EXPECT_EQ(chunk->getReferenceCount(), 1);
    chunk->dropReference();
}

TEST(PMidiString, OwnsClonesAndHandsOutItsEvents) {
    auto* string = new PMidiString;
    EXPECT_FALSE(string->addEvent(nullptr));
    auto* note = new PMidiEvent(0x90, 60, 100);
    // The string takes over the caller's reference, so the note is not dropped here.
    string->addEvent(note);
    string->addEvent(new PSysexEvent(reinterpret_cast<const uint8*>("\xF0\xF7"), 2));
    EXPECT_EQ(string->countEvents(), 2);
    EXPECT_EQ(string->getEvent(0), note);
    EXPECT_EQ(string->getEvent(2), nullptr);

    PMidiString* copy = string->clone();
    ASSERT_EQ(copy->countEvents(), 2);
    EXPECT_NE(copy->getEvent(0), note);
    EXPECT_EQ(static_cast<PMidiEvent*>(copy->getEvent(0))->getData1(), 60);
    EXPECT_TRUE(copy->getEvent(1)->isOfClass("PSysexEvent", false));

    // Taking an event out hands the reference back. The note outlives the string with a count of
    // 1, and the test has to drop it.
    PEvent* taken = string->takeEvent(0);
    EXPECT_EQ(taken, note);
    EXPECT_EQ(string->countEvents(), 1);
    EXPECT_EQ(string->takeEvent(5), nullptr);
    string->dropReference();
    EXPECT_EQ(taken->getReferenceCount(), 1);
    taken->dropReference();
    copy->dropReference();
}

TEST(PScoreEvents, KeepAndCopyTheirValues) {
    PDirection direction(42, 1, 2);
    EXPECT_EQ(direction.getStatusByte(), 0x50);
    EXPECT_EQ(direction.userWord4, 42);
    EXPECT_EQ(direction.getData2(), 2);

    PCrescendo crescendo(7, 9);
    EXPECT_EQ(crescendo.getStatusByte(), 0x60);
    // A time that was not set reads -1.0.
    EXPECT_EQ(crescendo.getFirstTime(), -1.0);
    crescendo.setSecondTime(2.5);
    PCrescendo* copy = crescendo.clone();
    EXPECT_EQ(copy->getFirst(), 7);
    EXPECT_EQ(copy->getSecond(), 9);
    EXPECT_EQ(copy->getSecondTime(), 2.5);
    copy->dropReference();

    // Made by name, a crescendo gets default values, with 100 as its first.
    FObject* made = ClassFactory::instance()->createByName("PCrescendo");
    EXPECT_EQ(static_cast<PCrescendo*>(made)->getFirst(), 100);
    made->dropReference();
}

TEST(PSmfEvent, CopiesItsDataAndHasNoLength) {
    PSmfEvent empty;
    EXPECT_EQ(empty.getMetaType(), 0x2F);
    EXPECT_EQ(empty.getData(), nullptr);

    const char text[] = "Tempo";
    PSmfEvent event(0x03, text, 5, 11);
    // Setting a length has no effect on a file event; it still reads 0.0.
    event.setLength(4.0);
    EXPECT_EQ(event.getLength(), 0.0);
    PSmfEvent* copy = event.clone();
    ASSERT_NE(copy->getData(), nullptr);
    EXPECT_NE(copy->getData(), event.getData());
    // The size is passed along because the five copied bytes have no terminating zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(copy->getData()), copy->getDataSize()),
              "Tempo");
    EXPECT_EQ(copy->getValue(), 11);
    copy->dropReference();

    // Without data the size given is dropped, so 8 becomes 0 and no reader runs over a null
    // pointer.
    PSmfEvent noData(0x01, nullptr, 8, 0);
    EXPECT_EQ(noData.getData(), nullptr);
    EXPECT_EQ(noData.getDataSize(), 0u);
}
