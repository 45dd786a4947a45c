// UPluginValue: a framework value whose state lives in a plug-in's parameter
// (IParameter, with IValue2 when the parameter offers it). Controls bind to
// it by name like to any value; it follows the parameter's changes, through
// the parameter's own observer list when it has one, else as its dependent.
#pragma once

#include "base/fstring.h"
#include "frame/mac/plugin/iplugcontroller.h"
#include "gui/values/uvalue.h"

namespace Kestrovan {

class UPluginValue : public UValue, public IPlugController {
    FCLASS(UPluginValue, UValue)

public:
    // Holds the parameter with a reference and observes it; notification is
    // immediate.
    UPluginValue(IParameter* parameter, const ConstString& name);
    // A copy holds the parameter with a reference of its own and observes it
    // too.
    UPluginValue(const UPluginValue& other);
    UPluginValue& operator=(const UPluginValue&) = delete;
    ~UPluginValue() override;

    const String& getName() const { return name; }
    IParameter* getParameter() const { return parameter; }

    // FUnknown: FUnknown and IDependent with the value, IPlugController with
    // its face, and FObject's ID (so the framework finds the value behind a
    // pointer); nothing else.
    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return UValue::addReference(); }
    int32 dropReference() override { return UValue::dropReference(); }

    // IPlugController: the held parameter under the value's own name.
    int32 getPlugParameter(const char* name, FUnknown** result) override;
    // Signals change 1.
    int32 parameterChanged() override;
    // The observed parameter changed: the same message is signalled.
    void dependencyChanged(FUnknown* changed, int32 message) override;

    UValue* clone() const override { return new UPluginValue(*this); }

    void setValue(int32 value) override;
    int32 getValue() const override;
    void setValueAndPerform(int32 value) override;
    int32 getMin() const override;
    int32 getMax() const override;
    void setMin(int32 min) override;
    void setMax(int32 max) override;
    float getNormalized() const override;
    void setNormalized(float normalized) override;
    void enableNotification(bool on) override;
    void beginEdit() override;
    void endEdit(bool perform) override;
    bool isEditing() const override;
    void setEditingFlag(bool on) override;
    void toString(String& text) override;
    void fromString(const char16* text) override;

private:
    String name;
    IParameter* parameter;
    // The parameter's IValue2 face, or null; valid while the parameter is held.
    IValue2* value2;

    void observe();
};

}  // namespace Kestrovan
