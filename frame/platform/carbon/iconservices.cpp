/*
 * Makes reference-counted icons by decoding PNG pictures, either from the built-in table or from a
 * program's resources, and draws them into a context. Lookups by type, by file and by file type
 * end in makeIcon, except that an executable file tries makeProgramIcon first. A successful lookup
 * hands over a new object with a count of one; nothing is cached, so asking twice for one type
 * decodes its picture twice. The caller balances the lookup with ReleaseIconRef, and the last
 * release frees the image.
 */
#include "carbon/iconservices.h"

#include <sys/stat.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

#include "carbon/iconimages.h"

struct OpaqueIconRef {
    OSType type;
    CGImageRef image;
    // Starts at one: the acquisition that the creating call hands to its caller.
    std::atomic<int32_t> acquisitions{1};
};

namespace {

// Spells the code high byte first, as the table's names are written: 0x666C6472 becomes "fldr". A
// zero byte ends the text early.
std::string typeText(OSType type) {
    char text[5] = {char(type >> 24), char(type >> 16), char(type >> 8), char(type), 0};
    return text;
}

// A new icon of the type from the built-in set, or null.
IconRef makeIcon(OSType type) {
    // The open folder has no picture of its own.
    std::string name = typeText(type == kOpenFolderIcon ? OSType(kGenericFolderIcon) : type);
    for (size_t i = 0; i < kBuiltInIconImageCount; i++) {
        const BuiltInIconImage& entry = kBuiltInIconImages[i];
        if (name != entry.type)
            continue;
        // The null release callback fits bytes compiled into the library, which nobody has to
        // free.
        CGDataProviderRef provider =
            CGDataProviderCreateWithData(nullptr, entry.bytes, entry.size, nullptr);
        CGImageRef image =
            CGImageCreateWithPNGDataProvider(provider, nullptr, true, kCGRenderingIntentDefault);
        CGDataProviderRelease(provider);
        if (!image)
            return nullptr;
        // Keeps the requested type, not the picture's: an open folder is drawn from "fldr" but
        // still reports 'ofld'.
        return new OpaqueIconRef{type, image};
    }
    return nullptr;
}

// A program's own picture from its bundle's resources, or null.
IconRef makeProgramIcon(const std::string& path) {
    // For "/opt/bin/edit" the picture is "/opt/bin/Contents/Resources/edit.png" if
    // "/opt/bin/Contents" is a folder, else "/opt/bin/Resources/edit.png". A path without a slash
    // names no folder to search, so it gets no picture.
    std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos)
        return nullptr;
    std::string folder = path.substr(0, slash);
    std::string contents = folder + "/Contents";
    struct stat info;
    if (::stat(contents.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        folder = contents;
    std::string picture = folder + "/Resources/" + path.substr(slash + 1) + ".png";
    CGDataProviderRef provider = CGDataProviderCreateWithFilename(picture.c_str());
    if (!provider)
        return nullptr;
    CGImageRef image =
        CGImageCreateWithPNGDataProvider(provider, nullptr, true, kCGRenderingIntentDefault);
    CGDataProviderRelease(provider);
    return image ? new OpaqueIconRef{kGenericApplicationIcon, image} : nullptr;
}

}  // namespace

OSErr GetIconRef(int16_t, OSType creator, OSType iconType, IconRef* theIconRef) {
    if (!theIconRef)
        return paramErr;
    *theIconRef = creator == kSystemIconsCreator ? makeIcon(iconType) : nullptr;
    return *theIconRef ? OSErr(noErr) : OSErr(noResultErr);
}

OSErr GetIconRefFromFileInfo(const FSRef* inRef, unsigned long, const uint16_t*, uint32_t,
                             const void*, uint32_t, IconRef* outIconRef, int16_t* outLabel) {
    if (!outIconRef)
        return paramErr;
    *outIconRef = nullptr;
    if (outLabel)
        *outLabel = 0;
    if (!inRef)
        return paramErr;
    struct stat info;
    if (::stat(inRef->path.c_str(), &info) != 0)
        return fnfErr;
    OSType type = kGenericDocumentIcon;
    if (S_ISDIR(info.st_mode)) {
        type = kGenericFolderIcon;
        // A mount point (or the root) lies on another device than its parent.
        std::string parent = std::string(inRef->path) + "/..";
        struct stat above;
        // The root's ".." is the root itself, so an equal inode on the same device also catches it
        // under another spelling such as "/.".
        if (inRef->path == "/" ||
            (::stat(parent.c_str(), &above) == 0 &&
             (above.st_dev != info.st_dev || above.st_ino == info.st_ino)))
            type = kGenericHardDiskIcon;
    } else if (S_ISREG(info.st_mode) && (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH))) {
        *outIconRef = makeProgramIcon(inRef->path);
    }
    // Folders and disks always arrive here without an icon, as do plain files and programs whose
    // picture could not be read; for those last two, type is still the document.
    if (!*outIconRef)
        *outIconRef = makeIcon(type);
    return *outIconRef ? OSErr(noErr) : OSErr(noResultErr);
}

OSErr GetIconRefFromTypeInfo(OSType, OSType inType, CFStringRef inExtension, CFStringRef, uint32_t,
                             IconRef* outIconRef) {
    if (!outIconRef)
        return paramErr;
    *outIconRef = nullptr;
    if (inType != 0)
        *outIconRef = makeIcon(inType);
    // Only the presence of an extension counts, its text is not looked up.
    bool extension = inExtension && CFStringGetLength(inExtension) > 0;
    if (!*outIconRef && (inType != 0 || extension))
        *outIconRef = makeIcon(kGenericDocumentIcon);
    return *outIconRef ? OSErr(noErr) : OSErr(noResultErr);
}

OSErr AcquireIconRef(IconRef theIconRef) {
    if (!theIconRef)
        return paramErr;
    theIconRef->acquisitions++;
    return noErr;
}

OSErr ReleaseIconRef(IconRef theIconRef) {
    if (!theIconRef)
        return paramErr;
    // The test uses the result of the atomic decrement itself, so just one of several releasing
    // threads sees zero and deletes the icon.
    if (--theIconRef->acquisitions == 0) {
        CGImageRelease(theIconRef->image);
        delete theIconRef;
    }
    return noErr;
}

OSType GetIconRefType(IconRef theIconRef) {
    return theIconRef ? theIconRef->type : 0;
}

OSStatus PlotIconRefInContext(CGContextRef inContext, const CGRect* inRect, int16_t, int16_t,
                              const RGBColor*, uint32_t, IconRef inIconRef) {
    if (!inContext || !inRect || !inIconRef)
        return paramErr;
    // The icon is square: the largest square of the rectangle, centred.
    CGFloat side =
        inRect->size.width < inRect->size.height ? inRect->size.width : inRect->size.height;
    // A 40 by 20 rectangle at the origin gives a side of 20 and a square at x 10, y 0.
    CGRect square = CGRectMake(inRect->origin.x + (inRect->size.width - side) / 2,
                               inRect->origin.y + (inRect->size.height - side) / 2, side, side);
    // The context is y-up here, as the platform draws images.
    CGContextDrawImage(inContext, square, inIconRef->image);
    return noErr;
}
