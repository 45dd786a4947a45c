// FAttributeValue: the tagged value cell of the framework. It holds one of a
// 64-bit integer, a double, 8-bit or 16-bit text, an object, an interface or
// a raw pointer, and a flag word that says which and who owns it.
// FStringIDAttribute and FIntIDAttribute are the cell keyed by a text or by a
// 32-bit ID: the records of the attribute lists, messages and attribute
// trees.
//
// Getters convert only from text: numbers are never turned into text, and an
// integer is never read as a double or the other way round.
//
// Binary form: uint16 flag word, then by kind an object record (objects and
// owned text, through the archive), for an interface its component's class
// UID and own data (what a component holder writes, with no object record
// around it), an int64 or a double. Borrowed text, raw pointers and empty values have no
// stored form. The keyed records write their key (stream string form) or ID
// (uint32) first.
#pragma once

#include "containers/cmobject.h"
#include "containers/cmstring.h"

namespace Kestrovan {

class FAttributeValue : public CmObject {
    CMCLASS(FAttributeValue, CmObject)

public:
    enum Flags : uint16 {
        kInt = 0x0001,        // signed 64-bit integer
        kObject = 0x0002,     // a CmObject
        kFloat = 0x0004,      // double
        kText = 0x0008,       // text, owned in a CmString unless borrowed
        kShared = 0x0010,     // object or interface: the value holds a reference of its own
        kBorrowed = 0x0010,   // text: the caller's characters, never released
        kOwned = 0x0020,      // object or interface: the caller's reference was handed over
        kNotStored = 0x0040,  // left out by attribute-list writers
        kNotCopied = 0x0080,  // left out of attribute-list copies
        kInterface = 0x0100,  // an FUnknown
        kPointer = 0x0200,    // raw pointer: never released, never stored
        kWide = 0x0400,       // the text was set 16-bit

        kKindMask = kInt | kObject | kFloat | kText | kInterface | kPointer,
        kOwnershipMask = kShared | kOwned,
        kOptionMask = kNotStored | kNotCopied
    };

    // Empty, with the option bits given.
    explicit FAttributeValue(uint16 options = 0);
    // Copies the value: see the source for what each kind becomes.
    FAttributeValue(const FAttributeValue& other);
    ~FAttributeValue() override;

    FAttributeValue& operator=(const FAttributeValue&) = delete;

    uint16 getFlags() const { return flags; }
    uint16 getKind() const { return flags & kKindMask; }
    bool isEmpty() const { return getKind() == 0; }

    // Releases what the value owns and zeroes the cell; the flag word stays.
    void clear();

    // Each setter releases what the value held and keeps only the option
    // bits of the flag word.
    void setInt64(int64 number);
    void setFloat(double number);
    void setPointer(void* pointer);
    // ownership: 0 borrowed, kShared (a reference is added) or kOwned (the
    // caller's reference is handed over). Setting the pointer the value
    // already holds in the same kind changes nothing at all.
    void setObject(CmObject* object, uint16 ownership = 0);
    void setUnknown(FUnknown* unknown, uint16 ownership = 0);
    // With borrow the value points at the caller's characters, which must
    // outlive it; otherwise it holds a copy (in the CmString it already owns,
    // when it owns one).
    void setString8(const char* text, bool borrow = false);
    void setString16(const char16* text, bool borrow = false);
    void setString(const char16* text, bool borrow = false) { setString16(text, borrow); }
    // Borrowed text becomes an owned copy of the same width.
    void makeTextOwned();

    // The integer, or the decimal number read from the text (tried from each
    // character on until one reads); 0 otherwise.
    int64 getInt64();
    // The double, or the number read from the text (the first decimal comma
    // read as a point); 0.0 otherwise.
    double getFloat();
    // The text of a text value or of a CmString object; null for any other
    // kind. Owned text is converted in place to the width asked for, and
    // borrowed text of the other width is copied first. The pointer is valid
    // until the value changes.
    const char* getString8();
    const char16* getString16();
    const char16* getString() { return getString16(); }
    void* getPointer() const { return getKind() == kPointer ? value.pointer : nullptr; }
    CmObject* getObject() const {
        return getKind() == kObject ? static_cast<CmObject*>(value.pointer) : nullptr;
    }
    FUnknown* getUnknown() const {
        return getKind() == kInterface ? static_cast<FUnknown*>(value.pointer) : nullptr;
    }
    // Whether the text is 16-bit now (owned text: the CmString's width).
    bool isWide() const;

    FAttributeValue* clone() const override;
    // False for borrowed text, raw pointers and empty values (after the flag
    // word), and when the archive reports an error.
    bool save(FArchive& archive) override;
    // Reads a value saved so; false, with nothing after the flag word read,
    // for a flag word that has no stored form.
    bool load(FArchive& archive) override;

    static FObject* create();

protected:
    void release();
    // setObject and setUnknown: the pointer as the cell, counted as the
    // object whose references the value holds.
    void setHeld(void* pointer, FUnknown* counted, uint16 kind, uint16 ownership);
    // The flag word of a setter: the option bits kept, the rest given.
    uint16 withOptions(uint16 newFlags) const { return (flags & kOptionMask) | newFlags; }
    // The owned text string or the CmString object, or null.
    CmString* textString() const;

    union Cell {
        int64 integer;
        double number;
        void* pointer;
    } value;
    uint16 flags;
};

// A value keyed by a text (8-bit in practice), equal and ordered by the whole
// key, case-sensitive.
class FStringIDAttribute : public FAttributeValue {
    CMCLASS(FStringIDAttribute, FAttributeValue)

public:
    explicit FStringIDAttribute(const char* key = nullptr, uint16 options = 0)
        : FAttributeValue(options), key(key) {}
    FStringIDAttribute(const FStringIDAttribute& other) = default;

    const FString& getKey() const { return key; }

    bool isEqual(const CmObject* other) const override;
    int32 compare(const CmObject* other) const override;

    FStringIDAttribute* clone() const override;
    bool save(FArchive& archive) override;
    bool load(FArchive& archive) override;

    static FObject* create();

private:
    // The other as an FStringIDAttribute, or null.
    static const FStringIDAttribute* asKeyed(const CmObject* other);

    FString key;
};

// A value keyed by an unsigned 32-bit ID.
class FIntIDAttribute : public FAttributeValue {
    CMCLASS(FIntIDAttribute, FAttributeValue)

public:
    explicit FIntIDAttribute(uint32 id = 0, uint16 options = 0)
        : FAttributeValue(options), id(id) {}
    FIntIDAttribute(const FIntIDAttribute& other) = default;

    uint32 getID() const { return id; }

    bool isEqual(const CmObject* other) const override;
    // 1 when this ID is greater, -1 when smaller, 0 when equal.
    int32 compare(const CmObject* other) const override;

    FIntIDAttribute* clone() const override;
    bool save(FArchive& archive) override;
    bool load(FArchive& archive) override;

    static FObject* create();

private:
    static const FIntIDAttribute* asKeyed(const CmObject* other);

    uint32 id;
};

}  // namespace Kestrovan
