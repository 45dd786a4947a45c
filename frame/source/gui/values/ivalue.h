// The interfaces of the values that outside code sees: the parameter, value
// and value2 faces of every value, the string representation that formats and
// parses a value's text, the outside target and edit listener, and the faces
// of the float, transform, string-list and proxy kinds.
#pragma once

#include "base/funknown.h"

namespace Kestrovan {

class String;

class IParameter : public FUnknown {
public:
    static constexpr FUID iid{0x4B595EC0, 0x804E4CBB, 0xA08AD440, 0xE129479A};
    // The size of the buffer that getString fills, terminator included.
    static constexpr int32 kStringSize = 128;

    // The value's text: at most kStringSize - 1 units, always terminated.
    virtual void getString(char16* buffer) = 0;
    // Parses the text as a user edit.
    virtual void setString(const char16* text) = 0;
    virtual int32 getIntValue() = 0;
    // Sets the value as a user edit (the target is told).
    virtual void setIntValue(int32 value) = 0;
    virtual int32 getIntMin() = 0;
    virtual int32 getIntMax() = 0;
    // Makes the outside object (an IValueTarget) the value's target.
    virtual void setTarget(FUnknown* target, int32 tag) = 0;

protected:
    ~IParameter() = default;
};

class IValue : public IParameter {
public:
    static constexpr FUID iid{0x822286BA, 0x68A7475D, 0xB0824C8A, 0x4C1E8631};
    enum Type : int32 { kPlain = 0, kInteger = 1, kFloat = 2, kText = 3 };

    virtual int32 getType() = 0;
    virtual int32 getTag() = 0;
    virtual void enableNotification(bool on) = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() = 0;
    // true: begins an edit gesture; false: ends it and tells the target.
    virtual void edit(bool begin) = 0;
    virtual bool isEditing() = 0;
    // The text: with a null buffer size receives its length plus 1; with a
    // buffer, at most *size - 1 units (kStringSize - 1 without a size) and a
    // terminator are copied; a size of 0 writes nothing.
    virtual void getText(char16* buffer, int32* size) = 0;
    virtual void setText(const char16* text, bool notifyTarget) = 0;
    virtual void setValue(int32 value, bool notifyTarget) = 0;
    virtual void setMin(int32 min) = 0;
    virtual void setMax(int32 max) = 0;
    virtual float getFloatValue() = 0;
    virtual float getFloatMin() = 0;
    virtual float getFloatMax() = 0;
    virtual void setFloatValue(float value, bool notifyTarget) = 0;
    virtual void setFloatMin(float min) = 0;
    virtual void setFloatMax(float max) = 0;
    virtual float getNormalized() = 0;
    virtual void setNormalized(float normalized, bool notifyTarget) = 0;

protected:
    ~IValue() = default;
};

class IValue2 : public IValue {
public:
    static constexpr FUID iid{0x8179E2DB, 0x87C045FF, 0xB2F809D6, 0x71457533};
    // The codes of isFlagSet and setFlag.
    enum Flag : int32 {
        kEditBracketed = 1,
        kOutsideFlag2 = 2,
        kOutsideFlag4 = 4,
        kOutsideFlag8 = 8,
        kWrapping = 16
    };

    // The stored target (a UPlugTarget for an outside one); no reference added.
    virtual FUnknown* getTarget() = 0;
    virtual bool resetToDefault() = 0;
    virtual void setFloatDefault(float value) = 0;
    virtual bool getFloatDefault(float* value) = 0;
    virtual bool isFlagSet(int32 code) = 0;
    virtual void setFlag(int32 code, bool on) = 0;

protected:
    ~IValue2() = default;
};

// Formats and parses the text of a value; each answers 0 when it handled the
// request, anything else hands it back to the value's own conversion.
class IStringRepresentation : public FUnknown {
public:
    static constexpr FUID iid{0x742DB64E, 0x09D54467, 0xB9698278, 0x8767C411};

    virtual int32 toString(IValue* value, String& text) = 0;
    virtual int32 fromString(IValue* value, const char16* text) = 0;

protected:
    ~IStringRepresentation() = default;
};

class IStringRepresentationTarget : public FUnknown {
public:
    static constexpr FUID iid{0x7364D9D9, 0x575B48D6, 0xBE452BAF, 0xA305C199};

    // Holds the object (null allowed) with a reference and signals a change.
    virtual void setStringRepresentation(IStringRepresentation* representation) = 0;
    // No reference added.
    virtual IStringRepresentation* getStringRepresentation() = 0;

protected:
    ~IStringRepresentationTarget() = default;
};

// An outside target: told of every user edit of the value.
class IValueTarget : public FUnknown {
public:
    static constexpr FUID iid{0x8B5CA443, 0xD85A4E28, 0xAF230A17, 0xD0BD4DBF};

    // Never called by the values.
    virtual void valueAttached(IValue* value) = 0;
    virtual void valueChanged(IValue* value, int32 tag) = 0;

protected:
    ~IValueTarget() = default;
};

// An outside target that also hears the start and the end of edit gestures.
class IValueEditListener : public FUnknown {
public:
    static constexpr FUID iid{0x138E7264, 0x4CDC45F6, 0xA849050E, 0x69B2DA3F};

    virtual void beginEdit(IValue* value) = 0;
    virtual void endEdit(IValue* value) = 0;

protected:
    ~IValueEditListener() = default;
};

class IFloatValue : public FUnknown {
public:
    static constexpr FUID iid{0xBAE418BE, 0xD7954D4F, 0xB23802CA, 0xEDD1E052};

    virtual void setDecimals(int32 decimals) = 0;
    virtual int32 getDecimals() = 0;

protected:
    ~IFloatValue() = default;
};

// Maps a float value to its normalised position and back.
class IValueTransform : public FUnknown {
public:
    static constexpr FUID iid{0xA45202FF, 0xE89C43B1, 0xA61EE64F, 0x76D16D74};

    virtual float toNormalized(float value) = 0;
    virtual float fromNormalized(float normalized) = 0;

protected:
    ~IValueTransform() = default;
};

class IValueTransformTarget : public FUnknown {
public:
    static constexpr FUID iid{0xD1E536D4, 0x065C4D90, 0xA1A2C51B, 0xFEA42E9F};

    virtual IValueTransform* getTransform() = 0;
    virtual void setTransform(IValueTransform* transform) = 0;

protected:
    ~IValueTransformTarget() = default;
};

class IStringList : public FUnknown {
public:
    static constexpr FUID iid{0x0E146F12, 0x9C484B6C, 0xBC67B67B, 0xB1E8853C};

    virtual void addString(const char16* text) = 0;
    // Up to the first null entry.
    virtual void addStrings(const char16* const* texts) = 0;
    virtual bool replaceString(int32 index, const char16* text) = 0;
    // Null outside the list.
    virtual const char16* getString(int32 index) = 0;
    virtual void removeAll() = 0;
    virtual bool removeAt(int32 index) = 0;
    virtual int32 getCount() = 0;
    virtual bool contains(const char16* text) = 0;

protected:
    ~IStringList() = default;
};

class IValueProxy : public FUnknown {
public:
    static constexpr FUID iid{0x53E11240, 0x062240FA, 0xA04CCA90, 0x3C41C2E8};

    // The value behind the object becomes the subject; anything else clears it.
    virtual void setSubjectObject(FUnknown* object) = 0;
    // No reference added.
    virtual IValue* getProxyValueInterface() = 0;
    virtual IValue* getFinalSubjectInterface() = 0;

protected:
    ~IValueProxy() = default;
};

}  // namespace Kestrovan
