// GPreference: a user-editable setting of the application or of a framework
// module. It lives in the preference manager's tree (a plain preference is
// a page of its own; value preferences are the leaves), is edited on a page
// of the preference editor, stored in the defaults under a section and a
// key, and saved into attribute trees for preference presets.
//
// The value-backed kinds (GPreferenceValue, GPrefBoolValue, GPathPreference)
// and the manager's tree live in the preferences library above; everything
// the libraries below call on a preference is declared here.
#pragma once

#include "base/fslotregistry.h"
#include "base/fstring.h"
#include "containers/cmobject.h"

namespace Kestrovan {

class URect;
class UView;

class GPreference : public CmObject {
    FCLASS(GPreference, CmObject)

public:
    GPreference() = default;
    explicit GPreference(const char16* title);

    // The display name and the name of its tree entry.
    virtual void setTitle(const char16* text);
    virtual String getTitle() const;
    // Puts the editor's copy back to the start values (nothing here).
    virtual void resetToDefault() {}
    // Takes the edited state into the program (nothing here).
    virtual void apply() {}
    // The editing view in the rectangle (one reference for the caller), or
    // null.
    virtual UView* createView(const URect& rect);
    // Forgets the editing view and the edit state.
    virtual void endEdit() {}
    // True for preferences that carry an editable value (tree leaves).
    virtual bool hasValue() const { return false; }
    // Orders the preferences of one page, ascending by text.
    virtual void setSortKey(const char* key);
    virtual const String& getSortKey() const { return sortKey; }
    // The defaults group and key; either empty: not stored.
    virtual int32 bindDefaults(const char* section, const char* key);
    // Section followed directly by key (the key in preset trees) and true;
    // false, the text unchanged, without a key.
    virtual bool getDefaultsPath(String& out) const;
    // Takes part in presets under the key, never stored in the defaults.
    virtual void setKey(const char* key);
    virtual void storeToDefaults() {}
    virtual void loadFromDefaults() {}

    // Adds the preference to the application's preference manager under the
    // page path (16-bit names ended by null) with the sort key, taking over
    // the caller's reference; the preferences library, which builds the
    // manager, fills the slot. Without a manager the preference is released
    // and false answered.
    using ManagerAdder = bool (*)(GPreference* preference, const char16* const* path,
                                  const char* sortKey);
    static inline ManagerAdder managerAdder = nullptr;
    static inline const FSlot managerAdderSlot{&managerAdder, "GPreference::managerAdder",
                                               "kestrovan_edit_commands",
                                               FSlot::filledBy("kestrovan_edit_preferences")};
    static bool addToManager(GPreference* preference, const char16* const* path,
                             const char* sortKey = nullptr);

    const String& getDefaultsSection() const { return section; }
    const String& getDefaultsKey() const { return key; }
    // Set by the editor when it built a view for the preference and by the
    // manager when a preset gave it a state; only these are applied.
    int32 getShownFlag() const { return shown; }
    void setShownFlag(int32 flag) { shown = flag; }

protected:
    // The texts and the shown flag; for the kinds' clone.
    GPreference(const GPreference& other);
    // True when both the section and the key are set.
    bool isStored() const { return !section.isEmpty() && !key.isEmpty(); }

    String title;
    String sortKey;
    String section;
    String key;
    int32 shown = 0;
};

}  // namespace Kestrovan
