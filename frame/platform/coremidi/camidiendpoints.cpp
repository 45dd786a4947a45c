/*
 * Copies the system's endpoint names and unique IDs into plain structures, so that queries are
 * answered without asking MIDI services again. Reading goes through readEndpoints for sources and
 * destinations alike, and rescan puts the results in place under the lock. newEntryList takes the
 * same lock and builds heap entries that no longer depend on the snapshot, so a later rescan
 * leaves them intact.
 */
#include "coremidi/camidiendpoints.h"

#include "coremidi/midipacketbuffer.h"

namespace {

// Only ever clears *ok, so one flag can gather the outcome of several calls.
std::string stringProperty(MIDIEndpointRef endpoint, MIDIPropertyID property, bool* ok) {
    CFStringRef value = nullptr;
    if (MIDIObjectGetStringProperty(endpoint, property, &value) != noErr) {
        *ok = false;
        return std::string();
    }
    std::string text = textOf(value);
    CFRelease(value);
    return text;
}

}  // namespace

CAMIDIEndpoints::CAMIDIEndpoints() {
    rescan();
}

std::vector<CAMIDIEndpoints::Endpoint> CAMIDIEndpoints::readEndpoints(
    ItemCount (*count)(), MIDIEndpointRef (*get)(ItemCount)) {
    std::vector<Endpoint> list;
    ItemCount total = count();
    for (ItemCount i = 0; i < total; ++i) {
        MIDIEndpointRef endpoint = get(i);
        if (!endpoint)
            continue;
        bool ok = true;
        Endpoint entry{endpoint, stringProperty(endpoint, kMIDIPropertyName, &ok),
                       stringProperty(endpoint, kMIDIPropertyDisplayName, &ok), 0};
        // The unique ID is not asked for once a name has failed; any one failure drops the
        // endpoint.
        ok = ok && MIDIObjectGetIntegerProperty(endpoint, kMIDIPropertyUniqueID, &entry.uniqueID) ==
                       noErr;
        if (ok)
            list.push_back(std::move(entry));
    }
    return list;
}

void CAMIDIEndpoints::rescan() {
    std::vector<Endpoint> newSources = readEndpoints(&MIDIGetNumberOfSources, &MIDIGetSource);
    std::vector<Endpoint> newDestinations =
        readEndpoints(&MIDIGetNumberOfDestinations, &MIDIGetDestination);
    // Taken only after the slow reading. The replaced lists are freed after the guard is released,
    // as they were declared before it.
    std::lock_guard<std::mutex> guard(lock);
    sources.swap(newSources);
    destinations.swap(newDestinations);
}

CAMIDIEndpoints::EntryList* CAMIDIEndpoints::newEntryList(int32_t kind, int32_t naming) const {
    if (kind != kSources && kind != kDestinations)
        return nullptr;
    std::lock_guard<std::mutex> guard(lock);
    const std::vector<Endpoint>& endpoints = kind == kSources ? sources : destinations;
    auto* list = new EntryList;
    list->reserve(endpoints.size());
    for (const Endpoint& endpoint : endpoints) {
        auto* entry = new Entry;
        entry->source = kind == kSources ? endpoint.endpoint : 0;
        entry->destination = kind == kDestinations ? endpoint.endpoint : 0;
        // A naming of 1, for example, gives the display name.
        entry->name = newString(naming == kEndpointName ? endpoint.name : endpoint.displayName);
        entry->uniqueID = endpoint.uniqueID;
        list->push_back(entry);
    }
    return list;
}

void CAMIDIEndpoints::deleteEntryList(EntryList* list) {
    if (!list)
        return;
    for (Entry* entry : *list) {
        if (entry->name)
            CFRelease(entry->name);
        delete entry;
    }
    delete list;
}
