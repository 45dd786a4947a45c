// The saved states of the studio's devices, as an attribute tree and in the
// binary form, with the states that wait for a device not present.
#include <string>
#include <vector>

#include "containers/fattributes.h"
#include "containers/fmemorystream.h"
#include "devices/pdevice.h"
#include "devices/pportregistry.h"
#include "devices/pstudio.h"
#include "devices/pstudiosetup.h"
#include "storage/fnewarchive.h"

using namespace Kestrovan;

namespace {

constexpr const char* kStoredDevices = "StoredDevices";

std::string nameOf(const ConstString& name) {
    return String(name).chars8();
}

}  // namespace

// Decides for both forms which devices take part in saving and loading. A device whose ports
// failed is left out even though it carries the stored-state flag.
bool PStudio::storesState(const PDeviceNode* device) {
    return device && device->hasFlag(kStoredState) && !device->hasFlag(kPortsFailed);
}

// --- Attribute form ----------------------------------------------------------------

bool PStudio::saveDeviceStates(FAttributes& attributes) {
    // Each device gives two entries: its name in the list "StoredDevices" and its tree under that
    // same name. Loading walks the list to find the trees, so a name is listed only once its
    // device has filled a tree.
    for (int32 i = 0; i < countDevices(); i++) {
        PDeviceNode* device = getDeviceAt(i);
        if (!storesState(device))
            continue;
        auto* tree = new FAttributes;
        if (!device->saveAttributes(*tree)) {
            tree->dropReference();
            continue;
        }
        std::string name = nameOf(device->getName());
        if (!attributes.appendString8(kStoredDevices, name.c_str()) ||
            !attributes.setObject(name.c_str(), tree, FAttributes::kOwn))
            return false;
    }
    for (int32 i = 0; i < missingDeviceData.getCount(); i++) {
        auto* record = static_cast<PMissingDeviceData*>(missingDeviceData.at(i));
        // Records read from the binary form have a block but no tree, and are passed over here.
        if (!record->getAttributes())
            continue;
        std::string name = nameOf(record->getName());
        // The record keeps its own reference to the tree, hence kShare here where the fresh trees
        // above are handed over with kOwn.
        if (!attributes.appendString8(kStoredDevices, name.c_str()) ||
            !attributes.setObject(name.c_str(), record->getAttributes(), FAttributes::kShare))
            return false;
    }
    if (PPortRegistry* registry = PPortRegistry::peekInstance())
        registry->storePortDescriptors(attributes);
    // Comes last, when the device trees, the waiting trees and the port descriptors are all in
    // place.
    return FAttributes::convertObjectsForStorage(&attributes);
}

// Works in two passes: the devices in the studio first take their trees by name, then the stored
// names are walked and those no device answered to become waiting records. A device that fails to
// load makes the result false but does not stop the others.
bool PStudio::loadDeviceStates(FAttributes& attributes) {
    bool result = true;
    // The string list is read with a moving position, so it is set back to the start before
    // getNextString walks it.
    attributes.rewindLists();
    if (PPortRegistry* registry = PPortRegistry::peekInstance())
        registry->loadPortDescriptors(attributes);
    std::vector<std::string> present;
    for (int32 i = 0; i < countDevices(); i++) {
        PDeviceNode* device = getDeviceAt(i);
        if (!storesState(device))
            continue;
        std::string name = nameOf(device->getName());
        present.push_back(name);
        if (FAttributes* tree = attributes.getAttributes(name.c_str())) {
            tree->rewindLists();
            if (!device->loadAttributes(*tree))
                result = false;
        }
    }
    int32 count = attributes.getListCount(kStoredDevices);
    for (int32 i = 0; i < count; i++) {
        String text;
        if (!attributes.getNextString(kStoredDevices, text))
            break;
        std::string name = nameOf(text);
        bool loaded = false;
        for (auto it = present.begin(); it != present.end(); ++it) {
            if (*it == name) {
                // One entry is struck out per stored name, so repeated names are matched one for
                // one: with two devices called "A" and three stored "A", the third becomes a
                // waiting record.
                present.erase(it);
                loaded = true;
                break;
            }
        }
        if (loaded)
            continue;
        // A device left out by storesState is not in present either, so its tree waits here and
        // goes out again with the next saveDeviceStates.
        if (FAttributes* tree = attributes.getAttributes(name.c_str()))
            missingDeviceData.append(new PMissingDeviceData(name.c_str(), nullptr, tree));
    }
    return result;
}

