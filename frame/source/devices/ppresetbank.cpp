/*
 * Numbers the presets of a bank tree, recalls them into a device node, and stores, finds and
 * removes them through a preset list. Global indexes are worked out on demand by walking parents
 * and children, so nothing cached has to be kept in step when presets come or go. The
 * folder-backed bank reaches its presets through getList, which binds a list on first use;
 * sub-banks are then built recursively from that list's sub-lists. Recall fetches one referenced
 * attribute tree, restores it between the node's begin and end hooks, and moves the node's preset
 * choice after that succeeds. Presets have no identity beyond their content, so lookup compares
 * archived bytes.
 */
#include "devices/ppresetbank.h"

#include <cstring>

#include "components/ffilepresetlist.h"
#include "components/fpresetpool.h"
#include "containers/cmcontainer.h"
#include "containers/farchive.h"
#include "containers/fmemorystream.h"
#include "containers/iptr.h"
#include "devices/fattribpreset.h"
#include "devices/pdevice.h"
#include "storage/ffilesystem.h"
#include "storage/fnewarchive.h"
#include "storage/fnpath.h"

using namespace Kestrovan;

// No create function is given here because the class has pure virtual methods; PHostPresets below
// registers one.
MetaClass PPresetBank::metaClass("PPresetBank", nullptr, nullptr, &FNode::metaClass);
MetaClass PHostPresets::metaClass("PHostPresets", &PHostPresets::create, nullptr,
                                  &PPresetBank::metaClass);

namespace {

// The highest version of the binary form read.
constexpr uint32 kHighestVersion = 100;

// The object's archived form (class record and data) in the stream; false
// when it cannot be written.
bool archiveInto(CmObject* object, FMemoryStream& stream) {
    // The object goes through the normal archive path, so two objects count as equal when they
    // would be saved alike. findPreset relies on this.
    FNewArchive archive(&stream, FArchive::kWriting);
    return archive.storeObject(object, true) && archive.getError() == 0;
}

// The sizes are compared first so that memcmp stays within both buffers. Two empty streams are
// equal without touching their data pointers.
bool sameBytes(const FMemoryStream& a, const FMemoryStream& b) {
    return a.getSize() == b.getSize() &&
           (a.getSize() == 0 ||
            std::memcmp(a.getData(), b.getData(), static_cast<size_t>(a.getSize())) == 0);
}

}  // namespace

// --- PPresetBank -------------------------------------------------------------------

PPresetBank::PPresetBank(const char* name, FNode* parent)
    : FNode(nullptr, parent), bankName(name ? name : ""), shiftPosition(0), shiftDelta(0) {}

// By now the derived part is already destroyed, so a dependent told of this must drop its pointer
// and not ask the bank for presets. The call is qualified because virtual dispatch would no longer
// reach a derived class.
PPresetBank::~PPresetBank() {
    FObject::signalChange(2);
}

PPresetBank* PPresetBank::asBank(FNode* node) {
    return node && node->isOfClass(kClassName, true) ? static_cast<PPresetBank*>(node) : nullptr;
}

// True does not mean that the name changed: a bank that is not editable keeps its name and still
// answers true.
bool PPresetBank::rename(const char16* name) {
    if (isEditable())
        setBankName(name);
    return true;
}

void PPresetBank::setBankName(const char16* name) {
    bankName.assignText16(name ? name : u"");
}

// Recurses through the whole subtree on each call. Children that are not banks count nothing.
int32 PPresetBank::totalPresetCount() {
    int32 total = countPresets();
    for (int32 i = 0; i < countChildren(); i++) {
        if (PPresetBank* sub = asBank(getChild(i)))
            total += sub->totalPresetCount();
    }
    return total;
}

// Adds what comes before this bank in its parent, then the parent's own offset. For a top bank
// with 3 presets and sub-banks A (2 in total) and B, B gets 3 + 2 + 0 = 5. The order must match
// findBankForGlobalIndex, which does the reverse.
int32 PPresetBank::presetIndexOffset() {
    PPresetBank* up = asBank(getParent());
    if (!up)
        return 0;
    int32 offset = up->countPresets();
    int32 own = up->indexOfChild(this);
    for (int32 i = 0; i < own; i++) {
        if (PPresetBank* sibling = asBank(up->getChild(i)))
            offset += sibling->totalPresetCount();
    }
    return offset + up->presetIndexOffset();
}

int32 PPresetBank::globalIndexOf(int32 local) {
    return local < countPresets() ? presetIndexOffset() + local : -1;
}

