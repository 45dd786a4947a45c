// Sets words of an edit-modifier set of the program's pool for one test
// (the set is made when the pool has none of that name) and puts the old
// words back at the end.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "edit/modifiers/geditmodifiers.h"

namespace KestrovanTest {

class ScopedEditModifiers {
public:
    ScopedEditModifiers(const char* setName, std::vector<std::pair<std::string, int32_t>> words) {
        auto& pool = Kestrovan::GEditModifierPool::global();
        set = pool.findModifiers(setName);
        if (!set) {
            set = new Kestrovan::GEditModifiers(setName);
            pool.addModifiers(set);
        }
        for (auto& word : words) {
            saved.emplace_back(word.first, set->getModifiers(word.first.c_str()));
            set->setModifiers(word.first.c_str(), word.second);
        }
    }
    ~ScopedEditModifiers() {
        for (auto& word : saved) set->setModifiers(word.first.c_str(), word.second);
    }
    ScopedEditModifiers(const ScopedEditModifiers&) = delete;
    ScopedEditModifiers& operator=(const ScopedEditModifiers&) = delete;

private:
    Kestrovan::GEditModifiers* set;
    std::vector<std::pair<std::string, int32_t>> saved;
};

}  // namespace KestrovanTest
