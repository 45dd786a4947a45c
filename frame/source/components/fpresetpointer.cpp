/*
 * Lets several holders share a target object, swap it for another in all of them at once and hear
 * of its changes. setTarget gives a pointer a reference to its target and a place in one shared
 * registry, and the registry attaches itself to a target once, however many pointers name it. A
 * change travels from the target to the registry and on to the clients of the matching pointers.
 * An FMultiPreset is the client of its own element pointers and reports their changes as its own.
 * Whether to attach or detach is read from the registry's contents, so the order of updates
 * matters.
 */
#include "components/fpresetpointer.h"

#include <memory>

#include "base/fstreamer.h"
#include "components/fpreset.h"
#include "containers/farchive.h"
#include "containers/fattributes.h"
#include "containers/fstream.h"
#include "containers/iptr.h"

namespace Kestrovan {

MetaClass FPresetPointer::metaClass("FPresetPointer", &FPresetPointer::create, nullptr,
                                    &CmObject::metaClass);
MetaClass FPresetPointerList::metaClass("FPresetPointerList", &FPresetPointerList::create, nullptr,
                                        &CmLinkedList::metaClass);
MetaClass FMultiPreset::metaClass("FMultiPreset", &FMultiPreset::create, nullptr,
                                  &CmObject::metaClass);

namespace {

constexpr const char* kPreset = "Preset";
constexpr const char* kIsCopy = "IsCopy";
constexpr const char* kObjects = "Objects";

// The change message that clients hear.
constexpr int32 kChanged = 1;

// Made by static initialisation and never destroyed, so that pointers that
// outlive the other static objects still find it at exit.
FPresetPointerList* gRegistry = &FPresetPointerList::registry();

}  // namespace

// --- FPresetPointer ---------------------------------------------------------------

FPresetPointer::FPresetPointer() : target(nullptr), client(nullptr) {}

// The target starts as null so that setTarget takes its first branch, which enters the pointer in
// the registry.
FPresetPointer::FPresetPointer(CmObject* newTarget, CmObject* newClient)
    : target(nullptr), client(newClient) {
    setTarget(newTarget);
}

FPresetPointer::~FPresetPointer() {
    setTarget(nullptr);
}

FObject* FPresetPointer::create() {
    return new FPresetPointer;
}

// Moves this one pointer and tells no client; replaceTarget is the way to move all pointers of a
// target and send the message.
void FPresetPointer::setTarget(CmObject* newTarget) {
    if (newTarget == target)
        return;
    FPresetPointerList& pointers = FPresetPointerList::registry();
    // The new target can't be null here, because null to null has already returned above.
    if (!target) {
        target = newTarget;
        target->addReference();
        pointers.attachIfFirst(this);
        pointers.append(this);
        return;
    }
    CmObject* old = target;
    if (!newTarget) {
        // A pointer taken out by removePointer keeps its target but is no longer listed, and its
        // detaching has been done. For a listed one, detachIfLast reads the target, so the target
        // is cleared only afterwards.
        if (pointers.containsIdentical(this)) {
            pointers.removeElement(this);
            pointers.detachIfLast(this);
        }
        target = nullptr;
        old->dropReference();
        return;
    }
    // The pointer stays listed during a swap. Detaching must come while target still names the old
    // object, and the new object gets its reference before the old one loses its own, since the
    // old object may be what keeps the new one alive.
    pointers.detachIfLast(this);
    newTarget->addReference();
    target = newTarget;
    if (!pointers.isTargeted(newTarget, this))
        newTarget->attachDependent(&pointers);
    old->dropReference();
}

void FPresetPointer::set(CmObject* newTarget, CmObject* newClient) {
    client = newClient;
    setTarget(newTarget);
}

// Affects every registered pointer to the same target, not just this one. A multi preset keeps its
// identity and has its elements replaced instead, so pointers to it stay as they are.
void FPresetPointer::replaceTarget(CmObject* newObject, CmObject* excludedClient) {
    if (target && target->isOfClass(FMultiPreset::kClassName, true))
        static_cast<FMultiPreset*>(target)->replaceContents(newObject, excludedClient);
    else
        FPresetPointerList::registry().replace(target, newObject, excludedClient);
}

bool FPresetPointer::store(FArchive& archive) {
    archive.storeObject(target, true);
    return archive.getError() == 0;
}

// loadObject hands over a reference and setTarget adds another, so the first is dropped. When no
// object comes back the current target stays, and the answer depends on the archive's error alone.
bool FPresetPointer::restore(FArchive& archive, const char* className) {
    if (CmObject* object = archive.loadObject(className, true)) {
        setTarget(object);
        object->dropReference();
    }
    return archive.getError() == 0;
}

bool FPresetPointer::saveAttributes(FAttributes& attributes) {
    attributes.setOptionalObject(kPreset, target, FAttributes::kBorrow);
    return true;
}

bool FPresetPointer::loadAttributes(FAttributes& attributes) {
    if (CmObject* object = attributes.getObject(kPreset, CmObject::kClassName)) {
        setTarget(object);
        object->dropReference();
    }
    return true;
}

// The clone shares target and client, and its constructor registers it as a further pointer to
// that target.
FPresetPointer* FPresetPointer::clone() const {
    return new FPresetPointer(target, client);
}

// --- The registry -----------------------------------------------------------------

FPresetPointerList::FPresetPointerList() = default;

FPresetPointerList::~FPresetPointerList() = default;

// Created on first use, so static objects in other source files can reach it whatever the order of
// initialisation.
FPresetPointerList& FPresetPointerList::registry() {
    static FPresetPointerList* pointers = new FPresetPointerList;
    return *pointers;
}

FObject* FPresetPointerList::create() {
    return new FPresetPointerList;
}

FPresetPointerList* FPresetPointerList::clone() const {
    return new FPresetPointerList(*this);
}

// The registry isn't counted and answers a constant 1, so unbalanced references can't destroy it.
// Other lists of this class count as usual.
int32 FPresetPointerList::addReference() {
    return this == gRegistry ? 1 : CmLinkedList::addReference();
}

int32 FPresetPointerList::dropReference() {
    return this == gRegistry ? 1 : CmLinkedList::dropReference();
}

// With null as the exception, every listed pointer counts.
bool FPresetPointerList::isTargeted(const CmObject* target, const FPresetPointer* except) const {
    bool found = false;
    forEachElement(*this, [&](CmObject* element) {
        if (element != except && static_cast<FPresetPointer*>(element)->target == target)
            found = true;
    });
    return found;
}

// With three pointers to one object, the first to be added attaches the registry and the last to
// leave detaches it. Attaching once per pointer would deliver each change several times.
void FPresetPointerList::attachIfFirst(FPresetPointer* pointer) {
    if (pointer && pointer->target && !isTargeted(pointer->target, pointer))
        pointer->target->attachDependent(this);
}

void FPresetPointerList::detachIfLast(FPresetPointer* pointer) {
    if (pointer && pointer->target && !isTargeted(pointer->target, pointer))
        pointer->target->detachDependent(this);
}

// Leaves the pointer's target and its reference alone; only the listing and, for the last pointer,
// the attachment end.
void FPresetPointerList::removePointer(FPresetPointer* pointer) {
    if (pointer && removeElement(pointer))
        detachIfLast(pointer);
}

void FPresetPointerList::addPointer(FPresetPointer* pointer) {
    if (!pointer)
        return;
    attachIfFirst(pointer);
    add(pointer);
}

// A client is listed once per matching pointer, so one with two pointers to the target hears a
// change twice. The caller has to release the list.
CmLinkedList* FPresetPointerList::collectClients(const CmObject* target,
                                                 const CmObject* excludedClient) const {
    auto* clients = new CmLinkedList;
    forEachElement(*this, [&](CmObject* element) {
        auto* pointer = static_cast<FPresetPointer*>(element);
        if (pointer->target == target && pointer->client && pointer->client != excludedClient)
            clients->append(pointer->client);
    });
    return clients;
}

void FPresetPointerList::replace(CmObject* oldObject, CmObject* newObject,
                                 CmObject* excludedClient) {
    if (!oldObject || oldObject == newObject)
        return;
    // This has to be asked before any pointer moves; afterwards the moved pointers would count and
    // the registry would never attach to the new object.
    bool newWatched = newObject && isTargeted(newObject, nullptr);
    oldObject->detachDependent(this);
    Held<CmLinkedList> told(new CmLinkedList);
    // The matches are gathered first, because the loop over them may remove pointers from the
    // registry, which must not change while it is being walked.
    Held<CmLinkedList> moved(new CmLinkedList);
    forEachElement(*this, [&](CmObject* element) {
        auto* pointer = static_cast<FPresetPointer*>(element);
        if (pointer->target == oldObject)
            moved->append(pointer);
    });
    forEachElement(*moved, [&](CmObject* element) {
        auto* pointer = static_cast<FPresetPointer*>(element);
        // The target is set directly, as the attachments are settled once for the whole group.
        // References still move per pointer: with two pointers, the new object gains two and the
        // old one loses two.
        pointer->target = newObject;
        if (newObject)
            newObject->addReference();
        else
            removeElement(pointer);
        if (pointer->client && pointer->client != excludedClient)
            told->append(pointer->client);
        oldObject->dropReference();
    });
    // With a null replacement the pointers have left the registry and no client is told.
    if (!newObject)
        return;
    if (!newWatched && !moved->isEmpty())
        newObject->attachDependent(this);
    // Clients hear of it after all pointers have moved, so none meets a mix of old and new
    // targets.
    forEachElement(*told, [&](CmObject* client) { client->objectUpdated(newObject, kChanged); });
}

// The clients are collected before the first is called, so a client that changes its pointers in
// response doesn't disturb the walk.
void FPresetPointerList::objectUpdated(CmObject* changed, int32 message) {
    Held<CmLinkedList> clients(collectClients(changed, nullptr));
    forEachElement(*clients, [&](CmObject* client) { client->objectUpdated(changed, message); });
}

// --- FMultiPreset -----------------------------------------------------------------

FMultiPreset::FMultiPreset() : copy(0) {
    elements.setOwnership(CmContainer::kOwns);
}

// The copy holds clones of the objects themselves instead of pointers, so it isn't told when the
// originals change. Pointers without a target are skipped: three elements, one of them without a
// target, give a copy of two.
FMultiPreset::FMultiPreset(const FMultiPreset& other) : CmObject(), copy(1) {
    elements.setOwnership(CmContainer::kOwns);
    forEachElement(other.elements, [&](CmObject* element) {
        if (CmObject* object = other.elementObject(element))
            elements.append(object->clone());
    });
}

FMultiPreset::~FMultiPreset() {
    changedObjects.removeAll();
    elements.removeAll();
}

FObject* FMultiPreset::create() {
    return new FMultiPreset;
}

FMultiPreset* FMultiPreset::clone() const {
    return new FMultiPreset(*this);
}

// The field copy decides what the elements are: FPresetPointers when it is 0, the objects
// themselves otherwise. Code that handles both forms has to go through here before it uses an
// element as a preset object.
CmObject* FMultiPreset::elementObject(CmObject* element) const {
    if (copy || !element)
        return element;
    return static_cast<FPresetPointer*>(element)->getTarget();
}

// Takes over the caller's reference: the new pointer adds its own, then the caller's is dropped.
// With this multi preset as client, changes of the object arrive in objectUpdated.
void FMultiPreset::addPointer(CmObject* object) {
    if (!object)
        return;
    elements.append(new FPresetPointer(object, this));
    object->dropReference();
}

CmObject* FMultiPreset::getElementTarget(int32 index) const {
    CmObject* element = elements.at(index);
    if (!element || !element->isOfClass(FPresetPointer::kClassName, true))
        return nullptr;
    return static_cast<FPresetPointer*>(element)->getTarget();
}

// The reference that comes with the object is used up in both forms: the owning list keeps it in a
// copy, and addPointer drops it otherwise.
void FMultiPreset::appendRead(CmObject* object) {
    if (!object)
        return;
    if (copy)
        elements.append(object);
    else
        addPointer(object);
}

// Replaces by position, so both sides need the same number of elements; three against two changes
// nothing. This side must hold pointers, while the source may have either form. Passing this
// preset as the excluded client keeps it from hearing each single replacement, and its own clients
// get one message at the end.
void FMultiPreset::replaceContents(CmObject* other, CmObject* excludedClient) {
    if (copy || !other || !other->isOfClass(kClassName, true))
        return;
    auto* source = static_cast<FMultiPreset*>(other);
    if (source->elements.getCount() != elements.getCount())
        return;
    FPresetPointerList& pointers = FPresetPointerList::registry();
    std::unique_ptr<CmIterator> mine(elements.newIterator());
    std::unique_ptr<CmIterator> theirs(source->elements.newIterator());
    while (!mine->done() && !theirs->done()) {
        CmObject* newObject = source->elementObject(theirs->next());
        CmObject* oldObject = elementObject(mine->next());
        if (oldObject && oldObject->isOfClass(kClassName, true))
            static_cast<FMultiPreset*>(oldObject)->replaceContents(newObject, this);
        else
            pointers.replace(oldObject, newObject, this);
    }
    Held<CmLinkedList> clients(pointers.collectClients(this, excludedClient));
    forEachElement(*clients, [&](CmObject* client) { client->objectUpdated(this, kChanged); });
}

void FMultiPreset::replaceElement(int32 index, CmObject* newObject) {
    CmObject* element = elements.at(index);
    if (!element) {
        // The caller's reference is used up on this path too, as it is at the end of the method.
        if (newObject)
            newObject->dropReference();
        return;
    }
    CmObject* target = elementObject(element);
    if (target && target->isOfClass(kClassName, true))
        static_cast<FMultiPreset*>(target)->replaceContents(newObject, nullptr);
    else
        FPresetPointerList::registry().replace(target, newObject, nullptr);
    if (newObject)
        newObject->dropReference();
    signalChange(kChanged);
}

// An object that changes three times before delivery is listed once. The list lasts until
// changeDelivered empties it.
void FMultiPreset::objectUpdated(CmObject* changed, int32) {
    if (changed && !changedObjects.containsIdentical(changed))
        changedObjects.append(changed);
    deferChange(kChanged);
}

void FMultiPreset::changeDelivered() {
    changedObjects.removeAll();
}

// Compares the objects behind the elements, so a copy can equal the pointer form it was made from.
// The equal counts checked first also keep the second iterator from running out.
bool FMultiPreset::isEqual(const CmObject* other) const {
    if (!other || !other->isExactClass(getClassName()))
        return false;
    auto* that = static_cast<const FMultiPreset*>(other);
    if (that->elements.getCount() != elements.getCount())
        return false;
    std::unique_ptr<CmIterator> mine(elements.newIterator());
    std::unique_ptr<CmIterator> theirs(that->elements.newIterator());
    while (!mine->done()) {
        CmObject* left = elementObject(mine->next());
        CmObject* right = that->elementObject(theirs->next());
        if (left != right && (!left || !left->isEqual(right)))
            return false;
    }
    return true;
}

// Stores the objects and not the pointers. An element without a target still gets its storeObject
// call, which keeps the records in step with the count.
bool FMultiPreset::save(FArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    stream->writeBool(copy != 0);
    stream->writeInt32(elements.getCount());
    forEachElement(elements,
                   [&](CmObject* element) { archive.storeObject(elementObject(element), true); });
    return archive.getError() == 0;
}

bool FMultiPreset::load(FArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    bool storedCopy = false;
    int32 count = 0;
    if (!stream->readBool(storedCopy) || !stream->readInt32(count))
        return false;
    // Elements already here stay, in the form they have.
    if (elements.isEmpty())
        copy = storedCopy ? 1 : 0;
    // Each record takes four bytes at least.
    int64 left = stream->bytesLeft();
    // With 40 bytes left, a count of 10 passes and 11 is refused before anything is read. A
    // negative number of bytes left skips the size test, but a negative count is still refused.
    if (count < 0 || (left >= 0 && count > left / 4))
        return false;
    for (int32 index = 0; index < count && archive.getError() == 0; index++)
        appendRead(archive.loadObject(CmObject::kClassName, true));
    return archive.getError() == 0;
}

bool FMultiPreset::saveAttributes(FAttributes& attributes) {
    attributes.setInt64(kIsCopy, copy);
    // Elements without an object are left out here, unlike in save, so fewer may come back than
    // were there.
    forEachElement(elements, [&](CmObject* element) {
        if (CmObject* object = elementObject(element))
            attributes.appendObject(kObjects, object, false);
    });
    return true;
}

bool FMultiPreset::loadAttributes(FAttributes& attributes) {
    int32 storedCopy = 0;
    if (!attributes.getBool(kIsCopy, storedCopy))
        return false;
    if (elements.isEmpty())
        copy = storedCopy;
    int32 count = attributes.getListCount(kObjects);
    // Reading starts at the first entry even if the list has been partly read before.
    attributes.resetList(kObjects);
    for (int32 index = 0; index < count; index++)
        appendRead(attributes.getNextObject(kObjects, CmObject::kClassName));
    return true;
}

}  // namespace Kestrovan
