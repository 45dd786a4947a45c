// The list operations of the attribute tree and its IAttributes face.
#include "containers/cmdelegatingunknown.h"
#include "containers/cmstring.h"
#include "containers/fattributes.h"
#include "containers/fattrlist.h"
#include "containers/fxmlobject.h"
#include "containers/iptr.h"

namespace Kestrovan {

// Looks for a list of the asked type under the key first, and calls make only when there is none.
// A new list is stored with kOwn, so the tree holds its one reference and the caller gets a
// borrowed pointer. Because make runs for the first item alone, its options bind each later
// append: appendString and appendObject compare their own mode with the list's before they add.
template <class List, class Make>
List* FAttributes::makeListAt(const char* key, Make make) {
    if (!key)
        return nullptr;
    if (List* list = listAt<List>(key))
        return list;
    List* list = make();
    entries.setObject(key, list, kOwn);
    return list;
}

// Reads through getNextInt and narrows with a plain cast, without a range check: 70000 read as
// int16 arrives as 4464 (70000 - 65536). The cursor has moved by then, so the full number can't be
// read again without a rewind. On false, value keeps what it held.
template <class T>
bool FAttributes::nextInteger(const char* key, T& value) {
    int64 wide = 0;
    if (!getNextInt(key, wide))
        return false;
    value = static_cast<T>(wide);
    return true;
}

// --- Appending -------------------------------------------------------------------

bool FAttributes::appendInt(const char* key, int64 value) {
    FIntList* list = makeListAt<FIntList>(key, [] { return new FIntList; });
    return list && list->add(value);
}

bool FAttributes::appendFloat(const char* key, double value) {
    FFloatList* list = makeListAt<FFloatList>(key, [] { return new FFloatList; });
    return list && list->add(value);
}

// The first append to a key fixes whether its list copies texts. After a call with copy true, one
// with copy false for the same key returns false and leaves the list as it was. Without copying,
// the characters belong to the caller and must outlive the list.
bool FAttributes::appendString(const char* key, const char16* text, bool copy) {
    if (!text)
        return false;
    FStringList* list = makeListAt<FStringList>(key, [copy] { return new FStringList(copy); });
    return list && list->getOwnsTexts() == copy && list->add(text);
}

bool FAttributes::appendString8(const char* key, const char* text) {
    if (!text)
        return false;
    // Goes through a temporary wide string, since the text list takes char16 only. A text for
    // which widen answers false adds nothing and still returns true, so the result does not prove
    // that the list grew.
    FString wide(text);
    if (!wide.widen(0))
        return true;
    // Copying is required here: the characters belong to the local string, which is gone when this
    // method returns.
    return appendString(key, wide.chars16(), true);
}

// One list holds either owned or borrowed objects, never both, as the list has a single setting
// for its items. If the modes differ, the object is not added and the caller keeps its reference;
// queue relies on this when it clears kOwner only after success.
bool FAttributes::appendObject(const char* key, CmObject* object, bool owned) {
    if (!object)
        return false;
    FObjectList* list = makeListAt<FObjectList>(key, [owned] { return new FObjectList(owned); });
    return list && list->ownsObjects() == owned && list->add(object);
}

// On success the caller's reference passes to the list, which drops it later. On false the
// reference stays with the caller, who must drop it, as appendObjectAttributes does.
bool FAttributes::appendSubAttributes(const char* key, FAttributes* tree) {
    if (!tree)
        return false;
    FSubList* list = makeListAt<FSubList>(key, [] { return new FSubList; });
    return list && list->add(tree);
}

bool FAttributes::appendObjectAttributes(const char* key, CmObject* object, bool convert) {
    // The key is tested before the object is asked to save itself, so no tree is filled that could
    // not be stored.
    if (!key || !object)
        return false;
    auto* tree = new FAttributes;
    // The order matters: the object fills the tree, its objects are then converted if asked, and
    // only a finished tree enters the list. When a step fails, the later ones don't run and the
    // new tree's only reference is dropped, so no half-filled state is left under the key.
    if (!object->saveAttributes(*tree) || (convert && !convertObjectsForStorage(tree)) ||
        !appendSubAttributes(key, tree)) {
        tree->dropReference();
        return false;
    }
    return true;
}

// --- Reading -----------------------------------------------------------------------

namespace {

// The item at the list's cursor, which moves past it; false at the end (the
// cursor back to 0) and without a list.
template <class List, class T>
bool takeNext(List* list, T& value) {
    // With two items, successive calls take index 0, then 1, then -1, which ends the round with
    // false; the call after that starts again at 0. A loop that reads until false therefore leaves
    // the list ready for another pass.
    int32 index = list ? list->takeIndex() : -1;
    if (index < 0)
        return false;
    value = list->at(index);
    return true;
}

}  // namespace

bool FAttributes::getNextInt(const char* key, int64& value) {
    return takeNext(listAt<FIntList>(key), value);
}

bool FAttributes::getNextInt32(const char* key, int32& value) {
    return nextInteger(key, value);
}

bool FAttributes::getNextInt16(const char* key, int16& value) {
    return nextInteger(key, value);
}

bool FAttributes::getNextFloat(const char* key, double& value) {
    return takeNext(listAt<FFloatList>(key), value);
}

// A null text in the list is handed out as an empty string with true, so false can only mean the
// end of the list or no text list. unqueue differs: it answers a null text with failure.
bool FAttributes::getNextString(const char* key, String& value) {
    const char16* text = nullptr;
    if (!takeNext(listAt<FStringList>(key), text))
        return false;
    value.assignText16(text ? text : u"");
    return true;
}

CmObject* FAttributes::getNextObject(const char* key, const char* className) {
    FObjectList* list = listAt<FObjectList>(key);
    // The index is used up before the class is checked. An item that does not fit className gives
    // null with the cursor already past it, so null alone does not prove that the end was reached.
    int32 index = list ? list->takeIndex() : -1;
    if (index < 0)
        return nullptr;
    // As getObject: a record of a class of another kind is never made.
    CmObject* object = FXmlObject::asObjectOf(list->at(index), className);
    if (!object)
        return nullptr;
    // The list keeps its own hold on the item; this reference is the caller's, who must drop it.
    // unqueue passes it on to the variant.
    object->addReference();
    return object;
}

FAttributes* FAttributes::getNextSubAttributes(const char* key) {
    FSubList* list = listAt<FSubList>(key);
    int32 index = list ? list->takeIndex() : -1;
    if (index < 0)
        return nullptr;
    FAttributes* tree = list->at(index);
    // The added reference is for the caller. loadNextObject keeps it in a Held, unqueue marks the
    // variant as its owner.
    tree->addReference();
    return tree;
}

// The next tree is taken before object is looked at, so a null object or a failed load still uses
// up one item.
bool FAttributes::loadNextObject(const char* key, CmObject* object) {
    Held<FAttributes> tree(getNextSubAttributes(key));
    return tree && object && object->loadAttributes(*tree);
}

FAttributes* FAttributes::findRecordAttributes(const char* key, const char* className) {
    FObjectList* list = listAt<FObjectList>(key);
    if (!list)
        return nullptr;
    // The search uses the list's shared cursor and so disturbs a read in progress. After a match
    // the cursor stands behind the matching record, and getNextObject goes on with the item after
    // it; without a match the cursor is back at 0.
    list->setCursor(0);
    for (int32 index = list->takeIndex(); index >= 0; index = list->takeIndex()) {
        CmObject* item = list->at(index);
        if (!item->isOfClass(FXmlObject::kClassName, true))
            continue;
        auto* record = static_cast<FXmlObject*>(item);
        // A null className accepts the first record. The tree returned is the record's own,
        // without a reference for the caller, so it must not be dropped and is valid only while
        // the record keeps it.
        if (!className || record->hasClassName(className))
            return record->getAttributes();
    }
    return nullptr;
}

// Asks for the common list type, so one method serves lists of numbers, texts, objects and trees.
// The count covers the whole list, whatever the cursor's position, and a missing list counts 0
// just like an empty one.
int32 FAttributes::getListCount(const char* key) {
    FAttrList* list = listAt<FAttrList>(key);
    return list ? list->getCount() : 0;
}

bool FAttributes::resetList(const char* key) {
    FAttrList* list = listAt<FAttrList>(key);
    if (!list)
        return false;
    list->setCursor(0);
    return true;
}

// --- IAttributes -------------------------------------------------------------------

namespace {

// The CmObject behind an interface, or null; no reference added.
CmObject* objectBehind(FUnknown* unknown) {
    FObject* behind = FObject::unknownToObject(unknown);
    if (!behind)
        return nullptr;
    // unknownToObject returned a counted pointer, and the count is given back at once. The result
    // stays valid only because the caller's interface still holds the object.
    behind->dropReference();
    return behind->isOfClass(CmObject::kClassName, true) ? static_cast<CmObject*>(behind) : nullptr;
}

}  // namespace

// Stores a single value under the key, where queue appends to a list. Texts are stored with
// copying on, so the variant's characters may go away afterwards.
int32 FAttributes::set(const char* key, VariantValue& value) {
    if (!key)
        return kResultFalse;
    switch (value.kind()) {
        case VariantValue::kInteger:
            setInt64(key, value.intValue);
            return kResultOk;
        case VariantValue::kFloat:
            setFloat(key, value.floatValue);
            return kResultOk;
        case VariantValue::kString8:
            return setString8(key, value.string8, true) ? kResultOk : kResultFalse;
        case VariantValue::kString16:
            return setString16(key, value.string16, true) ? kResultOk : kResultFalse;
        case VariantValue::kObject: {
            if (!value.object)
                return kResultFalse;
            if (CmObject* object = objectBehind(value.object)) {
                // An owning variant hands its reference to the tree, and kOwner is cleared below
                // so that it is not released twice. From a variant that does not own, the object
                // is only borrowed and must outlive the entry.
                setObject(key, object, value.isOwner() ? kOwn : kBorrow);
                value.type &= ~VariantValue::kOwner;
            } else {
                // An interface with no CmObject behind it can't be an entry by itself, so a holder
                // object wraps it. kOwner is left set in this branch: the variant's own reference
                // stays with the variant.
                setObject(key, new CmDelegatingUnknown(value.object), kOwn);
            }
            return kResultOk;
        }
        default:
            return kResultFalse;
    }
}

// The variant is emptied only once a result is certain, so each failing path leaves its old
// content alone.
int32 FAttributes::get(const char* key, VariantValue& value) {
    FStringIDAttribute* record = find(key);
    if (!record)
        return kResultFalse;
    switch (record->getKind()) {
        case FAttributeValue::kInt:
            value.empty();
            value.setInt(record->getInt64());
            return kResultOk;
        case FAttributeValue::kFloat:
            value.empty();
            value.setFloat(record->getFloat());
            return kResultOk;
        case FAttributeValue::kText:
            value.empty();
            if (record->isWide())
                value.setString16(record->getString16());
            else
                value.setString8(record->getString8());
            return kResultOk;
        case FAttributeValue::kObject: {
            // An entry may hold a record in place of the finished object; resolved gives the
            // object to hand out, and a null result fails the call. kOwner is not added here,
            // unlike in unqueue.
            CmObject* object = resolved(record->getObject());
            if (!object)
                return kResultFalse;
            value.empty();
            value.setObject(object);
            return kResultOk;
        }
        default:
            return kResultFalse;
    }
}

// The kind of the value selects the kind of list. A null key needs no test of its own, because the
// append methods return false for it.
int32 FAttributes::queue(const char* key, VariantValue& value) {
    switch (value.kind()) {
        case VariantValue::kInteger:
            return appendInt(key, value.intValue) ? kResultOk : kResultFalse;
        case VariantValue::kFloat:
            return appendFloat(key, value.floatValue) ? kResultOk : kResultFalse;
        case VariantValue::kString8:
            return appendString8(key, value.string8) ? kResultOk : kResultFalse;
        case VariantValue::kString16:
            return appendString(key, value.string16, true) ? kResultOk : kResultFalse;
        case VariantValue::kObject:
            break;
        default:
            return kResultFalse;
    }
    // Interfaces that are not CmObjects are refused here, while set would wrap them in a holder.
    CmObject* object = value.object ? objectBehind(value.object) : nullptr;
    if (!object)
        return kResultFalse;
    bool appended;
    if (object->isOfClass(kClassName, true)) {
        // The list of sub-trees owns its trees: a tree the holder does not
        // own gets a reference of the list's own.
        if (!value.isOwner())
            object->addReference();
        // The cast is covered by the class test above. If the append fails, the reference added
        // for the list is taken back, and an owning variant still has its own.
        appended = appendSubAttributes(key, static_cast<FAttributes*>(object));
        if (!appended && !value.isOwner())
            object->dropReference();
    } else {
        // The variant's ownership becomes the mode of a new list. If the first object queued under
        // a key was owned, a later one that is not owned is refused.
        appended = appendObject(key, object, value.isOwner());
    }
    if (!appended)
        return kResultFalse;
    value.type &= ~VariantValue::kOwner;
    return kResultOk;
}

// Finds out which list stands under the key and takes its next item. Each branch touches value
// only after an item was found, so the end of a queue leaves the variant unchanged. An entry that
// is no list at all reaches getNextObject, which finds no object list and gives null.
int32 FAttributes::unqueue(const char* key, VariantValue& value) {
    CmObject* held = objectAt(key, CmObject::kClassName);
    if (!held)
        return kResultFalse;
    if (held->isOfClass(FIntList::kClassName, true)) {
        int64 number = 0;
        if (!getNextInt(key, number))
            return kResultFalse;
        value.empty();
        value.setInt(number);
        return kResultOk;
    }
    if (held->isOfClass(FFloatList::kClassName, true)) {
        double number = 0;
        if (!getNextFloat(key, number))
            return kResultFalse;
        value.empty();
        value.setFloat(number);
        return kResultOk;
    }
    if (held->isOfClass(FSubList::kClassName, true)) {
        FAttributes* tree = getNextSubAttributes(key);
        if (!tree)
            return kResultFalse;
        value.empty();
        value.setObject(tree);
        // getNextSubAttributes added a reference; with kOwner the variant becomes responsible for
        // dropping it.
        value.type |= VariantValue::kOwner;
        return kResultOk;
    }
    if (held->isOfClass(FStringList::kClassName, true)) {
        auto* list = static_cast<FStringList*>(held);
        int32 index = list->takeIndex();
        // Reads the list directly so that the variant gets the list's own characters and not a
        // temporary String's.
        const char16* text = index >= 0 ? list->at(index) : nullptr;
        if (!text)
            return kResultFalse;
        value.empty();
        value.setString16(text);
        return kResultOk;
    }
    CmObject* object = getNextObject(key, CmObject::kClassName);
    if (!object)
        return kResultFalse;
    if (object->isOfClass(CmString::kClassName, true)) {
        auto* string = static_cast<CmString*>(object);
        // The length is read before moveToValue, so the result does not depend on what the string
        // holds afterwards. An empty string gives kResultFalse although the cursor has moved past
        // it, which looks to the caller like the end of the queue.
        bool hasText = string->length() > 0;
        if (hasText)
            string->moveToValue(value);
        // The variant receives the text and not the string object, so the reference from
        // getNextObject is dropped here on both outcomes.
        object->dropReference();
        return hasText ? kResultOk : kResultFalse;
    }
    value.empty();
    value.setObject(object);
    value.type |= VariantValue::kOwner;
    return kResultOk;
}

int32 FAttributes::getQueueItemCount(const char* key) {
    return getListCount(key);
}

int32 FAttributes::resetQueue(const char* key) {
    return resetList(key) ? kResultOk : kResultFalse;
}

int32 FAttributes::resetAllQueues() {
    rewindLists();
    return kResultOk;
}

}  // namespace Kestrovan
