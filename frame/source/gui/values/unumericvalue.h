// The numeric values: UIntValue, a 32-bit integer within its own range;
// UIntDefValue, the same with a default; UFloatValue, a single-precision
// number with a number of shown decimals; UFloatDefValue, the same with a
// default; and UFloatTransformValue, whose normalised view goes through an
// exchangeable mapping. Texts typed into them may be relative ("3+", "2*").
#pragma once

#include "gui/values/uvalue.h"

namespace Kestrovan {

class UIntValue : public UValue {
    CMCLASS(UIntValue, UValue)

public:
    // value = min; kind 2, enabled.
    UIntValue(int32 min = 0, int32 max = 1);
    UIntValue(const UIntValue& other) = default;

    void setValue(int32 value) override;
    int32 getValue() const override { return value; }
    int32 getMin() const override { return min; }
    int32 getMax() const override { return max; }
    // Raises the maximum when the minimum passes it.
    void setMin(int32 min) override;
    // Never lowers the minimum.
    void setMax(int32 max) override;
    float getNormalized() const override;
    // Rounded: min + trunc((max - min) * n + 0.5).
    void setNormalized(float normalized) override;
    // One step and a report to the target, also at a bound.
    void decrement() override;
    void increment() override;
    void setWrapping(bool on) override;
    void toString(String& text) override;
    // The relative parse, as a user edit.
    void fromString(const char16* text) override;
    int32 getType() const override { return IValue::kInteger; }
    UIntValue* clone() const override { return new UIntValue(*this); }
    static FObject* create();

    using UValue::setNormalized;
    using UValue::setValue;

    // The integer result of a relative text ("3+", "2*", "0/", "5") applied to
    // the current value.
    static int32 applyRelativeText(const char16* text, int32 current);

protected:
    int32 value;
    int32 min;
    int32 max;
};

class UIntDefValue : public UIntValue {
    CMCLASS(UIntDefValue, UIntValue)

public:
    UIntDefValue(int32 min = 0, int32 max = 1, int32 defaultValue = 0)
        : UIntValue(min, max), defaultValue(defaultValue) {}
    UIntDefValue(const UIntDefValue& other) = default;

    bool getDefaultValue(int32& value) const override {
        value = defaultValue;
        return true;
    }
    bool setDefaultValue(int32 value) override {
        defaultValue = value;
        return true;
    }
    UIntDefValue* clone() const override { return new UIntDefValue(*this); }
    static FObject* create();

protected:
    int32 defaultValue;
};

class UFloatValue : public UValue, public IFloatValue {
    CMCLASS(UFloatValue, UValue)

public:
    // value = min, 4 decimals; kind 2, enabled.
    UFloatValue(float min = 0.0f, float max = 1.0f);
    UFloatValue(const UFloatValue& other);

    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return UValue::addReference(); }
    int32 dropReference() override { return UValue::dropReference(); }

    // The integer view of the float state.
    void setValue(int32 value) override;
    int32 getValue() const override;
    int32 getMin() const override;
    int32 getMax() const override;
    void setMin(int32 min) override;
    void setMax(int32 max) override;
    float getNormalized() const override;
    void setNormalized(float normalized) override;
    // One step of 10 ^ -decimals (1.0 for decimals of 0 or less).
    void decrement() override;
    void increment() override;
    void assignValue(UValue* other) override;
    bool resetToDefault() override;
    bool getDefaultValue(int32& value) const override;
    bool setDefaultValue(int32 value) override;
    void setWrapping(bool on) override;
    void toString(String& text) override;
    void fromString(const char16* text) override;

    // The float state through the value faces.
    float getFloatValue() const override { return value; }
    float getFloatMin() const override { return min; }
    float getFloatMax() const override { return max; }
    void setFloatValue(float value, bool notifyTarget) override;
    void setFloatMin(float min) override;
    void setFloatMax(float max) override;
    int32 getType() const override { return IValue::kFloat; }
    bool setFloatDefault(float value) override;
    bool getFloatDefault(float* value) const override;

    // The float attribute "Value"; loading tells the target.
    bool saveAttributes(FAttributes& attributes) override;
    bool loadAttributes(FAttributes& attributes) override;
    // One 32-bit float; loading tells the target.
    bool save(FArchive& archive) override;
    bool load(FArchive& archive) override;
    UFloatValue* clone() const override { return new UFloatValue(*this); }
    static FObject* create();

    // The float operations.
    virtual float getFloat() const { return value; }
    virtual void setFloat(float value);
    virtual float constrainFloat(float value) const;
    virtual void setFloatAndPerform(float value);
    // Sets the float value without telling the target.
    virtual void setFloatValue(float value) { setFloat(value); }

    // IFloatValue
    void setDecimals(int32 count) override { decimals = count; }
    int32 getDecimals() override { return decimals; }

    using UValue::setFloatValue;
    using UValue::setNormalized;
    using UValue::setValue;

protected:
    float value;
    float min;
    float max;
    int32 decimals;
};

class UFloatDefValue : public UFloatValue {
    CMCLASS(UFloatDefValue, UFloatValue)

public:
    UFloatDefValue(float min = 0.0f, float max = 1.0f, float defaultValue = 0.0f)
        : UFloatValue(min, max), defaultValue(defaultValue) {}
    UFloatDefValue(const UFloatDefValue& other) = default;

    bool setFloatDefault(float value) override {
        defaultValue = value;
        return true;
    }
    bool getFloatDefault(float* value) const override {
        if (value)
            *value = defaultValue;
        return true;
    }
    UFloatDefValue* clone() const override { return new UFloatDefValue(*this); }
    static FObject* create();

protected:
    float defaultValue;
};

class UFloatTransformValue : public UFloatDefValue, public IValueTransformTarget {
    CMCLASS(UFloatTransformValue, UFloatDefValue)

public:
    // 0 .. 1, value 0, default 0, then setTransform.
    explicit UFloatTransformValue(IValueTransform* transform = nullptr);
    UFloatTransformValue(const UFloatTransformValue& other);
    ~UFloatTransformValue() override;

    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return UValue::addReference(); }
    int32 dropReference() override { return UValue::dropReference(); }

    float getNormalized() const override;
    void setNormalized(float normalized) override;
    UFloatTransformValue* clone() const override { return new UFloatTransformValue(*this); }

    // IValueTransformTarget: setting a transform sets the range to the
    // values of the normalised 0 and 1.
    IValueTransform* getTransform() override { return transform; }
    void setTransform(IValueTransform* transform) override;

    using UFloatValue::setNormalized;

private:
    IValueTransform* transform = nullptr;
};

}  // namespace Kestrovan
