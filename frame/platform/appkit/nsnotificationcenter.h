// Notifications of the window-system stand-in: observers register for a name
// (and, when given, one sending object) with the default centre and are
// called, in the order they registered, when a notification of that name is
// posted. Windows post theirs ("NSWindowDidBecomeKeyNotification", ...),
// menus "NSMenuDidBeginTrackingNotification" when tracking begins.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "appkit/nsobject.h"

class NSNotification {
public:
    NSNotification(const char* name, void* object) : notificationName(name), sender(object) {}
    NSNotification(const char* name, void* object, std::map<std::string, NSInteger> info)
        : notificationName(name), sender(object), info(std::move(info)) {}
    const char* name() const { return notificationName; }
    // The object that posted it (not retained).
    void* object() const { return sender; }
    // The user info's number under the key; false when it has none.
    bool userInfoInteger(const std::string& key, NSInteger& value) const {
        auto found = info.find(key);
        if (found == info.end())
            return false;
        value = found->second;
        return true;
    }

private:
    const char* notificationName;
    void* sender;
    std::map<std::string, NSInteger> info;
};

class NSNotificationCenter {
public:
    static NSNotificationCenter* defaultCenter();

    // Calls action for notifications of the name (null: any name) from the
    // object (null: any object) until the observer is removed.
    void addObserver(const void* observer, std::function<void(const NSNotification&)> action,
                     const char* name, const void* object);
    // Every registration of the observer.
    void removeObserver(const void* observer);
    void postNotificationName(const char* name, void* object);
    // With a user info of numbers by key.
    void postNotificationName(const char* name, void* object,
                              const std::map<std::string, NSInteger>& userInfo);
    size_t observerCount() const { return entries.size(); }

private:
    struct Entry {
        unsigned long id;
        const void* observer;
        std::function<void(const NSNotification&)> action;
        std::string name;
        bool anyName;
        const void* object;
    };
    std::vector<Entry> entries;
    unsigned long nextId = 1;
};
