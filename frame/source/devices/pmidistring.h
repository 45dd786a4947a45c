// PMidiStringBase: an event that holds further events. PMidiString: one that
// holds an ordered list of events, which it owns.
#pragma once

#include "devices/pmidievent.h"

namespace Kestrovan {
class CmLinkedList;
}

class PMidiStringBase : public PMidiEvent {
    CMCLASS(PMidiStringBase, PMidiEvent)

public:
    PMidiStringBase();
    PMidiStringBase(const PMidiStringBase& other);
    ~PMidiStringBase() override;

    virtual int32 countEvents() const = 0;
    // The event at index, no reference added; null outside.
    virtual PEvent* getEvent(int32 index) const = 0;
};

class PMidiString : public PMidiStringBase {
    CMCLASS(PMidiString, PMidiStringBase)

public:
    // An empty list.
    PMidiString();
    // A clone of each of the other's events, in order.
    PMidiString(const PMidiString& other);
    // Releases every event.
    ~PMidiString() override;

    PMidiString* clone() const override;
    static Kestrovan::FObject* create();

    int32 countEvents() const override;
    PEvent* getEvent(int32 index) const override;
    // Appends the event with the caller's reference; false for null.
    bool addEvent(PEvent* event);
    // Takes the event at index out of the list and hands it to the caller
    // with the string's reference; null outside.
    PEvent* takeEvent(int32 index);

private:
    Kestrovan::CmLinkedList* getList() const;
};
