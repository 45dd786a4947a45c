/*
 * Interns selector names and finds the action an object answers for a selector. A name maps to one
 * NSSelectorName whose address is the selector, so selectors can be map keys compared by pointer.
 * Registrations go into a list per selector, which the respond and perform calls search with each
 * entry's type test. One mutex guards both maps.
 */
#include "appkit/nsselector.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

struct NSSelectorName {
    std::string name;
};

namespace {

struct Entry {
    const void* typeKey;
    std::function<bool(const NSObject*)> accepts;
    std::function<NSObject*(NSObject*, NSObject*)> perform;
};

struct Table {
    std::mutex lock;
    // Entries are never erased and each name has its own allocation, so a selector stays valid as
    // the map grows.
    std::map<std::string, std::unique_ptr<NSSelectorName>> names;
    // Per selector, newest registration first: a subclass registered after
    // its base is found before it.
    std::map<SEL, std::vector<Entry>> actions;
};

// Built on first use, so static initialisers elsewhere can register actions whatever order they
// run in.
Table& table() {
    static Table instance;
    return instance;
}

// The caller must hold the lock, and may use the result only while holding it: add shifts and
// reallocates the vector that the pointer leads into.
const Entry* findEntry(const NSObject* object, SEL selector) {
    if (!object || !selector)
        return nullptr;
    auto found = table().actions.find(selector);
    if (found == table().actions.end())
        return nullptr;
    for (const Entry& entry : found->second)
        if (entry.accepts(object))
            return &entry;
    return nullptr;
}

}  // namespace

SEL NSSelectorFromString(const char* name) {
    if (!name)
        return nullptr;
    std::lock_guard<std::mutex> guard(table().lock);
    auto& slot = table().names[name];
    if (!slot)
        slot = std::make_unique<NSSelectorName>(NSSelectorName{name});
    return slot.get();
}

const char* NSStringFromSelector(SEL selector) {
    return selector ? selector->name.c_str() : nullptr;
}

void NSSelectorTable::add(SEL selector, const void* typeKey,
                          std::function<bool(const NSObject*)> accepts,
                          std::function<NSObject*(NSObject*, NSObject*)> perform) {
    if (!selector)
        return;
    std::lock_guard<std::mutex> guard(table().lock);
    auto& entries = table().actions[selector];
    // One entry per type key: an earlier one is removed, and its replacement goes to the front
    // like a new one.
    for (auto it = entries.begin(); it != entries.end(); ++it)
        if (it->typeKey == typeKey) {
            entries.erase(it);
            break;
        }
    entries.insert(entries.begin(), Entry{typeKey, std::move(accepts), std::move(perform)});
}

bool NSRespondsToSelector(const NSObject* object, SEL selector) {
    std::lock_guard<std::mutex> guard(table().lock);
    return findEntry(object, selector) != nullptr;
}

NSObject* NSPerformSelector(NSObject* object, SEL selector, NSObject* argument) {
    std::function<NSObject*(NSObject*, NSObject*)> perform;
    {
        std::lock_guard<std::mutex> guard(table().lock);
        const Entry* entry = findEntry(object, selector);
        if (!entry)
            return nullptr;
        // Copied so that the action runs without the lock. The mutex is not recursive, so an
        // action that used selectors itself would otherwise deadlock, and a new registration
        // meanwhile cannot destroy the running function.
        perform = entry->perform;
    }
    return perform(object, argument);
}

NSNumber* NSNumber::numberWithBool(bool value) {
    return static_cast<NSNumber*>((new NSNumber(value ? 1 : 0))->autorelease());
}

NSNumber* NSNumber::numberWithInteger(long long value) {
    return static_cast<NSNumber*>((new NSNumber(value))->autorelease());
}
