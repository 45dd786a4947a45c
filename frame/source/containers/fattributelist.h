// FAttributeList: the small property bag that many classes carry. Named,
// typed values, each in a record (FStringIDAttribute in every instance) whose
// key is a copy of the name, held in an owning object container that is made
// with the first record. An owner that never sets a value pays for one null
// pointer.
//
// Template parameters: the record type, the type of the names (an 8-bit
// text) and the container. Over a CmOrderedArray the records stay sorted by
// key and lookups bisect; over a CmArray they stay in the order of creation
// and lookups scan from the first.
//
// The options of every setter: kNotStored and kNotCopied mark a record the
// call creates (the option bits of an existing record stay as they were);
// kAppend adds a new record without looking for one of that name, so a list
// can hold several records of one name.
#pragma once

#include "base/fobject.h"
#include "containers/cmobject.h"

namespace Kestrovan {

template <class Attribute, class Key, class List>
class FAttributeList {
public:
    enum Options : int32 { kNotStored = 1, kNotCopied = 2, kAppend = 4 };
    // The ownership modes of setObject and setUnknown; any other mode
    // borrows the pointer.
    enum Mode : int32 { kBorrow = 0, kOwn = 1, kShare = 2 };

    FAttributeList() : list(nullptr) {}
    // Clones of the other's records, in its order, except those marked not
    // copied; no container when the other has none.
    FAttributeList(const FAttributeList& other) : list(nullptr) {
        if (!other.list)
            return;
        makeList();
        for (int32 i = 0; i < other.list->getCount(); i++) {
            auto* record = static_cast<Attribute*>(other.list->at(i));
            if (!(record->getFlags() & Attribute::kNotCopied))
                addRecord(record->clone());
        }
    }
    // Releases the container and with it the records.
    ~FAttributeList() {
        if (list)
            list->dropReference();
    }

    FAttributeList& operator=(const FAttributeList&) = delete;

    // The container, or null while no record was ever added.
    List* getList() const { return list; }
    // The container, made (owning, capacity 0, growth 10) when missing.
    List* makeList() {
        if (!list) {
            list = new List(0, 10);
            list->setOwnership(List::kOwns);
        }
        return list;
    }

    // Shares the other's container (made when missing): this list drops its
    // own and holds a reference to the other's, so that both see the same
    // records.
    void shareList(FAttributeList& other) {
        List* shared = other.makeList();
        if (shared == list)
            return;
        shared->addReference();
        if (list)
            list->dropReference();
        list = shared;
    }

    // The record of the name: over an ordered container the one its search
    // meets, over a plain one the first created. Null when there is none.
    Attribute* find(Key key) const {
        if (!list)
            return nullptr;
        Attribute probe(key);
        return static_cast<Attribute*>(list->findEqual(&probe));
    }
    // The index of the record of the name, or -1.
    int32 indexOf(Key key) const {
        if (!list)
            return -1;
        Attribute probe(key);
        return indexIn(*list, &probe);
    }

    // Find or create the record, then set the value. Each returns 1.
    int32 setInt(Key key, int64 value, int32 options = 0) {
        if (Attribute* record = findOrCreate(key, options))
            record->setInt64(value);
        return 1;
    }
    int32 setFloat(Key key, double value, int32 options = 0) {
        if (Attribute* record = findOrCreate(key, options))
            record->setFloat(value);
        return 1;
    }
    // With borrow the record refers to the caller's text, which must outlive
    // it; otherwise it holds a copy.
    int32 setText(Key key, const char16* text, bool borrow = false, int32 options = 0) {
        if (Attribute* record = findOrCreate(key, options))
            record->setString(text, borrow);
        return 1;
    }
    int32 setString16(Key key, const char16* text, bool borrow = false, int32 options = 0) {
        if (Attribute* record = findOrCreate(key, options))
            record->setString16(text, borrow);
        return 1;
    }
    int32 setString8(Key key, const char* text, bool borrow = false, int32 options = 0) {
        if (Attribute* record = findOrCreate(key, options))
            record->setString8(text, borrow);
        return 1;
    }
    // A raw pointer is never stored: a record this creates is always marked
    // not stored.
    int32 setPointer(Key key, void* pointer, int32 options = 0) {
        if (Attribute* record = findOrCreate(key, options, Attribute::kNotStored))
            record->setPointer(pointer);
        return 1;
    }

    // Stores an object (kOwn: the list takes the caller's reference; kShare:
    // it adds one; otherwise it only points to it). A null object removes the
    // record of the name. The container is made even when nothing is added.
    int32 setObject(Key key, CmObject* object, int32 mode, int32 options = 0) {
        return setOrRemove(key, object, mode, options,
                           [](Attribute* record, CmObject* value, uint16 ownership) {
                               record->setObject(value, ownership);
                           });
    }
    int32 setUnknown(Key key, FUnknown* unknown, int32 mode, int32 options = 0) {
        return setOrRemove(key, unknown, mode, options,
                           [](Attribute* record, FUnknown* value, uint16 ownership) {
                               record->setUnknown(value, ownership);
                           });
    }

    // The object under the name, without a reference added: an object value,
    // or the CmObject behind an interface value. With a class name the
    // object must be of that class or derived from it. Null otherwise.
    CmObject* getObject(Key key, const char* className = nullptr) const {
        Attribute* record = find(key);
        if (!record)
            return nullptr;
        CmObject* object = record->getObject();
        if (!object) {
            FObject* behind = FObject::unknownToObject(record->getUnknown());
            if (!behind)
                return nullptr;
            behind->dropReference();
            if (!behind->isOfClass(CmObject::kClassName, true))
                return nullptr;
            object = static_cast<CmObject*>(behind);
        }
        if (className && !object->isOfClass(className, true))
            return nullptr;
        return object;
    }

private:
    // An ordered container finds by its bisecting search, others by a scan
    // for an equal record.
    template <class L>
    static int32 indexIn(const L& container, const CmObject* probe) {
        if constexpr (requires { container.findIndex(probe); })
            return container.findIndex(probe);
        else
            return container.indexOfEqual(probe);
    }

    static uint16 optionBits(int32 options) {
        return static_cast<uint16>(((options & kNotStored) ? Attribute::kNotStored : 0) |
                                   ((options & kNotCopied) ? Attribute::kNotCopied : 0));
    }
    static uint16 ownershipOf(int32 mode) {
        return mode == kOwn ? Attribute::kOwned : mode == kShare ? Attribute::kShared : 0;
    }

    // Adds a new record to the container (sorted in by an ordered one); null
    // when it cannot be added.
    Attribute* addRecord(Attribute* record) {
        if (makeList()->add(record))
            return record;
        record->dropReference();
        return nullptr;
    }

    Attribute* findOrCreate(Key key, int32 options, uint16 forced = 0) {
        if (!(options & kAppend)) {
            if (Attribute* found = find(key))
                return found;
        }
        return addRecord(new Attribute(key, optionBits(options) | forced));
    }

    template <class Pointer, class Store>
    int32 setOrRemove(Key key, Pointer* pointer, int32 mode, int32 options, Store store) {
        makeList();
        uint16 ownership = ownershipOf(mode);
        int32 index = (options & kAppend) ? -1 : indexOf(key);
        if (index >= 0) {
            if (pointer)
                store(static_cast<Attribute*>(list->at(index)), pointer, ownership);
            else
                list->removeAt(index);
            return 1;
        }
        if (pointer) {
            auto* record = new Attribute(key, optionBits(options));
            store(record, pointer, ownership);
            addRecord(record);
        }
        return 1;
    }

    List* list;
};

}  // namespace Kestrovan
