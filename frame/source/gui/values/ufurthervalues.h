// The further value kinds: URationalValue, a fraction (a time signature, a
// ratio); USecondsValue, a time in seconds; UDateValue, a calendar day;
// UColorValue, an RGB colour; UBitmapValue, a plain value holding a bitmap;
// UYesNoValue, a plain value shown as Yes and No; GCommandValue, a plain
// value whose target is a command. The source also registers every value
// class with the class factory.
#pragma once

#include "base/fslotregistry.h"
#include "gui/values/unumericvalue.h"

namespace Kestrovan {

class UColor;

class URationalValue : public UValue {
    CMCLASS(URationalValue, UValue)

public:
    // 1/1, kind 2.
    URationalValue();
    URationalValue(const URationalValue& other) = default;

    // numerator << 16 | denominator.
    int32 getValue() const override;
    // The upper 16 bits (arithmetic) and the low 15 bits.
    void setValue(int32 value) override;
    int32 getMin() const override { return 0; }
    int32 getMax() const override { return 100; }
    void setMin(int32) override {}
    void setMax(int32) override {}
    // The numerator one step, a user edit.
    void decrement() override;
    void increment() override;
    void assignValue(UValue* other) override;
    // "%lu/%lu" of the magnitudes, "-" in front when the signs differ.
    void toString(String& text) override;
    // "n/d", as a user edit.
    void fromString(const char16* text) override;
    URationalValue* clone() const override { return new URationalValue(*this); }
    static FObject* create();

    virtual void setNumerator(int32 numerator);
    virtual void setDenominator(int32 denominator);
    virtual int32 getNumerator() const { return numerator; }
    virtual int32 getDenominator() const { return denominator; }
    virtual void setRational(int32 numerator, int32 denominator);
    virtual void getRational(int32& numerator, int32& denominator) const;
    virtual void setRationalAndPerform(int32 numerator, int32 denominator);
    // A 0 denominator becomes 1, then a 0 numerator becomes 1.
    virtual void constrainRational(int32& numerator, int32& denominator) const;

    using UValue::setValue;

private:
    int32 numerator;
    int32 denominator;
};

class USecondsValue : public UIntValue {
    CMCLASS(USecondsValue, UIntValue)

public:
    USecondsValue() : UIntValue(0, 0x7FFFFFFF) {}
    USecondsValue(const USecondsValue& other) = default;

    void toString(String& text) override;
    // A text the time formatter rejects changes nothing.
    void fromString(const char16* text) override;
    USecondsValue* clone() const override { return new USecondsValue(*this); }
    static FObject* create();
};

class UDateValue : public UIntValue {
    CMCLASS(UDateValue, UIntValue)

public:
    // 1 January 1601 .. 31 December 32767, today, stepped.
    explicit UDateValue(int32 dateStyle = 0);
    UDateValue(const UDateValue& other) = default;

    void toString(String& text) override;
    void fromString(const char16* text) override;
    UDateValue* clone() const override { return new UDateValue(*this); }
    static FObject* create();

    int32 getDateStyle() const { return dateStyle; }

private:
    int32 dateStyle;
};

class UColorValue : public UIntValue {
    CMCLASS(UColorValue, UIntValue)

public:
    UColorValue() : UIntValue(0, 0x7FFFFFFF) {}
    UColorValue(const UColorValue& other) = default;

    // "#RRGGBB".
    void toString(String& text) override;
    // "#" and hexadecimal, or decimal; -1 and texts without a number change
    // nothing.
    void fromString(const char16* text) override;
    UColorValue* clone() const override { return new UColorValue(*this); }
    static FObject* create();

    bool getColor(UColor& color) const;
    void setColor(const UColor& color);
};

// The bitmap is any reference-counted object.
class UBitmapValue : public UValue {
    CMCLASS(UBitmapValue, UValue)

public:
    UBitmapValue() = default;
    // Plain flags, no tag, target or representation; the same bitmap.
    UBitmapValue(const UBitmapValue& other);
    ~UBitmapValue() override;

    UBitmapValue* clone() const override { return new UBitmapValue(*this); }
    static FObject* create();

    FUnknown* getBitmap() const { return bitmap; }
    void setBitmap(FUnknown* bitmap);
    void setBitmapAndPerform(FUnknown* bitmap);

private:
    FUnknown* bitmap = nullptr;
};

// Answers "UValue" and clones into a plain value.
class UYesNoValue : public UValue {
public:
    UYesNoValue() = default;
    // "Yes" or "No"; the representation object is not asked.
    void toString(String& text) override;

    static TranslatedString yesText;
    static TranslatedString noText;
};

class GCommandValue : public UValue {
    CMCLASS(GCommandValue, UValue)

public:
    GCommandValue() = default;
    GCommandValue(const GCommandValue& other) = default;
    // The command of the category and name, when the registry has it,
    // becomes the target (not owned) with tag 0.
    GCommandValue(const char* category, const char* name);

    // The target when it is a command, else null.
    CmObject* getCommand() const;
    // The registry's command of the category and name (not a new
    // reference), or null without it or without a registry.
    static CmObject* findCommand(const char* category, const char* name);
    // Filled in by the library of the command registry.
    typedef CmObject* (*CommandFinder)(const char* category, const char* name);
    static inline CommandFinder commandFinder = nullptr;
    static inline const FSlot commandFinderSlot{&commandFinder, "GCommandValue::commandFinder",
                                                "kestrovan_gui_values",
                                                FSlot::filledBy("kestrovan_edit_commands")};
    GCommandValue* clone() const override { return new GCommandValue(*this); }
    static FObject* create();
};

// The class IDs of the values created by class ID.
namespace ValueClassIDs {
extern const FUID kValue;
extern const FUID kFloatDefValue;
extern const FUID kStringValue;
extern const FUID kStringListValue;
extern const FUID kIntDefValue;
extern const FUID kFloatTransformValue;
}  // namespace ValueClassIDs

}  // namespace Kestrovan
