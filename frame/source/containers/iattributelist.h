// IAttributeList and IAttributeList2: the interfaces through which components
// reach a property list: named integers, doubles, texts, byte blocks and
// objects under 8-bit keys. A key is absent when the list has no record of
// it.
#pragma once

#include "base/funknown.h"

namespace Kestrovan {

class CmObject;

class IAttributeList : public FUnknown {
public:
    static constexpr FUID iid{0xE72A95FB, 0xCBBC460E, 0xB8DEDE53, 0x82F79F25};

    // Each setter replaces the value of the key or adds it; returns 1.
    virtual int32 setInt(const char* key, int64 value) = 0;
    // The integer of the key; a text is read as a number; anything else or an
    // absent key gives 0.
    virtual int64 getInt(const char* key) = 0;
    // False for an absent key, with value untouched; else the value as getInt
    // reads it.
    virtual bool queryInt(const char* key, int64* value) = 0;
    virtual int32 setFloat(const char* key, double value) = 0;
    virtual double getFloat(const char* key) = 0;
    virtual bool queryFloat(const char* key, double* value) = 0;
    // Keeps a copy of the 16-bit text.
    virtual int32 setText(const char* key, const char16* text) = 0;
    // The text of the key; null when absent or not text. Valid until the
    // record changes.
    virtual const char16* getText(const char* key) = 0;
    virtual bool hasAttribute(const char* key) = 0;
    // False when the key is absent.
    virtual bool removeAttribute(const char* key) = 0;
    virtual bool isEmpty() = 0;
    // Sets the integers, doubles and texts of this list in the target, in
    // this list's order; other values are left out.
    virtual void copyTo(IAttributeList* target) = 0;

protected:
    ~IAttributeList() = default;
};

class IAttributeList2 : public IAttributeList {
public:
    static constexpr FUID iid{0xDA76D0E4, 0x50CA4F1F, 0xB5CF917F, 0xC146583D};

    // Keeps a copy of size bytes under the key; 0 (nothing set) for a null
    // key or data or a size of 0, else 1.
    virtual int32 setBinary(const char* key, const void* data, int32 size) = 0;
    // The bytes under the key and their number; false when an argument is
    // null or the key holds no bytes.
    virtual bool getBinary(const char* key, const void** data, uint32* size) = 0;
    // The bytes under the key when there are at least minSize of them, else
    // null.
    virtual const void* getBinaryData(const char* key, uint32 minSize) = 0;
    // A null interface removes the key. An object of this framework is kept
    // without a reference (its caller keeps it alive); any other interface
    // passes its caller's reference to the list.
    virtual int32 setUnknown(const char* key, FUnknown* unknown) = 0;
    // The object under the key, without a reference added; for an interface
    // of another kind, the holder the list keeps it in. Null when absent.
    virtual CmObject* getUnknown(const char* key) = 0;

protected:
    ~IAttributeList2() = default;
};

}  // namespace Kestrovan
