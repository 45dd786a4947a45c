// GPreferenceValueAccessor: the values of preferences by name, as the view
// builder asks for them when neither the shared GUI values nor the
// controller know a name: "pref:", then the page names from the top of the
// preference tree down, then the preference's title, all separated by ':'
// and written untranslated. One object per process, made on first use
// (never while the framework terminates) and released with the framework's
// singletons.
//
// The preference tree lives in the editing layer above; its manager
// installs the lookup (findValue), which answers the live value of the
// value preference at a path of translated names. Without it no preference
// answers.
#pragma once

#include "base/fslotregistry.h"
#include "base/fstring.h"
#include "containers/cmobject.h"

namespace Kestrovan {

class UValue;

class GPreferenceValueAccessor : public CmObject {
    FCLASS(GPreferenceValueAccessor, CmObject)

public:
    // The path buffer: 19 names and the terminating null.
    static constexpr int32 kMaxParts = 19;

    // The live value of the value preference at the path (translated names
    // ended by null), no reference added; null when there is none.
    typedef UValue* (*FindValue)(const char16* const* path);
    static inline FindValue findValue = nullptr;
    static inline const FSlot findValueSlot{&findValue, "GPreferenceValueAccessor::findValue",
                                            "kestrovan_gui_descriptions",
                                            FSlot::filledBy("kestrovan_edit_preferences")};

    const MetaClass* getMetaClass() const override { return nullptr; }
    // A new accessor; the path buffer is filled anew on every lookup.
    GPreferenceValueAccessor* clone() const override { return new GPreferenceValueAccessor; }

    // The accessor; made when there is none and create is set, unless the
    // framework is terminating. May be null.
    static GPreferenceValueAccessor* instance(bool create);

    // The value of a "pref:" name (no reference added), or null: without a
    // lookup, for another prefix, for "pref:" alone (the root) and for more
    // than kMaxParts names. Blanks around names and empty names between
    // separators are ignored; each name is translated before the lookup.
    UValue* getValue(const char* name);

private:
    static inline FObject* theInstance = nullptr;
    String parts[kMaxParts];
    const char16* path[kMaxParts + 1] = {};
};

}  // namespace Kestrovan
