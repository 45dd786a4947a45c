// The attribute tree: named values exchanged with components and saved by
// persistent classes. FAttributes is the tree itself, a CmObject whose whole
// state is a list of entries, each an attribute value under an 8-bit key
// (whole, case-sensitive): integers, doubles, texts of either width, binary
// values, sub-trees, lists (read item by item through a cursor) and objects.
// Objects save their state into a tree (saveAttributes) and load it back
// (loadAttributes). IAttributes is the face components see, through which
// values pass as VariantValue holders and every list is a queue.
//
// Entries keep the order in which they were added; the tree's setters find
// the key's entry or append one, and replace its value. The entry list is
// reference counted: saveAttributes and loadAttributes make two trees share
// one list, so that each sees the other's changes.
//
// Every operation is virtual; trees are made by the class name
// "FAttributes" (newTree).
#pragma once

#include "base/funknown.h"
#include "base/iattributes.h"
#include "base/variantvalue.h"
#include "containers/cmarray.h"
#include "containers/cmobject.h"
#include "containers/fattributeentryarray.h"
#include "containers/fattributelist.h"
#include "containers/fattributelistimp.h"
#include "containers/fattributevalue.h"
#include "containers/fintattributelist.h"

namespace Kestrovan {

class ConstString;
class String;
class FXmlObjectTable;

// The entry list: the records in the order they were added.
typedef FAttributeList<FStringIDAttribute, const char*, FAttributeEntryArray> FAttributeEntryList;

class FAttributes : public CmObject {
    CMCLASS(FAttributes, CmObject)

public:
    // The ownership modes of setObject.
    enum Mode : int32 { kBorrow = 0, kOwn = 1, kShare = 2 };

    // Reference count 1, no entry list.
    FAttributes();
    ~FAttributes() override;

    // A new empty tree of the class registered under the name "FAttributes"
    // (one reference for the caller), or null when no tree class is
    // registered.
    static FAttributes* newTree() {
        FObject* made = ClassFactory::instance()->createByName(kClassName);
        if (made && !made->isOfClass(kClassName, true)) {
            made->dropReference();
            made = nullptr;
        }
        return static_cast<FAttributes*>(made);
    }
    static FObject* create();

    // FUnknown: IAttributes is answered with the tree's interface face.
    int32 getInterface(const FUID& id, void** obj) override;
    // The tree's IAttributes face, without a reference added; it lives and
    // counts with the tree.
    IAttributes* asInterface() { return &face; }

    // The entry list (null until the first entry).
    CmArray* getEntries() const { return entries.getList(); }

    // --- Identity -----------------------------------------------------------

    // The target drops its own entry list and shares this one (made when
    // missing). True.
    bool saveAttributes(FAttributes& target) override;
    // This tree drops its own entry list and shares the source's. True.
    bool loadAttributes(FAttributes& source) override;
    // A new tree with clones of the entries not marked not copied (owned
    // objects, sub-trees and lists cloned, shared ones shared). Null when the
    // tree holds itself as an owned value (directly or deeper): such a tree
    // has no finite copy.
    FAttributes* clone() const override;
    // The binary form in the archive's stream. Loading adds the entries
    // read to those the tree has.
    bool load(FArchive& archive) override;
    bool save(FArchive& archive) override;

    // --- Setting --------------------------------------------------------------

