// ISkinDependent: an object whose look comes from the skin. From
// construction to destruction it is on the default view builder's list of
// skin-dependent objects; whoever replaces the skin's description (the view
// builder) tells every one of them, and each looks again for what it takes
// from the skin.
//
// The list lives here, below the view builder, so that the lower libraries'
// skin objects register without it; the default view builder
// (UIWizard::getDefault) answers this list as its own, and a skin object
// made before it exists makes it (through makeDefaultWizard). The list only
// points to the objects and never deletes them.
#pragma once

#include <algorithm>
#include <vector>

#include "base/fslotregistry.h"

namespace Kestrovan {

class ISkinDependent {
public:
    ISkinDependent() {
        if (makeDefaultWizard)
            makeDefaultWizard();
        defaultList().push_back(this);
    }
    ISkinDependent(const ISkinDependent&) : ISkinDependent() {}
    ISkinDependent& operator=(const ISkinDependent&) { return *this; }
    // Removes the first entry that points to the object.
    virtual ~ISkinDependent() { removeFrom(defaultList(), this); }

    // The skin's description has been replaced.
    virtual void skinChanged() = 0;
    // A skin event; nothing by default.
    virtual void skinEvent() {}

    // Tells every object of the list, in list order. An object made or
    // destroyed while they are told is not told this time.
    static void notifySkinChanged() { notify(defaultList(), &ISkinDependent::skinChanged); }
    static void notifySkinEvent() { notify(defaultList(), &ISkinDependent::skinEvent); }
    static bool isRegistered(const ISkinDependent* dependent) {
        const auto& list = defaultList();
        return std::find(list.begin(), list.end(), dependent) != list.end();
    }

    // Makes the default view builder when none exists yet; filled by the
    // view builder's library.
    using DefaultWizardMaker = void (*)();
    static inline DefaultWizardMaker makeDefaultWizard = nullptr;
    static inline const FSlot makeDefaultWizardSlot{
        &makeDefaultWizard, "ISkinDependent::makeDefaultWizard", "kestrovan_gui_core",
        FSlot::filledBy("kestrovan_gui_descriptions")};

    // The default view builder's list (inline, so one list per process
    // across the libraries; main thread only).
    static std::vector<ISkinDependent*>& defaultList() {
        static std::vector<ISkinDependent*> list;
        return list;
    }
    static void removeFrom(std::vector<ISkinDependent*>& list, const ISkinDependent* dependent) {
        auto found = std::find(list.begin(), list.end(), dependent);
        if (found != list.end())
            list.erase(found);
    }
    static void notify(const std::vector<ISkinDependent*>& list, void (ISkinDependent::*call)()) {
        std::vector<ISkinDependent*> now = list;
        for (ISkinDependent* dependent : now)
            if (std::find(list.begin(), list.end(), dependent) != list.end())
                (dependent->*call)();
    }
};

}  // namespace Kestrovan
