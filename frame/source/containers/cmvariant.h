// CmVariant: one value of a small set of kinds, an object that containers hold
// and attribute trees store: a 64-bit integer, a double, an 8-bit or 16-bit
// text or an object; a text or object is either borrowed or owned. It converts
// between the kinds, compares and orders values across kinds, copies deeply,
// persists its value in the attribute form, and converts to and from the
// plain holder VariantValue, whose kind codes differ from its own.
//
// Attribute form:
//   "type"     always: the whole type word, owned flag included
//   "fValue"   a double
//   "str"      an 8-bit or 16-bit text, in its width
//   "obj"      an object, when there is one
//   "lValue"   every other kind (empty and integer): the value's 8 bytes
// In an object archive a variant stores nothing.
#pragma once

#include "base/fslotregistry.h"
#include "base/fstring.h"
#include "base/variantvalue.h"
#include "containers/cmobject.h"

namespace Kestrovan {

class UValue;

class CmVariant : public CmObject {
    CMCLASS(CmVariant, CmObject)

public:
    enum Type : uint16 {
        kEmpty = 0,
        kInteger = 1,    // intValue
        kObject = 2,     // object, a CmObject
        kFloat = 4,      // floatValue
        kString8 = 8,    // string8, zero-terminated
        kString16 = 16,  // string16, zero-terminated
        // With a text: the text is an array of this variant's, freed by it.
        // With an object: the variant holds one reference to it.
        kOwned = 32
    };

    // Empty.
    CmVariant() = default;
    // A deep copy (assign).
    CmVariant(const CmVariant& other);
    // Takes the other's value over; the other is left empty.
    CmVariant(CmVariant&& other) noexcept;
    CmVariant& operator=(const CmVariant& other);
    // Clears.
    ~CmVariant() override;

    // A number, borrowing nothing: clear, then the kind and the value.
    void setInt(int64 number);
    void setFloat(double number);

    // Frees an owned text, releases an owned object; the variant becomes
    // empty.
    void clear();
    // Clear, then with copy and a text an own copy (owned), otherwise the
    // pointer borrowed (null included).
    void setString(const char* text, bool copy);
    void setWideString(const char16* text, bool copy);
    // Clear, then the object: a CmObject is borrowed; any other object is
    // wrapped in a new CmDelegatingUnknown, which the variant owns. Null
    // gives an object variant without object.
    void setObject(FUnknown* unknown);
    // A borrowed text becomes an own copy; anything else stays as it is.
    void makeOwned();
    // Clear, then a copy of the other's value that owns its text (copied) or
    // object (cloned), whether or not the other owned them.
    void assign(const CmVariant& other);
    // Clear, then the holder's value: numbers as they are, texts copied, an
    // object as setObject makes it (owned when the holder owned it).
    void assignFrom(const VariantValue& value);

    // The kind without the owned flag.
    uint16 kind() const { return static_cast<uint16>(type & ~kOwned); }
    bool isEmpty() const { return type == kEmpty; }
    bool isOwned() const { return (type & kOwned) != 0; }

    // The object when it is one of the class or a derived one; otherwise null.
    CmObject* getObject(const char* className) const;
    // The value as a number: an integer as it is, a double truncated toward
    // zero, a text read as a number (0 when it holds none); anything else 0.
    int64 toInt64() const;
    double toDouble() const;
    // The value as text: a text copied in its width, an integer "%lld" and a
    // double "%.2lf" (16-bit), the text of a CmString, the date and time of a
    // CmTime. False, with text unchanged, for any other object, no object or
    // an empty variant.
    bool toString(String& text) const;
    // A holder of the value, borrowing texts; an object gets a reference that
    // the holder owns.
    VariantValue toVariantValue() const;
    // Fills the holder: with its owned flag set beforehand, with own copies of
    // texts and a reference on an object, otherwise borrowing them. The
    // holder is emptied first, except for an object variant without object,
    // which leaves it untouched.
    void copyToVariantValue(VariantValue& value) const;

    // Negative, 0 or positive: texts of one width as text, objects by their
    // compare, texts of both widths as 16-bit text, everything else by number.
    static int32 compareValues(const CmVariant& a, const CmVariant& b);
    // Texts as text (case-sensitive), objects by isEqual, other kinds by
    // number: the integer 5 equals the 8-bit text "5" and the double 5.0.
    static bool equals(const CmVariant& a, const CmVariant& b);
    // An ordering of plain holders: by kind code first, then by value; texts
    // ignoring case, a null text after every text.
    static int32 compareTyped(const VariantValue& a, const VariantValue& b);

    // Hands the value to a control value: a double as float to a UFloatValue,
    // truncated to int32 to any other; an integer's low 32 bits; texts, and
    // anything else as its toString text, through setText.
    void applyTo(UValue* target) const;
    // What applyTo does to a control value, set by the values' library (of
    // which UValue is a class) when it is loaded; while it is unset applyTo
    // hands nothing. kSetFloat: the float to a UFloatValue, the integer to
    // any other; kSetInteger: the integer; kSetText: the text.
    enum ValueSetting : int32 { kSetFloat, kSetInteger, kSetText };
    using ValueSetter = void (*)(UValue* target, ValueSetting setting, float real, int32 integer,
                                 const char16* text);
    static inline ValueSetter valueSetter = nullptr;
    static inline const FSlot valueSetterSlot{&valueSetter, "CmVariant::valueSetter",
                                              "kestrovan_containers",
                                              FSlot::filledBy("kestrovan_gui_values")};

    // Against another variant: equals and compareValues; against anything
    // else CmObject's identity and address order.
    bool isEqual(const CmObject* other) const override;
    int32 compare(const CmObject* other) const override;

    // The attribute form above. Loading fails, the variant empty, without
    // "type"; a loaded text is an own copy, a loaded object owned.
    bool saveAttributes(FAttributes& attributes) override;
    bool loadAttributes(FAttributes& attributes) override;

    CmVariant* clone() const override;
    static FObject* create();

    uint16 type = kEmpty;
    union {
        int64 intValue;
        double floatValue;
        char* string8;
        char16* string16;
        CmObject* object;
    } value = {0};

private:
    static bool isText(uint16 kind) { return kind == kString8 || kind == kString16; }
    // Numeric comparison: 0 when equal, 1 when a is greater, else -1.
    static int32 compareNumbers(const CmVariant& a, const CmVariant& b);
    // Takes the other's type and value; the other is left empty.
    void takeFrom(CmVariant& other);
};

}  // namespace Kestrovan
