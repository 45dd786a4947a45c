/*
 * Stores objects under a name with flags and groups them in lists that can nest. References are
 * handed along rather than added: an object given to addPreset belongs to the new preset, and that
 * preset to the list's owning array, so removing a preset also lets go of its object. Two stored
 * forms exist side by side: save and load use a fixed sequence without sub-lists, while the
 * attribute form nests them. Both ways of loading a list empty it first.
 */
#include "components/fpreset.h"

#include <memory>

#include "base/fstreamer.h"
#include "containers/cmlinkedlist.h"
#include "containers/farchive.h"
#include "containers/fattributes.h"
#include "containers/fstream.h"
#include "containers/iptr.h"

namespace Kestrovan {

MetaClass FPreset::metaClass("FPreset", &FPreset::create, nullptr, &CmObject::metaClass);
MetaClass FPresetList::metaClass("FPresetList", &FPresetList::create, nullptr,
                                 &CmObject::metaClass);

namespace {

// Records of older files name the classes so.
MetaClass gPresetOldName("PPreset", &FPreset::create);
MetaClass gPresetListOldName("PPresetList", &FPresetList::create);

constexpr const char* kName = "Name";
constexpr const char* kObject = "Object";
constexpr const char* kNoModify = "No Modify";
constexpr const char* kUnrenamed = "Unrenamed";
constexpr const char* kID = "ID";
constexpr const char* kPresets = "Presets";
constexpr const char* kSubLists = "SubLists";

// The growth step of both arrays of a list.
constexpr int32 kListDelta = 10;

}  // namespace

// --- FPreset ----------------------------------------------------------------------

FPreset::FPreset() : object(nullptr), flags(0) {}

FPreset::FPreset(CmObject* object, const char16* name)
    : name(name ? name : u""), object(object), flags(kCanModify) {}

FPreset::FPreset(const FPreset& other)
    : CmObject(), name(other.name), object(other.object), flags(other.flags) {
    // Each preset drops one reference in its destructor, so a copy that shares the object needs
    // one of its own.
    if (object)
        object->addReference();
}

FPreset::~FPreset() {
    if (object)
        object->dropReference();
}

FObject* FPreset::create() {
    return new FPreset;
}

FPreset* FPreset::clone() const {
    return new FPreset(*this);
}

// No reference is added here. Passing the object that is already held works too, since the
// caller's own reference keeps it alive through the drop.
void FPreset::setObject(CmObject* newObject) {
    if (object)
        object->dropReference();
    object = newObject;
}

bool FPreset::rename(const char16* newName) {
    if (!canModify() || !newName)
        return false;
    // An empty name is accepted, unlike null. A preset with flags 1 ends up with flags 3.
    name = ConstString(newName);
    flags |= kNameChanged;
    return true;
}

// Only the names count between two presets, so presets with equal names but different objects
// compare as equal. Anything else is left to the base class.
int32 FPreset::compare(const CmObject* other) const {
    if (!other || !other->isOfClass(kClassName, true))
        return CmObject::compare(other);
    return name.compareFrom(0, static_cast<const FPreset*>(other)->name);
}

bool FPreset::save(FArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    name.writeToArchive(archive);
    archive.storeObject(object, true);
    stream->writeInt32(static_cast<int32>(flags));
    return archive.getError() == 0;
}

// Reads in the order that save writes. If the name can't be read, object and flags stay as they
// were. If the flags can't be read they keep their old value, which in a preset made by create is
// 0, so it counts as fixed.
bool FPreset::load(FArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream || !name.readFromArchive(archive))
        return false;
    setObject(archive.loadObject(CmObject::kClassName, true));
    int32 stored = 0;
    if (stream->readInt32(stored))
        flags = static_cast<uint32>(stored);
    return archive.getError() == 0;
}

bool FPreset::saveAttributes(FAttributes& attributes) {
    attributes.setStringObject(kName, name, true);
    attributes.setOptionalObject(kObject, object, FAttributes::kBorrow);
    // Each mark is written for a flag that is absent: a renamed, modifiable preset (flags 3)
    // stores neither mark, and one with flags 0 stores both.
    if (!canModify())
        attributes.setInt64(kNoModify, 1);
    if ((flags & kNameChanged) == 0)
        attributes.setInt64(kUnrenamed, 1);
    return true;
}

// Turns the two marks back into flags and leaves other bits alone. With "No Modify" stored as 1
// and no "Unrenamed", kCanModify is cleared and kNameChanged is set, so flags 0 becomes 2. Without
// a stored name the current one is kept.
bool FPreset::loadAttributes(FAttributes& attributes) {
    if (attributes.contains(kName))
        attributes.getStringObject(kName, name);
    setObject(attributes.getObject(kObject, CmObject::kClassName));
    // Absent counts as 0.
    if (attributes.getIntValue(kNoModify) == 0)
        flags |= kCanModify;
    else
        flags &= ~kCanModify;
    if (attributes.getIntValue(kUnrenamed) == 0)
        flags |= kNameChanged;
    else
        flags &= ~kNameChanged;
    return true;
}

