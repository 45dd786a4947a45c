/*
 * Keeps settings in memory as named groups of keyed values and moves them to and from attribute
 * trees. The pool's typed accessors first find their group, creating a missing one, and then pass
 * the key to FDefaults, so even a read can add a group. Loading takes two steps: loadAttributes
 * rebuilds the groups and keeps the auto savers' sub-tree, then applyLoadedData hands that out,
 * runs the load hooks and lets save work. After close no group is given out, and the accessors
 * answer 0, false or null. The process's pool is a static object that reference counting leaves
 * alone.
 */
#include "storage/fdefaults.h"

#include <memory>

#include "containers/fattributes.h"
#include "containers/iptr.h"
#include "storage/fxmlarchive.h"

namespace Kestrovan {

// --- Groups -----------------------------------------------------------------------

FDefaults::FDefaults(const char* name, int32 version) : name(name), version(version) {}

FDefaults::FDefaults(const FDefaults& other)
    : CmObject(), name(other.name), values(other.values), version(other.version) {}

FDefaults::~FDefaults() = default;

bool FDefaults::hasValues() const {
    return values.getList() && values.getList()->getCount() > 0;
}

namespace {

// The value that a getter taking an out-pointer reads; 0 when it reads none.
template <class T, class Get>
T valueOrZero(Get get) {
    // Zeroed first because a getter that finds no record leaves it untouched; a missing key thus
    // reads the same as a stored 0.
    T value{};
    get(&value);
    return value;
}

// Copies what read takes from the key's record to out (when not null);
// false when the group has no record of the key.
template <class T, class Read>
bool readRecord(const FSortedAttributeList& values, const char* key, T* out, Read read) {
    // A null key counts as missing. With a null out the call only tests whether the record exists.
    FStringIDAttribute* record = key ? values.find(key) : nullptr;
    if (!record)
        return false;
    if (out)
        *out = read(*record);
    return true;
}

}  // namespace

bool FDefaults::getInt(const char* key, int32* out) const {
    int64 value = 0;
    if (!getInt64(key, &value))
        return false;
    // Going through uint32 keeps the low 32 bits: a stored 4294967298 reads as 2, and 4294967295
    // reads as -1. The result is true in both cases.
    if (out)
        *out = static_cast<int32>(static_cast<uint32>(value));
    return true;
}

int32 FDefaults::getIntValue(const char* key) const {
    return valueOrZero<int32>([&](int32* out) { return getInt(key, out); });
}

bool FDefaults::getInt64(const char* key, int64* out) const {
    return readRecord(values, key, out, [](FStringIDAttribute& r) { return r.getInt64(); });
}

int64 FDefaults::getInt64Value(const char* key) const {
    return valueOrZero<int64>([&](int64* out) { return getInt64(key, out); });
}

bool FDefaults::getFloat(const char* key, double* out) const {
    return readRecord(values, key, out, [](FStringIDAttribute& r) { return r.getFloat(); });
}

double FDefaults::getFloatValue(const char* key) const {
    return valueOrZero<double>([&](double* out) { return getFloat(key, out); });
}

const char* FDefaults::getString8(const char* key) const {
    FStringIDAttribute* record = key ? values.find(key) : nullptr;
    return record ? record->getString8() : nullptr;
}

const char16* FDefaults::getString16(const char* key) {
    FStringIDAttribute* record = key ? values.find(key) : nullptr;
    return record ? record->getString16() : nullptr;
}

CmObject* FDefaults::getObject(const char* key, const char* className) const {
    return key ? values.getObject(key, className) : nullptr;
}

namespace {

// Runs the setter only for a key the group does not hold: 0 otherwise.
template <class Set>
int32 ifMissing(const FSortedAttributeList& values, const char* key, Set set) {
    // The test is on the key alone, not on the type of its value: setFloatIfMissing leaves an
    // integer under the key as it is.
    return values.find(key) ? 0 : set();
}

}  // namespace

int32 FDefaults::setIntIfMissing(const char* key, int32 value) {
    return ifMissing(values, key, [&] { return setInt(key, value); });
}

int32 FDefaults::setInt64IfMissing(const char* key, int64 value) {
    return ifMissing(values, key, [&] { return setInt64(key, value); });
}

int32 FDefaults::setFloatIfMissing(const char* key, double value) {
    return ifMissing(values, key, [&] { return setFloat(key, value); });
}

int32 FDefaults::setText(const char* key, const char16* text) {
    return values.setText(key, text);
}

int32 FDefaults::setString8IfMissing(const char* key, const char* text) {
    return ifMissing(values, key, [&] { return setString8(key, text); });
}

int32 FDefaults::setString16IfMissing(const char* key, const char16* text) {
    return ifMissing(values, key, [&] { return setString16(key, text); });
}

int32 FDefaults::setTextIfMissing(const char* key, const char16* text) {
    return ifMissing(values, key, [&] { return setText(key, text); });
}

int32 FDefaults::setObject(const char* key, CmObject* object) {
    return values.setObject(key, object, FSortedAttributeList::kOwn);
}

int32 FDefaults::setUnknown(const char* key, FUnknown* unknown, int32 mode) {
    return values.setUnknown(key, unknown, mode);
}

FUnknown* FDefaults::getRawUnknown(const char* key) const {
    FStringIDAttribute* record = key ? values.find(key) : nullptr;
    return record ? record->getUnknown() : nullptr;
}

int32 FDefaults::removeKey(const char* key) {
    int32 index = key ? values.indexOf(key) : -1;
    // A null or missing key gives a negative index, which ends the test before the list is used;
    // the list may still be null in a group that never had a value.
    return index >= 0 && values.getList()->removeAt(index) ? 1 : 0;
}

bool FDefaults::isEqual(const CmObject* other) const {
    return compare(other) == 0;
}

int32 FDefaults::compare(const CmObject* other) const {
    // The class test must come before the cast. Only names are compared, so two groups with
    // different versions or values can be equal. Case is ignored here, while getGroup and
    // removeGroup tell "Net" from "net".
    if (!other || !other->isOfClass(kClassName, true))
        return CmObject::compare(other);
    return name.compareFrom(0, static_cast<const FDefaults*>(other)->name, -1, true);
}

FDefaults* FDefaults::clone() const {
    return new FDefaults(*this);
}

bool FDefaults::saveAttributes(FAttributes& attributes) {
    attributes.setStringObject("Group", name, true);
    // A zero version is left out; loadAttributes reads its absence back as 0.
    if (version != 0)
        attributes.setInt64("Version", version);
    attributes.storeList(values, "Values");
    return true;
}

bool FDefaults::loadAttributes(FAttributes& attributes) {
    attributes.getStringObject("Group", name);
    // getGroup compares names as 8-bit text with strcmp, so a name that came back wide has to be
    // narrowed before the group can be found.
    if (name.isWideText())
        name.narrow(0);
    int32 stored = 0;
    // Assigned in both cases, so an object loaded a second time does not keep its earlier version.
    version = attributes.getInt32("Version", stored) ? stored : 0;
    attributes.restoreList(values, "Values", false);
    return true;
}

// --- The pool ---------------------------------------------------------------------

namespace {

// The process's pool, from static initialisation to exit.
FDefaultPool gDefaultPoolObject;

// The pool by the IDs of its three interfaces; the plug-in pool by its own.
MetaClass gDefaultPoolClass(nullptr, &FDefaultPool::createInterface, IDefaultPool::iid.bytes());
// Statics of one source file are built in the order they are declared, so the pool exists before
// these entries and is destroyed after them.
MetaClass gDefaultPool2Class(nullptr, &FDefaultPool::createInterface, IDefaultPool2::iid.bytes());
MetaClass gDefaultPool3Class(nullptr, &FDefaultPool::createInterface, IDefaultPool3::iid.bytes());
MetaClass gPlugDefaultsClass(nullptr, &FPlugDefaults::create, IPlugDefaults::iid.bytes());

// The sub-tree of the auto savers' state in a pool's tree.
constexpr const char* kAutoSavers = "AutoSavers";
constexpr const char* kEntries = "Entries";

}  // namespace

FDefaultPool::FDefaultPool() : loadedData(nullptr), loaded(false), closed(false) {
    // The list owns the groups, so removing one also gives it up. autoSavers is not set to own, as
    // its savers are borrowed.
    groups.setOwnership(CmContainer::kOwns);
    // Only the static object installs itself; building a plug-in's pool leaves the current
    // instance in place.
    if (this == &gDefaultPoolObject)
        installed = this;
}

FDefaultPool::~FDefaultPool() {
    groups.removeAll();
    autoSavers.removeAll();
    if (loadedData)
        loadedData->dropReference();
    // The hook lists are shared by all pools, so a plug-in's pool must leave them when it goes.
    // Setting them to null lets addHook start a new list.
    if (isGlobal()) {
        delete loadHooks;
        delete saveHooks;
        loadHooks = saveHooks = nullptr;
    }
    // A pool that setInstance has put in place of this one stays installed.
    if (installed == this)
        installed = nullptr;
}

bool FDefaultPool::isGlobal() const {
    return this == &gDefaultPoolObject;
}

FObject* FDefaultPool::createInterface() {
    // Null as well while setInstance has another pool in place.
    return installed == &gDefaultPoolObject ? installed : nullptr;
}

int32 FDefaultPool::getInterface(const FUID& iid, void** obj) {
    // The three interfaces form one chain of single inheritance, so the pointer to the last serves
    // all three IDs.
    if (iid == IDefaultPool::iid || iid == IDefaultPool2::iid || iid == IDefaultPool3::iid) {
        *obj = static_cast<IDefaultPool3*>(this);
        addReference();
        return kResultOk;
    }
    return CmObject::getInterface(iid, obj);
}

int32 FDefaultPool::addReference() {
    // A static object must never be deleted by its count, so both calls answer a constant 1 for
    // it.
    return isGlobal() ? 1 : CmObject::addReference();
}

int32 FDefaultPool::dropReference() {
    return isGlobal() ? 1 : CmObject::dropReference();
}

// Goes by index and reads the size anew each round, because a push_back from a running hook may
// move the vector's storage and would invalidate an iterator.
void FDefaultPool::runHooks(std::vector<Hook>* list) {
    if (!list)
        return;
    // A hook may add another; it runs too.
    for (size_t i = 0; i < list->size(); i++) (*list)[i]();
}

FDefaults* FDefaultPool::getGroup(const char* name, int32 version, bool create) {
    if (closed || !name || !*name)
        return nullptr;
    std::unique_ptr<CmIterator> iterator(groups.newIterator());
    while (!iterator->done()) {
        auto* group = static_cast<FDefaults*>(iterator->next());
        if (std::strcmp(group->getName().chars8(), name) != 0)
            continue;
        if (group->getVersion() == version)
            return group;
        // This happens with create false too: asking for version 2 of a group held at version 1
        // destroys it with its values, and pointers to it from earlier calls must not be used
        // again. The loop is left at once, so the iterator is not used after the removal.
        groups.remove(group);
        break;
    }
    if (!create)
        return nullptr;
    auto* group = new FDefaults(name, version);
    // On success the list takes over the new group's reference; when it refuses the group, the
    // reference is still held here and has to be dropped.
    if (!groups.addSorted(group)) {
        group->dropReference();
        return nullptr;
    }
    return group;
}

void FDefaultPool::removeGroup(const char* name, int32 version) {
    if (!name || !*name)
        return;
    std::unique_ptr<CmIterator> iterator(groups.newIterator());
    while (!iterator->done()) {
        auto* group = static_cast<FDefaults*>(iterator->next());
        // Both must match: unlike getGroup, this leaves a group of the same name but another
        // version alone.
        if (group->getVersion() == version && std::strcmp(group->getName().chars8(), name) == 0) {
            groups.remove(group);
            return;
        }
    }
}

void FDefaultPool::addAutoSaver(CmObject* saver) {
    if (saver)
        autoSavers.append(saver);
}

// Reading the file does not set loaded; applyLoadedData has to follow before save writes anything.
bool FDefaultPool::load() {
    return FXmlArchive::loadObject(kFileName, kRootName, this);
}

bool FDefaultPool::applyLoadedData() {
    if (loadedData) {
        std::unique_ptr<CmIterator> iterator(autoSavers.newIterator());
        while (!iterator->done()) {
            CmObject* saver = iterator->next();
            // State is found by class name, so two savers of one class read the same entry. A
            // saver added after this call gets none, since the tree is dropped below.
            if (FAttributes* state = loadedData->getAttributes(saver->getClassName()))
                saver->loadAttributes(*state);
        }
        loadedData->dropReference();
        loadedData = nullptr;
    }
    // The hooks run after the savers have their state and before loaded is set, so a hook that
    // calls save gets false. This part also runs when there was no loaded data, which lets a pool
    // without a file be saved.
    runHooks(loadHooks);
    loaded = true;
    return true;
}

bool FDefaultPool::save(bool runSaveHooks) {
    // Keeps a pool that has not been filled yet from replacing the stored settings.
    if (!loaded)
        return false;
    // The hooks' files and the pool's own: what fails is told in one notice.
    FXmlArchive::FailedSaves failures;
    // The hooks run before the pool is written, so values they put into it are stored in the same
    // pass.
    if (runSaveHooks)
        runHooks(saveHooks);
    return FXmlArchive::saveObject(kFileName, kRootName, this, false);
}

// Call save first if the values are to be kept, as the groups are gone afterwards.
void FDefaultPool::close() {
    groups.removeAll();
    autoSavers.removeAll();
    closed = true;
}

bool FDefaultPool::saveAttributes(FAttributes& attributes) {
    std::unique_ptr<CmIterator> iterator(groups.newIterator());
    while (!iterator->done()) {
        auto* group = static_cast<FDefaults*>(iterator->next());
        // Groups that were only created by a read hold no values and are not stored.
        if (group->hasValues())
            attributes.appendObjectAttributes(kEntries, group, false);
    }
    if (autoSavers.getCount() == 0)
        return true;
    auto* savers = new FAttributes;
    std::unique_ptr<CmIterator> each(autoSavers.newIterator());
    while (!each->done()) {
        CmObject* saver = each->next();
        auto* state = new FAttributes;
        // With kOwn the tree takes over the reference to the state; when the saver declines,
        // nobody else holds it and it is dropped here.
        if (saver->saveAttributes(*state))
            savers->setObject(saver->getClassName(), state, FAttributes::kOwn);
        else
            state->dropReference();
    }
    attributes.setObject(kAutoSavers, savers, FAttributes::kOwn);
    return true;
}

bool FDefaultPool::loadAttributes(FAttributes& attributes) {
    // Loading replaces the groups and does not merge: those held before are gone even when the
    // tree has none.
    groups.removeAll();
    attributes.resetList(kEntries);
    for (;;) {
        auto* group = new FDefaults;
        // Each try needs a fresh group, and the last try finds no entry: two stored groups make
        // three objects, of which the third is dropped.
        if (!attributes.loadNextObject(kEntries, group)) {
            group->dropReference();
            break;
        }
        groups.append(group);
    }
    if (loadedData)
        loadedData->dropReference();
    // The sub-tree belongs to the attributes passed in, so a reference is taken to keep it until
    // applyLoadedData or the destructor drops it.
    loadedData = attributes.getAttributes(kAutoSavers);
    if (loadedData)
        loadedData->addReference();
    return true;
}

namespace {

// What call answers for the group; 0, false or null when there is no group.
template <class Call>
auto inGroup(FDefaults* group, Call call) -> decltype(call(*group)) {
    // The operand of decltype is not evaluated, so a null group is not dereferenced for the type.
    return group ? call(*group) : decltype(call(*group)){};
}

}  // namespace

// --- Typed access by group and key --------------------------------------------------

int32 FDefaultPool::setInt(const char* group, const char* key, int32 value) {
    // groupOf asks for version 0 and creates, here and in the typed accessors below. Using them,
    // even to read, on a name held at version 3 replaces that group with an empty one; versioned
    // groups are reached through getGroup or the forms with a version.
    return inGroup(groupOf(group), [&](FDefaults& found) { return found.setInt(key, value); });
}

bool FDefaultPool::getInt(const char* group, const char* key, int32* out) {
    return inGroup(groupOf(group), [&](FDefaults& found) { return found.getInt(key, out); });
}

int32 FDefaultPool::setInt64(const char* group, const char* key, int64 value) {
    return inGroup(groupOf(group), [&](FDefaults& found) { return found.setInt64(key, value); });
}

bool FDefaultPool::getInt64(const char* group, const char* key, int64* out) {
    return inGroup(groupOf(group), [&](FDefaults& found) { return found.getInt64(key, out); });
}

int32 FDefaultPool::setFloat(const char* group, const char* key, double value) {
    return inGroup(groupOf(group), [&](FDefaults& found) { return found.setFloat(key, value); });
}

bool FDefaultPool::getFloat(const char* group, const char* key, double* out) {
    return inGroup(groupOf(group), [&](FDefaults& found) { return found.getFloat(key, out); });
}

int32 FDefaultPool::setString8(const char* group, const char* key, const char* text) {
    return inGroup(groupOf(group), [&](FDefaults& found) { return found.setString8(key, text); });
}

const char* FDefaultPool::getString8(const char* group, const char* key) {
    return inGroup(groupOf(group), [&](FDefaults& found) { return found.getString8(key); });
}

int32 FDefaultPool::setString16(const char* group, const char* key, const char16* text) {
    return inGroup(groupOf(group), [&](FDefaults& found) { return found.setString16(key, text); });
}

const char16* FDefaultPool::getString16(const char* group, const char* key) {
    return inGroup(groupOf(group), [&](FDefaults& found) { return found.getString16(key); });
}

int32 FDefaultPool::setText(const char* group, const char* key, const char16* text) {
    return inGroup(groupOf(group), [&](FDefaults& found) { return found.setText(key, text); });
}

const char16* FDefaultPool::getText(const char* group, const char* key) {
    return inGroup(groupOf(group), [&](FDefaults& found) { return found.getText(key); });
}

int32 FDefaultPool::setUnknown(const char* group, const char* key, FUnknown* unknown) {
    FDefaults* found = groupOf(group);
    if (!found)
        return 0;
    if (unknown) {
        if (FObject* object = FObject::unknownToObject(unknown)) {
            // Gives back the reference that came with unknownToObject. The caller's own reference
            // keeps the object alive, and that is the one setObject takes over.
            object->dropReference();
            if (object->isOfClass(CmObject::kClassName, true))
                return found->setObject(key, static_cast<CmObject*>(object));
        }
    }
    // Null and interfaces without a CmObject behind them end here; the answer is 0 for these as
    // well as for a missing group.
    found->setUnknown(key, unknown, FSortedAttributeList::kOwn);
    return 0;
}

FUnknown* FDefaultPool::getUnknown(const char* group, const char* key) {
    FDefaults* found = groupOf(group);
    if (!found)
        return nullptr;
    // The object form is tried first, matching the way setUnknown stores. No reference is added on
    // either path.
    if (CmObject* object = found->getObject(key, CmObject::kClassName))
        return object;
    return found->getRawUnknown(key);
}

CmObject* FDefaultPool::getObject(const char* group, const char* key, const char* className,
                                  int32 version) {
    // A version other than the stored one gives a new empty group, so the answer is null and the
    // old values are gone.
    FDefaults* found = getGroup(group, version, true);
    return found ? found->getObject(key, className) : nullptr;
}

int32 FDefaultPool::setObject(const char* group, const char* key, CmObject* object, int32 version) {
    // Without a group nothing takes over the object's reference, so on that path it stays with the
    // caller.
    FDefaults* found = getGroup(group, version, true);
    return found ? found->setObject(key, object) : 0;
}

// --- Plug-in pools ------------------------------------------------------------------

FObject* FPlugDefaults::create() {
    return static_cast<FDefaultPool*>(new FPlugDefaults);
}

int32 FPlugDefaults::getInterface(const FUID& iid, void** obj) {
    // IPlugDefaults is a separate base with its own place in the object, so its pointer differs
    // from the one the pool's interfaces give.
    if (iid == IPlugDefaults::iid) {
        *obj = static_cast<IPlugDefaults*>(this);
        addReference();
        return kResultOk;
    }
    return FDefaultPool::getInterface(iid, obj);
}

bool FPlugDefaults::load(const char16* fileName, const char* rootName) {
    return FXmlArchive::loadObject(ConstString(fileName), rootName, this);
}

// Unlike the pool's own save, this runs no hooks and does not wait for applyLoadedData.
bool FPlugDefaults::save(const char16* fileName, const char* rootName) {
    return FXmlArchive::saveObject(ConstString(fileName), rootName, this, false);
}

}  // namespace Kestrovan
