// Notifications of the window-system stand-in: observers register for a name
// (and, when given, one sending object) with the default centre and are
// called, in the order they registered, when a notification of that name is
// posted. Windows post theirs ("NSWindowDidBecomeKeyNotification", ...),
// menus "NSMenuDidBeginTrackingNotification" when tracking begins.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "appkit/nsobject.h"

class NSNotification {
public:
    NSNotification(const char* name, void* object) : notificationName(name), sender(object) {}
    const char* name() const { return notificationName; }
    // The object that posted it (not retained).
    void* object() const { return sender; }

private:
    const char* notificationName;
    void* sender;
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