    virtual bool setInt64(const char* key, int64 value);
    virtual bool setFloat(const char* key, double value);
    // With copy the tree keeps its own copy; otherwise it points at the
    // caller's characters, which must outlive the entry (or its conversion
    // for storage). A null text removes the entry and answers false.
    virtual bool setString8(const char* key, const char* text, bool copy);
    virtual bool setString16(const char* key, const char16* text, bool copy);
    virtual bool setString(const char* key, const char16* text, bool copy) {
        return setString16(key, text, copy);
    }
    // The string's characters in the string's own width, copied or borrowed.
    virtual bool setStringObject(const char* key, const ConstString& string, bool copy);
    // mode kOwn: the tree takes over the caller's reference; kShare: it adds
    // one; any other: it holds none. A null object removes the entry. True.
    virtual bool setObject(const char* key, CmObject* object, int32 mode);
    // As setObject, except that a null object changes nothing. True.
    virtual bool setOptionalObject(const char* key, CmObject* object, int32 mode);
    // A new tree into which the object saves its state becomes the key's
    // value; false (nothing set) when the object fails to save.
    virtual bool setObjectAttributes(const char* key, CmObject* object);
    // With copy a buffer of the tree's own (CmBuffer), else a value over the
    // caller's bytes (FAttrBuffer), which must outlive the entry. False for
    // null data of a nonzero size.
    virtual bool setBinary(const char* key, const void* data, uint32 size, bool copy);

    // --- Reading --------------------------------------------------------------
    // A getter with an out-argument leaves it untouched when it answers false.

    // The integer form: an integer, a double truncated toward zero, or a
    // decimal number read from a text (tried from each character on).
    virtual bool getInt64(const char* key, int64& value);
    // The integer form, 0 when there is none.
    virtual int64 getIntValue(const char* key);
    // The low bits of the integer form, without any range check.
    virtual bool getInt32(const char* key, int32& value);
    virtual bool getUInt32(const char* key, uint32& value);
    virtual bool getLong(const char* key, int32& value) { return getInt32(key, value); }
    virtual bool getULong(const char* key, uint32& value) { return getUInt32(key, value); }
    virtual bool getInt16(const char* key, int16& value);
    virtual bool getUInt16(const char* key, uint16& value);
    virtual bool getInt8(const char* key, int8& value);
    virtual bool getUInt8(const char* key, uint8& value);
    // 1 when the integer form is greater than 0, else 0.
    virtual bool getBool(const char* key, int32& value);
    // The float form: a double, an integer converted, or a number read from
    // a text (the first decimal comma read as a point).
    virtual bool getFloat64(const char* key, double& value);
    virtual bool getFloat32(const char* key, float& value);
    // The float form, 0.0 when there is none.
    virtual double getFloatValue(const char* key);
    // The text in the width asked for (the entry's own text is converted in
    // place); null when absent or no text. Valid while the entry is
    // unchanged.
    virtual const char16* getString16(const char* key);
    virtual const char* getString8(const char* key);
    virtual const char16* getString(const char* key) { return getString16(key); }
    // A copy of a text value in its width; false for any other kind.
    virtual bool getStringObject(const char* key, String& string);
    // The object under the key (an object record resolved first) with one
    // reference added for the caller; null when absent, not an object,
    // unresolvable or not of the class (bases included; null accepts any).
    // A record whose class the class registry shows to be of another kind
    // is not resolved: nothing is made.
    virtual CmObject* getObject(const char* key, const char* className = nullptr);
    // The sub-tree under the key, without a reference added; else null.
    virtual FAttributes* getAttributes(const char* key);
    // The object loads its state from the sub-tree under the key; false when
    // there is none.
    virtual bool loadObject(const char* key, CmObject* object);
    // The tree an object record under the key still holds (no reference
    // added); null once resolved, and for any other value.
    virtual FAttributes* getRecordAttributes(const char* key);
    // The bytes of a binary value (FMemoryStream, CmBuffer, FAttrBuffer), or
    // null.
    virtual const void* getBinaryData(const char* key);
    // The byte count of a binary value; 0 for anything else.
    virtual uint32 getBinarySize(const char* key);
    // Copies count bytes of a binary value of at least that size; else
    // false, nothing copied.
    virtual bool getBinary(const char* key, void* data, uint32 count);

    // --- Lists ------------------------------------------------------------------
    // An append to a key holding no list of its class replaces the value by a
    // new empty list. Reading moves the list's cursor; a read past the end
    // sets it back to 0 and fails, so the next read starts over.