// Goes down one level per turn, making the index relative to the bank it enters. With 3 own
// presets, A holding 2 and B holding 4, index 6 passes 3 and 5, falls below 9, and becomes 6 - 5 =
// 1 in B.
PPresetBank* PPresetBank::findBankForGlobalIndex(int32 global, int32* local) {
    PPresetBank* bank = this;
    for (;;) {
        if (local)
            *local = 0;
        int32 own = bank->countPresets();
        if (global < own) {
            if (local)
                *local = global;
            return bank;
        }
        int32 sum = own;
        PPresetBank* holder = nullptr;
        for (int32 i = 0; i < bank->countChildren() && !holder; i++) {
            PPresetBank* sub = asBank(bank->getChild(i));
            if (!sub)
                continue;
            int32 next = sum + sub->totalPresetCount();
            if (global < next) {
                // sum counts everything before this sub-bank, so subtracting it makes the index
                // local to the sub-bank's subtree.
                global -= sum;
                holder = sub;
            } else {
                sum = next;
            }
        }
        if (!holder)
            return nullptr;
        bank = holder;
    }
}

// Dependents of the whole tree listen at the top bank, so the shift is put there and not on the
// bank that changed. Resetting it afterwards lets a later plain change 1, as sent after a rename,
// read as a shift of 0 by 0.
void PPresetBank::notifyPresetsShifted(int32 position, int32 delta) {
    PPresetBank* top = this;
    while (PPresetBank* up = asBank(top->getParent())) top = up;
    top->shiftPosition = position;
    top->shiftDelta = delta;
    top->signalChange(1);
    top->shiftPosition = 0;
    top->shiftDelta = 0;
}

bool PPresetBank::recallPreset(int32 index, PDeviceNode* node) {
    if (index < 0)
        return true;
    // A node without a preset choice is accepted; there is then nothing to move.
    UValue* choice = node ? node->getPresetChoice() : nullptr;
    if (choice)
        choice->setValue(index < countPresets() ? globalIndexOf(index) : -1);
    return true;
}

bool PPresetBank::beginRecall(int32, PDeviceNode* node, CmObject* data) {
    return node && node->beginPresetRecall(data, this);
}

bool PPresetBank::endRecall(int32, PDeviceNode* node, CmObject* data) {
    return node && node->endPresetRecall(data, this);
}

// Looks every preset up by content just before removing it, so indexes that moved with an earlier
// removal do no harm. Null items and objects that are not attribute trees are passed over, as are
// trees the bank does not hold.
bool PPresetBank::removePresets(CmContainer* container) {
    if (!container || container->getSize() == 0)
        return false;
    CmIterator* items = container->newIterator();
    if (!items)
        return true;
    bool ok = true;
    while (!items->done()) {
        CmObject* object = items->next();
        if (!object || !object->isOfClass(FAttributes::kClassName, true))
            continue;
        int32 index = findPreset(object);
        if (index >= 0)
            ok = removePreset(index) && ok;
    }
    delete items;
    return ok;
}

// --- PHostPresets --------------------------------------------------------------------

PHostPresets::PHostPresets()
    : PPresetBank(nullptr, nullptr), storageType(0), list(nullptr), boundList(false),
      pendingName(nullptr) {}

// Binds no list and builds no sub-banks yet; the list is bound from the ID when first asked for.
PHostPresets::PHostPresets(const char* name, int32 type, const char16* id)
    : PPresetBank(name, nullptr), storageType(type), list(nullptr), boundList(false),
      pendingName(nullptr) {
    bankID.assignText16(id ? id : u"");
}

// A list handed in belongs to the parent's list and stays unbound here, so the destructor leaves
// it alone. The parent's bank ID must be copied before getList, which looks the list up by it.
PHostPresets::PHostPresets(FPresetList* subList, PHostPresets* parentBank)
    : PPresetBank(nullptr, parentBank), storageType(parentBank ? parentBank->storageType : 0),
      list(subList), boundList(false), pendingName(nullptr) {
    if (parentBank)
        bankID = parentBank->bankID;
    if (!list)
        getList();
    if (list)
        bankName = list->getID();
    buildSubBanks();
}

PHostPresets::~PHostPresets() {
    // Only a list the bank bound from the pool is handed back.
    if (list && boundList)
        list->release();
}

FObject* PHostPresets::create() {
    return new PHostPresets;
}

// A bound list gets one more retain, so that the original and the copy can each release it in
// their destructors.
PHostPresets* PHostPresets::clone() const {
    auto* copy = new PHostPresets;
    copy->bankName = bankName;
    copy->storageType = storageType;
    copy->bankID = bankID;
    copy->list = list;
    if (list && boundList) {
        list->retain();
        copy->boundList = true;
    }
    return copy;
}

