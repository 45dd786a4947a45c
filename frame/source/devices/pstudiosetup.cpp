/*
 * Keeps the list of devices the studio creates at start, and the state of devices that are absent.
 * A setup owns an array of items, each a category and a name. It is filled from live devices
 * through addDevice, from an attribute tree or from the older binary container, and all three
 * append to what the array already holds. Missing-device records stand apart from the setup: each
 * carries a name with a binary block or an attribute tree, and holds a counted reference on the
 * tree.
 */
#include "devices/pstudiosetup.h"

#include "containers/farchive.h"
#include "containers/fattributes.h"
#include "devices/pdevice.h"

using namespace Kestrovan;

MetaClass PStudioSetupItem::metaClass("PStudioSetupItem", nullptr, nullptr, &CmObject::metaClass);
MetaClass PStudioSetup::metaClass("PStudioSetup", &PStudioSetup::create, nullptr,
                                  &CmObject::metaClass);
MetaClass PMissingDeviceData::metaClass("PMissingDeviceData", nullptr, nullptr,
                                        &CmObject::metaClass);

// --- PStudioSetupItem --------------------------------------------------------------

PStudioSetupItem::PStudioSetupItem(const char* category, const char* name)
    : category(category ? category : ""), name(name ? name : "") {}

PStudioSetupItem* PStudioSetupItem::clone() const {
    auto* copy = new PStudioSetupItem;
    copy->category = category;
    copy->name = name;
    return copy;
}

bool PStudioSetupItem::saveAttributes(FAttributes& attributes) {
    attributes.setStringObject(kCategoryKey, category, true);
    attributes.setStringObject(kNameKey, name, true);
    return true;
}

bool PStudioSetupItem::loadAttributes(FAttributes& attributes) {
    attributes.getStringObject(kCategoryKey, category);
    attributes.getStringObject(kNameKey, name);
    return true;
}

// --- PStudioSetup ------------------------------------------------------------------

PStudioSetup::PStudioSetup() : items(0, 10) {
    items.setOwnership(CmContainer::kOwns);
}

FObject* PStudioSetup::create() {
    return new PStudioSetup;
}

PStudioSetup* PStudioSetup::clone() const {
    auto* copy = new PStudioSetup;
    copy->items.copyFrom(items);
    return copy;
}

bool PStudioSetup::saveAttributes(FAttributes& attributes) {
    for (int32 i = 0; i < items.getCount(); i++) {
        if (!attributes.appendObjectAttributes(kDevicesKey, items.at(i), false))
            return false;
    }
    return true;
}

// The item has to exist before the call that fills it, so the loop makes one more than the list
// holds: two stored trees mean three items made, the third dropped when no tree is left for it.
bool PStudioSetup::loadAttributes(FAttributes& attributes) {
    for (;;) {
        auto* item = new PStudioSetupItem;
        if (!attributes.loadNextObject(kDevicesKey, item)) {
            item->dropReference();
            return true;
        }
        items.add(item);
    }
}

bool PStudioSetup::load(FArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    // The container form: mode, count, one object record per element. The
    // count comes from outside: each record takes four bytes at least.
    int16 mode = 0;
    int32 count = 0;
    // A stream too short for the two header fields still counts as loaded, with no items added, as
    // long as the archive itself has noted no error.
    if (!stream->readInt16(mode) || !stream->readInt32(count))
        return archive.getError() == 0;
    int64 left = stream->bytesLeft();
    // A negative left means the stream cannot tell its size, and then only the sign of count is
    // checked. With 10 bytes left, a count of 2 passes and 3 fails, as 10 / 4 is 2.
    if (count < 0 || (left >= 0 && count > left / 4))
        return false;
    for (int32 i = 0; i < count && archive.getError() == 0; i++) {
        // A record of a class this program does not know reads as null; the
        // archive has skipped it by its size.
        CmObject* object = archive.readObject(nullptr);
        if (!object)
            continue;
        if (object->isOfClass(CmString::kClassName, true)) {
            String name(*static_cast<CmString*>(object));
            addItem(new PStudioSetupItem(PDevice::kDefaultDeviceClass, name.chars8()));
        }
        // Each object read gives back its reference here, whether it became an item or not.
        object->dropReference();
    }
    return archive.getError() == 0;
}

bool PStudioSetup::addDevice(PDevice* device) {
    if (!device)
        return false;
    String className(device->getClassNameString());
    addItem(new PStudioSetupItem(device->getDeviceClass(), className.chars8()));
    return true;
}

void PStudioSetup::addItem(PStudioSetupItem* item) {
    if (item)
        items.add(item);
}

PStudioSetupItem* PStudioSetup::getItem(int32 index) const {
    // Only the lower bound is checked here; an index past the end is left to the array.
    return index >= 0 ? static_cast<PStudioSetupItem*>(items.at(index)) : nullptr;
}

// --- PMissingDeviceData ------------------------------------------------------------

PMissingDeviceData::PMissingDeviceData(const char* name, const FMemoryStream* state,
                                       FAttributes* attributes)
    : name(name ? name : ""), attributes(attributes) {
    if (state)
        this->state = *state;
    // Set after the block is copied, so that the order holds with and without a state passed in.
    this->state.setByteOrder(FStreamer::kBigEndian);
    if (attributes)
        attributes->addReference();
}

PMissingDeviceData::~PMissingDeviceData() {
    if (attributes)
        attributes->dropReference();
}

PMissingDeviceData* PMissingDeviceData::clone() const {
    // The temporary String lives until the constructor has returned, which is long enough for the
    // name to be copied.
    return new PMissingDeviceData(String(name).chars8(), &state, attributes);
}