    virtual bool appendInt(const char* key, int64 value);
    virtual bool appendFloat(const char* key, double value);
    // A new list owns copies of its texts when the first append copies;
    // appends of the other mode are refused. False for a null text.
    virtual bool appendString(const char* key, const char16* text, bool copy);
    // The text widened from the default code page, appended as a copy.
    virtual bool appendString8(const char* key, const char* text);
    // A new list owns its objects (taking over the caller's reference) when
    // the first append is owned, else points to them; appends of the other
    // mode are refused (false, the caller keeps its reference).
    virtual bool appendObject(const char* key, CmObject* object, bool owned = false);
    // The list of sub-trees owns them: it takes over the caller's reference.
    virtual bool appendSubAttributes(const char* key, FAttributes* tree);
    // A new tree into which the object saves its state (made storable first
    // with convert) is appended as a sub-tree; false when either fails.
    virtual bool appendObjectAttributes(const char* key, CmObject* object, bool convert);
    virtual bool getNextInt(const char* key, int64& value);
    virtual bool getNextInt32(const char* key, int32& value);
    virtual bool getNextInt16(const char* key, int16& value);
    virtual bool getNextFloat(const char* key, double& value);
    virtual bool getNextString(const char* key, String& value);
    // The next object (a record resolved first), one reference added for the
    // caller. An item that does not resolve or fails the class test gives
    // null with the cursor past it; a record of a class of another kind is
    // not resolved, as in getObject.
    virtual CmObject* getNextObject(const char* key, const char* className = nullptr);
    // The next sub-tree, one reference added for the caller.
    virtual FAttributes* getNextSubAttributes(const char* key);
    // The object loads its state from the next sub-tree.
    virtual bool loadNextObject(const char* key, CmObject* object);
    // From the first item of the object list on, the tree of the first object
    // record of the class (any record for null); the cursor stays after it.
    virtual FAttributes* findRecordAttributes(const char* key, const char* className);
    virtual int32 getListCount(const char* key);
    // Sets the list's cursor to 0; false when the key holds no list.
    virtual bool resetList(const char* key);
    // Every cursor of the tree and its sub-trees back to 0.
    virtual void rewindLists();

    // --- Entries ----------------------------------------------------------------

    virtual bool contains(const char* key);
    // Removes the entry, releasing its value; false when absent.
    virtual bool remove(const char* key);
    // Removes every entry; a shared entry list stays shared. True.
    virtual bool removeAll();

    // --- The IAttributes operations ---------------------------------------------

    virtual int32 set(const char* key, VariantValue& value);
    virtual int32 get(const char* key, VariantValue& value);
    virtual int32 queue(const char* key, VariantValue& value);
    virtual int32 unqueue(const char* key, VariantValue& value);
    virtual int32 getQueueItemCount(const char* key);
    virtual int32 resetQueue(const char* key);
    virtual int32 resetAllQueues();

    // --- Key paths ----------------------------------------------------------------
    // A path names an entry through the sub-trees on the way, its parts
    // separated by "|" ("Window|Title"). Only the first "|" splits: once an
    // entry's key equals the first part, the rest is looked for below it and
    // in every later entry. Sub-trees are searched directly, in object
    // records that still hold their tree, in lists of sub-trees and in lists
    // of object records. Records are not resolved.

    // The integer, float or text under the path: out receives the int64,
    // the double or the text (pointing at the entry's own characters); a
    // value of another kind ends the search with true and out left alone.
    virtual bool findValueByPath(const char* path, VariantValue& out);
    // The sub-tree under the path (no reference added), or null.
    virtual FAttributes* findTreeByPath(const char* path);

    // --- Storage ----------------------------------------------------------------

    // The key of the sub-tree of the property-list conversions when a caller
    // names none.
    static constexpr const char* kAdditionalAttributes = "Additional Attributes";

