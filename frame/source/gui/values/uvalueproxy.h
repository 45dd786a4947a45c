// Value proxies: values that hold no state of their own but stand for another
// value, their subject, which can be exchanged at any time. UValueProxy
// speaks for its subject completely, taking over its target and tag;
// UAliasValue keeps a target and tag of its own; UValueSelector chooses its
// subject from a list of values by an integer selector value.
#pragma once

#include "containers/cmarray.h"
#include "gui/values/unumericvalue.h"

namespace Kestrovan {

class UValueProxy : public UValue, public IValueProxy {
    CMCLASS(UValueProxy, UValue)

public:
    // Tag -1, then setSubject.
    explicit UValueProxy(UValue* subject = nullptr);
    UValueProxy(const UValueProxy& other);
    ~UValueProxy() override;

    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return UValue::addReference(); }
    int32 dropReference() override { return UValue::dropReference(); }

    // Changes of the subject: its end clears the subject, anything else is
    // passed on to the proxy's dependents at once.
    void objectUpdated(CmObject* changed, int32 message) override;
    UValueProxy* clone() const override { return new UValueProxy(*this); }
    static FObject* create();

    // The value operations, passed to the subject; without one, setters do
    // nothing and getters answer the plain defaults. The target, the tag as
    // read, the fine steps and the representation stay the proxy's own.
    void setTag(int32 tag) override;
    void setValue(int32 value) override;
    int32 getValue() const override;
    int32 getMin() const override;
    void setMin(int32 min) override;
    int32 getMax() const override;
    void setMax(int32 max) override;
    int32 constrain(int32 value) const override;
    float getNormalized() const override;
    void setNormalized(float normalized) override;
    void setEnabled(bool enabled) override;
    bool isEnabled() const override;
    void enableNotification(bool on) override;
    void setImmediateNotification(bool on) override;
    void decrement() override;
    void increment() override;
    void assignValue(UValue* other) override;
    bool resetToDefault() override;
    bool getDefaultValue(int32& value) const override;
    bool setDefaultValue(int32 value) override;
    void setValueAndPerform(int32 value) override;
    void performed() override;
    void beginEdit() override;
    void endEdit(bool perform) override;
    void setEditBracketed(bool on) override;
    bool isEditBracketed() const override;
    void setStepped(bool on) override;
    bool isStepped() const override;
    bool isEditing() const override;
    void setEditingFlag(bool on) override;
    bool isWrapping() const override;
    void setWrapping(bool on) override;
    void toString(String& text) override;
    void getDisplayText(String& text) override;
    void fromString(const char16* text) override;
    void setKindCode(int32 code) override;
    int32 getKindCode() const override;
    void getText(char16* buffer, int32* size) override;
    void setText(const char16* text, bool notifyTarget) override;
    bool setText(const char16* text) override;
    void setValue(int32 value, bool notifyTarget) override;
    float getFloatValue() const override;
    float getFloatMin() const override;
    float getFloatMax() const override;
    void setFloatValue(float value, bool notifyTarget) override;
    void setFloatMin(float min) override;
    void setFloatMax(float max) override;
    void setNormalized(float normalized, bool notifyTarget) override;
    int32 getType() const override;
    void edit(bool begin) override;
    bool setFloatDefault(float value) override;
    bool getFloatDefault(float* value) const override;
    bool isFlagSet(int32 code) const override;
    void setFlag(int32 code, bool on) override;

    // A subject whose chain of subjects leads back to the proxy is refused:
    // the proxy keeps the subject it had.
    virtual void setSubject(UValue* subject);
    virtual void setSubjectTarget(FObject* target, int32 tag);
    virtual UValue* getProxyValue() { return this; }
    // The end of the chain of proxies; null when the chain ends without a
    // subject.
    virtual UValue* getFinalSubject();

    // IValueProxy
    void setSubjectObject(FUnknown* object) override;
    IValue* getProxyValueInterface() override { return getProxyValue()->asIValue(); }
    IValue* getFinalSubjectInterface() override;

    UValue* getSubject() const { return subject; }

protected:
    // Whether the chain of subjects from the value leads back to this
    // proxy, or into a loop of proxies at all: such a subject would have the
    // proxy speak for itself without end, and is refused.
    bool leadsBack(const UValue* value) const;
    // Drops the old subject and keeps the new one (a reference, observed).
    void exchangeSubject(UValue* newSubject);
    // Change 1 at once on the main thread, else through the value's own
    // signalling.
    void signalSubjectChanged();

    UValue* subject = nullptr;
};

class UAliasValue : public UValueProxy {
    CMCLASS(UAliasValue, UValueProxy)

public:
    explicit UAliasValue(UValue* subject = nullptr);
    UAliasValue(const UAliasValue& other);

    void objectUpdated(CmObject* changed, int32 message) override;
    UAliasValue* clone() const override { return new UAliasValue(*this); }
    static FObject* create();

    // Keeps the alias's own target and tag.
    void setSubject(UValue* subject) override;
    // The subject's target and tag only.
    void setSubjectTarget(FObject* target, int32 tag) override;
    void setTag(int32 tag) override;
};

class UValueSelector : public UValueProxy {
    CMCLASS(UValueSelector, UValueProxy)

public:
    UValueSelector();
    UValueSelector(const UValueSelector& other);
    ~UValueSelector() override;

    void objectUpdated(CmObject* changed, int32 message) override;
    UValueSelector* clone() const override { return new UValueSelector(*this); }

    // Appends the value (with a reference) and widens the selector.
    void addValue(UValue* value);
    // The selector value, no reference added.
    UIntValue* getSelector() const { return selector; }

private:
    UIntValue* selector;
    CmArray values;
};

}  // namespace Kestrovan
