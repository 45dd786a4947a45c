/*
 * Loads code from a bundle or a shared library and looks up functions in it. A load turns the
 * given name into absolute candidates, tries each as a bundle and, if none loads, tries each as a
 * plain image; the first success fills handle, and isBundle records which API findFunction and the
 * destructor must use. The plug-in folders are shared by the whole process under one lock and are
 * read afresh for each relative name, so they must be registered before the load that needs them.
 */
#include "base/fdynlibrary.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "corefoundation/cfbundle.h"
#include "dyld/dyld.h"

namespace Kestrovan {

namespace {

const uint32 kUtf8 = 65001;

std::mutex gPluginFoldersLock;
// Callers hold gPluginFoldersLock. The vector is never deleted, so it can still be used while
// static objects are destroyed at exit.
std::vector<String>& pluginFolders() {
    static auto* folders = new std::vector<String>;
    return *folders;
}

// The text up to and including its last "/"; empty without one.
String folderOf(const ConstString& path) {
    String folder(path);
    const char16* chars = folder.chars16();
    // "/usr/lib/a.so" is cut after 9 characters to "/usr/lib/"; "a.so" is cut to nothing.
    int32 cut = folder.length();
    while (cut > 0 && chars[cut - 1] != u'/') cut--;
    folder.eraseRange(cut);
    return folder;
}

bool isAbsolute(const ConstString& path) {
    return path.length() > 0 && String(path).charAt16(0) == u'/';
}

// The folders that relative names are resolved against, each ending in "/".
std::vector<String> searchFolders() {
    std::vector<String> folders;
    String module;
    if (getModulePath(module))
        folders.push_back(folderOf(module));
    char exe[PATH_MAX];
    // readlink writes no terminating zero, hence the byte kept free for it. On failure the
    // program's folder is left out.
    ssize_t length = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (length > 0) {
        exe[length] = 0;
        String program;
        program.assignText8(exe);
        program.widen(kUtf8);
        folders.push_back(folderOf(program));
    }
    std::lock_guard<std::mutex> guard(gPluginFoldersLock);
    for (const String& folder : pluginFolders()) {
        String withSlash(folder);
        // "/opt/plug" becomes "/opt/plug/", so that a name can be appended directly. The length
        // test keeps the index valid for an empty folder, which isAbsolute drops below.
        if (withSlash.length() && withSlash.charAt16(withSlash.length() - 1) != u'/')
            withSlash.appendChar16(u'/');
        folders.push_back(withSlash);
    }
    // Each folder once, in order; relative folders are of no use here.
    std::vector<String> unique;
    for (String& folder : folders) {
        if (!isAbsolute(folder))
            continue;
        bool seen = false;
        // The comparison is by exact text, and the first occurrence keeps its place in the search
        // order.
        for (String& other : unique)
            seen = seen || std::u16string(other.chars16()) == folder.chars16();
        if (!seen)
            unique.push_back(folder);
    }
    return unique;
}

// The absolute candidates for a path: the path itself when it is absolute,
// else the path inside each search folder.
std::vector<String> candidatesFor(const String& path) {
    if (isAbsolute(path))
        return {path};
    std::vector<String> candidates;
    for (String& folder : searchFolders()) {
        // The list is a temporary copy, so its entries can be extended in place: "/app/" and
        // "fx.so" give "/app/fx.so".
        folder.appendString(path);
        candidates.push_back(folder);
    }
    return candidates;
}

// Returns a bundle whose code is loaded, with one reference that the caller must release, or null.
// The string and the URL are released here on every path that created them.
CFBundleRef loadBundle(const String& path) {
    String chars(path);
    const char16* text = chars.chars16();
    CFStringRef string = CFStringCreateWithCharacters(
        kCFAllocatorDefault, reinterpret_cast<const UniChar*>(text), chars.length());
    if (!string)
        return nullptr;
    CFBundleRef bundle = nullptr;
    if (CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, string,
                                                     kCFURLPOSIXPathStyle, true)) {
        bundle = CFBundleCreate(kCFAllocatorDefault, url);
        // A bundle whose executable does not load counts as a failure, so load goes on to the next
        // candidate.
        if (bundle && !CFBundleLoadExecutable(bundle)) {
            CFRelease(bundle);
            bundle = nullptr;
        }
        CFRelease(url);
    }
    CFRelease(string);
    return bundle;
}

const mach_header* addImage(const String& path) {
    String utf8(path);
    if (!utf8.narrow(kUtf8))
        return nullptr;
    // With this option a failure gives null; without it dyld would end the program.
    return NSAddImage(utf8.chars8(), NSADDIMAGE_OPTION_RETURN_ON_ERROR);
}

}  // namespace

