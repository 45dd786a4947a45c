// Bitmap collections: an ordered list of bitmaps with one chosen as the
// current one. Skins define collections by name; USkinBitmapCollection
// stands for the collection of a name in the current skin.
#pragma once

#include <vector>

#include "base/fslotregistry.h"
#include "base/fstring.h"
#include "containers/cmarray.h"
#include "gui/core/iskindependent.h"

namespace Kestrovan {

class UBitmap;

class UBitmapCollection : public CmObject {
    FCLASS(UBitmapCollection, CmObject)

public:
    // No entries, no current one.
    UBitmapCollection();
    // The bitmap as first (and current) entry; none when it is null.
    explicit UBitmapCollection(UBitmap* first);
    // A bitmap resource for each number of the list ended by 0.
    UBitmapCollection(const int32* resourceNumbers, intptr_t resourceFile);
    // Bitmap resources first, first + 1, ... first + count - 1.
    UBitmapCollection(int32 firstResource, int32 count, intptr_t resourceFile);
    ~UBitmapCollection() override;
    UBitmapCollection(const UBitmapCollection&) = delete;
    UBitmapCollection& operator=(const UBitmapCollection&) = delete;

    // The same entries (pointers, no references) and the same current one.
    CmObject* clone() const override;

    virtual bool isValid() { return true; }
    // Appends the bitmap. The collection only points to its entries: it
    // neither takes nor drops references.
    virtual int32 add(UBitmap* bitmap);
    // Appends a new bitmap resource of the number. The resources the
    // collection makes are its own: it releases them when it goes (a clone
    // takes references of its own to them).
    virtual int32 addResource(int32 number, intptr_t resourceFile);
    // Appends the bitmap and keeps a reference of its own on it until the
    // collection goes (the collections a description makes of its bitmap
    // resources hold their entries this way).
    int32 addHeld(UBitmap* bitmap);
    // The entry at the index becomes current; an index outside the entries
    // leaves none current.
    virtual int32 select(int32 index);
    virtual int32 getCount();
    virtual UBitmap* getCurrent();
    // The entry at the index; null outside 0 .. count - 1.
    virtual UBitmap* at(int32 index);

protected:
    CmArray bitmaps{5, 5};
    UBitmap* current = nullptr;
    std::vector<UBitmap*> made;  // the bitmap resources made here, one reference each
};

class USkinBitmapCollection : public UBitmapCollection, public ISkinDependent {
    FCLASS(USkinBitmapCollection, UBitmapCollection)

public:
    // Finds the current skin's collection of a name (no reference added);
    // set by the view builder's library.
    typedef UBitmapCollection* (*FindSkinCollection)(const char* name);
    static inline FindSkinCollection findSkinCollection = nullptr;
    static inline const FSlot findSkinCollectionSlot{
        &findSkinCollection, "USkinBitmapCollection::findSkinCollection", "kestrovan_gui_graphics",
        FSlot::filledBy("kestrovan_gui_descriptions")};

    // Registered with the skin; resolves only at the first reload. The name
    // is kept as a pointer, not copied.
    explicit USkinBitmapCollection(const char* name);
    ~USkinBitmapCollection() override;
    CmObject* clone() const override;

    bool isValid() override { return resolved != nullptr; }
    int32 add(UBitmap* bitmap) override;
    int32 addResource(int32 number, intptr_t resourceFile) override;
    int32 select(int32 index) override;
    int32 getCount() override;
    UBitmap* getCurrent() override;
    UBitmap* at(int32 index) override;
    // Looks the name up again in the current skin.
    virtual void reload();
    void skinChanged() override { reload(); }

    UBitmapCollection* getResolved() const { return resolved; }
    const char* getName() const { return name; }

private:
    UBitmapCollection* resolved = nullptr;
    const char* name = nullptr;
};

}  // namespace Kestrovan
