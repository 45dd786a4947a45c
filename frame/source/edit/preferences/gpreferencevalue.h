// GPreferenceValue: a preference backed by a value. It keeps the live value
// (which the program's change callback keeps in step with the program), a
// default copy (tag 10000) for the editor's Defaults and, while the editor
// shows it, an edit copy (tag 20000) that the page's control edits; Apply
// assigns the edit copy to the live value. The kind chooses the value made
// when none is given and the editing view:
//   0 on/off (check box), 1 text (text field), 2 list (option menu),
//   3 number (value box), 4 slider, 5 framed slider with a read-out,
//   6 button whose edits act at once, 7 password field.
// Kinds 0 and 2 can be stepped by a key command.
//
// Password values (kind 7) are never written to the defaults or to preset
// trees: the defaults keep them in the password store (GPasswordStore), a
// file of their own that only the user may read.
//
// GPrefBoolValue: an on/off preference that mirrors an int32 variable of
// the program (0 or 1) instead of calling back.
#pragma once

#include "edit/commands/gpreference.h"

namespace Kestrovan {

class UValue;

class GPreferenceValue : public GPreference {
    FCLASS(GPreferenceValue, GPreference)

public:
    enum Kind : int32 {
        kOnOff = 0,
        kText = 1,
        kList = 2,
        kNumber = 3,
        kSlider = 4,
        kFramedSlider = 5,
        kButton = 6,
        kPassword = 7
    };
    // The tags of the default copy and of the edit copy.
    static constexpr int32 kDefaultTag = 10000;
    static constexpr int32 kEditTag = 20000;
    // Direction 0: the program writes its state into the value (fetch);
    // 1: the program takes the value's state (apply).
    enum Direction : int32 { kFetch = 0, kApply = 1 };
    typedef void (*ChangeCallback)(UValue* value, int32 direction);

    // Takes over the caller's reference to the value, or makes one by kind.
    // With a callback the value reports to this preference with the tag and
    // starts from the program's state.
    GPreferenceValue(int32 kind, const char16* title, ChangeCallback callback, int32 tag,
                     UValue* value);
    GPreferenceValue(int32 kind, const char16* title, UValue* value);
    ~GPreferenceValue() override;
    GPreferenceValue& operator=(const GPreferenceValue&) = delete;

    void setChangeCallback(ChangeCallback callback, int32 tag);
    void setUnitText(const char16* text) { unitText = String(text); }
    const String& getUnitText() const { return unitText; }
    void setCommandName(const char16* text) { commandName = String(text); }
    const String& getCommandName() const { return commandName; }
    bool isButtonKind() const { return kind == kButton; }
    int32 getKind() const { return kind; }
    UValue* getValue() const { return value; }
    UValue* getDefaultValue() const { return defaultValue; }
    UValue* getEditValue() const { return editValue; }
    // Toggles an on/off value or steps a list to its next entry (wrapping);
    // the new value, or -1 while the editor shows it or for other kinds.
    int32 stepValue();

    void objectUpdated(CmObject* changed, int32 message) override;
    bool saveAttributes(FAttributes& attributes) override;
    bool loadAttributes(FAttributes& attributes) override;
    GPreferenceValue* clone() const override;
    void resetToDefault() override;
    void apply() override;
    UView* createView(const URect& rect) override;
    void endEdit() override;
    bool hasValue() const override { return true; }
    int32 bindDefaults(const char* section, const char* key) override;
    void storeToDefaults() override;
    void loadFromDefaults() override;

protected:
    GPreferenceValue(const GPreferenceValue& other);
    // The view of the kind over the edit copy.
    UView* createKindView(const URect& rect);
    // The edit copy, made when missing and refreshed from the live value.
    void prepareEditCopy();
    void callBack(UValue* subject, int32 direction) const {
        if (callback)
            callback(subject, direction);
    }
    // Password values go to the password store only.
    bool isSecret() const { return kind == kPassword; }
    // The stored text into a text value: directly, or with a callback through
    // a temporary value the program applies, then fetched back.
    void loadText(const char16* stored);

    UValue* defaultValue = nullptr;
    UValue* value = nullptr;
    UValue* editValue = nullptr;
    int32 kind = 0;
    ChangeCallback callback = nullptr;
    String unitText;
    String commandName;
};

class GPrefBoolValue : public GPreferenceValue {
    FCLASS(GPrefBoolValue, GPreferenceValue)

public:
    // An on/off preference over the variable, which must outlive it.
    GPrefBoolValue(const char16* title, int32* variable);
    GPrefBoolValue& operator=(const GPrefBoolValue&) = delete;

    int32* getVariable() const { return variable; }

    void objectUpdated(CmObject* changed, int32 message) override;
    bool saveAttributes(FAttributes& attributes) override;
    bool loadAttributes(FAttributes& attributes) override;
    GPrefBoolValue* clone() const override;
    UView* createView(const URect& rect) override;
    int32 bindDefaults(const char* section, const char* key) override;
    void storeToDefaults() override;
    void loadFromDefaults() override;

private:
    GPrefBoolValue(const GPrefBoolValue& other) = default;

    int32* variable;
};

}  // namespace Kestrovan
