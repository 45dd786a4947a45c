// UValue: the observable, reference-counted piece of state behind every
// control. The plain value is an on/off value; every other kind derives from
// it. A value signals its changes to its dependents (at once, or through the
// deferred-change list of the update handler that the main thread delivers),
// tells one target of user edits, converts to and from text, and stores itself
// in attribute trees and binary archives. UPlugTarget adapts an outside
// IValueTarget as a value's target.
//
// Values may be set from any thread: the flag word is changed atomically, the
// other fields are single machine words. The float kind is declared with the
// numeric kinds at the end of this header, so that callers that hand values to
// a float value find it here.
#pragma once

#include <atomic>

#include "base/fstring.h"
#include "containers/cmobject.h"
#include "gui/values/ivalue.h"

namespace Kestrovan {

class FMessage;
struct TranslatedString;

class UValue : public CmObject, public IStringRepresentationTarget {
    CMCLASS(UValue, CmObject)

public:
    // The flag word.
    enum Flags : uint32 {
        kKindMask = 0xF,
        kOwnsTarget = 0x20,
        kState = 0x100,
        kEnabled = 0x200,
        kEditing = 0x400,
        kNotificationOff = 0x800,
        kImmediate = 0x1000,
        kEditBracketed = 0x2000,
        kOutsideFlag2 = 0x4000,
        kStepped = 0x8000,
        kEditMessages = 0x10000,
        kOutsideFlag4 = 0x20000,
        kFineSteps = 0x40000,
        kOutsideFlag8 = 0x100000,
        kWrapping = 0x400000
    };
    // The kind codes in the low four bits, read by the controls.
    static constexpr uint32 kPlainKind = 1, kNumericKind = 2, kListKind = 3, kInvertedWheelKind = 4;
    // The messages of change signals.
    enum Message : int32 { kChanged = 1, kDestroyed = 2 };

    // The plain on/off value: off, enabled, tag 0, no target.
    UValue();
    // The flag word, tag, target and representation; an owned target and the
    // representation get a reference of the copy's own.
    UValue(const UValue& other);
    // Releases representation and owned target, tells the dependents that
    // the value is going away (message 2) and drops its queued changes.
    ~UValue() override;

    UValue& operator=(const UValue&) = delete;

    // FUnknown: the value faces (IParameter, IValue, IValue2) and
    // IStringRepresentationTarget besides those of CmObject.
    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }
    // A target that is not owned and announces that it is going away is
    // forgotten; everything else reaches objectUpdated.
    void dependencyChanged(FUnknown* changed, int32 message) override;

    // Lost while signalling is off; at once with immediate notification;
    // otherwise queued with the update handler.
    void signalChange(int32 message) override;

    // "Value", "Min", "Max" as 64-bit integers.
    bool saveAttributes(FAttributes& attributes) override;
    // "Min", "Max", then "Value", each when present; the target is not told.
    bool loadAttributes(FAttributes& attributes) override;
    // getValue as one 32-bit integer.
    bool save(FArchive& archive) override;
    // One 32-bit integer through setValue; false, with the value unchanged,
    // when none can be read.
    bool load(FArchive& archive) override;
    UValue* clone() const override;
    static FObject* create();

    // --- The value's own operations ---------------------------------------

    // Releases an owned previous target; owned means the caller's reference
    // passes to the value. A target that is not owned is watched, so that
    // the value forgets it when it announces that it is going away.
    virtual void setTarget(CmObject* target, int32 tag, bool owned);
    virtual void setTag(int32 tag);
    virtual int32 getTag() const;
    virtual void setValue(int32 value);
    virtual int32 getValue() const;
    virtual int32 getMin() const;
    virtual void setMin(int32 min);
    virtual int32 getMax() const;
    virtual void setMax(int32 max);
    // getMax() - getMin() worked out in 64 bits: the width of a range that
    // spans most of the int32 numbers does not fit in 32.
    int64 getSpan() const { return int64(getMax()) - int64(getMin()); }
    // Clamps to the range, or wraps when the value wraps and min < max.
    virtual int32 constrain(int32 value) const;
    virtual float getNormalized() const;
    virtual void setNormalized(float normalized);
    virtual void setEnabled(bool enabled);
    virtual bool isEnabled() const;
    virtual void enableNotification(bool on);
    virtual void setImmediateNotification(bool on);
    virtual void decrement();
    virtual void increment();
    virtual void assignValue(UValue* other);
    virtual bool resetToDefault();
    virtual bool getDefaultValue(int32& value) const;
    virtual bool setDefaultValue(int32 value);
    // setValue, then performed: the path of every user edit.
    virtual void setValueAndPerform(int32 value);
    // Tells the target (objectUpdated with this value and 1).
    virtual void performed();
    virtual void beginEdit();
    virtual void endEdit(bool perform);
    virtual void setEditBracketed(bool on);
    virtual bool isEditBracketed() const;
    virtual void setStepped(bool on);
    virtual bool isStepped() const;
    virtual void setFineSteps(bool on);
    virtual bool hasFineSteps() const;
    virtual bool isEditing() const;
    virtual void setEditingFlag(bool on);
    virtual bool isWrapping() const;
    virtual void setWrapping(bool on);
    virtual void toString(String& text);
    // The text the value would have at another value; nobody is told.
    virtual void valueToString(int32 value, String& text);
    virtual void normalizedToString(float normalized, String& text);
    virtual void getDisplayText(String& text);
    virtual void fromString(const char16* text);
    virtual void setKindCode(int32 code);
    virtual int32 getKindCode() const;

