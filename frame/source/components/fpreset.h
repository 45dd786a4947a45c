// Presets: named, stored states. An FPreset is an object (in practice an
// attribute tree describing the settings of a component) with a name and two
// flags; an FPresetList groups presets under an ID and nests sub-lists.
//
// The base list keeps its presets in memory. The preset pool's lists, the
// lists stored in files of their own and the lists that mirror a folder of
// preset files derive from it (fpresetpool.h, ffilepresetlist.h).
//
// Everything here runs on the main thread; nothing takes a lock.
#pragma once

#include <memory>

#include "containers/cmarray.h"
#include "containers/cmstring.h"

namespace Kestrovan {

// Hands each element of the container to visit, in order.
template <class Visit>
void forEachElement(const CmContainer& container, Visit visit) {
    std::unique_ptr<CmIterator> each(container.newIterator());
    while (!each->done()) visit(each->next());
}

class FPreset : public CmObject {
    CMCLASS(FPreset, CmObject)

public:
    // The preset belongs to the user: it may be renamed, removed and stored.
    static constexpr uint32 kCanModify = 1;
    // The preset has been given a new name.
    static constexpr uint32 kNameChanged = 2;

    // Empty name, no object, flags 0.
    FPreset();
    // Flags kCanModify; the preset takes over the caller's reference to the
    // object (null allowed).
    FPreset(CmObject* object, const char16* name);
    // Same name and flags, the same object shared (one reference added).
    FPreset(const FPreset& other);
    ~FPreset() override;
    FPreset& operator=(const FPreset&) = delete;

    const FString& getName() const { return name; }
    void setName(const ConstString& text) { name = text; }
    // The object, no reference added.
    CmObject* getObject() const { return object; }
    // Takes over the caller's reference; the old object is released.
    void setObject(CmObject* newObject);
    uint32 getFlags() const { return flags; }
    void setFlags(uint32 newFlags) { flags = newFlags; }
    bool canModify() const { return (flags & kCanModify) != 0; }

    // Only a modifiable preset takes the name; it is then marked renamed.
    bool rename(const char16* newName);

    // The names, whole and case-sensitive.
    int32 compare(const CmObject* other) const override;
    // The name, the object (tracked), the flags as uint32.
    bool save(FArchive& archive) override;
    bool load(FArchive& archive) override;
    // "Name", "Object" (when set), "No Modify" = 1 for a fixed preset,
    // "Unrenamed" = 1 for one not renamed.
    bool saveAttributes(FAttributes& attributes) override;
    bool loadAttributes(FAttributes& attributes) override;
    FPreset* clone() const override;

    static FObject* create();

private:
    FString name;
    CmObject* object;
    uint32 flags;
};

class FPresetList : public CmObject {
    CMCLASS(FPresetList, CmObject)

public:
    // What getKind answers.
    enum Kind : int32 { kPoolList = 0, kOwnFileList = 1, kFolderList = 2 };

    FPresetList();
    explicit FPresetList(const char16* id);
    ~FPresetList() override;
    FPresetList& operator=(const FPresetList&) = delete;

    const FString& getID() const { return id; }
    // The exact ID (case-sensitive).
    bool hasID(const ConstString& name) const;

    // By index: out of range or a null entry gives 0, false or null.
    virtual int32 countPresets();
    virtual const char16* getPresetName(int32 index);
    // The preset's object, no reference added. A folder list hands out a new
    // object with one reference for the caller instead (see getKind).
    virtual CmObject* getPresetObject(int32 index);
    // Only a modifiable preset: the name replaced and marked changed.
    virtual bool renamePreset(int32 index, const char16* name);
    virtual bool isPresetModifiable(int32 index);
    virtual bool isPresetNameChanged(int32 index);
    virtual void clearPresetNameChanged(int32 index);
    // A new preset of the name and object (the caller's reference passes to
    // the list; null allowed); flags kCanModify when canModify. Index -1
    // appends and answers count - 1; another index inserts before it and
    // answers it; an index past the end inserts nothing and answers -1.
    virtual int32 addPreset(CmObject* object, const char16* name, bool canModify, int32 index);
    // Only a modifiable preset: removed and released.
    virtual bool removePreset(int32 index);
    // Removes every fixed preset; true when at least one went.
    virtual bool removeFixedPresets();
    // Adds every non-null preset object to the target; true.
    virtual bool collectPresetObjects(CmContainer* target);
    // Hold and give back a list that callers share (folder lists only).
    virtual void retain();
    virtual void release();
    virtual int32 countSubLists();
    // The sub-list, no reference added.
    virtual FPresetList* getSubList(int32 index);
    // The first sub-list with exactly that ID, or null.
    virtual FPresetList* findSubList(const char16* name);
    // A new empty sub-list with that ID, appended; no reference added.
    virtual FPresetList* addSubList(const char16* name);
    virtual int32 getKind();

    // Removes all presets and sub-lists.
    void clear();
    // Moves the source's presets and sub-lists into this list: presets are
    // appended, a sub-list merges into the one of the same ID here or is
    // moved over. The source is left without sub-lists.
    void merge(FPresetList* source);

    // The arrays, owning their elements.
    CmArray& getPresets() { return presets; }
    CmArray& getSubLists() { return subLists; }
    FPreset* getPreset(int32 index) const;

    // The ID, then the container form of the modifiable presets (no
    // sub-lists).
    bool save(FArchive& archive) override;
    bool load(FArchive& archive) override;
    // "ID", then a sub-tree per modifiable preset with an object in
    // "Presets" and per sub-list in "SubLists". Saving answers whether
    // anything besides the ID was written; loading fails without "ID".
    bool saveAttributes(FAttributes& attributes) override;
    bool loadAttributes(FAttributes& attributes) override;
    FPresetList* clone() const override;

    static FObject* create();

protected:
    FPresetList(const FPresetList& other);

    FString id;
    CmArray presets;
    CmArray subLists;
};

}  // namespace Kestrovan
