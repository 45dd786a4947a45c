// The face through which the libraries below the editing application bind a
// menu item to a command: the editing application object answers
// IMenuCommandBinder from its interface query; a plain application object
// does not. A bound item shows the command's key and is hidden while the
// command is not implemented. Main thread only.
#pragma once

#include "base/funknown.h"
#include "gui/core/uapplication.h"

namespace Kestrovan {

class UMenuItem;

class IMenuCommandBinder : public FUnknown {
public:
    static constexpr FUID iid{0x6C2F1A94, 0x3E7B4D52, 0xA81C0FD3, 0x57B6E2A9};

    // Registers the command (category, name), attaches it to the item and
    // hides the item while the command is not implemented; true when bound.
    virtual bool bindMenuItem(UMenuItem* item, const char* category, const char* name,
                              int32 flags) = 0;

protected:
    ~IMenuCommandBinder() = default;
};

struct UMenuCommandBinding {
    // Whether the application object is an editing application.
    static bool isAvailable() {
        IMenuCommandBinder* binder = find();
        if (!binder)
            return false;
        binder->dropReference();
        return true;
    }
    // Binds through the application; false when it is no editing
    // application or the binding was refused.
    static bool bind(UMenuItem* item, const char* category, const char* name, int32 flags = 0) {
        IMenuCommandBinder* binder = find();
        if (!binder)
            return false;
        bool bound = binder->bindMenuItem(item, category, name, flags);
        binder->dropReference();
        return bound;
    }

private:
    static IMenuCommandBinder* find() {
        UApplication* application = getApplication();
        return application ? queryInterface<IMenuCommandBinder>(application) : nullptr;
    }
};

}  // namespace Kestrovan
