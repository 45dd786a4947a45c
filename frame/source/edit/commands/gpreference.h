// GPreference: a user-editable setting of the application or of a framework
// module that lives in the preference tree, is edited on a page of the
// preference editor, stored in the defaults and saved into attribute trees
// for presets. This is the part its first subclasses need: the title and
// the operations the editor and the manager call, each doing nothing here.
// The preference model (kinds, defaults binding, presets) completes it.
#pragma once

#include "base/fstring.h"
#include "containers/cmobject.h"

namespace Kestrovan {

struct Point;
class UView;

class GPreference : public CmObject {
    FCLASS(GPreference, CmObject)

public:
    GPreference() = default;
    explicit GPreference(const char16* title) : title(title) {}

    // The display name; true when there is one to show.
    virtual bool getTitle(String& out) {
        out = title;
        return !title.isEmpty();
    }
    // The editor's Defaults: the page's values back to their start values.
    virtual void resetValues() {}
    // The editor's Apply: the page's values into the program.
    virtual void applyValues() {}
    // The editing page, its top-left corner at the point (one reference
    // for the caller), or null.
    virtual UView* createPageView(const Point&) { return nullptr; }
    // True for a preference that brings a page of its own.
    virtual bool hasOwnPage() { return false; }
    virtual void saveToDefaults() {}
    virtual void loadFromDefaults() {}

protected:
    String title;
};

}  // namespace Kestrovan
