// Bundles of the window-system stand-in: the main bundle (the program's own
// bundle), the bundle a class was loaded from, and the loading of a named
// menu description ("nib") with an owner. A menu description is code that a
// layer registers under the name; loading it builds what it describes.
#pragma once

#include <functional>
#include <string>

#include "appkit/nsobject.h"
#include "corefoundation/cfbundle.h"

class NSBundle : public NSObject {
public:
    const char* className() const override { return "NSBundle"; }
    // The program's bundle (its folder layout as CFBundleGetMainBundle
    // finds it); kept for the life of the process.
    static NSBundle* mainBundle();
    // The bundle that holds the class named by the key (any address that
    // stands for the class): the main bundle for the program's own classes,
    // or the bundle set for the key.
    static NSBundle* bundleForClass(const void* classKey);
    // Marks the class as loaded from another bundle (a plug-in); null puts
    // it back into the main bundle.
    static void setBundleForClass(const void* classKey, NSBundle* bundle);
    // A bundle of its own for a plug-in at the path (the caller releases it).
    static NSBundle* bundleWithPath(const std::string& path);

    // Builds the description of the name with the owner; false when no such
    // description exists or it failed.
    static bool loadNibNamed(const char* name, NSObject* owner);
    // Registers (or replaces, or with an empty builder removes) the builder
    // of a description.
    static void registerNib(const std::string& name, std::function<bool(NSObject* owner)> builder);

    CFBundleRef getCFBundle() const { return bundle; }
    const std::string& bundlePath() const { return path; }

private:
    NSBundle(CFBundleRef bundle, std::string path) : bundle(bundle), path(std::move(path)) {}
    CFBundleRef bundle;
    std::string path;
};
