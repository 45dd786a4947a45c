// UMenuBar: the application's menu bar. Of it, this header holds what the
// platform-services controller does with it: a reference-counted object that
// goes on the platform (install) and comes off it (uninstall). The menus
// subsystem completes the class in place (its menus, the platform menus,
// the shortcuts).
#pragma once

#include "containers/cmobject.h"

namespace Kestrovan {

class UMenuBar : public CmObject {
    FCLASS(UMenuBar, CmObject)

public:
    UMenuBar() = default;
    UMenuBar(const UMenuBar&) = delete;
    UMenuBar& operator=(const UMenuBar&) = delete;

    // Puts the bar's menus on the platform's menu bar; takes them off.
    virtual void install() {}
    virtual void uninstall() {}
};

}  // namespace Kestrovan
