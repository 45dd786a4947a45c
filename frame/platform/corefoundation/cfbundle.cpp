/*
 * Finds bundle folders and the running executable, loads a bundle's library and locates resource
 * files. CFBundleCreate shares one object per path through a map guarded by gBundlesLock; the map
 * holds no reference of its own, so the last CFRelease destroys the object and its destructor
 * takes the entry out. Functions can be looked up only while the library is loaded. The main
 * bundle is built separately, stays out of the map, and has a file as its path instead of a
 * folder, which is why the URL functions branch on isMain.
 */
#include "corefoundation/cfbundle.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "corefoundation/cfstring.h"

namespace {

std::mutex gBundlesLock;
std::map<std::string, CFBundleObject*>& bundles() {
    // Allocated and never deleted, so that a bundle released while static objects are being
    // destroyed still finds the map.
    static auto* cache = new std::map<std::string, CFBundleObject*>;
    return *cache;
}

// Makes "/a/b/" and "/a/b" the same cache key; the single slash of the root folder stays.
std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

struct CFBundleObject : CFTypeObject {
    ~CFBundleObject() override {
        {
            std::lock_guard<std::mutex> guard(gBundlesLock);
            auto it = bundles().find(path);
            // The entry may already belong to a newer bundle, made for the same path while this
            // one was on its way out, so only an entry that points here is erased.
            if (it != bundles().end() && it->second == this)
                bundles().erase(it);
        }
        // Code that is still loaded stays loaded, as on the original platform:
        // only CFBundleUnloadExecutable unloads it.
    }
    std::string path;
    void* handle = nullptr;
    // The main bundle: path is the executable.
    bool isMain = false;
};

CFBundleRef CFBundleCreate(CFAllocatorRef, CFURLRef bundleURL) {
    char buffer[4096];
    if (!CFURLGetFileSystemRepresentation(bundleURL, true, reinterpret_cast<UInt8*>(buffer),
                                          sizeof(buffer)))
        return nullptr;
    std::string path = withoutTrailingSlashes(buffer);
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return nullptr;
    std::lock_guard<std::mutex> guard(gBundlesLock);
    auto it = bundles().find(path);
    if (it != bundles().end()) {
        // Reuse it unless its last release is under way.
        long count = it->second->retainCount.load();
        // A count of 0 means that another thread has dropped the last reference and is about to
        // delete the object, so it must not be raised again. A failed exchange reloads count and
        // the loop tests it anew. The object's memory remains valid meanwhile, because its
        // destructor has to take the lock held here before it can finish.
        while (count > 0 && !it->second->retainCount.compare_exchange_weak(count, count + 1)) {
        }
        if (count > 0)
            return it->second;
    }
    CFBundleObject* bundle = new CFBundleObject;
    bundle->path = path;
    // This may overwrite the entry of a dying bundle, whose destructor then sees a different
    // pointer and leaves the new entry alone.
    bundles()[path] = bundle;
    return bundle;
}

Boolean CFBundleLoadExecutable(CFBundleRef bundle) {
    if (!bundle)
        return false;
    if (bundle->handle)
        return true;
    std::string folder = bundle->path;
    // For "/plug/Echo.bundle" the name becomes "Echo" and the library
    // "/plug/Echo.bundle/Contents/Linux/Echo.so". Only the last extension goes, and a dot at the
    // very start of the name does not count as one.
    std::string name = folder.substr(folder.rfind('/') + 1);
    std::string::size_type dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    std::string executable = folder + "/Contents/Linux/" + name + ".so";
    if (executable[0] != '/')
        return false;  // only absolute paths go to the loader
    // RTLD_NOW resolves the library's undefined symbols at once, so a missing function makes the
    // load fail here and not at a later call. RTLD_LOCAL keeps its symbols from other libraries,
    // so bundles may export the same names.
    bundle->handle = dlopen(executable.c_str(), RTLD_NOW | RTLD_LOCAL);
    return bundle->handle != nullptr;
}

void CFBundleUnloadExecutable(CFBundleRef bundle) {
    if (!bundle || !bundle->handle)
        return;
    dlclose(bundle->handle);
    // Cleared so that lookups answer null again and a later load opens the library anew.
    bundle->handle = nullptr;
}

Boolean CFBundleIsExecutableLoaded(CFBundleRef bundle) {
    return bundle && bundle->handle;
}

void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName) {
    if (!bundle || !bundle->handle || !functionName)
        return nullptr;
    CFIndex length = CFStringGetLength(functionName);
    std::vector<char> name(static_cast<size_t>(length) + 1);
    if (!CFStringGetCString(functionName, name.data(), length + 1, kCFStringEncodingASCII))
        return nullptr;
    return dlsym(bundle->handle, name.data());
}

namespace {

bool isFolder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

CFURLRef folderURL(const std::string& path) {
    return CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault,
                                                   reinterpret_cast<const UInt8*>(path.data()),
                                                   static_cast<CFIndex>(path.size()), true);
}

}  // namespace