// A failed lookup leaves the list null, so the next call tries again. Callers must therefore check
// for null each time.
FPresetList* PHostPresets::getList() {
    if (!list) {
        String id(bankID);
        id.widen(0);
        // The pool makes a folder list only of a name that is one path
        // component inside the presets folder.
        list = FPresetPool::instance()->getPresetList(id.chars16(), FPresetList::kFolderList,
                                                      nullptr);
        boundList = list != nullptr;
    }
    return list;
}

void PHostPresets::buildSubBanks() {
    FPresetList* own = getList();
    if (!own)
        return;
    // The constructor called here runs buildSubBanks for the new bank in turn, so the whole folder
    // tree is mirrored in one call.
    for (int32 i = 0; i < own->countSubLists(); i++) {
        if (FPresetList* sub = own->getSubList(i))
            addChild(new PHostPresets(sub, this));
    }
}

// The returned text lives in bankIDText and is good until the next call or the bank's end; copy it
// to keep it longer.
const char* PHostPresets::getBankID() {
    bankIDText.assignString(bankID);
    bankIDText.narrow(0);
    return bankIDText.chars8();
}

int32 PHostPresets::countPresets() {
    FPresetList* own = getList();
    return own ? own->countPresets() : 0;
}

const char16* PHostPresets::getPresetName(int32 index) {
    FPresetList* own = getList();
    return own ? own->getPresetName(index) : nullptr;
}

// The data is applied first and the choice moved last, so a failed restore leaves the choice on
// the preset it showed before.
bool PHostPresets::recallPreset(int32 index, PDeviceNode* node) {
    if (!node)
        return false;
    CmObject* data = getPresetData(index);
    if (!data)
        return false;
    bool applied = applyPresetData(data, node);
    // Gives back the reference getPresetData handed out, whether or not the restore worked.
    data->dropReference();
    if (!applied)
        return false;
    return PPresetBank::recallPreset(index, node);
}

namespace {

// Makes the folder of a folder list when it does not exist yet, so that a
// new bank or sub-bank can take its first preset.
void makeFolderOf(FPresetList* list) {
    if (!list || !list->isOfClass(FFilePresetList::kClassName, true))
        return;
    FNPath* folder = static_cast<FFilePresetList*>(list)->getFolder();
    if (folder && !gFileSystem->exists(folder))
        gFileSystem->createFolder(folder);
}

}  // namespace

// Saving runs through a temporary list value, with this bank as its storage and, when a name is
// given, as its name callback. The bank makes the data in createPresetState and gives the name in
// getPresetName.
bool PHostPresets::storePreset(CmObject* object, const char16* name) {
    FPresetList* own = object ? getList() : nullptr;
    if (!own)
        return false;
    makeFolderOf(own);
    auto* value = new UPresetListValue(object, own, static_cast<IPresetStorage*>(this));
    // The caller's text is not copied. It is set just for the duration of the store and cleared
    // below, so no pointer to it remains afterwards.
    pendingName = name;
    if (name)
        value->setNameCallback(static_cast<IPresetNameCallback*>(this));
    value->storePreset(nullptr);
    pendingName = nullptr;
    value->dropReference();
    return true;
}

bool PHostPresets::replacePreset(int32 index, CmObject* object, const char16* name) {
    return removePreset(index) && storePreset(object, name);
}

bool PHostPresets::removePreset(int32 index) {
    FPresetList* own = getList();
    // A folder list deletes only the preset's own file inside its folder.
    return own && own->removePreset(index);
}

CmObject* PHostPresets::getPresetData(int32 index) {
    FPresetList* own = getList();
    CmObject* object = own ? own->getPresetObject(index) : nullptr;
    // From here on one reference is held for either kind of list, once the next step has evened
    // them out. The class check can then drop it in the same way for both.
    if (!object)
        return nullptr;
    // A folder list hands out a reference of the caller's own; others not.
    if (own->getKind() != FPresetList::kFolderList)
        object->addReference();
    if (!object->isOfClass(FAttributes::kClassName, true)) {
        object->dropReference();
        return nullptr;
    }
    return object;
}

// Loads and archives the presets one by one until one matches, so the cost grows with the bank.
// Presets that cannot be loaded or archived are skipped, and of duplicates the first wins.
int32 PHostPresets::findPreset(CmObject* data) {
    if (!data)
        return -1;
    Held<FMemoryStream> wanted(new FMemoryStream);
    if (!archiveInto(data, *wanted))
        return -1;
    for (int32 i = 0; i < countPresets(); i++) {
        Held<CmObject> preset(getPresetData(i));
        if (!preset)
            continue;
        Held<FMemoryStream> candidate(new FMemoryStream);
        if (archiveInto(preset.get(), *candidate) && sameBytes(*wanted, *candidate))
            return i;
    }
    return -1;
}

