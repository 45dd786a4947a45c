// The values an attribute tree holds besides numbers and texts: the five
// lists (integers, doubles, texts, objects, sub-trees), each read item by item
// through a cursor, and FAttrBuffer, a binary value pointing at bytes it does
// not own. None of them is created by name: only the tree's operations and
// the readers of the stored forms make them.
#pragma once

#include "base/tarray.h"
#include "containers/cmarray.h"
#include "containers/cmobject.h"

namespace Kestrovan {

class FAttributes;

class FAttrList : public CmObject {
    FCLASS(FAttrList, CmObject)

public:
    // The lists are never created by name: they answer no class record.
    const MetaClass* getMetaClass() const override { return nullptr; }

    virtual int32 getCount() const = 0;

    // The index of the next item to be read.
    int32 getCursor() const { return cursor; }
    void setCursor(int32 index) { cursor = index; }
    // The index of the item at the cursor, which moves past it; at the end
    // the cursor goes back to 0 and the answer is -1.
    int32 takeIndex();

protected:
    FAttrList() : cursor(0) {}
    explicit FAttrList(int32 cursor) : cursor(cursor) {}

    int32 cursor;
};

// Integers or doubles in a growable array (growth step 10).
template <class T>
class FValueList : public FAttrList {
public:
    int32 getCount() const override { return items.getCount(); }
    bool add(T value) { return items.add(value); }
    // The item at index (0 beyond the end).
    T at(int32 index) const {
        return index >= 0 && index < items.getCount() ? *const_cast<TArray<T>&>(items).at(index)
                                                      : T();
    }

protected:
    FValueList() : items(0, 10) {}
    FValueList(const FValueList& other) : FAttrList(other.cursor), items(other.items) {}

    TArray<T> items;
};

class FIntList : public FValueList<int64> {
    FCLASS(FIntList, FAttrList)

public:
    FIntList() = default;
    // The same cursor and items.
    FIntList* clone() const override { return new FIntList(*this); }

private:
    FIntList(const FIntList& other) = default;
};

class FFloatList : public FValueList<double> {
    FCLASS(FFloatList, FAttrList)

public:
    FFloatList() = default;
    FFloatList* clone() const override { return new FFloatList(*this); }

private:
    FFloatList(const FFloatList& other) = default;
};

// Zero-terminated 16-bit texts: copies of its own (made with new[]) when it
// owns its texts, else the callers' pointers, which must outlive the list.
class FStringList : public FAttrList {
    FCLASS(FStringList, FAttrList)

public:
    explicit FStringList(bool ownsTexts) : items(0, 10), ownsTexts(ownsTexts) {}
    ~FStringList() override;

    int32 getCount() const override { return items.getCount(); }
    bool getOwnsTexts() const { return ownsTexts; }

    // Appends the text: a copy in a list owning its texts, else the pointer.
    // False for a null text.
    bool add(const char16* text);
    // The text at index, or null.
    const char16* at(int32 index) const;
    // Replaces every text by a copy of its own; the list owns its texts
    // afterwards.
    void takeCopies();

    // The same cursor and texts; a list owning its texts gives a clone with
    // copies of its own, so that each list frees its own.
    FStringList* clone() const override;

    // A new[] copy of the text.
    static char16* copyText(const char16* text);

private:
    TArray<const char16*> items;
    bool ownsTexts;
};

// Objects in an array that owns them (it took over one reference of each)
// or merely points to them; the mode is fixed when the list is made. Null is
// refused.
class FObjectList : public FAttrList {
    FCLASS(FObjectList, FAttrList)

public:
    explicit FObjectList(bool owns);

    int32 getCount() const override { return items.getCount(); }
    bool ownsObjects() const { return items.getOwnership() == CmContainer::kOwns; }
    bool add(CmObject* object) { return items.add(object); }
    CmObject* at(int32 index) const { return items.at(index); }

    // The same cursor and mode; an owning list holds clones of the objects,
    // another the same pointers.
    FObjectList* clone() const override { return new FObjectList(*this); }

private:
    FObjectList(const FObjectList& other) : FAttrList(other.cursor), items(other.items) {}

    CmArray items;
};

// Sub-trees in an array that owns them.
class FSubList : public FAttrList {
    FCLASS(FSubList, FAttrList)

public:
    FSubList();

    int32 getCount() const override { return items.getCount(); }
    // Takes over the caller's reference; false for null.
    bool add(FAttributes* tree);
    FAttributes* at(int32 index) const;

    // The same cursor and clones of the trees.
    FSubList* clone() const override { return new FSubList(*this); }

private:
    FSubList(const FSubList& other) : FAttrList(other.cursor), items(other.items) {}

    CmArray items;
};

// A binary value over bytes that someone else owns and frees.
class FAttrBuffer : public CmObject {
    FCLASS(FAttrBuffer, CmObject)

public:
    FAttrBuffer(const void* data, uint32 size) : data(data), size(size) {}

    const MetaClass* getMetaClass() const override { return nullptr; }

    const void* getData() const { return data; }
    uint32 getSize() const { return size; }

    // The same pointer and size: the bytes are not copied.
    FAttrBuffer* clone() const override { return new FAttrBuffer(data, size); }

private:
    const void* data;
    uint32 size;
};

}  // namespace Kestrovan