namespace {

// The folder the process started in, as the libraries load: a relative
// path the program was started by is taken from there.
const std::string gStartFolder = [] {
    char buffer[PATH_MAX];
    // An empty result marks the folder as unknown; executablePath then gives up on a relative
    // start path.
    return getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}();

// The running executable's path, links resolved: the system's link of it
// (/proc/self/exe); where /proc is not mounted, the path the program was
// started by (AT_EXECFN), resolved against the start folder. Empty when
// neither names it.
std::string executablePath() {
    char buffer[PATH_MAX + 1];
    ssize_t length = readlink("/proc/self/exe", buffer, PATH_MAX);
    // readlink writes no terminating zero, so the string is built from the returned length.
    if (length > 0 && buffer[0] == '/')
        return std::string(buffer, static_cast<size_t>(length));
    const char* started = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
    if (!started || !*started || (started[0] != '/' && gStartFolder.empty()))
        return std::string();
    std::string path = started[0] == '/' ? std::string(started) : gStartFolder + "/" + started;
    char real[PATH_MAX];
    if (!realpath(path.c_str(), real))
        return std::string();
    struct stat info;
    return stat(real, &info) == 0 && S_ISREG(info.st_mode) ? std::string(real) : std::string();
}

}  // namespace

CFBundleRef CFBundleGetMainBundle() {
    // The first call decides for good: a null result is kept too and the search is not repeated.
    // The reference the object is created with is held by this static pointer.
    static CFBundleObject* main = []() -> CFBundleObject* {
        std::string path = executablePath();
        if (path.empty())
            return nullptr;
        CFBundleObject* bundle = new CFBundleObject;
        bundle->path = path;
        bundle->isMain = true;
        return bundle;
    }();
    return main;
}

CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle) {
    if (!bundle)
        return nullptr;
    return CFURLCreateFromFileSystemRepresentation(
        kCFAllocatorDefault, reinterpret_cast<const UInt8*>(bundle->path.data()),
        static_cast<CFIndex>(bundle->path.size()), !bundle->isMain);
}

CFURLRef CFBundleCopySupportFilesDirectoryURL(CFBundleRef bundle) {
    if (!bundle)
        return nullptr;
    // The paths are appended to, not added with operator+: GCC 12 at -O3
    // reports a false overlap (-Wrestrict) inside std::string's operator+.
    if (!bundle->isMain)
        return folderURL(std::string(bundle->path).append("/Contents"));
    // "/usr/bin/app" gives "/usr/bin", while "/app" gives an empty string, which stands for the
    // root folder and is turned into "/".
    std::string folder = bundle->path.substr(0, bundle->path.rfind('/'));
    if (folder.empty())
        folder.assign(1, '/');
    std::string contents;
    // For the root folder contents starts empty, so the path becomes "/Contents" and not
    // "//Contents".
    if (folder != "/")
        contents = folder;
    contents.append("/Contents");
    return folderURL(isFolder(contents) ? contents : folder);
}

namespace {

// The text of a string as UTF-8; false for a string that does not convert.
bool utf8Of(CFStringRef string, std::string& text) {
    text.clear();
    // A null string counts as empty text and not as a failure, which lets CFBundleCopyResourceURL
    // accept a null type or sub-folder.
    if (!string)
        return true;
    CFIndex size =
        CFStringGetMaximumSizeForEncoding(CFStringGetLength(string), kCFStringEncodingUTF8) + 1;
    std::vector<char> buffer(static_cast<size_t>(size), 0);
    if (!CFStringGetCString(string, buffer.data(), size, kCFStringEncodingUTF8))
        return false;
    text = buffer.data();
    return true;
}

}  // namespace

CFURLRef CFBundleCopyResourceURL(CFBundleRef bundle, CFStringRef resourceName,
                                 CFStringRef resourceType, CFStringRef subDirName) {
    std::string name, type, folder;
    if (!bundle || !resourceName || !utf8Of(resourceName, name) || name.empty() ||
        !utf8Of(resourceType, type) || !utf8Of(subDirName, folder))
        return nullptr;
    CFURLRef support = CFBundleCopySupportFilesDirectoryURL(bundle);
    char buffer[4096];
    bool known = support && CFURLGetFileSystemRepresentation(
                                support, true, reinterpret_cast<UInt8*>(buffer), sizeof(buffer));
    // Released before the check of known, so that the URL is not leaked when its path could not be
    // read.
    if (support)
        CFRelease(support);
    if (!known)
        return nullptr;
    std::string path = withoutTrailingSlashes(buffer) + "/Resources";
    if (!folder.empty())
        path += "/" + folder;
    // Name "Knob", type "png" and sub-folder "skins" end in "/Resources/skins/Knob.png".
    path += "/" + name;
    if (!type.empty())
        path += "." + type;
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode))
        return nullptr;
    return CFURLCreateFromFileSystemRepresentation(kCFAllocatorDefault,
                                                   reinterpret_cast<const UInt8*>(path.data()),
                                                   static_cast<CFIndex>(path.size()), false);
}
