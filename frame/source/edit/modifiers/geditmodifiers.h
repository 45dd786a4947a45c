// GEditModifiers: a named set of actions, each with the modifier word (the
// bits of the key modifiers: 1 Shift, 2 Option, 4 Command, 8 Control) that
// stands for it during a mouse gesture. GEditModifierPool keeps the
// program's sets, so that tools and controls ask for an action's word
// instead of hard-coding it.
//
// This is the part the controls need today: the sets with their words and
// the global pool with its lookup by name. The stored form, the conflict
// check and the preference page complete the classes in place.
#pragma once

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/ftypes.h"

namespace Kestrovan {

class GEditModifiers {
public:
    explicit GEditModifiers(const char* name) : name(name ? name : "") {}

    const char* getName() const { return name.c_str(); }
    // Stores the word under the action's name; a new name adds the action.
    void setModifiers(const char* action, int32 word) {
        if (!action)
            return;
        for (auto& entry : actions)
            if (entry.first == action) {
                entry.second = word;
                return;
            }
        actions.emplace_back(action, word);
    }
    // The word of the action; 0 when the action is unknown.
    int32 getModifiers(const char* action) const {
        if (action)
            for (const auto& entry : actions)
                if (entry.first == action)
                    return entry.second;
        return 0;
    }
    int32 countActions() const { return int32(actions.size()); }

private:
    std::string name;
    std::vector<std::pair<std::string, int32>> actions;
};

class GEditModifierPool {
public:
    // The program's pool; its sets live until the program exits.
    static GEditModifierPool& global() {
        static GEditModifierPool pool;
        return pool;
    }
    // The pool takes the set.
    void addModifiers(GEditModifiers* set) {
        if (set)
            sets.emplace_back(set);
    }
    // The first set of the name (case-sensitive), or null.
    GEditModifiers* findModifiers(const char* name) const {
        if (name)
            for (const auto& set : sets)
                if (std::strcmp(set->getName(), name) == 0)
                    return set.get();
        return nullptr;
    }

private:
    std::vector<std::unique_ptr<GEditModifiers>> sets;
};

}  // namespace Kestrovan
