// VariantValue: the plain tagged value passed between subsystems. No virtual
// operations, no destructor: owners call empty() when a holder goes away.
#pragma once

#include "base/ftypes.h"

namespace Kestrovan {

class FUnknown;

struct VariantValue {
    enum Type : uint16 {
        kEmpty = 0,
        kInteger = 1,   // int64
        kFloat = 2,     // double
        kString8 = 4,   // 8-bit zero-terminated text
        kObject = 8,    // FUnknown pointer
        kOwner = 16,    // the text (from malloc) or one reference of the object is ours
        kString16 = 32  // 16-bit zero-terminated text
    };

    uint16 type;
    union {
        int64 intValue;
        double floatValue;
        char* string8;
        char16* string16;
        FUnknown* object;
    };

    VariantValue() : type(kEmpty), intValue(0) {}
    // A copy owns its own text or adds a reference to the object.
    VariantValue(const VariantValue& other);
    // Empties this holder, then copies as the copy constructor does. Assigning
    // a holder to itself changes nothing.
    VariantValue& operator=(const VariantValue& other);
    VariantValue& assign(const VariantValue& other) { return *this = other; }

    // Frees an owned text, releases an owned object; the holder becomes empty.
    void empty();

    // Borrowed fills: the holder points to the value without owning it.
    void setInt(int64 value);
    void setFloat(double value);
    void setString8(const char* text);
    void setString16(const char16* text);
    void setObject(FUnknown* unknown);

    bool isEmpty() const { return type == kEmpty; }
    bool isOwner() const { return (type & kOwner) != 0; }
    // The kind without the owner flag.
    uint16 kind() const { return static_cast<uint16>(type & ~kOwner); }

private:
    void copyFrom(const VariantValue& other);
};

}  // namespace Kestrovan
