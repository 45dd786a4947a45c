// The attribute tree: named values exchanged with components and saved by
// persistent classes. IAttributes is the interface through which values pass
// as VariantValue holders; FAttributes is the tree itself, a CmObject holding
// numbers, texts, objects, lists of objects and sub-trees, into which objects
// save their state (saveAttributes) and from which they load it back
// (loadAttributes).
#pragma once

#include "base/funknown.h"
#include "base/variantvalue.h"
#include "containers/cmobject.h"

namespace Kestrovan {

class ConstString;
class String;

class IAttributes : public FUnknown {
public:
    static constexpr FUID iid{0x2E6D4F91, 0xB3A84C07, 0x8D51E26A, 0x7C90F4B3};

    // Stores the holder's value under key as an entry of the value's kind,
    // keeping its own copy of a text; 0 when it stored the value.
    virtual int32 set(const char* key, const VariantValue& value) = 0;
    // When an entry exists under key, fills value with it and answers 0;
    // otherwise answers 1 and leaves value as it was.
    virtual int32 get(const char* key, VariantValue& value) = 0;

protected:
    ~IAttributes() = default;
};

class FAttributes : public CmObject, public IAttributes {
    FCLASS(FAttributes, CmObject)

public:
    // Reference count 1, no entries.
    FAttributes() = default;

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

    // FUnknown for both bases: the CmObject's count, and IAttributes among
    // the interfaces answered.
    int32 getInterface(const FUID& id, void** obj) override {
        if (supplyInterface<IAttributes>(this, id, obj))
            return kResultOk;
        return CmObject::getInterface(id, obj);
    }
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }

    // Sets the integer under the key, creating the entry when it is missing.
    virtual bool setInt64(const char* key, int64 value) = 0;
    // When the key holds a value, stores the low 16 bits of it read as a
    // 64-bit integer and answers true; otherwise leaves value unchanged.
    virtual bool getUInt16(const char* key, uint16& value) = 0;
    // The same with the low 32 bits.
    virtual bool getInt32(const char* key, int32& value) = 0;
    // The same with the low 32 bits, unsigned.
    virtual bool getUInt32(const char* key, uint32& value) = 0;

    // Appends the object to the object list under the key, creating the list
    // when the key has none. A list created with the referenced flag holds a
    // reference on each object; one created without it only points to them.
    // An append whose flag differs from the list's fails.
    virtual bool appendObject(const char* key, CmObject* object, bool referenced = false) = 0;
    // The next object of the list under the key, with one reference added
    // for the caller, and the list's read position advanced; with a class
    // name, objects of other classes are refused. At the end of the list the
    // read position starts over and the answer is null.
    virtual CmObject* getNextObject(const char* key, const char* className = nullptr) = 0;

    // Stores an object under the key, replacing what was there; with owned
    // the tree takes over the caller's reference, otherwise it only points to
    // the object. On false the caller keeps its reference.
    virtual bool setObject(const char* key, CmObject* object, bool owned) = 0;
    // The sub-tree under the key, without a reference added; null when the
    // key is missing or holds no tree.
    virtual FAttributes* getAttributes(const char* key) = 0;

    // Stores a copy of the string's text under the key in the string's width.
    virtual bool setStringObject(const char* key, const ConstString& string, int32 flags) = 0;
    // When the key holds text, replaces the string's text by it in the stored
    // width and answers true; otherwise false, the string unchanged.
    virtual bool getStringObject(const char* key, String& string) = 0;

    // Sets the double under the key, creating the entry when it is missing.
    virtual bool setFloat(const char* key, double value) = 0;
    // The value under the key as a 64-bit integer (a double converted, a text
    // parsed), as a double (an integer converted, a text parsed), or as the
    // low 16 bits of the 64-bit integer; false, with value unchanged, when
    // the key is absent.
    virtual bool getInt64(const char* key, int64& value) = 0;
    virtual bool getFloat64(const char* key, double& value) = 0;
    virtual bool getInt16(const char* key, int16& value) = 0;

    // Stores the text under the key: a copy, or with keepPointer the caller's
    // text itself, which must outlive the tree's use of it. A null text
    // removes the key.
    virtual bool setString8(const char* key, const char* text, bool keepPointer) = 0;
    virtual bool setString16(const char* key, const char16* text, bool keepPointer) = 0;
    // The text under the key in the width asked for, converted as needed; the
    // tree keeps it (the caller copies it). Null when the key holds no text.
    virtual const char* getString8(const char* key) = 0;
    virtual const char16* getString16(const char* key) = 0;

    // Sets a binary value of size bytes under the key. With copy the tree
    // keeps its own copy; without it the value refers to the caller's bytes,
    // which must outlive the tree's use of them.
    virtual bool setBinary(const char* key, const void* bytes, int32 size, bool copy) = 0;
    // The size of the binary value under the key; 0 when there is none.
    virtual int32 getBinarySize(const char* key) = 0;
    // Copies the first size bytes of the binary value under the key; false
    // when there is none or it is shorter.
    virtual bool getBinary(const char* key, void* buffer, int32 size) = 0;
    // As setObject, except that a null object stores nothing and succeeds.
    bool setOptionalObject(const char* key, CmObject* object, bool owned) {
        return !object || setObject(key, object, owned);
    }
    // The object stored under the key, with one reference added for the
    // caller; null when there is none, or when a class name is given and the
    // object is not of that class.
    virtual CmObject* getObject(const char* key, const char* className = nullptr) = 0;
};

}  // namespace Kestrovan
