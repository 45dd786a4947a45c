// The list of the machine's MIDI endpoints, as the MIDI back end reads it: a
// snapshot taken by rescan, and queries that answer entries made from it.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "coremidi/midiservices.h"

class CAMIDIEndpoints {
public:
    // What a query lists.
    enum Kind : int32_t { kSources = 0, kDestinations = 1 };
    // How the entries are named.
    enum Naming : int32_t {
        kEndpointName = 0,  // the endpoint's own name (kMIDIPropertyName)
        kDisplayName = 2    // the device's and the endpoint's names together
                            // (kMIDIPropertyDisplayName); every other value
                            // names this way too
    };

    // One endpoint of a query's answer. The name belongs to the receiver,
    // which releases it (CFRelease).
    struct Entry {
        MIDIEndpointRef source;       // the source, 0 in a list of destinations
        MIDIEndpointRef destination;  // the destination, 0 in a list of sources
        CFStringRef name;
        SInt32 uniqueID;  // kMIDIPropertyUniqueID
    };
    // A query's answer, in the order of MIDIGetSource/MIDIGetDestination.
    // The caller deletes every entry (after releasing its name) and then the
    // list; deleteEntryList does exactly that.
    typedef std::vector<Entry*> EntryList;

    // Takes the first snapshot.
    CAMIDIEndpoints();
    CAMIDIEndpoints(const CAMIDIEndpoints&) = delete;
    CAMIDIEndpoints& operator=(const CAMIDIEndpoints&) = delete;

    // Reads the current sources and destinations with their names and
    // unique IDs. An endpoint that goes away while it is read is left out.
    void rescan();

    // A new list of the entries of one kind of the last snapshot; null for
    // an unknown kind.
    EntryList* newEntryList(int32_t kind, int32_t naming) const;
    // Releases the names, deletes the entries and the list (null is fine).
    static void deleteEntryList(EntryList* list);

private:
    struct Endpoint {
        MIDIEndpointRef endpoint;
        std::string name;         // UTF-8
        std::string displayName;  // UTF-8
        SInt32 uniqueID;
    };
    static std::vector<Endpoint> readEndpoints(ItemCount (*count)(),
                                               MIDIEndpointRef (*get)(ItemCount));

    mutable std::mutex lock;
    std::vector<Endpoint> sources;
    std::vector<Endpoint> destinations;
};
