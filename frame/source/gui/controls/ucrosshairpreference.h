// The preference of the cross-hair cursor: the five settings as values of
// its page ("enabled", "maskWidth", "maskColor", "lineColor",
// "lineStyle"), the command "Preferences" / "Tools - Use Cross Hair Cursor"
// that turns the cross-hair on and off, colour cells that pick a colour with
// the colour selector, and the settings in the defaults group
// "UCrossHairCursor" and in attribute lists.
//
// CCursorWidthValue: the page's mask width, shown as an odd pixel count
// (1, 2, 3 read 1, 3, 5).
#pragma once

#include "edit/commands/gpreference.h"
#include "gui/values/fcontroller.h"
#include "gui/values/unumericvalue.h"

namespace Kestrovan {

class UColorValue;

class CCursorWidthValue : public UIntValue {
    FCLASS(CCursorWidthValue, UIntValue)

public:
    CCursorWidthValue() : UIntValue(1, 3) { value = 1; }
    CCursorWidthValue* clone() const override { return new CCursorWidthValue(*this); }

    // 2 × value − 1.
    void toString(String& text) override;
    // A number n (leading characters that begin none skipped) sets
    // (n − 1) / 2 + 1, clamped to 1..3; a text without one sets 1. No
    // target is told.
    void fromString(const char16* text) override;
};

class UCrossHairPreference : public GPreference, public IController {
    FCLASS(UCrossHairPreference, GPreference)

public:
    static constexpr const char* kCommandCategory = "Preferences";
    static constexpr const char* kCommandName = "Tools - Use Cross Hair Cursor";
    static constexpr const char* kDefaultsGroup = "UCrossHairCursor";
    static constexpr const char* kPageTemplate = "CrossHairCursorPreference";
    static constexpr const char* kPresetKey = "Cross Hair Cursor";

    // Registers the command, makes the preference and hands it to the
    // preference manager under the category path (names ended by null).
    // Without a manager the preference is not kept.
    static void install(const char16* const* categoryPath);

    // Joins the command manager's command handlers when there is one.
    UCrossHairPreference();
    ~UCrossHairPreference() override;

    int32 getInterface(const FUID& iid, void** obj) override;
    int32 addReference() override { return CmObject::addReference(); }
    int32 dropReference() override { return CmObject::dropReference(); }

    bool saveAttributes(FAttributes& attributes) override;
    bool loadAttributes(FAttributes& attributes) override;
    int32 handleMessage(FMessage& message) override;
    // A preference of its own with its own references to the values it
    // shares with this one.
    CmObject* clone() const override;

    void resetToDefault() override;
    void apply() override;
    // The page built from its template, placed at the rectangle's top left.
    UView* createView(const URect& rect) override;
    using IController::createView;
    // An entry on its category's page (a leaf of the preference tree), not a
    // page of its own.
    bool hasValue() const override { return true; }
    // The key in preset trees: "Cross Hair Cursor"; answers true.
    bool getDefaultsPath(String& out) const override;
    void storeToDefaults() override;
    void loadFromDefaults() override;

    int32 notify(FMessage& message) override { return handleMessage(message); }
    UValue* getValue(const char* name) override;

    // The settings into the values that exist.
    void synchronizeValues();

private:
    struct CopyTag {};
    UCrossHairPreference(const UCrossHairPreference& source, CopyTag);

    UValue* enabled = nullptr;
    CCursorWidthValue* maskWidth = nullptr;
    UColorValue* maskColor = nullptr;
    UColorValue* lineColor = nullptr;
    UIntValue* lineStyle = nullptr;
};

}  // namespace Kestrovan
