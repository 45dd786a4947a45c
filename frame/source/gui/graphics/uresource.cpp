/*
 * Turns a resource description into a stream or a size. A null name marks a numbered resource,
 * reached through getHandle and the Carbon resource calls; otherwise getBundleFile looks the name
 * up in a bundle and the file system opens it. openStream and getSize share the size field, so
 * what one has measured the other reuses. A static object also hands the translator an opener
 * built on the same class.
 */
#include "gui/graphics/uresource.h"

#include <cstring>
#include <string>

#include "containers/fmemorystream.h"
#include "corefoundation/cfbundle.h"
#include "corefoundation/cfstring.h"
#include "gui/core/utranslator.h"
#include "storage/ffilesystem.h"
#include "storage/fnpath.h"

namespace Kestrovan {

namespace {

const int32 kOpenForReading = 1;

// Relative, and without a part that climbs out of its folder.
bool staysInside(const std::string& name) {
    // A trailing slash would leave getBundleFile an empty last part, and so no resource name to
    // look up.
    if (name.empty() || name.front() == '/' || name.back() == '/')
        return false;
    size_t start = 0;
    // For "a/b" the parts start at 0 and 2; the next start is 4, past the size of 3, which ends
    // the loop.
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        if (slash == std::string::npos)
            slash = name.size();
        // Only a whole part is refused: "a/../b" fails, "a/..b" passes.
        if (name.compare(start, slash - start, "..") == 0 && slash - start == 2)
            return false;
        start = slash + 1;
    }
    return true;
}

// Empty text gives null, which CFBundle takes as no sub-folder. The caller must release the
// string.
CFStringRef makeString(const std::string& text) {
    return text.empty() ? nullptr
                        : CFStringCreateWithCString(kCFAllocatorDefault, text.c_str(),
                                                    kCFStringEncodingUTF8);
}

// The translator reads the application's "TEXT" resources through this.
FStream* openTextResource(void* module, const char* name, int32& size) {
    size = 0;
    // The main bundle is passed explicitly, because openStream refuses module 0 while no default
    // resource file is set.
    void* bundle = module ? module : static_cast<void*>(CFBundleGetMainBundle());
    UResource resource(UResource::kText, name, reinterpret_cast<intptr_t>(bundle));
    FStream* stream = resource.openStream();
    if (stream)
        size = resource.getSize();
    return stream;
}

// Installs the opener during static initialization and takes it away at exit, but only if it is
// still this one, so an opener set later by others stays.
struct Registration {
    Registration() { TranslatorGlobals::resourceOpener = &openTextResource; }
    ~Registration() {
        if (TranslatorGlobals::resourceOpener == &openTextResource)
            TranslatorGlobals::resourceOpener = nullptr;
    }
} gRegistration;

}  // namespace

UResource::UResource(int16 kind, int32 id, intptr_t module)
    : kind(kind), id(id), name(nullptr), module(module) {}

UResource::UResource(int16 kind, const char* name, intptr_t module)
    : kind(kind), id(-1), name(name), module(module) {}

UResource::~UResource() = default;

uint32 UResource::getTypeCode(int16 kind) {
    switch (kind) {
        case kPicture:
            return 0x50494354;  // 'PICT'
        case kCursor:
            return 0x43555253;  // 'CURS'
        case kData:
            return 0x44415441;  // 'DATA'
        case kText:
            return 0x54455854;  // 'TEXT'
        default:
            return 0;
    }
}

Handle UResource::getHandle() {
    if (name || !hasModule())
        return nullptr;
    uint32 type = getTypeCode(kind);
    if (!type)
        return nullptr;
    // The current resource file is shared by the process and Get1Resource searches only that one,
    // so it is switched for the call and put back.
    ResFileRefNum saved = CurResFile();
    UseResFile(static_cast<ResFileRefNum>(module ? module : defaultResourceFile));
    Handle handle = Get1Resource(type, static_cast<int16>(id));
    UseResFile(saved);
    return handle;
}

FNPath* UResource::getBundleFile() {
    if (!name)
        return nullptr;
    CFBundleRef bundle = module ? reinterpret_cast<CFBundleRef>(module) : CFBundleGetMainBundle();
    std::string full(name);
    if (!bundle || !staysInside(full))
        return nullptr;
    size_t slash = full.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : full.substr(0, slash);
    std::string last = slash == std::string::npos ? full : full.substr(slash + 1);
    CFStringRef resourceName = makeString(last);
    CFStringRef subFolder = makeString(folder);
    // If a folder was named but its string could not be made, the lookup is skipped; a null
    // sub-folder would search the top of "Resources" instead. For "strings/de.txt" the folder is
    // "strings" and the name "de.txt", extension included.
    CFURLRef url = resourceName && (folder.empty() || subFolder)
                       ? CFBundleCopyResourceURL(bundle, resourceName, nullptr, subFolder)
                       : nullptr;
    if (resourceName)
        CFRelease(resourceName);
    if (subFolder)
        CFRelease(subFolder);
    if (!url)
        return nullptr;
    FNPath* path = new FNPath(FPath::kFile);
    bool converted = path->setFromCFURL(url);
    CFRelease(url);
    if (!converted) {
        path->dropReference();
        return nullptr;
    }
    return path;
}

FStream* UResource::openStream() {
    if (!hasModule())
        return nullptr;
    if (!name) {
        Handle handle = getHandle();
        if (!handle)
            return nullptr;
        // Storing the size here makes a later getSize on this object return at once, before its
        // ReleaseResource could free the block under the stream.
        if (size <= 0)
            size = static_cast<int32>(GetHandleSize(handle));
        if (size <= 0)
            return nullptr;
        // The stream gets the bare address of the block, so the block must not move.
        HLock(handle);
        return new FMemoryStream(*handle, size);
    }
    FNPath* path = getBundleFile();
    if (!path)
        return nullptr;
    FStream* stream = gFileSystem->openRead(path, kOpenForReading, nullptr);
    path->dropReference();
    return stream;
}

int32 UResource::getSize() {
    if (size > 0)
        return size;
    if (!hasModule())
        return size;
    if (!name) {
        if (Handle handle = getHandle()) {
            size = static_cast<int32>(GetHandleSize(handle));
            ReleaseResource(handle);
        }
    } else if (FNPath* path = getBundleFile()) {
        int64 measured = gFileSystem->getFileSize(path);
        path->dropReference();
        // A larger file would wrap in the 32-bit size; it leaves the size at 0, and the next call
        // measures again.
        if (measured > 0 && measured <= INT32_MAX)
            size = static_cast<int32>(measured);
    }
    return size;
}

}  // namespace Kestrovan