// --- FPresetList ------------------------------------------------------------------

FPresetList::FPresetList() : presets(0, kListDelta), subLists(0, kListDelta) {
    // An owning array releases an element on removal, so whatever is added must bring a reference
    // that the array can keep.
    presets.setOwnership(CmContainer::kOwns);
    subLists.setOwnership(CmContainer::kOwns);
}

FPresetList::FPresetList(const char16* id) : FPresetList() {
    if (id)
        this->id = ConstString(id);
}

FPresetList::FPresetList(const FPresetList& other)
    : CmObject(), id(other.id), presets(other.presets), subLists(other.subLists) {}

FPresetList::~FPresetList() {
    presets.removeAll();
    subLists.removeAll();
}

FObject* FPresetList::create() {
    return new FPresetList;
}

FPresetList* FPresetList::clone() const {
    return new FPresetList(*this);
}

bool FPresetList::hasID(const ConstString& name) const {
    return id.compareFrom(0, name) == 0;
}

// The methods that read or change a preset by index go through here and test for null, which
// covers both an index out of range and an empty entry.
FPreset* FPresetList::getPreset(int32 index) const {
    return static_cast<FPreset*>(presets.at(index));
}

int32 FPresetList::countPresets() {
    return presets.getCount();
}

const char16* FPresetList::getPresetName(int32 index) {
    FPreset* preset = getPreset(index);
    // The text belongs to the preset's own string, so a caller that needs it beyond a rename or
    // removal has to copy it.
    return preset ? const_cast<FString&>(preset->getName()).chars16() : nullptr;
}

CmObject* FPresetList::getPresetObject(int32 index) {
    FPreset* preset = getPreset(index);
    return preset ? preset->getObject() : nullptr;
}

bool FPresetList::renamePreset(int32 index, const char16* name) {
    FPreset* preset = getPreset(index);
    return preset && preset->rename(name);
}

bool FPresetList::isPresetModifiable(int32 index) {
    FPreset* preset = getPreset(index);
    return preset && preset->canModify();
}

bool FPresetList::isPresetNameChanged(int32 index) {
    FPreset* preset = getPreset(index);
    return preset && (preset->getFlags() & FPreset::kNameChanged) != 0;
}

void FPresetList::clearPresetNameChanged(int32 index) {
    if (FPreset* preset = getPreset(index))
        preset->setFlags(preset->getFlags() & ~FPreset::kNameChanged);
}

// The constructor sets kCanModify, so the flags are replaced right after it to make a fixed preset
// possible. Appending to a list of three presets answers 3.
int32 FPresetList::addPreset(CmObject* object, const char16* name, bool canModify, int32 index) {
    auto* preset = new FPreset(object, name);
    preset->setFlags(canModify ? FPreset::kCanModify : 0);
    if (index == -1) {
        presets.add(preset);
        return presets.getCount() - 1;
    }
    if (!presets.insertAt(index, preset)) {
        // This is the preset's only reference, so the preset goes and releases the object as well.
        // The caller has given up its reference to the object even when the answer is -1.
        preset->dropReference();
        return -1;
    }
    return index;
}

bool FPresetList::removePreset(int32 index) {
    FPreset* preset = getPreset(index);
    return preset && preset->canModify() && presets.removeAt(index);
}

bool FPresetList::removeFixedPresets() {
    bool removed = false;
    // Runs from the end because a removal shifts the later elements down. Going forward with fixed
    // presets at 1 and 2, removing 1 would move the other to 1 and the loop would step past it.
    for (int32 index = presets.getCount() - 1; index >= 0; index--) {
        FPreset* preset = getPreset(index);
        if (preset && !preset->canModify() && presets.removeAt(index))
            removed = true;
    }
    return removed;
}

bool FPresetList::collectPresetObjects(CmContainer* target) {
    if (!target)
        return false;
    // No reference is added for the target, so it should merely point to the objects; an owning
    // container would release what the presets still hold.
    for (int32 index = 0; index < presets.getCount(); index++) {
        FPreset* preset = getPreset(index);
        if (preset && preset->getObject())
            target->add(preset->getObject());
    }
    return true;
}

void FPresetList::retain() {}

void FPresetList::release() {}

int32 FPresetList::countSubLists() {
    return subLists.getCount();
}

FPresetList* FPresetList::getSubList(int32 index) {
    return static_cast<FPresetList*>(subLists.at(index));
}