// --- Binary form -------------------------------------------------------------------

bool PStudio::writeDeviceStates(FArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    // Walks from the end so that a removal does not shift the records still to be visited. Records
    // with a tree have no block for this form, and a record whose device is now in the studio
    // gives way to it.
    for (int32 i = missingDeviceData.getCount() - 1; i >= 0; i--) {
        auto* record = static_cast<PMissingDeviceData*>(missingDeviceData.at(i));
        std::string name = nameOf(record->getName());
        if (record->getAttributes() || deviceNamed(name.c_str()))
            missingDeviceData.remove(record);
    }
    // The count goes out before the records, so it must equal what the two loops below write: the
    // waiting records left after the removal plus the devices that pass storesState.
    int32 count = missingDeviceData.getCount();
    for (int32 i = 0; i < countDevices(); i++) {
        if (storesState(getDeviceAt(i)))
            count++;
    }
    if (!stream->writeInt32(count))
        return false;
    bool result = true;
    for (int32 i = 0; i < countDevices(); i++) {
        PDeviceNode* device = getDeviceAt(i);
        if (!storesState(device))
            continue;
        FMemoryStream state;
        state.setByteOrder(FStreamer::kBigEndian);
        bool saved;
        {
            // The archive is confined to this block, so it is finished with the state before the
            // block is checked and written.
            FNewArchive deviceArchive(&state, FArchive::kWriting);
            saved = device->save(deviceArchive) && deviceArchive.getError() == 0;
        }
        if (!saved || !state.isValid()) {
            // The count holds a record for the device: an empty block keeps
            // the records after it in their place, and readers skip it.
            result = false;
            state.setSize(0);
        }
        if (!FString(device->getName()).writeToArchive(archive) || !state.save(archive))
            result = false;
    }
    for (int32 i = 0; i < missingDeviceData.getCount(); i++) {
        auto* record = static_cast<PMissingDeviceData*>(missingDeviceData.at(i));
        if (!record->getName().writeToArchive(archive) || !record->getState().save(archive))
            result = false;
    }
    return result;
}

bool PStudio::readDeviceStates(FArchive& archive) {
    FStream* stream = archive.getStream();
    int32 count = 0;
    if (!stream || !stream->readInt32(count))
        return false;
    missingDeviceData.removeAll();
    // Each record takes eight bytes at least (two counts).
    int64 left = stream->bytesLeft();
    // With 20 bytes left at most 2 records are accepted, as 20 / 8 is 2. A negative left means an
    // unknown size, and the reads in the loop then find the end.
    if (count < 0 || (left >= 0 && count > left / 8))
        return false;
    for (int32 i = 0; i < count; i++) {
        FString name;
        if (!name.readFromArchive(archive))
            return false;
        FMemoryStream state;
        state.setByteOrder(FStreamer::kBigEndian);
        if (!state.load(archive))
            return false;
        // An empty block marks a device whose saving failed; it neither loads anything nor leaves
        // a waiting record.
        if (state.getSize() == 0)
            continue;
        std::string name8 = nameOf(name);
        if (PDevice* device = deviceNamed(name8.c_str())) {
            if (!storesState(device))
                continue;
            // Loading the block has moved its position, and the device must read from the first
            // byte.
            state.rewind();
            FNewArchive deviceArchive(&state, FArchive::kReading);
            if (!device->load(deviceArchive))
                return false;
            continue;
        }
        missingDeviceData.append(new PMissingDeviceData(name8.c_str(), &state, nullptr));
    }
    return true;
}

bool PStudio::resetDeviceStates() {
    for (int32 i = 0; i < countDevices(); i++) {
        PDeviceNode* device = getDeviceAt(i);
        // Tests the flag itself and not storesState, so devices whose ports failed are called as
        // well.
        if (device && device->hasFlag(kStoredState))
            device->portsConnected();
    }
    missingDeviceData.removeAll();
    if (PPortRegistry* registry = PPortRegistry::peekInstance())
        registry->clearPortDescriptors();
    return true;
}
