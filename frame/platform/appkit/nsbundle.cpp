/*
 * Keeps two process-wide tables under one mutex: the bundle set for a class key and the builder
 * registered for a nib name. A class without an entry belongs to the main bundle, so that bundle
 * is never stored in the table. Loading a nib looks up its builder and runs it with the owner.
 */
#include "appkit/nsbundle.h"

#include <map>
#include <mutex>

namespace {

struct Registry {
    std::mutex lock;
    std::map<const void*, NSBundle*> classes;
    std::map<std::string, std::function<bool(NSObject*)>> nibs;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

}  // namespace

NSBundle* NSBundle::mainBundle() {
    static NSBundle* main = new NSBundle(CFBundleGetMainBundle(), "");
    return main;
}

NSBundle* NSBundle::bundleForClass(const void* classKey) {
    {
        std::lock_guard<std::mutex> guard(registry().lock);
        auto found = registry().classes.find(classKey);
        if (found != registry().classes.end())
            return found->second;
    }
    return mainBundle();
}

void NSBundle::setBundleForClass(const void* classKey, NSBundle* bundle) {
    std::lock_guard<std::mutex> guard(registry().lock);
    if (bundle && bundle != mainBundle()) {
        // The table holds one reference per entry. Retaining the new bundle before releasing the
        // old one keeps it alive when the same bundle is set twice.
        bundle->retain();
        auto& slot = registry().classes[classKey];
        if (slot)
            slot->release();
        slot = bundle;
    } else {
        auto found = registry().classes.find(classKey);
        if (found != registry().classes.end()) {
            found->second->release();
            registry().classes.erase(found);
        }
    }
}

NSBundle* NSBundle::bundleWithPath(const std::string& path) {
    return new NSBundle(nullptr, path);
}

bool NSBundle::loadNibNamed(const char* name, NSObject* owner) {
    if (!name)
        return false;
    std::function<bool(NSObject*)> builder;
    {
        std::lock_guard<std::mutex> guard(registry().lock);
        auto found = registry().nibs.find(name);
        if (found == registry().nibs.end())
            return false;
        // The builder is copied and run after the lock is gone. It may then load or register nibs
        // itself, which would deadlock under this non-recursive mutex.
        builder = found->second;
    }
    return builder && builder(owner);
}

void NSBundle::registerNib(const std::string& name, std::function<bool(NSObject*)> builder) {
    std::lock_guard<std::mutex> guard(registry().lock);
    if (builder)
        registry().nibs[name] = std::move(builder);
    else
        registry().nibs.erase(name);
}