bool PHostPresets::applyPresetData(CmObject* data, PDeviceNode* node) {
    if (!data || !data->isOfClass(FAttributes::kClassName, true))
        return false;
    bool result = beginRecall(-1, node, data);
    // Kept in variables of their own so that a failed begin or restore does not short-circuit the
    // later steps; endRecall has to close what beginRecall opened.
    bool restored = node && node->restoreSnapshot(*static_cast<FAttributes*>(data));
    result = result && restored;
    bool ended = endRecall(-1, node, data);
    return result && ended;
}

const char16* PHostPresets::getNameOfPresetData(CmObject* data) {
    int32 index = findPreset(data);
    return index >= 0 ? getPresetName(index) : nullptr;
}

PPresetBank* PHostPresets::createSubBank(const char16* name) {
    FPresetList* own = getList();
    // The list takes a name only as one path component inside its folder.
    FPresetList* sub = own ? own->addSubList(name) : nullptr;
    if (!sub)
        return nullptr;
    // The bank's own folder comes first, since the new one lies inside it and a fresh bank may
    // have no folder yet.
    makeFolderOf(own);
    makeFolderOf(sub);
    auto* bank = new PHostPresets(sub, this);
    addChild(bank);
    return bank;
}

CmObject* PHostPresets::createPresetData(CmObject* object) {
    if (object && object->isOfClass(PDeviceNode::kClassName, true)) {
        auto* preset = new FAttribPreset;
        if (static_cast<PDeviceNode*>(object)->saveSnapshot(*preset, nullptr))
            return preset;
        // The half-filled snapshot is still ours alone, so it is dropped before null is returned.
        preset->dropReference();
        return nullptr;
    }
    if (object && object->isOfClass(FAttributes::kClassName, true)) {
        // The caller owns what it is handed, as for a new snapshot.
        object->addReference();
        return object;
    }
    return nullptr;
}

bool PHostPresets::restorePresetData(CmObject*) {
    return false;
}

bool PHostPresets::getPendingName(CmObject*, String& out) {
    if (!pendingName)
        return false;
    out.assignText16(pendingName);
    return true;
}

// The cast relies on createPresetData returning either null or an attribute tree.
FAttributes* PHostPresets::createPresetState(CmObject* owner) {
    return static_cast<FAttributes*>(createPresetData(owner));
}

bool PHostPresets::restorePresetState(CmObject*, FAttributes* state) {
    return restorePresetData(state);
}

bool PHostPresets::getPresetName(CmObject* object, String& name) {
    return getPendingName(object, name);
}

// The order of the four fields is the file format, and load reads them back in the same order.
bool PHostPresets::save(FArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    stream->writeInt32(0);
    bankName.writeToStream(stream);
    stream->writeInt32(storageType);
    bankID.writeToStream(stream);
    return true;
}

bool PHostPresets::load(FArchive& archive) {
    FStream* stream = archive.getStream();
    uint32 version = 0;
    // The version is read unsigned, so a stored -1 becomes 4294967295 and is refused like anything
    // else above the limit.
    if (!stream || !stream->readUInt32(version) || version > kHighestVersion)
        return false;
    FString text;
    bankName = text.readFromStream(stream) ? text : FString();
    int32 type = 0;
    if (stream->readInt32(type))
        storageType = type;
    FString id;
    bankID = id.readFromStream(stream) ? id : FString();
    // Must come after the bank ID is set, because building the sub-banks binds the list by that
    // ID.
    buildSubBanks();
    return true;
}

bool PHostPresets::saveAttributes(FAttributes& attributes) {
    attributes.setStringObject("Bank Name", bankName, true);
    attributes.setInt64("Storage Type", storageType);
    attributes.setStringObject("Bank ID", bankID, true);
    return true;
}

// A missing text becomes empty, while a missing storage type keeps the value the bank already had.
bool PHostPresets::loadAttributes(FAttributes& attributes) {
    String text;
    bankName = attributes.getStringObject("Bank Name", text) ? text : String();
    int32 type = 0;
    if (attributes.getInt32("Storage Type", type))
        storageType = type;
    String id;
    bankID = attributes.getStringObject("Bank ID", id) ? id : String();
    buildSubBanks();
    return true;
}