    // Copies the list's storable values (not those marked not stored, nor
    // raw pointers) into a new sub-tree set under the key; nothing is set
    // when no value is storable. The sub-tree borrows texts and objects from
    // the list: it is valid while the list is unchanged. 1.
    virtual int32 storeList(FSortedAttributeList& list, const char* key);
    // As storeList, each ID as its four-character key and texts 16-bit.
    virtual int32 storeIntList(FIntAttributeList& list, const char* key);
    // Copies the values of the sub-tree under the key into the list (with
    // keepExisting, keys the list has are skipped); objects are held by the
    // list with a reference of its own. False when there is no sub-tree.
    virtual bool restoreList(FSortedAttributeList& list, const char* key, bool keepExisting);
    virtual bool restoreIntList(FIntAttributeList& list, const char* key, bool keepExisting);

    // Makes the tree storable in place: borrowed texts and bytes become the
    // tree's own, and every object other than a tree or a list of plain
    // values becomes a record (FXmlInstance for the first occurrence of an
    // object, FXmlReference for each further one). False when an object
    // fails to save its state, or when an object or tree holds itself
    // (directly or through its state); the tree is then partly converted.
    static bool convertObjectsForStorage(FAttributes* tree);

protected:
    FAttributes(const FAttributes& other);

    // The record under the key, or null.
    FStringIDAttribute* find(const char* key) const { return key ? entries.find(key) : nullptr; }
    // The object value under the key (an interface value as the CmObject
    // behind it) without resolving records, or null.
    CmObject* objectAt(const char* key, const char* className = nullptr) const {
        return key ? entries.getObject(key, className) : nullptr;
    }
    // The object as the value: a record resolved to its object.
    static CmObject* resolved(CmObject* object);

    // The list of the class under the key, or null.
    template <class List>
    List* listAt(const char* key) const {
        return static_cast<List*>(objectAt(key, List::kClassName));
    }
    // The list of the class under the key; a new one made by make replaces
    // whatever the key held when it holds none.
    template <class List, class Make>
    List* makeListAt(const char* key, Make make);
    // The integer of the next item of the list, narrowed to T.
    template <class T>
    bool nextInteger(const char* key, T& value);

    // The low bits of the integer form.
    template <class T>
    bool getLowBits(const char* key, T& value) {
        int64 wide = 0;
        if (!getInt64(key, wide))
            return false;
        value = static_cast<T>(wide);
        return true;
    }

    // The IAttributes side of the tree: each operation is the tree's own.
    class Face final : public IAttributes {
    public:
        explicit Face(FAttributes& tree) : tree(tree) {}

        int32 getInterface(const FUID& id, void** obj) override {
            return tree.getInterface(id, obj);
        }
        int32 addReference() override { return tree.addReference(); }
        int32 dropReference() override { return tree.dropReference(); }

        int32 set(const char* key, VariantValue& value) override { return tree.set(key, value); }
        int32 queue(const char* key, VariantValue& value) override {
            return tree.queue(key, value);
        }
        int32 setBinary(const char* key, const void* data, uint32 size, bool copy) override;
        int32 get(const char* key, VariantValue& value) override { return tree.get(key, value); }
        int32 unqueue(const char* key, VariantValue& value) override {
            return tree.unqueue(key, value);
        }
        int32 getQueueItemCount(const char* key) override { return tree.getQueueItemCount(key); }
        int32 resetQueue(const char* key) override { return tree.resetQueue(key); }
        int32 resetAllQueues() override { return tree.resetAllQueues(); }
        int32 getBinary(const char* key, void* data, uint32 size) override;
        uint32 getBinarySize(const char* key) override { return tree.getBinarySize(key); }

    private:
        FAttributes& tree;
    };

    FAttributeEntryList entries;
    Face face;

private:
    // The property-list conversions over either kind of list.
    template <class List, class KeyOf>
    bool storeRecords(List& list, const char* key, KeyOf keyOf, bool wideTexts);
    template <class List, class TargetKey>
    bool restoreRecords(List& list, const char* key, bool keepExisting, TargetKey targetKey);

    friend class FAttributesConversion;
    friend class FBinArchive;
    friend class FXmlArchiveParser;
};

}  // namespace Kestrovan
