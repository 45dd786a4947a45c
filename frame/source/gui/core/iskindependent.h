// ISkinDependent: an object that follows the current skin. It is on the
// process's list of skin-dependent objects from construction to destruction;
// whoever changes the skin (the view builder) tells every one of them with
// notifySkinChanged, and each looks again for what it takes from the skin.
#pragma once

#include <algorithm>
#include <vector>

namespace Kestrovan {

class ISkinDependent {
public:
    ISkinDependent() { dependents().push_back(this); }
    ISkinDependent(const ISkinDependent&) : ISkinDependent() {}
    ISkinDependent& operator=(const ISkinDependent&) { return *this; }
    virtual ~ISkinDependent() {
        auto& list = dependents();
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }

    // The skin changed (or a new one was loaded).
    virtual void skinChanged() = 0;

    // Tells every registered object, in the order of registration. An object
    // made or destroyed while they are told is not told this time.
    static void notifySkinChanged() {
        std::vector<ISkinDependent*> now = dependents();
        for (ISkinDependent* dependent : now)
            if (isRegistered(dependent))
                dependent->skinChanged();
    }
    static bool isRegistered(const ISkinDependent* dependent) {
        const auto& list = dependents();
        return std::find(list.begin(), list.end(), dependent) != list.end();
    }

private:
    // Inline, so one list per process across the libraries (main thread only).
    static std::vector<ISkinDependent*>& dependents() {
        static std::vector<ISkinDependent*> list;
        return list;
    }
};

}  // namespace Kestrovan
