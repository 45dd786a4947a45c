#include "corefoundation/cfurl.h"

#include <cstring>
#include <string>
#include <vector>

struct CFURLObject : CFTypeObject {
    std::string path;  // UTF-8
    bool isDirectory = false;
};

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef filePath,
                                       CFURLPathStyle pathStyle, Boolean isDirectory) {
    if (!filePath || pathStyle != kCFURLPOSIXPathStyle)
        return nullptr;
    CFIndex length = CFStringGetLength(filePath);
    CFIndex size = CFStringGetMaximumSizeForEncoding(length, kCFStringEncodingUTF8) + 1;
    std::vector<char> utf8(static_cast<size_t>(size));
    if (!CFStringGetCString(filePath, utf8.data(), size, kCFStringEncodingUTF8) || !utf8[0])
        return nullptr;
    CFURLObject* url = new CFURLObject;
    url->path = utf8.data();
    url->isDirectory = isDirectory;
    return url;
}

Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean, UInt8* buffer, CFIndex maxBufLen) {
    if (!url || !buffer || CFIndex(url->path.size()) + 1 > maxBufLen)
        return false;
    std::memcpy(buffer, url->path.c_str(), url->path.size() + 1);
    return true;
}

Boolean CFURLHasDirectoryPath(CFURLRef url) {
    return url && url->isDirectory;
}

CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef allocator, const UInt8* buffer,
                                                 CFIndex numBytes, Boolean isDirectory) {
    if (!buffer || numBytes <= 0)
        return nullptr;
    CFStringRef path =
        CFStringCreateWithBytes(allocator, buffer, numBytes, kCFStringEncodingUTF8, false);
    if (!path)
        return nullptr;
    CFURLRef url =
        CFURLCreateWithFileSystemPath(allocator, path, kCFURLPOSIXPathStyle, isDirectory);
    CFRelease(path);
    return url;
}

CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle pathStyle) {
    if (!url || pathStyle != kCFURLPOSIXPathStyle)
        return nullptr;
    return CFStringCreateWithCString(kCFAllocatorDefault, url->path.c_str(), kCFStringEncodingUTF8);
}
