/*
 * Answers the content type of a file system item. LSCopyItemAttribute checks its arguments and
 * takes one lstat; contentType then goes from link to folder to file extension, asking isVolume
 * about folders and falling back to plain data.
 */
#include "coreservices/lsinfo.h"

#include <sys/stat.h>

#include <string>

#include "coreservices/uttype.h"

const CFStringRef kLSItemContentType =
    CFStringCreateWithCString(kCFAllocatorDefault, "LSItemContentType", kCFStringEncodingUTF8);

namespace {

// A folder is a volume where it is the root or sits on another device
// than the folder that holds it.
bool isVolume(const std::string& path, const struct stat& info) {
    // Trailing slashes would spoil the parent lookup: "/mnt/usb/" must give "/mnt", not
    // "/mnt/usb". The loop stops at one character so that the root survives.
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    if (trimmed == "/")
        return true;
    size_t slash = trimmed.rfind('/');
    std::string parent = slash == std::string::npos ? "."
                         : slash == 0               ? "/"
                                                    : trimmed.substr(0, slash);
    struct stat above;
    // If the parent cannot be examined, the item counts as an ordinary folder.
    return stat(parent.c_str(), &above) == 0 && above.st_dev != info.st_dev;
}

// Every path answers a reference the caller owns: the constants are retained, while a type made
// from an extension is handed over as created.
CFStringRef contentType(const std::string& path, const struct stat& info) {
    if (S_ISLNK(info.st_mode))
        return static_cast<CFStringRef>(CFRetain(kUTTypeAliasFile));
    if (S_ISDIR(info.st_mode))
        return static_cast<CFStringRef>(
            CFRetain(isVolume(path, info) ? kUTTypeVolume : kUTTypeFolder));
    size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Only the last extension counts: "a.tar.gz" gives "gz". A leading dot, as in ".profile", or a
    // final one, as in "name.", gives none.
    size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0 && dot + 1 < name.size()) {
        CFStringRef extension = CFStringCreateWithBytes(
            kCFAllocatorDefault, reinterpret_cast<const UInt8*>(name.data() + dot + 1),
            CFIndex(name.size() - dot - 1), kCFStringEncodingUTF8, false);
        // An extension that is no valid UTF-8 has no type of its own.
        if (extension) {
            CFStringRef type = UTTypeCreatePreferredIdentifierForTag(kUTTagClassFilenameExtension,
                                                                     extension, nullptr);
            CFRelease(extension);
            if (type)
                return type;
        }
    }
    return static_cast<CFStringRef>(CFRetain(kUTTypeData));
}

}  // namespace

OSStatus LSCopyItemAttribute(const FSRef* item, LSRolesMask, CFStringRef attributeName,
                             CFTypeRef* value) {
    if (!item || !value || !attributeName ||
        CFStringCompare(attributeName, kLSItemContentType, 0) != kCFCompareEqualTo)
        return kCSParamErr;
    struct stat info;
    if (lstat(item->path.c_str(), &info) != 0)
        return kCSFileNotFoundErr;
    *value = contentType(item->path, info);
    return kCSNoErr;
}