    // --- The operations of the value faces ---------------------------------

    virtual void getText(char16* buffer, int32* size);
    virtual void setText(const char16* text, bool notifyTarget);
    virtual void setValue(int32 value, bool notifyTarget);
    virtual float getFloatValue() const;
    virtual float getFloatMin() const;
    virtual float getFloatMax() const;
    virtual void setFloatValue(float value, bool notifyTarget);
    virtual void setFloatMin(float min);
    virtual void setFloatMax(float max);
    virtual void setNormalized(float normalized, bool notifyTarget);
    virtual int32 getType() const;
    virtual void edit(bool begin);
    virtual bool setFloatDefault(float value);
    virtual bool getFloatDefault(float* value) const;
    virtual bool isFlagSet(int32 code) const;
    virtual void setFlag(int32 code, bool on);
    // An outside IValueTarget as the target, through an owned UPlugTarget.
    virtual void setOutsideTarget(FUnknown* target, int32 tag);
    // Sets the value from a text as a user edit; false for a null text.
    virtual bool setText(const char16* text);

    // IStringRepresentationTarget
    void setStringRepresentation(IStringRepresentation* representation) override;
    IStringRepresentation* getStringRepresentation() override;

    // --- Not virtual --------------------------------------------------------

    // The target, no reference added.
    CmObject* getTarget() const { return target; }
    bool ownsTarget() const { return hasFlag(kOwnsTarget); }
    // The IValue2 face with a reference added.
    IValue2* getIValue();
    // The face without a reference.
    IValue2* asIValue() { return &face; }
    // The default in the normalised view; false without a default or range.
    bool getDefaultNormalized(float* value) const;
    uint32 getFlags() const { return flags.load(std::memory_order_relaxed); }

    // The translated texts of the plain value.
    static TranslatedString onText;
    static TranslatedString offText;

protected:
    bool hasFlag(uint32 bits) const { return (flags.load() & bits) != 0; }
    // Replaces the whole flag word (the kinds' constructors).
    void setFlagWord(uint32 word) { flags.store(word); }
    // Sets or clears the bits; true when the word changed.
    bool changeFlags(uint32 bits, bool on);
    // Asks the representation object; true when it produced the text.
    bool representationToString(String& text);
    bool representationFromString(const char16* text);
    // The edit message to the target; true when a UPlugTarget received it.
    bool sendEditMessage(const char* id);

private:
    // The value faces for outside code, passed on to the value.
    class Face : public IValue2 {
    public:
        explicit Face(UValue& owner) : owner(owner) {}
        int32 getInterface(const FUID& iid, void** obj) override;
        int32 addReference() override;
        int32 dropReference() override;
        void getString(char16* buffer) override;
        void setString(const char16* text) override;
        int32 getIntValue() override;
        void setIntValue(int32 value) override;
        int32 getIntMin() override;
        int32 getIntMax() override;
        void setTarget(FUnknown* target, int32 tag) override;
        int32 getType() override;
        int32 getTag() override;
        void enableNotification(bool on) override;
        void setEnabled(bool enabled) override;
        bool isEnabled() override;
        void edit(bool begin) override;
        bool isEditing() override;
        void getText(char16* buffer, int32* size) override;
        void setText(const char16* text, bool notifyTarget) override;
        void setValue(int32 value, bool notifyTarget) override;
        void setMin(int32 min) override;
        void setMax(int32 max) override;
        float getFloatValue() override;
        float getFloatMin() override;
        float getFloatMax() override;
        void setFloatValue(float value, bool notifyTarget) override;
        void setFloatMin(float min) override;
        void setFloatMax(float max) override;
        float getNormalized() override;
        void setNormalized(float normalized, bool notifyTarget) override;
        FUnknown* getTarget() override;
        bool resetToDefault() override;
        void setFloatDefault(float value) override;
        bool getFloatDefault(float* value) override;
        bool isFlagSet(int32 code) override;
        void setFlag(int32 code, bool on) override;

    private:
        UValue& owner;
    };

    void watchTarget();
    void unwatchTarget();

    std::atomic<uint32> flags;
    int32 tag;
    CmObject* target;
    IStringRepresentation* stringRepresentation;
    Face face;
};

// The target that stands for an outside IValueTarget: tells it of every user
// edit and passes edit gestures to its IValueEditListener. The outside object
// is held as a plain pointer: it must outlive the value or clear the target.
class UPlugTarget : public CmObject {
    CMCLASS(UPlugTarget, CmObject)

public:
    explicit UPlugTarget(FUnknown* outside) : outside(outside) {}

    // valueChanged with the value's face and tag, for any message.
    void objectUpdated(CmObject* changed, int32 message) override;
    // "BeginEdit" and "EndEdit" reach the edit listener; both are handled.
    int32 handleMessage(FMessage& message) override;
    UPlugTarget* clone() const override { return new UPlugTarget(outside); }

    FUnknown* getOutside() const { return outside; }

private:
    FUnknown* outside;
};

// Truncates toward zero into the int32 range; not-a-number gives 0.
int32 truncateToInt32(double value);

}  // namespace Kestrovan

#include "gui/values/unumericvalue.h"
