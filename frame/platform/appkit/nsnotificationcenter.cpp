/*
 * Keeps registrations in the order they were made and delivers a posted notification to the
 * matching ones synchronously, on the poster's thread. Both post forms end in one loop that
 * snapshots the matches, then checks the live list before calling them.
 */
#include "appkit/nsnotificationcenter.h"

#include <algorithm>

NSNotificationCenter* NSNotificationCenter::defaultCenter() {
    static NSNotificationCenter* center = new NSNotificationCenter;
    return center;
}

void NSNotificationCenter::addObserver(const void* observer,
                                       std::function<void(const NSNotification&)> action,
                                       const char* name, const void* object) {
    // The id tells registrations of one observer apart, so one made anew during a post is not
    // mistaken for the removed one.
    entries.push_back(
        Entry{nextId++, observer, std::move(action), name ? name : "", name == nullptr, object});
}

void NSNotificationCenter::removeObserver(const void* observer) {
    std::erase_if(entries, [observer](const Entry& entry) { return entry.observer == observer; });
}

void NSNotificationCenter::postNotificationName(const char* name, void* object) {
    postNotificationName(name, object, {});
}

void NSNotificationCenter::postNotificationName(const char* name, void* object,
                                                const std::map<std::string, NSInteger>& userInfo) {
    NSNotification notification(name, object, userInfo);
    // Over a copy, so that observers may come and go meanwhile: an entry
    // removed before its turn is not called.
    std::vector<Entry> now;
    for (const Entry& entry : entries)
        if ((entry.anyName || entry.name == name) && (!entry.object || entry.object == object))
            now.push_back(entry);
    // An observer added during the post waits for the next one. The copy's action runs, so an
    // observer may remove itself mid-call.
    for (const Entry& entry : now) {
        auto still = std::find_if(entries.begin(), entries.end(),
                                  [&](const Entry& e) { return e.id == entry.id; });
        if (still != entries.end())
            entry.action(notification);
    }
}