// Looks at the direct sub-lists only, not at those nested deeper.
FPresetList* FPresetList::findSubList(const char16* name) {
    if (!name)
        return nullptr;
    ConstString wanted(name);
    for (int32 index = 0; index < subLists.getCount(); index++) {
        auto* list = static_cast<FPresetList*>(subLists.at(index));
        if (list && list->hasID(wanted))
            return list;
    }
    return nullptr;
}

// Doesn't check for an existing sub-list of that ID. With two of the same ID, findSubList keeps
// answering the first. A null name gives an empty ID.
FPresetList* FPresetList::addSubList(const char16* name) {
    auto* list = new FPresetList(name);
    subLists.add(list);
    return list;
}

int32 FPresetList::getKind() {
    return kPoolList;
}

void FPresetList::clear() {
    presets.removeAll();
    subLists.removeAll();
}

// Presets are appended without comparing names, so equal names can stand side by side afterwards.
// The ID of neither list changes. Merging a list into itself is refused, as it would end by
// emptying the list.
void FPresetList::merge(FPresetList* source) {
    if (!source || source == this)
        return;
    // The source's array gives its presets up to this one.
    source->presets.setOwnership(CmContainer::kPointsOnly);
    for (int32 index = 0; index < source->presets.getCount(); index++)
        presets.add(source->presets.at(index));
    // The source still only points to its presets here, so emptying it doesn't release the ones
    // just moved. Ownership has to come back after this call, not before.
    source->presets.removeAll();
    source->presets.setOwnership(CmContainer::kOwns);

    for (int32 index = 0; index < source->subLists.getCount(); index++) {
        auto* sub = static_cast<FPresetList*>(source->subLists.at(index));
        if (FPresetList* same = findSubList(const_cast<FString&>(sub->getID()).chars16())) {
            same->merge(sub);
        } else {
            // The source's array still owns its sub-lists and drops a reference to each in the
            // removeAll below. A moved one goes from one reference to two and back to one; a
            // merged one loses the source's reference.
            sub->addReference();
            subLists.add(sub);
        }
    }
    source->subLists.removeAll();
}

bool FPresetList::save(FArchive& archive) {
    id.writeToArchive(archive);
    // Only the user's presets are stored; the temporary array writes itself
    // as an owning one and lets them go without releasing them.
    CmArray stored(0, kListDelta);
    for (int32 index = 0; index < presets.getCount(); index++) {
        FPreset* preset = getPreset(index);
        if (preset && preset->canModify())
            stored.add(preset);
    }
    stored.setOwnership(CmContainer::kOwns);
    stored.CmContainer::save(archive);
    // The presets belong to the list's own array. If the temporary array still owned them when it
    // is destroyed, each would be released once too often.
    stored.setOwnership(CmContainer::kPointsOnly);
    return archive.getError() == 0;
}

bool FPresetList::load(FArchive& archive) {
    clear();
    if (!id.readFromArchive(archive))
        return false;
    // Read into a list of its own, which releases what it read; only presets
    // are taken over.
    CmLinkedList read;
    // The call names CmContainer so that the form matches the one written by save, although save
    // uses an array and this is a linked list.
    read.CmContainer::load(archive);
    forEachElement(read, [this](CmObject* element) {
        if (element->isOfClass(FPreset::kClassName, true) && !presets.containsIdentical(element)) {
            element->addReference();
            presets.add(element);
        }
    });
    return archive.getError() == 0;
}

// A modifiable preset without an object is left out here, although save stores it.
bool FPresetList::saveAttributes(FAttributes& attributes) {
    attributes.setStringObject(kID, id, true);
    bool written = false;
    for (int32 index = 0; index < presets.getCount(); index++) {
        FPreset* preset = getPreset(index);
        if (preset && preset->canModify() && preset->getObject() &&
            attributes.appendObjectAttributes(kPresets, preset, false))
            written = true;
    }
    for (int32 index = 0; index < subLists.getCount(); index++) {
        if (attributes.appendObjectAttributes(kSubLists, subLists.at(index), false))
            written = true;
    }
    return written;
}

bool FPresetList::loadAttributes(FAttributes& attributes) {
    clear();
    if (!attributes.contains(kID) || !attributes.getStringObject(kID, id))
        return false;
    for (;;) {
        // Each record needs an empty object to be read into, so one more is made than there are
        // records: with two presets stored, a third is created, stays unfilled and is dropped. The
        // sub-lists below follow the same pattern.
        auto* preset = new FPreset;
        if (!attributes.loadNextObject(kPresets, preset)) {
            preset->dropReference();
            break;
        }
        presets.add(preset);
    }
    for (;;) {
        auto* list = new FPresetList;
        if (!attributes.loadNextObject(kSubLists, list)) {
            list->dropReference();
            break;
        }
        subLists.add(list);
    }
    return true;
}

}  // namespace Kestrovan