FDynLibrary::FDynLibrary(const char16* path, bool addExtension)
    : loaded(0), handle(nullptr), firstSymbol(nullptr), isBundle(0) {
    if (path)
        load(path, addExtension);
}

FDynLibrary::~FDynLibrary() {
    if (loaded && isBundle) {
        CFBundleRef bundle = static_cast<CFBundleRef>(handle);
        // A count of 1 means that only the reference from loadBundle is left. With other holders
        // the code must stay, since they may still call into it.
        if (CFGetRetainCount(bundle) == 1)
            CFBundleUnloadExecutable(bundle);
        CFRelease(bundle);
    }
}

// Once loaded, the object answers true even for a different path. After a failure handle is still
// null, so load may be called again.
bool FDynLibrary::load(const char16* path, bool addExtension) {
    if (loaded)
        return true;
    if (!path || !*path)
        return false;
    isBundle = 0;
    String working(path);
    if (addExtension)
        working.appendText8(".bundle");
    // With addExtension, "fx" is tried as "fx.bundle" in all search folders before "fx.so" is
    // tried in any.
    for (const String& candidate : candidatesFor(working)) {
        if (CFBundleRef bundle = loadBundle(candidate)) {
            handle = bundle;
            isBundle = 1;
            break;
        }
    }
    if (!isBundle) {
        firstSymbol = nullptr;
        // Starts again from the caller's path, which removes the ".bundle" appended above.
        working.assignText16(path);
        if (addExtension)
            working.appendText8(".so");
        for (const String& candidate : candidatesFor(working)) {
            if (const mach_header* image = addImage(candidate)) {
                handle = const_cast<mach_header*>(image);
                break;
            }
        }
    }
    if (handle)
        loaded = 1;
    return loaded != 0;
}

void* FDynLibrary::findFunction(const char* name) {
    if (!loaded || !name)
        return nullptr;
    if (isBundle) {
        CFStringRef string =
            CFStringCreateWithCString(kCFAllocatorDefault, name, kCFStringEncodingASCII);
        if (!string)
            return nullptr;
        void* function =
            CFBundleGetFunctionPointerForName(static_cast<CFBundleRef>(handle), string);
        CFRelease(string);
        return function;
    }
    // C symbols in a Mach-O image carry a leading underscore, so "process" is looked up as
    // "_process". The bundle API above takes the plain name.
    String symbolName("_");
    symbolName.appendText8(name);
    NSSymbol symbol = NSLookupSymbolInImage(
        static_cast<const mach_header*>(handle), symbolName.chars8(),
        NSLOOKUPSYMBOLINIMAGE_OPTION_BIND_NOW | NSLOOKUPSYMBOLINIMAGE_OPTION_RETURN_ON_ERROR);
    if (!symbol)
        return nullptr;
    if (!firstSymbol)
        firstSymbol = symbol;
    return NSAddressOfSymbol(symbol);
}

// The folder is stored as given. The slash is added, and relative or repeated folders are dropped,
// when searchFolders reads the list.
void FDynLibrary::addPluginFolder(const ConstString& folder) {
    std::lock_guard<std::mutex> guard(gPluginFoldersLock);
    pluginFolders().push_back(String(folder));
}

void FDynLibrary::removePluginFolders() {
    std::lock_guard<std::mutex> guard(gPluginFoldersLock);
    pluginFolders().clear();
}

bool getModulePath(String& path) {
    Dl_info info;
    // The function passes its own address, so dladdr names the image that contains this code.
    if (!dladdr(reinterpret_cast<void*>(&getModulePath), &info) || !info.dli_fname ||
        !*info.dli_fname)
        return false;
    // The loader may name a library by the path it was found under; make it
    // absolute and canonical.
    char* resolved = realpath(info.dli_fname, nullptr);
    String result;
    // If realpath fails, the loader's name is used as it is; free accepts the null pointer.
    result.assignText8(resolved ? resolved : info.dli_fname);
    std::free(resolved);
    if (!result.widen(kUtf8))
        return false;
    path = result;
    return true;
}

}  // namespace Kestrovan
